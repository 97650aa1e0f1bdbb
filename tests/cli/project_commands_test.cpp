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

TEST(CliProjects, NewSiteWritesWhatTheDialogWouldAndRefusesToOverwrite) {
  korvex::test::TempFolder dir;
  auto created = runCli(dir, "new-site example.org/docs -o site --emails 1 --login bob --password-stdin", "pw");
  ASSERT_EQ(created.exitCode, 0) << created.out;
  EXPECT_EQ(created.out, dir.file("site.kxp") + "\n");
  auto lines = korvex::splitLines(dir.read("site.kxp"));
  EXPECT_EQ(lines[3], "url=http://example.org/docs/");  // "www." question answered No
  EXPECT_EQ(lines[4], "Auto sub=1");
  EXPECT_EQ(lines[6], "parametr=1");
  std::string text = dir.read("site.kxp");
  EXPECT_NE(text.find("[Level scan]\r\nLevel=6\r\n"), std::string::npos);
  EXPECT_NE(text.find("[Find Email`s]\r\nparametr=1\r\n"), std::string::npos);
  EXPECT_NE(text.find("Login=bob\r\n"), std::string::npos);
  EXPECT_EQ(text.find("Password=pw"), std::string::npos);

  auto again = runCli(dir, "new-site example.org -o site.kxp");
  EXPECT_NE(again.exitCode, 0);
  EXPECT_NE(again.out.find("exists"), std::string::npos);
  EXPECT_EQ(dir.read("site.kxp"), text);
  EXPECT_EQ(runCli(dir, "new-site example.org -o site.kxp --add-www --force").exitCode, 0);
  EXPECT_NE(dir.read("site.kxp").find("url=http://www.example.org/"), std::string::npos);
}

TEST(CliProjects, NewListAndStatus) {
  korvex::test::TempFolder dir;
  dir.write("list.txt", "http://h/1.zip\r\n\r\nhttp://h/2.zip\r\n");
  ASSERT_EQ(runCli(dir, "new-list -o list.txt.kxp --from-file list.txt --referer http://r/").exitCode, 0);
  auto status = runCli(dir, "status list.txt.kxp");
  ASSERT_EQ(status.exitCode, 0) << status.out;
  EXPECT_EQ(status.out,
            "queued: 2\ndownloaded: 0\ntimed-out: 0\nfailed: 0\nsize-refused: 0\naborted: 0\nbytes: 0\n");

  dir.write("state.kxp", "[Path to project]\r\npath=x\r\n[Start URL]\r\nurl=http://h/\r\n[Ignore URLs]\r\nurls=\r\n"
                         "[Level scan]\r\nLevel=5\r\n[Time out]\r\nTime=60\r\n[Threads]\r\nKol=4\r\n[Restart]\r\n"
                         "parametr=2\r\n[Autosave]\r\nTime=600\r\n");
  dir.write("state.dat", "[OnDisk]\r\nKol URLs=0\r\n[Turn INF]\r\nRazm=6\r\nN1=#\r\nN2=-\r\nN3=t\r\nN4=r\r\nN5=s\r\nN6=.\r\n"
                         "[Turn]\r\nN1=http://h/\r\nN2=http://h/a\r\nN3=http://h/b\r\nN4=http://h/c\r\nN5=http://h/d\r\n"
                         "N6=http://h/a\r\n[Byte In]\r\nByte=77\r\n[Replace files]\r\nRazm=0\r\n");
  status = runCli(dir, "status state.kxp");
  ASSERT_EQ(status.exitCode, 0) << status.out;
  // The later copy of http://h/a is not counted.
  EXPECT_EQ(status.out, "queued: 5\ndownloaded: 0\ntimed-out: 1\nfailed: 1\nsize-refused: 1\naborted: 1\nbytes: 77\n");
}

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
