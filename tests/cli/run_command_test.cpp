// korvex-cli run as a user runs it: a crawl to its end, and the runs that cannot begin.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "common/file_io.h"
#include "support/temp_folder.h"
#include "support/test_http_server.h"
#include "support/test_paths.h"

namespace {

// The result of one command: its exit code, all it wrote to standard output, and the text of its
// standard error file.
struct Run {
  int exitCode;
  std::string out;
  std::string err;
};

// Runs korvex-cli through the shell in the folder, with KORVEX_HOME set to a "home" folder inside
// it and standard error sent to stderr.txt there; standard output is read from the pipe to its
// end. The arguments are pasted into the command line as they are, so the shell splits them.
Run runCli(const korvex::test::TempFolder& folder, const std::string& args) {
  const std::string errPath = folder.file("stderr.txt");
  std::string command = "cd '" + folder.path() + "' && KORVEX_HOME='" + folder.path() + "/home' " +
                        std::string(testBinDir()) + "/korvex-cli " + args + " 2>'" + errPath + "'";
  Run run{-1, {}, {}};
  FILE* pipe = ::popen(command.c_str(), "r");
  std::array<char, 4096> buffer{};
  while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) run.out.append(buffer.data(), n);
  int status = ::pclose(pipe);
  // A command that did not end by a normal exit, such as one killed by a signal, reports -1.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  auto err = korvex::readWholeFile(errPath);
  // When the error file cannot be read, err stays empty.
  run.err = err ? *err : std::string();
  return run;
}

TEST(CliRun, DownloadsAKnownLinksProjectToItsEnd) {
  korvex::test::TempFolder dir;
  korvex::test::TestHttpServer server;
  server.addRoute({.path = "/a.txt", .body = "alpha"});
  server.addRoute({.path = "/b.txt", .body = "beta"});
  // Addresses given after the options become the project's known links.
  ASSERT_EQ(runCli(dir, "new-list -o list.kxp " + server.url("/a.txt") + " " + server.url("/b.txt")).exitCode, 0);
  auto run = runCli(dir, "run list.kxp --fast");
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("Download finished"), std::string::npos) << run.out;  // a panel 1 text
  // Downloaded files land in a folder named host and port joined by "_", under the working folder.
  EXPECT_EQ(dir.read("127.0.0.1_" + std::to_string(server.port()) + "/b.txt"), "beta");
  EXPECT_NE(run.out.find("Downloaded files are in " + dir.path()), std::string::npos) << run.out;
}

// Each case must fail, name its reason on standard error, and use exactly one line for it.
TEST(CliRun, RunThatCannotBeginSaysWhyInOneLine) {
  korvex::test::TempFolder dir;
  korvex::test::TestHttpServer server;
  server.addRoute({.path = "/", .status = 404, .body = "gone"});
  ASSERT_EQ(runCli(dir, "new-site " + server.url("/") + " -o site.kxp").exitCode, 0);
  struct Case {
    std::string args;
    std::string says;
  };
  for (const Case& c : {Case{"run missing.kxp", "cannot open the project"},
                        Case{"run site.kxp", server.url("/")}, Case{"run", "usage"}}) {
    auto run = runCli(dir, c.args);
    EXPECT_NE(run.exitCode, 0) << c.args;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
}

}  // namespace

namespace {

// The address on port 9 is never requested: both runs stop before fetching.
TEST(CliRun, ScheduledRunRefusesWithoutAScheduleOrAStartAhead) {
  korvex::test::TempFolder dir;
  ASSERT_EQ(runCli(dir, "new-list -o list.kxp http://127.0.0.1:9/a.txt").exitCode, 0);
  auto none = runCli(dir, "run --scheduled list.kxp");
  EXPECT_NE(none.exitCode, 0);
  EXPECT_NE(none.err.find("no schedule"), std::string::npos) << none.err;

  // A schedule whose date has already passed: --scheduled must refuse it just as it refused the
  // missing one.
  ASSERT_EQ(runCli(dir, "schedule list.kxp --date 2020-01-31 --start 01:00 --stop 02:00").exitCode, 0);
  auto past = runCli(dir, "run --scheduled list.kxp");
  EXPECT_NE(past.exitCode, 0);
  EXPECT_NE(past.err.find("does not lie ahead"), std::string::npos) << past.err;
  EXPECT_EQ(dir.read("list.dat").find("#"), std::string::npos);  // nothing was fetched
}

}  // namespace
