// The NetworkManager dialler against a scripted fake nmcli: what it asks, how it reads
// the answers, and how a password reaches nmcli (a private 0600 file removed at once,
// never the argument list).
#include "net/nmcli_dialler.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "common/file_io.h"
#include "support/temp_folder.h"

namespace korvex::net {
namespace {

// Fake nmcli program. It appends each call's arguments to calls.log and answers the known queries
// from files beside it. For "connection up" it records the mode, content and path of the
// passwd-file argument, then prints up.out and exits with the code in up.code. Any other arguments
// print an error to stderr and exit with 2.
constexpr const char* kFakeNmcli = R"SH(#!/bin/sh
dir=$(dirname "$0")
printf '%s\n' "$*" >> "$dir/calls.log"
case "$*" in
  "-t -f RUNNING general") cat "$dir/general"; exit 0 ;;
  "-t -f NAME,TYPE connection show") cat "$dir/connections"; exit 0 ;;
  "-g connection.type connection show id "*) echo gsm; exit 0 ;;
  "-s -g gsm.username,gsm.password connection show id "*) cat "$dir/login"; exit 0 ;;
  "networking connectivity") cat "$dir/connectivity"; exit 0 ;;
  *"connection up"*)
    while [ $# -gt 0 ]; do
      if [ "$1" = passwd-file ]; then
        stat -c %a "$2" > "$dir/secret.mode"; cat "$2" > "$dir/secret.content"; echo "$2" > "$dir/secret.path"
      fi
      shift
    done
    cat "$dir/up.out"; exit "$(cat "$dir/up.code")" ;;
  *"connection down"*|*"connection modify"*) exit 0 ;;
esac
echo "Error: unexpected arguments" >&2
exit 2
)SH";

class NmcliDiallerTest : public ::testing::Test {
 protected:
  NmcliDiallerTest() {
    // The script is written into the temporary folder and made executable; without mode 0755 the
    // dialler could not run it.
    const std::string program = m_dir.write("nmcli", kFakeNmcli);
    ::chmod(program.c_str(), 0755);
    // The 30-second wait given here is the "--wait 30" later found in the logged arguments.
    m_dialler = std::make_unique<NmcliDialler>(program, std::chrono::seconds(30));
    // Default answers: NetworkManager running and a successful dial with exit code 0. Tests
    // override them before the calls that need something else.
    answer("general", "running\n");
    answer("up.code", "0");
    answer("up.out", "Connection successfully activated\n");
  }
  // Rewrites a file that the script reads on its next call, so a test can change nmcli's answer
  // between two calls.
  void answer(const std::string& name, const std::string& text) { m_dir.write(name, text); }
  // A missing file reads as an empty string, so checks on files the script never wrote compare
  // against "".
  std::string file(const std::string& name) const {
    auto text = readWholeFile(m_dir.file(name));
    return text ? *text : std::string();
  }

  test::TempFolder m_dir;
  std::unique_ptr<NmcliDialler> m_dialler;
};

TEST_F(NmcliDiallerTest, ListsTheEntriesAUserDialsAndAllOnRequest) {
  // Terse NAME:TYPE lines; "Home\:Net" holds an escaped colon. Without the flag, only the wireless
  // entry is left out, and the other entries keep their listed order.
  answer("connections", "Mobile:gsm\nHome\\:Net:802-11-wireless\nDSL line:pppoe\nWork:vpn\nPhone:bluetooth\n");
  auto dial = m_dialler->listEntries(false);
  ASSERT_TRUE(dial) << dial.error().describe();
  std::vector<std::string> names;
  for (const auto& e : *dial) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Mobile", "DSL line", "Work", "Phone"}));
  // With the flag, all five entries come back, the escaped name unescaped to "Home:Net" and its
  // type kept whole.
  auto all = m_dialler->listEntries(true);
  ASSERT_TRUE(all);
  ASSERT_EQ(all->size(), 5u);
  EXPECT_EQ((*all)[1].name, "Home:Net");
  EXPECT_EQ((*all)[1].kind, "802-11-wireless");
}

// "running" counts as available and "asleep" as Refused, while a program that does not exist gives
// Unsupported. online() follows the connectivity answer, true for "full" and false for "none".
TEST_F(NmcliDiallerTest, AvailabilityAndConnectivity) {
  EXPECT_TRUE(m_dialler->checkAvailable());
  answer("general", "asleep\n");
  EXPECT_EQ(m_dialler->checkAvailable().error().code, ErrorCode::Refused);
  NmcliDialler missing(m_dir.file("no-such-nmcli"));
  EXPECT_EQ(missing.checkAvailable().error().code, ErrorCode::Unsupported);

  answer("connectivity", "full\n");
  EXPECT_TRUE(m_dialler->online());
  answer("connectivity", "none\n");
  EXPECT_FALSE(m_dialler->online());
}

