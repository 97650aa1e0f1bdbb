// The file form of an address; see file_address.h.
#include "model/file_address.h"

#include <algorithm>

#include "common/text.h"
#include "common/web_scheme.h"

namespace korvex::model {

std::string ToFileAddress(std::string_view address) {
  std::string text;
  text.reserve(address.size() + kSecureScheme.size() + kFolderFileName.size() + 1);
  if (findIgnoreCaseAscii(address, kPlainScheme) == std::string_view::npos &&
      findIgnoreCaseAscii(address, kSecureScheme) == std::string_view::npos)
    text.append(kHttpScheme);
  text.append(address);

  // The last segment loses its spaces, in place.
  std::size_t tailStart = text.rfind('/') + 1;
  text.erase(std::remove(text.begin() + static_cast<std::ptrdiff_t>(tailStart), text.end(), ' '), text.end());
  bool folder = tailStart == text.size();
  if (!folder && text.find('.', tailStart) == std::string::npos) {
    text.push_back('/');
    folder = true;
  }

  // The host begins after the scheme; a bare host keeps its scheme, in lower case.
  const std::size_t hostStart = HostStart(text);
  std::string_view rest = text.size() > hostStart ? std::string_view(text).substr(hostStart) : std::string_view{};
  if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  if (rest.find('/') == std::string_view::npos) {
    std::string bare;
    bare.reserve(kSecureScheme.size() + rest.size() + 1 + kFolderFileName.size());
    bare.append(SchemeFor(text));
    bare.append(rest);
    bare.push_back('/');
    text = std::move(bare);
    folder = true;
  }
  if (folder) text.append(kFolderFileName);
  return text;
}

}  // namespace korvex::model
