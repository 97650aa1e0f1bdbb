// korvex-cli run against what a user's machine really meets: a run killed at a chosen
// moment and resumed, two runs of one project at once, a stop signal while the start
// page hangs or while the run is under way, and texts with control characters on the
// terminal.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>

#include "common/file_io.h"
#include "support/cli_child.h"
#include "support/cli_runner.h"
#include "support/link_checker.h"
#include "support/temp_folder.h"
#include "support/test_http_server.h"

namespace korvex::test {
namespace {

namespace fs = std::filesystem;

std::string replaceSetting(std::string project, const std::string& section, const std::string& value) {
  const std::string head = "[" + section + "]\r\n";
  auto at = project.find(head);
  EXPECT_NE(at, std::string::npos) << section;
  if (at == std::string::npos) return project;
  at += head.size();
  auto equals = project.find('=', at);
  auto end = project.find("\r\n", at);
  project.replace(equals + 1, end - equals - 1, value);
  return project;
}

// A small site whose pages link each other and an address that redirects, and one page
// the server holds back until the test lets it go, so that a run cannot end before the
// test has done its part.
void serveSiteWithAHeldPage(TestHttpServer& server) {
  std::string links = "<a href=\"held.htm\">held</a><a href=\"old.htm\">moved</a>";
  server.addRoute({.path = "/old.htm", .status = 302, .headers = {{"Location", "/new.htm"}}});
  server.addRoute({.path = "/new.htm", .body = "<html><body>moved here</body></html>"});
  for (int i = 1; i <= 6; ++i) links += "<a href=\"p" + std::to_string(i) + ".htm\">p" + std::to_string(i) + "</a>";
  server.addRoute({.path = "/", .body = "<html><body>" + links + "</body></html>"});
  for (int i = 1; i <= 6; ++i)
    server.addRoute({.path = "/p" + std::to_string(i) + ".htm", .body = "<html><body>page " + std::to_string(i) + links +
                                                                          "<img src=\"/img.gif\"></body></html>"});
  server.addRoute({.path = "/img.gif", .body = "GIF89a"});
  server.addRoute({.path = "/held.htm", .body = "<html><body>held" + links + "</body></html>",
                   .stall = Stall::BeforeFirstByte});
}

// A site project that saves its state every second and waits long for data.
void newProject(const TempFolder& dir, const TestHttpServer& server) {
  ASSERT_EQ(runCli(dir, "new-site " + server.url("/") + " -o site.kxp").exitCode, 0);
  std::string project = dir.read("site.kxp");
  project = replaceSetting(project, "Autosave", "1");
  project = replaceSetting(project, "Time out", "600");
  ASSERT_TRUE(writeFileAtomically(dir.file("site.kxp"), project).ok());
}

int storedCount(const TempFolder& dir) {
  auto state = readWholeFile(dir.file("site.dat"));
  if (!state) return 0;
  std::smatch match;
  static const std::regex count("Kol URLs=([0-9]+)");
  return std::regex_search(*state, match, count) ? std::stoi(match[1]) : 0;
}

std::vector<std::string> namesUnder(const std::string& folder, const std::string& prefix) {
  std::vector<std::string> found;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->path().filename().string().rfind(prefix, 0) == 0) found.push_back(it->path().string());
  return found;
}

// The mirror's files and contents, with the project's folder named "FOLDER" wherever a
// page names it, so that two projects' mirrors compare; "_start.htm" left out.
std::map<std::string, std::string> mirrorOf(const TempFolder& dir, const TestHttpServer& server) {
  std::map<std::string, std::string> files;
  const std::string root = dir.file("127.0.0.1_" + std::to_string(server.port()));
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file() || entry.path().filename() == "_start.htm") continue;
    std::string content = *readWholeFile(entry.path().string());
    for (std::size_t at = 0; (at = content.find(dir.path(), at)) != std::string::npos;)
      content.replace(at, dir.path().size(), "FOLDER");
    files[fs::relative(entry.path(), root).string()] = content;
  }
  return files;
}

std::vector<std::string> pagesOf(const TempFolder& dir, const TestHttpServer& server) {
  std::vector<std::string> pages;
  const std::string root = dir.file("127.0.0.1_" + std::to_string(server.port()));
  for (const auto& [name, content] : mirrorOf(dir, server))
    if (name.find(".htm") != std::string::npos) pages.push_back(root + "/" + name);
  return pages;
}

