// What a killed run leaves behind is recognised and removed, and nothing of a living
// process or of another project is touched.
#include "project/run_marker.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "common/file_io.h"
#include "support/temp_folder.h"

namespace korvex::project {
namespace {

// The id of a process that has ended.
pid_t deadProcess() {
  pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

TEST(RunMarker, StaleTemporaryNamesAreThoseOfEndedProcesses) {
  const std::string dead = std::to_string(deadProcess());
  const std::string alive = std::to_string(::getpid());
  struct Case {
    std::string name;
    bool stale;
  };
  const Case cases[] = {
      {".kx-part-" + dead + "-a1B2c3", true},
      {".kx-part-" + alive + "-a1B2c3", false},
      {"site.dat.tmp-" + dead + "-123", true},
      {"site.dat.tmp-" + alive + "-123", false},
      {".kx-part-XXXXXX", false},  // a name of another form
      {"page.htm", false},
      {"site.dat.tmp-", false},
      {"notes.tmp-" + dead, false},  // no "-" after the id
  };
  for (const Case& c : cases) EXPECT_EQ(IsStaleTemporaryName(c.name), c.stale) << c.name;
}

TEST(RunMarker, RemovesTheProjectsStaleFilesAndTheMirrorsOnlyWhenAsked) {
  test::TempFolder dir;
  const std::string dead = std::to_string(deadProcess());
  const std::string alive = std::to_string(::getpid());
  const std::string project = dir.write("site.kxp", "[Project]\r\n");
  dir.write("site.dat.tmp-" + dead + "-1", "half a state");
  dir.write("site.dat.tmp-" + alive + "-1", "a state being written now");
  dir.write("other.dat.tmp-" + dead + "-1", "another project's");
  dir.write("host/.kx-part-" + dead + "-abcdef", "partial");
  dir.write("host/deep/.kx-part-" + dead + "-abcdef", "partial");
  dir.write("host/page.htm", "kept");

  EXPECT_EQ(RemoveStaleTemporaryFiles(project, dir.path(), false), 1);
  EXPECT_FALSE(fileExists(dir.file("site.dat.tmp-" + dead + "-1")));
  EXPECT_TRUE(fileExists(dir.file("site.dat.tmp-" + alive + "-1")));
  EXPECT_TRUE(fileExists(dir.file("other.dat.tmp-" + dead + "-1")));
  EXPECT_TRUE(fileExists(dir.file("host/.kx-part-" + dead + "-abcdef")));

  EXPECT_EQ(RemoveStaleTemporaryFiles(project, dir.path(), true), 2);
  EXPECT_FALSE(fileExists(dir.file("host/deep/.kx-part-" + dead + "-abcdef")));
  EXPECT_TRUE(fileExists(dir.file("host/page.htm")));
  EXPECT_TRUE(fileExists(dir.file("site.dat.tmp-" + alive + "-1")));
}

}  // namespace
}  // namespace korvex::project
