// Passwords in project files are stored in a protected form that only the same user on
// the same machine can turn back: libsodium secretbox under a per-user key file (0600).
#pragma once

#include <string>
#include <string_view>

#include "common/result.h"

namespace korvex::settings {

// Marks a protected value; a value without it is an older plain password and read as is.
inline constexpr std::string_view kProtectedMarker = "kxsecret1:";

class PasswordProtector {
 public:
  // `keyFilePath` is created with a new random key on first use.
  explicit PasswordProtector(std::string keyFilePath);

  // The printable protected form of `password`; an empty password stays empty.
  Result<std::string> protect(std::string_view password) const;
  // The password of a stored value: protected values are decrypted, plain ones returned.
  Result<std::string> unprotect(std::string_view stored) const;

  // $KORVEX_HOME/secret.key, else $XDG_CONFIG_HOME (or ~/.config)/korvex/secret.key.
  static std::string defaultKeyFilePath();

 private:
  Result<std::string> loadOrCreateKey() const;
  std::string m_keyFilePath;
};

}  // namespace korvex::settings