TEST(HostileRun, ARunKilledAfterASaveResumesToTheSameMirrorAsAnUninterruptedRun) {
  TestHttpServer server;
  serveSiteWithAHeldPage(server);

  // The run killed with -9 once its automatic save has recorded every page but the held
  // one, while the held page's download is under way.
  TempFolder killed;
  newProject(killed, server);
  {
    CliChild run(killed, {"run", "site.kxp"});
    // Saved: the start page, six pages, the picture and the redirection's target.
    ASSERT_TRUE(waitUntil([&] { return storedCount(killed) >= 9 && !namesUnder(killed.path(), ".kx-part-").empty(); }))
        << run.output();
    run.signal(SIGKILL);
    ASSERT_EQ(run.wait(), -SIGKILL);
  }
  server.releaseStalls();
  auto resumed = runCli(killed, "run site.kxp");
  ASSERT_EQ(resumed.exitCode, 0) << resumed.out;

  // The same site crawled without interruption.
  TempFolder whole;
  newProject(whole, server);
  auto uninterrupted = runCli(whole, "run site.kxp");
  ASSERT_EQ(uninterrupted.exitCode, 0) << uninterrupted.out;

  EXPECT_EQ(mirrorOf(killed, server), mirrorOf(whole, server));
  // Links to the redirecting address lead to its target's file in both.
  EXPECT_NE(mirrorOf(killed, server)["p1.htm"].find("href=\"new.htm\""), std::string::npos)
      << mirrorOf(killed, server)["p1.htm"];
  const std::string host = "127.0.0.1:" + std::to_string(server.port());
  auto report = CheckMirrorLinks(killed.path(), pagesOf(killed, server), {host});
  EXPECT_GE(report.pages, 7);
  EXPECT_TRUE(report.clean()) << report.describe();
  // What the killed run left half-written is gone.
  EXPECT_TRUE(namesUnder(killed.path(), ".kx-part-").empty());
  for (const auto& entry : fs::directory_iterator(killed.path()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
}

TEST(HostileRun, ASecondRunOfAProjectInUseIsRefusedAndAKilledHoldersLockIsTakenOver) {
  TestHttpServer server;
  serveSiteWithAHeldPage(server);
  TempFolder dir;
  newProject(dir, server);

  CliChild first(dir, {"run", "site.kxp"});
  ASSERT_TRUE(server.waitForStalls(1)) << first.output();  // the first run is under way
  for (const char* args : {"run site.kxp", "localize site.kxp"}) {
    SCOPED_TRACE(args);
    auto second = runCli(dir, args);
    EXPECT_NE(second.exitCode, 0);
    EXPECT_NE(second.out.find("The project is in use by process " + std::to_string(first.pid())), std::string::npos)
        << second.out;
  }

  // The holder is killed: the system drops its lock, and the next run takes the project.
  first.signal(SIGKILL);
  ASSERT_EQ(first.wait(), -SIGKILL);
  server.releaseStalls();
  auto next = runCli(dir, "run site.kxp");
  ASSERT_EQ(next.exitCode, 0) << next.out;
  auto report = CheckMirrorLinks(dir.path(), pagesOf(dir, server), {"127.0.0.1:" + std::to_string(server.port())});
  EXPECT_GE(report.pages, 7);
  EXPECT_TRUE(report.clean()) << report.describe();
}

TEST(HostileRun, AStopSignalEndsARunWhoseStartPageHangs) {
  TestHttpServer server;
  server.addRoute({.path = "/", .body = "<a href=\"a.htm\">a</a>", .stall = Stall::BeforeFirstByte});
  TempFolder dir;
  newProject(dir, server);  // a time-out of 600 seconds: only the signal can end the wait
  for (int signalNumber : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signalNumber);
    const int stalls = server.stalledNow();
    CliChild run(dir, {"run", "site.kxp"});
    ASSERT_TRUE(server.waitForStalls(stalls + 1)) << run.output();
    run.signal(signalNumber);
    auto code = run.wait();
    ASSERT_TRUE(code.has_value()) << "the run went on after the stop signal";
    EXPECT_EQ(*code, 128 + signalNumber) << run.output();  // stopped by the signal, state saved
    EXPECT_TRUE(namesUnder(dir.path(), ".kx-part-").empty());
    EXPECT_FALSE(fileExists(dir.file("127.0.0.1_" + std::to_string(server.port()) + "/autoname.htm")));
  }
  server.releaseStalls();
}

// A stop signal while the run is under way (not in its start): the run stops with
// 128 + the signal, and the stop itself saves the crawl state (the project saves on its
// own only every ten minutes), so the next run resumes and finishes the copy.
TEST(HostileRun, AStopSignalDuringTheRunSavesTheStateForTheNextRun) {
  for (int signalNumber : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signalNumber);
    TestHttpServer server;  // its own: a release lets every later stall pass
    serveSiteWithAHeldPage(server);
    TempFolder dir;
    ASSERT_EQ(runCli(dir, "new-site " + server.url("/") + " -o site.kxp").exitCode, 0);
    ASSERT_TRUE(
        writeFileAtomically(dir.file("site.kxp"), replaceSetting(dir.read("site.kxp"), "Time out", "600")).ok());
    const std::string mirror = dir.file("127.0.0.1_" + std::to_string(server.port()));
    {
      CliChild run(dir, {"run", "site.kxp"});
      // Every page is stored but the held one, whose download hangs.
      ASSERT_TRUE(waitUntil([&] {
        if (server.stalledNow() == 0) return false;
        for (const char* name : {"p1.htm", "p2.htm", "p3.htm", "p4.htm", "p5.htm", "p6.htm", "img.gif", "new.htm"})
          if (!fileExists(mirror + "/" + name)) return false;
        return true;
      })) << run.output();
      run.signal(signalNumber);
      auto code = run.wait();
      ASSERT_TRUE(code.has_value()) << "the run went on after the stop signal";
      EXPECT_EQ(*code, 128 + signalNumber) << run.output();
    }
    // At least the start page, whose links led to the rest (a file that had just come in
    // may not have been counted yet when the signal came).
    EXPECT_GE(storedCount(dir), 1) << dir.read("site.dat");
    EXPECT_FALSE(fileExists(mirror + "/held.htm"));
    EXPECT_TRUE(namesUnder(dir.path(), ".kx-part-").empty());

    server.releaseStalls();
    auto resumed = runCli(dir, "run site.kxp");
    EXPECT_EQ(resumed.exitCode, 0) << resumed.out;
    EXPECT_TRUE(fileExists(mirror + "/held.htm"));
    EXPECT_GE(storedCount(dir), 10) << dir.read("site.dat");  // the six pages, the picture, the target too
  }
}

