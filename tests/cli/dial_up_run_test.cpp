// korvex-cli run with a dial-up entry: the connection is dialled through nmcli (a scripted
// fake first on PATH) and hung up at the end; an entry without a stored log-in is refused
// with a message, since nobody is there to type one.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "common/file_io.h"
#include "settings/program_settings.h"
#include "support/cli_runner.h"
#include "support/temp_folder.h"
#include "support/test_http_server.h"

namespace korvex {
namespace {

// The fake nmcli appends its argument line to calls.log next to itself. It answers the listed
// queries with fixed replies and prints the login file, a user-name line and then a password line,
// for the username and password query. Connection up and down succeed. Any other argument line
// writes an error and exits with 2.
constexpr const char* kFakeNmcli = R"SH(#!/bin/sh
dir=$(dirname "$0")
printf '%s\n' "$*" >> "$dir/calls.log"
case "$*" in
  "-t -f RUNNING general") echo running ;;
  "-g connection.type connection show id "*) echo gsm ;;
  "-s -g gsm.username,gsm.password connection show id "*) cat "$dir/login" ;;
  "networking connectivity") echo full ;;
  *"connection up"*) echo "Connection successfully activated" ;;
  *"connection down"*) ;;
  *) echo "Error: unexpected arguments" >&2; exit 2 ;;
esac
exit 0
)SH";

// Puts a folder first on PATH for the programs this test starts.
class PathPrefix {
 public:
  // Saves PATH, using an empty string when PATH is unset, and puts the folder in front. The
  // destructor restores the saved value, so an originally unset PATH comes back as an empty one.
  explicit PathPrefix(const std::string& folder) : m_old(std::getenv("PATH") ? std::getenv("PATH") : "") {
    ::setenv("PATH", (folder + ":" + m_old).c_str(), 1);
  }
  ~PathPrefix() { ::setenv("PATH", m_old.c_str(), 1); }

 private:
  std::string m_old;
};

TEST(CliDialUp, TheEntryIsDialledAndHungUpOrRefusedWithoutALogIn) {
  struct Case {
    const char* name;
    const char* storedLogIn;
    bool runs;
  } cases[] = {
      {"log-in stored", "walker\nsecret\n", true},
      {"password missing", "walker\n\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempFolder dir;
    test::TestHttpServer server;
    server.addRoute({.path = "/a.txt", .body = "alpha"});
    const std::string tools = dir.path() + "/tools";
    // The script is written and made executable (0755), so it is found as nmcli ahead of any real
    // one on PATH.
    const std::string nmcli = dir.write("tools/nmcli", kFakeNmcli);
    ::chmod(nmcli.c_str(), 0755);
    // In the second case the password line is empty, which the run must refuse before dialling.
    dir.write("tools/login", c.storedLogIn);
    PathPrefix path(tools);

    ASSERT_EQ(test::runCli(dir, "new-list -o list.kxp " + server.url("/a.txt")).exitCode, 0);
    // Writes into the home folder's korvex.ini the settings that make run use the dial-up entry
    // named "Mobile".
    settings::ProgramSettings ini(dir.path() + "/home/korvex.ini");
    ASSERT_TRUE(ini.writeTexts({{settings::kSaveInternetSettings, settings::kParam, "1"},
                                {settings::kSaveInternetSettings, settings::kActiveConnect, "Mobile"},
                                {settings::kSaveInternetSettings, settings::kDialKol, "2"},
                                {settings::kSaveInternetSettings, settings::kDialBetween, "1"}}));
    const test::CliRun run = test::runCli(dir, "run list.kxp");
    const std::string calls = dir.read("tools/calls.log");
    if (c.runs) {
      EXPECT_EQ(run.exitCode, 0) << run.out;
      EXPECT_EQ(dir.read("127.0.0.1_" + std::to_string(server.port()) + "/a.txt"), "alpha");
      EXPECT_NE(calls.find("connection up id Mobile\n"), std::string::npos) << calls;
      EXPECT_NE(calls.find("connection down id Mobile\n"), std::string::npos) << calls;
      // The log-in must not be passed through a passwd-file argument.
      EXPECT_EQ(calls.find("passwd-file"), std::string::npos) << calls;
    } else {
      EXPECT_NE(run.exitCode, 0) << run.out;
      EXPECT_NE(run.out.find("no stored user name or password"), std::string::npos) << run.out;
      EXPECT_EQ(calls.find("connection up"), std::string::npos) << calls;
      // The refusal message must not contain the stored password text.
      EXPECT_EQ(run.out.find("secret"), std::string::npos) << run.out;
    }
  }
}

}  // namespace
}  // namespace korvex
