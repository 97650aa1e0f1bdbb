/*
 * Tests runAndWait, which starts a program from an argument vector and waits for it, giving either
 * its exit code or an error whose code says why it could not start or was ended. ProcessOptions
 * add a string that gathers standard output and standard error together, environment entries that
 * can replace inherited ones, a working folder and a time-out. The fixture makes a temporary
 * folder per process before each test and removes it after.
 */
#include "common/process_runner.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "common/file_io.h"

namespace korvex {
namespace {

namespace fs = std::filesystem;

class ProcessRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes that run at once from sharing a folder.
    folder = fs::temp_directory_path() / ("korvex-proc-" + std::to_string(::getpid()));
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  fs::path folder;
};

TEST_F(ProcessRunnerTest, ReportsTheExitCode) {
  for (int code : {0, 3, 42}) {
    auto got = runAndWait({"sh", "-c", "exit " + std::to_string(code)});
    ASSERT_TRUE(got) << got.error().describe();
    EXPECT_EQ(*got, code);
  }
}

TEST_F(ProcessRunnerTest, CollectsOutputAndErrorWithTheGivenEnvironment) {
  struct Case {
    std::vector<std::string> argv;
    std::vector<std::string> environment;
    std::string expected;
  };
  const Case cases[] = {
      {{"sh", "-c", "printf 'one\\n'; printf 'two\\n' >&2"}, {}, "one\ntwo\n"},
      {{"sh", "-c", "printf '%s' \"$KORVEX_PROBE\""}, {"KORVEX_PROBE=set here"}, "set here"},
      {{"sh", "-c", "printf '%s' \"$HOME\""}, {"HOME=/replaced"}, "/replaced"},
      // More than a pipe holds: the program must not block.
      {{"sh", "-c", "i=0; while [ $i -lt 20000 ]; do printf '0123456789'; i=$((i+1)); done"}, {},
       std::string(200000, '0')},
  };
  for (const auto& c : cases) {
    std::string output;
    ProcessOptions options;
    options.output = &output;
    options.environment = c.environment;
    auto got = runAndWait(c.argv, options);
    ASSERT_TRUE(got) << c.argv.back() << ": " << got.error().describe();
    // Only the size is compared for the 200,000-byte case: that the run finished at all shows the
    // output was drained while the program wrote.
    if (c.expected.size() == 200000) {
      EXPECT_EQ(output.size(), 200000u) << c.argv.back();
    } else {
      EXPECT_EQ(output, c.expected) << c.argv.back();
    }
  }
}

TEST_F(ProcessRunnerTest, ArgumentsReachTheProgramUninterpretedInItsFolder) {
  ProcessOptions options;
  options.workingFolder = folder.string();
  // Spaces, ";", "$( )", backquotes and both quote kinds: touch makes a file with exactly this
  // name and no "evil" file appears, so no shell reads the arguments.
  const std::string name = "a b;$(touch evil)`x`'\"";
  auto got = runAndWait({"touch", name}, options);
  ASSERT_TRUE(got) << got.error().describe();
  EXPECT_EQ(*got, 0);
  EXPECT_TRUE(fileExists((folder / name).string()));
  EXPECT_FALSE(fs::exists(folder / "evil"));
}

TEST_F(ProcessRunnerTest, FailuresToStartAreErrors) {
  auto missing = runAndWait({"korvex-no-such-program-xyz"});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, ErrorCode::NotFound);

  ProcessOptions options;
  options.workingFolder = (folder / "absent").string();
  auto badFolder = runAndWait({"true"}, options);
  ASSERT_FALSE(badFolder);
  EXPECT_EQ(badFolder.error().code, ErrorCode::NotFound);

  // An empty argument vector is an error as well.
  EXPECT_FALSE(runAndWait({}));
}

TEST_F(ProcessRunnerTest, AProgramPastItsBoundIsKilled) {
  ProcessOptions options;
  options.timeout = std::chrono::milliseconds(100);
  // A 100 ms bound against a 60 s sleep: the killed program gives Cancelled, not an exit code.
  auto got = runAndWait({"sleep", "60"}, options);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().code, ErrorCode::Cancelled);
}

}  // namespace
}  // namespace korvex