// A disk that refuses a file's growth (as a full one does) during a run of korvex-cli,
// seen from outside: a document that cannot be written stops the run with exit 4 and
// stays waiting, a crawl state that cannot be written gives exit 3; never a success.
TEST(HostileRun, ADiskThatRefusesWritesEndsTheRunWithItsOwnExitCode) {
  TestHttpServer server;
  // Forty tiny pages with long names make a crawl state of about 20 KB from a start page
  // of 7 KB: every address stands in it three times.
  std::string links;
  for (int i = 0; i < 40; ++i) {
    const std::string name = "page" + std::to_string(i) + "-" + std::string(130, 'n') + ".htm";
    links += "<a href=\"" + name + "\">" + std::to_string(i) + "</a>";
    server.addRoute({.path = "/many/" + name, .body = "<p>" + std::to_string(i) + "</p>"});
  }
  server.addRoute({.path = "/many/", .body = "<html><body>" + links + "</body></html>"});
  server.addRoute({.path = "/big/", .body = "<html><body><a href=\"big.htm\">big</a></body></html>"});
  server.addRoute({.path = "/big/big.htm", .body = "<html>" + std::string(40000, 'b') + "</html>"});
  struct Case {
    const char* name;
    const char* start;
    const char* runOptions;
    int exitCode;
    const char* said;  // on the terminal
  };
  const Case cases[] = {
      {"a document larger than the disk takes", "/big/", "", 4, "File too large"},
      {"the same, one request per document", "/big/", " --fast", 4, "File too large"},
      {"a crawl state larger than the disk takes", "/many/", " --fast", 3, "File too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    ASSERT_EQ(runCli(dir, "new-site " + server.url(c.start) + " -o site.kxp").exitCode, 0);
    auto run = runCliWithFileSizeLimit(dir, std::string("run site.kxp") + c.runOptions, 10000);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.out;
    EXPECT_NE(run.out.find(c.said), std::string::npos) << run.out;
    EXPECT_TRUE(namesUnder(dir.path(), ".kx-part-").empty());
    EXPECT_FALSE(fileExists(dir.file("127.0.0.1_" + std::to_string(server.port()) + "/big/big.htm")));
    if (c.exitCode == 4) {
      // The document waits for the next run, which (on a roomy disk) stores it.
      auto next = runCli(dir, "run site.kxp");
      EXPECT_EQ(next.exitCode, 0) << next.out;
      EXPECT_TRUE(fileExists(dir.file("127.0.0.1_" + std::to_string(server.port()) + "/big/big.htm")));
    }
  }
}

TEST(HostileRun, ControlCharactersReachTheTerminalEscaped) {
  TempFolder dir;
  auto run = runCli(dir, "run \"$(printf 'bad\\033[2J\\033]0;title\\007\\nname.kxp')\"");
  EXPECT_NE(run.exitCode, 0);
  EXPECT_EQ(run.out.find('\033'), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find('\007'), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("bad\\x1B[2J\\x1B]0;title\\x07\\nname.kxp"), std::string::npos) << run.out;
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
}

}  // namespace
}  // namespace korvex::test
