// The index of a mirror's stored files; see mirror_index.h.
#include "mirror/mirror_index.h"

#include <algorithm>

#include "analysis/url_resolution.h"
#include "common/file_io.h"
#include "common/web_scheme.h"
#include "model/local_paths.h"

namespace korvex::mirror {
namespace {

// Redirections followed one after the other before the lookup gives up (a loop ends it).
constexpr int kRedirectHops = 8;

// The key of an address: its scheme and host in lower case (they name the same server in
// any case), the rest as it stands.
std::string keyOf(std::string_view address) {
  std::string key(address);
  const std::size_t scheme = key.find("://");
  const std::size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
  const std::size_t hostEnd = std::min(key.find('/', hostStart), key.size());
  for (std::size_t i = 0; i < hostEnd; ++i)
    if (key[i] >= 'A' && key[i] <= 'Z') key[i] = static_cast<char>(key[i] - 'A' + 'a');
  return key;
}

// The same address on the site's other host form: "www." added or taken away. The crawl
// takes both forms for one site, under either web scheme.
std::string otherHostForm(std::string_view key) {
  const std::size_t schemeLength = WebSchemeLength(key);
  if (schemeLength == 0) return {};
  const std::string scheme(key.substr(0, schemeLength));
  std::string_view rest = key.substr(schemeLength);
  if (rest.substr(0, 4) == "www.") return scheme + std::string(rest.substr(4));
  return scheme + "www." + std::string(rest);
}

}  // namespace

MirrorIndex::MirrorIndex(std::string projectFolder, const std::vector<std::string>& onDisk, const Redirects& redirects)
    : m_projectFolder(std::move(projectFolder)) {
  for (const std::string& address : onDisk) {
    if (address.empty()) continue;
    std::string relative = model::ToLocalPath(analysis::ToFileAddress(address), false);
    if (!model::IsContainedPath(relative)) continue;
    // Several addresses may share one stored file (a.htm and a.htm/): one look at the disk.
    if (m_storedPaths.count(relative) == 0) {
      if (!fileExists(m_projectFolder + "/" + relative)) continue;
      m_storedPaths.insert(relative);
    }
    m_addresses.emplace(keyOf(address), std::move(relative));
  }
  for (const auto& [from, to] : redirects) m_redirects.emplace(keyOf(from), keyOf(to));
}

std::optional<std::string> MirrorIndex::downloadedPathOf(const std::string& key) const {
  const bool slashed = !key.empty() && key.back() == '/';
  const std::string other = slashed ? key.substr(0, key.size() - 1) : key + "/";
  for (const std::string* candidate : {&key, &other}) {
    auto found = m_addresses.find(*candidate);
    if (found != m_addresses.end()) return found->second;
  }
  return std::nullopt;
}

std::optional<std::string> MirrorIndex::storedPathOf(std::string_view address) const {
  const std::string key = keyOf(address);
  // Both host forms under both schemes: http://host and https://host share one folder.
  const std::string otherScheme = OtherSchemeForm(key);
  for (const std::string& form : {key, otherHostForm(key), otherScheme, otherHostForm(otherScheme)}) {
    if (form.empty()) continue;
    std::string current = form;
    for (int hop = 0; !current.empty() && hop <= kRedirectHops; ++hop) {
      if (auto path = downloadedPathOf(current)) return path;
      auto next = m_redirects.find(current);
      if (next == m_redirects.end() && current.back() != '/') next = m_redirects.find(current + "/");
      if (next == m_redirects.end()) break;
      current = next->second;
    }
  }
  return std::nullopt;
}

}  // namespace korvex::mirror
