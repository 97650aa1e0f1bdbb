// One writer per project: the lock refuses a second holder with the first one's process
// id, and a holder's end (however it ends) frees the project.
#include "project/project_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/file_io.h"
#include "support/temp_folder.h"

namespace korvex::project {
namespace {

TextLookup englishText() {
  return [](int, int entry) { return entry == 234 ? std::string("The project is in use by process") : std::string(); };
}

TEST(ProjectLock, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
  test::TempFolder dir;
  const std::string project = dir.write("site.kxp", "[Project]\r\n");
  auto first = ProjectLock::take(project, englishText());
  ASSERT_TRUE(first) << first.error().describe();
  EXPECT_EQ(dir.read("site.kxp.lock"), std::to_string(::getpid()) + "\n");

  // Another holder in this process (another descriptor) is refused like another process.
  auto second = ProjectLock::take(project, englishText());
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().code, ErrorCode::Refused);
  EXPECT_EQ(second.error().message, "The project is in use by process " + std::to_string(::getpid()));

  first->release();
  EXPECT_TRUE(ProjectLock::take(project, englishText()));
}

TEST(ProjectLock, TheLockOfAKilledProcessIsTakenOver) {
  test::TempFolder dir;
  const std::string project = dir.write("site.kxp", "[Project]\r\n");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = ::fork();
  if (child == 0) {
    auto held = ProjectLock::take(project, englishText());
    char byte = held ? 1 : 0;
    (void)!::write(ready[1], &byte, 1);
    ::pause();  // holds the lock until it is killed
    ::_exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 1);
  auto refused = ProjectLock::take(project, englishText());
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().message.find(std::to_string(child)), std::string::npos);

  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  auto taken = ProjectLock::take(project, englishText());
  ASSERT_TRUE(taken) << taken.error().describe();
  EXPECT_EQ(dir.read("site.kxp.lock"), std::to_string(::getpid()) + "\n");
  ::close(ready[0]);
  ::close(ready[1]);
}

}  // namespace
}  // namespace korvex::project
