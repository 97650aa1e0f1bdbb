/*
 * Keeps a shared, mutex-guarded multiset of the folders that streams have claimed, so that taking
 * away the empty folders a failed request made spares any folder another stream still needs. A
 * FolderClaim adds its folder when built and drops it when destroyed. Its removeMade hands its own
 * folder over as the one claim to ignore. A multiset lets two streams claim the same folder, with
 * each release taking away just one copy.
 */
#include "crawl/folder_claims.h"

#include <unistd.h>

#include <algorithm>
#include <utility>

namespace korvex::crawl {

std::string FileFolder(const std::string& filePath) {
  const auto slash = filePath.rfind('/');
  // The cut keeps at least one character: "a/b/c.txt" gives "a/b", "/x" gives "/", and "name"
  // gives ".".
  return slash == std::string::npos ? "." : filePath.substr(0, std::max<std::size_t>(slash, 1));
}

void FolderClaims::claim(const std::string& folder) {
  std::lock_guard guard(m_mutex);
  m_claims.insert(folder);
}

void FolderClaims::release(const std::string& folder) {
  std::lock_guard guard(m_mutex);
  if (auto at = m_claims.find(folder); at != m_claims.end()) m_claims.erase(at);
}

void FolderClaims::removeUnclaimed(const std::vector<std::string>& folders, const std::string& ownClaim) {
  // Under the lock: a stream that claims a folder after this has run makes it again.
  std::lock_guard guard(m_mutex);
  for (const auto& folder : folders)
    if (!claimedByOthers(folder, ownClaim)) ::rmdir(folder.c_str());
}

bool FolderClaims::claimedByOthers(const std::string& folder, const std::string& ownClaim) const {
  // Only one copy of ownClaim is skipped, so a second stream claiming the same folder still counts
  // as another's.
  bool ownSkipped = false;
  for (const auto& claimed : m_claims) {
    if (!ownSkipped && claimed == ownClaim) {
      ownSkipped = true;
      continue;
    }
    // The '/' check means a claim on "p/a/b" covers "p/a" but a claim on "p/ab" does not.
    if (claimed == folder || (claimed.size() > folder.size() && claimed.compare(0, folder.size(), folder) == 0 &&
                              claimed[folder.size()] == '/'))
      return true;
  }
  return false;
}

FolderClaim::FolderClaim(FolderClaims* claims, std::string folder) : m_claims(claims), m_folder(std::move(folder)) {
  if (m_claims) m_claims->claim(m_folder);
}

FolderClaim::~FolderClaim() {
  if (m_claims) m_claims->release(m_folder);
}

void FolderClaim::removeMade(const std::vector<std::string>& made) const {
  if (m_claims) {
    m_claims->removeUnclaimed(made, m_folder);
    return;
  }
  for (const auto& folder : made) ::rmdir(folder.c_str());
}

}  // namespace korvex::crawl
