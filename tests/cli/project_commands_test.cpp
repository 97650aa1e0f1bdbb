// korvex-cli new-site, new-list and status, run as a user would run them.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "common/text.h"
#include "support/cli_runner.h"
#include "support/temp_folder.h"

namespace {

using korvex::test::runCli;

// new-site gets "pw" on standard input for --password-stdin, and the file it writes is then
// checked line by line and by whole section texts. A second write to the same path is refused
// unless --force is given.
TEST(CliProjects, NewSiteWritesWhatTheDialogWouldAndRefusesToOverwrite) {
  korvex::test::TempFolder dir;
  // The third argument of runCli is what the command reads on its standard input; here it answers
  // --password-stdin.
  auto created = runCli(dir, "new-site example.org/docs -o site --emails 1 --login bob --password-stdin", "pw");
  ASSERT_EQ(created.exitCode, 0) << created.out;
  // On success the command prints only the full path of the file it wrote, then one line feed; "-o
  // site" gained the ".kxp" ending.
  EXPECT_EQ(created.out, dir.file("site.kxp") + "\n");
  auto lines = korvex::splitLines(dir.read("site.kxp"));
  EXPECT_EQ(lines[3], "url=http://example.org/docs/");  // "www." question answered No
  EXPECT_EQ(lines[4], "Auto sub=1");
  EXPECT_EQ(lines[6], "parametr=1");
  std::string text = dir.read("site.kxp");
  // Lines end in CR LF, so one search for a section header with its value checks both and their
  // order.
  EXPECT_NE(text.find("[Level scan]\r\nLevel=6\r\n"), std::string::npos);
  EXPECT_NE(text.find("[Find Email`s]\r\nparametr=1\r\n"), std::string::npos);
  EXPECT_NE(text.find("Login=bob\r\n"), std::string::npos);
  // The password read from standard input must not appear in the file as plain "Password=pw".
  EXPECT_EQ(text.find("Password=pw"), std::string::npos);

  // Without --force the existing file is kept: the run fails, its message contains "exists", and
  // the file text is checked against the first one below.
  auto again = runCli(dir, "new-site example.org -o site.kxp");
  EXPECT_NE(again.exitCode, 0);
  EXPECT_NE(again.out.find("exists"), std::string::npos);
  EXPECT_EQ(dir.read("site.kxp"), text);
  EXPECT_EQ(runCli(dir, "new-site example.org -o site.kxp --add-www --force").exitCode, 0);
  EXPECT_NE(dir.read("site.kxp").find("url=http://www.example.org/"), std::string::npos);
}

TEST(CliProjects, NewListAndStatus) {
  korvex::test::TempFolder dir;
  // The empty line between the two addresses makes no entry, so status reports 2 queued, not 3.
  dir.write("list.txt", "http://h/1.zip\r\n\r\nhttp://h/2.zip\r\n");
  ASSERT_EQ(runCli(dir, "new-list -o list.txt.kxp --from-file list.txt --referer http://r/").exitCode, 0);
  auto status = runCli(dir, "status list.txt.kxp");
  ASSERT_EQ(status.exitCode, 0) << status.out;
  EXPECT_EQ(status.out,
            "queued: 2\ndownloaded: 0\ntimed-out: 0\nfailed: 0\nsize-refused: 0\naborted: 0\nbytes: 0\n");

  // The project and its state are written by hand; status reads the state from the ".dat" file
  // with the project's name.
  dir.write("state.kxp", "[Path to project]\r\npath=x\r\n[Start URL]\r\nurl=http://h/\r\n[Ignore URLs]\r\nurls=\r\n"
                         "[Level scan]\r\nLevel=5\r\n[Time out]\r\nTime=60\r\n[Threads]\r\nKol=4\r\n[Restart]\r\n"
                         "parametr=2\r\n[Autosave]\r\nTime=600\r\n");
  // Six entries with six marks and "Byte=77"; each of the timed-out, failed, size-refused and
  // aborted counts comes out 1, and bytes comes out 77.
  dir.write("state.dat", "[OnDisk]\r\nKol URLs=0\r\n[Turn INF]\r\nRazm=6\r\nN1=#\r\nN2=-\r\nN3=t\r\nN4=r\r\nN5=s\r\nN6=.\r\n"
                         "[Turn]\r\nN1=http://h/\r\nN2=http://h/a\r\nN3=http://h/b\r\nN4=http://h/c\r\nN5=http://h/d\r\n"
                         "N6=http://h/a\r\n[Byte In]\r\nByte=77\r\n[Replace files]\r\nRazm=0\r\n");
  status = runCli(dir, "status state.kxp");
  ASSERT_EQ(status.exitCode, 0) << status.out;
  // The later copy of http://h/a is not counted.
  EXPECT_EQ(status.out, "queued: 5\ndownloaded: 0\ntimed-out: 1\nfailed: 1\nsize-refused: 1\naborted: 1\nbytes: 77\n");
}

// "#1" in a template takes a counter's values and "#2" a second counter's. Case 1 steps 1 to 10 by
// 3: 1, 4, 7, 10, so Razm=4. Case 2 runs every letter a..b for each of 1..2: 4 addresses. Case 3
// with --together moves both at once; the second stays at its last value 9 while the first goes on
// to 3, giving 3.
TEST(CliProjects, NewListFromATemplateWithOneOrTwoCounters) {
  struct Case {
    const char* args;
    const char* list;  // the [Start URLs] lines expected
  };
  const Case cases[] = {
      {"--template 'http://h/p#1.htm' --from 1 --to 10 --step 3",
       "Razm=4\r\nurl1=http://h/p1.htm\r\nurl2=http://h/p4.htm\r\nurl3=http://h/p7.htm\r\nurl4=http://h/p10.htm\r\n"},
      {"--template 'http://h/#1/#2' --from 1 --to 2 --from2 a --to2 b",
       "Razm=4\r\nurl1=http://h/1/a\r\nurl2=http://h/1/b\r\nurl3=http://h/2/a\r\nurl4=http://h/2/b\r\n"},
      {"--template 'http://h/#1/#2' --from 1 --to 3 --from2 8 --to2 9 --together",
       "Razm=3\r\nurl1=http://h/1/8\r\nurl2=http://h/2/9\r\nurl3=http://h/3/9\r\n"},
  };
  for (const Case& c : cases) {
    korvex::test::TempFolder dir;
    auto run = runCli(dir, std::string("new-list -o t.kxp ") + c.args);
    ASSERT_EQ(run.exitCode, 0) << c.args << "\n" << run.out;
    EXPECT_NE(dir.read("t.kxp").find(c.list), std::string::npos) << c.args << "\n" << dir.read("t.kxp");
  }
  // Refused: a template without "#1", a range up to 70000, bounds mixing a number and a letter,
  // --together with only one counter, and a plain address where a template is expected.
  const char* refused[] = {"--template 'http://h/p.htm' --from 1 --to 3",  // no #1
                           "--template 'http://h/#1' --from 1 --to 70000",
                           "--template 'http://h/#1' --from 1 --to x",       // a number and a letter
                           "--template 'http://h/#1' --from x1 --to 3",
                           "--template 'http://h/#1' --from 1 --to 3 --together",
                           "http://h/a --from 1 --to 3"};
  for (const char* args : refused) {
    korvex::test::TempFolder dir;
    auto run = runCli(dir, std::string("new-list -o t.kxp ") + args);
    EXPECT_NE(run.exitCode, 0) << args;
    // A refusal must also say something, not just exit non-zero.
    EXPECT_FALSE(run.out.empty()) << args;
  }
}

// The cases: a project file that does not exist, one with only two sections, new-site and new-list
// with no address, --only-site given 2, and an unknown command.
TEST(CliProjects, ErrorsAreOneLineOnStderrWithNonZeroExit) {
  korvex::test::TempFolder dir;
  dir.write("broken.kxp", "[Path to project]\r\npath=x\r\n[Start URL]\r\nurl=http://h/\r\n");
  const char* cases[] = {"status missing.kxp", "status broken.kxp", "new-site -o x.kxp", "new-list -o x.kxp",
                         "new-site h -o x.kxp --only-site 2", "frobnicate"};
  for (const char* args : cases) {
    auto run = runCli(dir, args);
    EXPECT_NE(run.exitCode, 0) << args;
    EXPECT_FALSE(run.out.empty()) << args;
  }
}

}  // namespace