// The script prints the user name and the password as two lines. An empty second line means no
// password is stored, and two empty lines give an empty user name.
TEST_F(NmcliDiallerTest, ReadsTheStoredLogIn) {
  struct Case {
    const char* printed;
    const char* userName;
    bool passwordStored;
  } cases[] = {{"walker\nsecret\n", "walker", true}, {"walker\n\n", "walker", false}, {"\n\n", "", false}};
  for (const auto& c : cases) {
    answer("login", c.printed);
    auto login = m_dialler->readLogIn("Mobile");
    ASSERT_TRUE(login) << login.error().describe();
    EXPECT_EQ(login->userName, c.userName) << c.printed;
    EXPECT_EQ(login->passwordStored, c.passwordStored) << c.printed;
  }
}

// The fake exits with 4 and a busy message, which must become DialOutcome::Busy with the message's
// trailing newline removed. The password contains a space and a semicolon, characters that an
// argument list would split or a shell would act on.
TEST_F(NmcliDiallerTest, APasswordGoesThroughAPrivateFileRemovedAfterTheDial) {
  answer("up.code", "4");
  answer("up.out", "Error: Connection activation failed: The line is busy.\n");
  const DialResult result = m_dialler->dial("Mobile", "pa ss;word");
  EXPECT_EQ(result.outcome, DialOutcome::Busy);
  EXPECT_EQ(result.text, "Error: Connection activation failed: The line is busy.");
  // The script recorded these while the dial ran: the file had mode 600 and held "gsm.password:"
  // followed by the password.
  EXPECT_EQ(file("secret.mode"), "600\n");
  EXPECT_EQ(file("secret.content"), "gsm.password:pa ss;word\n");
  // The path was written with echo, so it ends in a newline that the substr drops. Neither the
  // secret file nor its parent folder may outlive the dial.
  const std::string used = file("secret.path");
  ASSERT_FALSE(used.empty());
  EXPECT_FALSE(std::filesystem::exists(used.substr(0, used.size() - 1))) << used;
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(used.substr(0, used.size() - 1)).parent_path()));
  const std::string calls = file("calls.log");
  // The password must appear nowhere in the logged arguments, while the call itself must pass the
  // wait, the entry id and a passwd-file.
  EXPECT_EQ(calls.find("pa ss;word"), std::string::npos) << calls;
  EXPECT_NE(calls.find("--wait 30 connection up id Mobile passwd-file "), std::string::npos) << calls;

  // Without a password no file is made.
  (void)removeFile(m_dir.file("secret.path"));
  // secret.path was removed above, so its absence after this password-less dial shows that no file
  // was passed at all.
  answer("up.code", "0");
  EXPECT_EQ(m_dialler->dial("Mobile", "").outcome, DialOutcome::Connected);
  EXPECT_FALSE(fileExists(m_dir.file("secret.path")));
}

// Exit code 4 alone does not decide the outcome: the message text does. Timeout (3) counts as no
// answer, and codes 8 and 10 give a plain failure.
TEST(NmcliDialOutput, OutcomesFromExitCodeAndText) {
  struct Case {
    int code;
    const char* output;
    DialOutcome expected;
  } cases[] = {
      {0, "Connection successfully activated (D-Bus active path: /x)\n", DialOutcome::Connected},
      {4, "Error: Connection activation failed: The modem could not dial because the line was busy\n", DialOutcome::Busy},
      {4, "Error: Connection activation failed: No carrier could be established\n", DialOutcome::NoAnswer},
      {3, "Error: Timeout expired (90 seconds)\n", DialOutcome::NoAnswer},
      {4, "Error: Connection activation failed: The modem could not dial because there was no dial tone\n",
       DialOutcome::NoDialTone},
      {4, "Error: Connection activation failed: The PPP service failed to start\n", DialOutcome::NegotiationFailed},
      {4, "Error: Connection activation failed: Secrets were required, but not provided\n", DialOutcome::NeedsLogIn},
      {4, "Error: Connection activation failed: No suitable device found for this connection\n",
       DialOutcome::PortUnavailable},
      {8, "Error: NetworkManager is not running.\n", DialOutcome::Failed},
      {10, "Error: unknown connection 'Nope'.\n", DialOutcome::Failed},
  };
  for (const auto& c : cases)
    EXPECT_EQ(static_cast<int>(classifyDialOutput(c.code, c.output).outcome), static_cast<int>(c.expected)) << c.output;
}

// A trailing newline is optional. The limited "connected (...)" states mean registration is still
// going on, and states with no dialling in progress give nullopt.
TEST(NmcliDialOutput, StagesFromTheGeneralState) {
  struct Case {
    const char* state;
    std::optional<DialProgress> expected;
  } cases[] = {
      {"connecting\n", DialProgress::Authenticating},
      {"connected (site only)\n", DialProgress::Registering},
      {"connected (local only)", DialProgress::Registering},
      {"connected\n", DialProgress::Registered},
      {"disconnected\n", std::nullopt},
      {"asleep", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(progressOfState(c.state), c.expected) << c.state;
}

TEST(NmcliTerseOutput, EscapedColonsAndBackslashesStayInTheirField) {
  // "\:" stays a colon inside its field and "\\" becomes one backslash, while a trailing colon
  // yields an empty last field: "a\:b:c\\d:" gives "a:b", "c\d", "".
  EXPECT_EQ(splitTerseLine("a\\:b:c\\\\d:"), (std::vector<std::string>{"a:b", "c\\d", ""}));
}

}  // namespace
}  // namespace korvex::net
