/*
 * Encrypts and decrypts stored passwords with libsodium's secretbox, under a per-user random key
 * kept in a file. protect and unprotect each call loadOrCreateKey, which reads the key file or,
 * when it is absent, creates its folders and writes a new random key. The protected form is the
 * marker followed by URL-safe unpadded base64 of the nonce, MAC and ciphertext in that order, and
 * unprotect splits the same layout. A value without the marker passes through unchanged.
 */
#include "settings/password_protection.h"

#include <sodium.h>
#include <sys/stat.h>

#include <cstdlib>
#include <vector>

#include "common/file_io.h"

namespace korvex::settings {
namespace {

std::string toBase64(const unsigned char* data, std::size_t size) {
  std::string out(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
  sodium_bin2base64(out.data(), out.size(), data, size, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  // The encoded length counts a terminating NUL, so the string is cut back to the text before it.
  out.resize(std::char_traits<char>::length(out.c_str()));
  return out;
}

bool fromBase64(std::string_view text, std::vector<unsigned char>& out) {
  // Decoded bytes never outnumber the base64 characters, so the text's length is enough room;
  // length then gives the real count.
  out.resize(text.size());
  std::size_t length = 0;
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0)
    return false;
  out.resize(length);
  return true;
}

void makeFolders(const std::string& folder) {
  for (std::size_t pos = 1; pos <= folder.size(); ++pos) {
    // Calls mkdir for each prefix ending before a "/" and for the whole path: "/a/b" makes "/a",
    // then "/a/b". Starting at 1 skips an empty prefix for a leading "/". Failures, an existing
    // folder included, are ignored; a folder that is still missing shows up later as the write
    // error.
    if (pos == folder.size() || folder[pos] == '/') ::mkdir(folder.substr(0, pos).c_str(), 0700);
  }
}

}  // namespace

PasswordProtector::PasswordProtector(std::string keyFilePath) : m_keyFilePath(std::move(keyFilePath)) {}

std::string PasswordProtector::defaultKeyFilePath() {
  if (const char* home = std::getenv("KORVEX_HOME"); home && *home) return std::string(home) + "/secret.key";
  std::string config;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
    config = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    config = std::string(home) + "/.config";
  } else {
    // With neither variable set, the key goes under the current working folder.
    config = ".";
  }
  return config + "/korvex/secret.key";
}

Result<std::string> PasswordProtector::loadOrCreateKey() const {
  // sodium_init may be called again on every use; only a negative result means failure.
  if (sodium_init() < 0) return makeError(ErrorCode::Unsupported, "The cryptography library cannot start");
  if (fileExists(m_keyFilePath)) {
    auto key = readWholeFile(m_keyFilePath);
    if (!key) return key.error();
    // A file of the wrong size is reported as damaged rather than replaced, since a new key would
    // leave every earlier protected password unreadable.
    if (key->size() != crypto_secretbox_KEYBYTES)
      return makeError(ErrorCode::Format, "The password key file is damaged", m_keyFilePath);
    return key;
  }
  std::string key(crypto_secretbox_KEYBYTES, '\0');
  randombytes_buf(key.data(), key.size());
  makeFolders(parentFolder(m_keyFilePath));
  if (auto written = writeFileAtomically(m_keyFilePath, key, 0600); !written) return written.error();
  return key;
}

Result<std::string> PasswordProtector::protect(std::string_view password) const {
  // Returns before touching the key file, so an empty password never creates one.
  if (password.empty()) return std::string();
  auto key = loadOrCreateKey();
  if (!key) return key.error();
  // A 5-byte password gives 24 + 16 + 5 = 45 bytes: the nonce, then the MAC and ciphertext that
  // crypto_secretbox_easy writes together.
  std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + password.size());
  unsigned char* nonce = box.data();
  // A new random nonce on each call, so protecting the same password twice gives different text.
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(box.data() + crypto_secretbox_NONCEBYTES,
                        reinterpret_cast<const unsigned char*>(password.data()), password.size(), nonce,
                        reinterpret_cast<const unsigned char*>(key->data()));
  return std::string(kProtectedMarker) + toBase64(box.data(), box.size());
}

Result<std::string> PasswordProtector::unprotect(std::string_view stored) const {
  // substr clamps, so a value shorter than the marker is taken as a plain password.
  if (stored.substr(0, kProtectedMarker.size()) != kProtectedMarker) return std::string(stored);
  auto key = loadOrCreateKey();
  if (!key) return key.error();
  std::vector<unsigned char> box;
  if (!fromBase64(stored.substr(kProtectedMarker.size()), box) ||
      box.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
    return makeError(ErrorCode::Format, "The stored password is damaged");
  std::string plain(box.size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
  // Opening fails when the MAC does not match, that is, under a different key or with altered
  // text.
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                 box.data() + crypto_secretbox_NONCEBYTES,
                                 box.size() - crypto_secretbox_NONCEBYTES, box.data(),
                                 reinterpret_cast<const unsigned char*>(key->data())) != 0)
    return makeError(ErrorCode::Format,
                     "The stored password cannot be read: it was protected by another user or machine");
  return plain;
}

}  // namespace korvex::settings
