#pragma once

#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace korvex::crawl {

// The folder a file path lies in ("." for a bare name).
std::string FileFolder(const std::string& filePath);

// The folders that streams are about to store files in. A request that stores nothing
// takes away the empty folders it made for its file; a folder another stream has
// claimed (or one above it) stays, since that stream has made it, or found it made, and
// opens its file there only when its answer comes.
class FolderClaims {
 public:
  void claim(const std::string& folder);
  void release(const std::string& folder);
  // Removes those of `folders` (the deepest first) that are empty and that no claim
  // lies in or under, the caller's own `ownClaim` apart.
  void removeUnclaimed(const std::vector<std::string>& folders, const std::string& ownClaim);

 private:
  bool claimedByOthers(const std::string& folder, const std::string& ownClaim) const;

  std::mutex m_mutex;
  std::multiset<std::string> m_claims;
};

// A stream's claim on its file's folder, for as long as the object lives. Without a
// claims table (a slot used alone) it claims nothing.
class FolderClaim {
 public:
  FolderClaim(FolderClaims* claims, std::string folder);
  ~FolderClaim();
  FolderClaim(const FolderClaim&) = delete;
  FolderClaim& operator=(const FolderClaim&) = delete;

  // Takes away the empty `made` folders that no other stream needs.
  void removeMade(const std::vector<std::string>& made) const;

 private:
  FolderClaims* m_claims;
  std::string m_folder;
};

}  // namespace korvex::crawl
