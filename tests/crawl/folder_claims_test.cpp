// A request that stores nothing takes away the empty folders it made, but none that
// another stream has claimed for the file it waits to store, nor one above it.
#include "crawl/folder_claims.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_folder.h"

namespace korvex::crawl {
namespace {

TEST(FolderClaims, AFailedRequestLeavesTheFoldersOtherStreamsClaimed) {
  struct Case {
    const char* otherClaim;  // "" for none
    bool innerKept;
    bool outerKept;
  };
  const Case cases[] = {
      {"", false, false},         // no other stream: both made folders go
      {"a/b", true, true},        // another stream waits to store in the same folder
      {"a/b/c", true, true},      // ... or in one below it
      {"a", false, true},         // ... or in the folder above: only that one stays
      {"x", false, false},        // a claim elsewhere changes nothing
      {"a/bc", false, true},      // a sibling whose name starts alike protects only "a"
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.otherClaim);
    test::TempFolder dir;
    const std::string outer = dir.file("a"), inner = dir.file("a/b");
    std::filesystem::create_directories(inner);
    FolderClaims claims;
    const std::string other = *c.otherClaim ? dir.file(c.otherClaim) : std::string();
    if (!other.empty()) claims.claim(other);
    {
      const FolderClaim own(&claims, inner);
      own.removeMade({inner, outer});
    }
    EXPECT_EQ(std::filesystem::exists(inner), c.innerKept);
    EXPECT_EQ(std::filesystem::exists(outer), c.outerKept);
    if (!other.empty()) claims.release(other);
  }
}

TEST(FolderClaims, ASecondClaimOnTheSameFolderKeepsIt) {
  test::TempFolder dir;
  const std::string folder = dir.file("a");
  std::filesystem::create_directories(folder);
  FolderClaims claims;
  const FolderClaim waiting(&claims, folder);
  {
    const FolderClaim failed(&claims, folder);
    failed.removeMade({folder});
  }
  EXPECT_TRUE(std::filesystem::exists(folder));
  FolderClaim(&claims, folder).removeMade({folder});  // claimed by `waiting` still
  EXPECT_TRUE(std::filesystem::exists(folder));
}

}  // namespace
}  // namespace korvex::crawl
