// What a mirror holds, for rewriting and checking its links: the downloaded addresses
// whose stored files exist, found by address or by stored path, and the redirections the
// crawl met (a link to a redirecting address leads to its target's file).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace korvex::mirror {

using Redirects = std::vector<std::pair<std::string, std::string>>;  // address, target

class MirrorIndex {
 public:
  // `projectFolder` is the mirror's root; `onDisk` the downloaded addresses; `redirects`
  // the redirections met. Looks at the disk once per address, for the file's existence.
  MirrorIndex(std::string projectFolder, const std::vector<std::string>& onDisk, const Redirects& redirects = {});

  const std::string& projectFolder() const { return m_projectFolder; }

  // The relative mirror path (host/dir/name) of the stored file of `address`: when the
  // address, the address with or without a final "/", the address on the site's other
  // host form ("www." or not), or the target of its redirections is downloaded and its
  // file exists. Scheme and host compare without regard to case.
  std::optional<std::string> storedPathOf(std::string_view address) const;
  // Whether `relativePath` is the stored file of a downloaded address that exists.
  bool holdsStoredPath(std::string_view relativePath) const { return m_storedPaths.count(std::string(relativePath)) != 0; }

 private:
  std::optional<std::string> downloadedPathOf(const std::string& key) const;

  std::string m_projectFolder;
  std::unordered_map<std::string, std::string> m_addresses;  // key -> stored path that exists
  std::unordered_set<std::string> m_storedPaths;
  std::unordered_map<std::string, std::string> m_redirects;
};

}  // namespace korvex::mirror
