// The crawl engine end to end against the local test server: site and known-links
// projects, failure marks, stop and resume, restart, limits, updates, user agents, proxy
// and log-in. The tests call the tick themselves and wait only for the streams' workers.
#include "crawl/crawl_engine.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include "common/file_io.h"
#include "common/write_faults.h"
#include "common/text.h"
#include "model/local_paths.h"
#include "project/project_opener.h"
#include "project/project_writer.h"
#include "support/recording_user_interface.h"
#include "support/temp_folder.h"
#include "support/test_http_server.h"
#include "support/test_paths.h"

namespace korvex::crawl {
namespace {

using test::Stall;
using test::TestRoute;

// A temporary folder with korvex.ini, a key file for the password protector, English texts and the
// local test server; the project is always projects/p.kxp inside the folder.
class CrawlEngineTest : public ::testing::Test {
 protected:
  CrawlEngineTest()
      : m_ini(m_folder.file("korvex.ini")), m_protector(m_folder.file("key")) {
    m_paths.dataDir = testDataDir();
    m_paths.iniPath = m_folder.file("korvex.ini");
    m_paths.downloadDir = m_folder.path();
    m_paths.executablePath = m_folder.file("korvex");
    EXPECT_TRUE(m_ini.writeFirstStartValues(m_paths, false));
    EXPECT_TRUE(m_ini.writeFlag(settings::kShowStat, settings::kParam, true));
    EXPECT_TRUE(m_language.loadLanguageFile(std::string(testDataDir()) + "/Language/eng.lng"));
  }

  std::string projectPath() const { return m_folder.file("projects/p.kxp"); }

  // Creates a site project whose start address is the given path on the test server; the settings
  // filled in by creation are discarded, since open() reads them back from the file.
  void newSiteProject(const std::string& path, const std::string& login = {}, const std::string& password = {}) {
    project::SiteProjectRequest request;
    request.path = projectPath();
    request.typedAddress = m_server.url(path);
    request.login = login;
    request.password = password;
    ensureFolder(projectPath());
    project::ProjectSettings ignored;
    ASSERT_TRUE(project::createSiteProject(request, m_protector, ignored));
  }
  void newListProject(const std::vector<std::string>& paths, const std::string& referer = {}) {
    project::KnownLinksProjectRequest request;
    request.path = projectPath();
    for (const auto& p : paths) request.addresses.push_back(m_server.url(p));
    request.referer = referer;
    ensureFolder(projectPath());
    project::ProjectSettings ignored;
    ASSERT_TRUE(project::createKnownLinksProject(request, m_protector, ignored));
  }
  // Makes the parent folder with "mkdir -p" through the shell; its result is ignored.
  static void ensureFolder(const std::string& path) { (void)std::system(("mkdir -p " + parentFolder(path)).c_str()); }

  // Opens the project as the open command does and makes an engine for it.
  void open() {
    // The old engine goes first, then the settings are cleared and OpenProject fills m_project and
    // m_queue from the files. The hooks tie addresses to files under the project's folder.
    m_engine.reset();
    m_project = project::ProjectSettings{};
    m_project.projectPath = projectPath();
    const std::string folder = parentFolder(projectPath());
    project::OpenProjectHooks hooks;
    hooks.storedFileExists = [folder](const std::string& a) { return model::LocalFileExists(folder, a); };
    hooks.storedFilePath = [folder](const std::string& a) {
      auto p = model::LocalFilePath(folder, a);
      return p ? *p : std::string();
    };
    hooks.localPathOf = [](const std::string& a, bool f) { return model::ToLocalPath(a, f); };
    const settings::LanguageTable* table = &m_language;
    TextLookup text = [table](int s, int e) { return table->entry(s, e); };
    auto opened = project::OpenProject(m_project, m_queue, m_ui, m_protector, text, "Korvex", hooks);
    ASSERT_TRUE(opened) << opened.error().describe();
    CrawlEnvironment env{m_project, m_queue, m_ui, m_ini, m_paths, m_language, m_protector};
    // The engine sees m_freeSpace as free disk, so a test can make the disk small without filling
    // it.
    env.freeSpace = [this](const std::string&) { return m_freeSpace; };
    // Counts each reopen in m_reopened for the redirected start address tests; this reopen passes
    // only localPathOf.
    env.reopenProject = [this] {
      ++m_reopened;
      const std::string folder = parentFolder(projectPath());
      project::OpenProjectHooks h;
      h.localPathOf = [](const std::string& a, bool f) { return model::ToLocalPath(a, f); };
      const settings::LanguageTable* table = &m_language;
      TextLookup text = [table](int s, int e) { return table->entry(s, e); };
      return project::OpenProject(m_project, m_queue, m_ui, m_protector, text, "Korvex", h).ok();
    };
    m_engine = std::make_unique<CrawlEngine>(env);
  }

  // Ticks until the run has ended (or `limit` ticks), letting every stream finish
  // before the next tick so that no time-out can strike.
  int runToEnd(int limit = 2000) {
    // Waiting for the workers and the posted tasks after each tick means each answer is in before
    // the next tick; returns the ticks used.
    int ticks = 0;
    while (m_engine->state().running && ticks < limit) {
      m_engine->tick();
      ++ticks;
      m_engine->waitForWorkers();
      m_ui.runPostedTasks();
    }
    return ticks;
  }

  std::string host() const { return "127.0.0.1_" + std::to_string(m_server.port()); }
  std::string mirrorFile(const std::string& path) const { return parentFolder(projectPath()) + "/" + host() + path; }
  // Replaces a text of the project file (an option the dialogs would set).
  void editProject(const std::string& from, const std::string& to) {
    // Only the first occurrence is replaced, and the test fails when the text is absent.
    std::string content = fileText(projectPath());
    const std::size_t at = content.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    content.replace(at, from.size(), to);
    ASSERT_TRUE(writeFileAtomically(projectPath(), content));
  }
  // Ticks without waiting for the streams until `done` holds (or `limit` ticks).
  template <typename Done>
  void tickUntil(Done done, int limit = 200) {
    // Without waitForWorkers streams stay in flight across ticks, so a test can see an entry while
    // it is being fetched.
    for (int i = 0; i < limit && !done(); ++i) {
      m_engine->tick();
      m_ui.runPostedTasks();
    }
  }

  static std::string fileText(const std::string& path) {
    auto content = readWholeFile(path);
    return content ? *content : std::string();
  }
  model::UrlStatus markOf(const std::string& path) const {
    auto index = m_queue.find(m_server.url(path));
    // kNoMark for an address that is not in the queue.
    return index ? m_queue.mark(*index) : model::kNoMark;
  }
  // Entry numbers refer to section 1 of the language table.
  std::string text(int entry) const { return m_language.entry(1, entry); }
  std::string stateFile() const {
    auto content = readWholeFile(m_project.crawlStatePath());
    return content ? *content : std::string();
  }
  bool messageShown(const std::string& text) const {
    for (const auto& m : m_ui.messages())
      if (m.text == text) return true;
    return false;
  }

  test::TempFolder m_folder;
  test::TestHttpServer m_server;
  test::RecordingUserInterface m_ui;
  settings::ProgramPaths m_paths;
  settings::ProgramSettings m_ini;
  settings::LanguageTable m_language;
  settings::PasswordProtector m_protector;
  project::ProjectSettings m_project;
  model::UrlQueue m_queue;
  // 1 << 40 bytes, 1 TiB: no disk limit strikes unless a test lowers it.
  std::int64_t m_freeSpace = std::int64_t{1} << 40;
  int m_reopened = 0;
  std::unique_ptr<CrawlEngine> m_engine;
};

// Two files of 5 + 3000 = 3005 bytes are counted; the 404 body counts toward neither the files nor
// the bytes.
TEST_F(CrawlEngineTest, KnownLinksProjectDownloadsEveryAddressWithItsReferrer) {
  m_server.addRoute({.path = "/a.txt", .body = "alpha"});
  m_server.addRoute({.path = "/dir/b.bin", .body = std::string(3000, 'b')});
  m_server.addRoute({.path = "/missing.txt", .status = 404, .body = "no"});
  newListProject({"/a.txt", "/dir/b.bin", "/missing.txt"}, "http://referer.example/");
  open();
  ASSERT_TRUE(m_engine->start());
  EXPECT_TRUE(m_engine->state().running);
  EXPECT_TRUE(m_engine->dispatcherOn());
  EXPECT_EQ(m_ui.panel(1), text(37));

  runToEnd();
  EXPECT_FALSE(m_engine->state().running);
  EXPECT_TRUE(m_engine->state().startAllowed);
  EXPECT_EQ(markOf("/a.txt"), model::kDone);
  EXPECT_EQ(markOf("/dir/b.bin"), model::kDone);
  EXPECT_EQ(markOf("/missing.txt"), model::kFailed);
  EXPECT_EQ(fileText(mirrorFile("/a.txt")), "alpha");
  EXPECT_EQ(fileText(mirrorFile("/dir/b.bin")).size(), 3000u);
  EXPECT_EQ(m_queue.counters().filesDone, 2);
  EXPECT_EQ(m_queue.counters().bytesTotal, 3005);
  for (const auto& request : m_server.requests()) EXPECT_EQ(request.header("Referer"), "http://referer.example/");
  // The completion: state without "!" and the closing message with the project folder.
  EXPECT_NE(stateFile().find("Razm=3"), std::string::npos);
  EXPECT_TRUE(messageShown(text(68) + m_project.projectFolder + text(69)));
  EXPECT_EQ(m_ui.panel(1), text(35));
  EXPECT_FALSE(m_ui.dispatcherTimer());
}

// A start that fails after it has taken the run (its backups or its file-type table)
// leaves Start usable: once the cause is mended, the next Start runs.
TEST_F(CrawlEngineTest, AStartThatFailsLeavesStartUsable) {
  struct Case {
    const char* name;
    bool backups;
    std::function<void(const std::string& projectPath)> breakIt;
    std::function<void(const std::string& projectPath)> mendIt;
  };
  // Holds the project text between removing the file and putting it back.
  std::string projectFile;
  const std::vector<Case> cases = {
      {"the backup copy cannot be written", true,
       [](const std::string& path) { std::filesystem::create_directory(path + ".bak"); },
       [](const std::string& path) { std::filesystem::remove(path + ".bak"); }},
      {"the project file cannot be read for its file types", false,
       [&projectFile](const std::string& path) {
         projectFile = fileText(path);
         std::filesystem::remove(path);
       },
       [&projectFile](const std::string& path) { ASSERT_TRUE(writeFileAtomically(path, projectFile)); }},
  };
  m_server.addRoute({.path = "/a.txt", .body = "alpha"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(parentFolder(projectPath()));
    newListProject({"/a.txt"});
    open();
    // The first case needs backups on so the ".bak" folder blocks the copy; the second turns them
    // off so the failure comes from the missing project file.
    ASSERT_TRUE(m_ini.writeFlag(settings::kMakeProjectBackup, settings::kParam, c.backups));
    c.breakIt(projectPath());
    // A failed start returns false but leaves running off, Start allowed and a message to read.
    EXPECT_FALSE(m_engine->start());
    EXPECT_FALSE(m_engine->state().running);
    EXPECT_TRUE(m_engine->state().startAllowed);
    EXPECT_FALSE(m_engine->lastRunMessage().empty());
    c.mendIt(projectPath());
    ASSERT_TRUE(m_engine->start());
    EXPECT_TRUE(m_engine->state().running);
    runToEnd();
    EXPECT_EQ(markOf("/a.txt"), model::kDone);
    EXPECT_EQ(fileText(mirrorFile("/a.txt")), "alpha");
  }
}

// Links come from an a tag, an img, a link tag, and url() in the style sheet. The start page is
// stored as autoname.htm and an index _start.htm names the project and links to it; six files in
// all.
TEST_F(CrawlEngineTest, SiteProjectCrawlsFromItsStartPage) {
  m_server.addRoute({.path = "/", .body = "<html><a href=\"sub/page.htm\">p</a><img src=\"pic.gif\">"
                                         "<link rel=stylesheet href=\"style.css\"></html>"});
  m_server.addRoute({.path = "/sub/page.htm", .body = "<a href=\"deeper.htm\">d</a>"});
  m_server.addRoute({.path = "/sub/deeper.htm", .body = "end"});
  m_server.addRoute({.path = "/pic.gif", .body = "GIF89a"});
  m_server.addRoute({.path = "/style.css", .body = "body { background: url(bg.png) }"});
  m_server.addRoute({.path = "/bg.png", .body = "PNG"});
  newSiteProject("/");
  open();
  ASSERT_TRUE(m_engine->start());
  EXPECT_TRUE(m_engine->dispatcherOn());  // switched on by the start page's first tag
  runToEnd();

  for (const char* path : {"/sub/page.htm", "/sub/deeper.htm", "/pic.gif", "/style.css", "/bg.png"})
    EXPECT_EQ(markOf(path), model::kDone) << path;
  EXPECT_TRUE(fileExists(mirrorFile("/autoname.htm")));
  EXPECT_EQ(fileText(mirrorFile("/sub/deeper.htm")), "end");  // stored pages keep their bytes
  EXPECT_EQ(fileText(mirrorFile("/bg.png")), "PNG");
  auto index = readWholeFile(mirrorFile("/_start.htm"));
  ASSERT_TRUE(index);
  EXPECT_NE(index->find("<h1>" + projectPath() + "</h1>\r\n"), std::string::npos);
  EXPECT_NE(index->find("<a href=\"file://" + mirrorFile("/autoname.htm") + "\">"), std::string::npos);
  EXPECT_EQ(m_queue.counters().filesDone, 6);
  EXPECT_NE(stateFile().find(m_server.url("/bg.png")), std::string::npos);
  const auto history = m_ui.panelHistory(1);
  // Each of these texts must have shown in panel 1 at some time during the run.
  for (int entry : {129, 58, 59, 37, 33, 34, 35})
    EXPECT_NE(std::find(history.begin(), history.end(), text(entry)), history.end()) << entry;
}


// What real sites do: folders answered by a redirect to "dir/", style sheets named with a
// version query, scripts that hold tags and code, links that climb above the root,
// documents that are missing. The copy must hold every reachable file, link each one
// from disk, keep the pages' other bytes, and check itself.
TEST_F(CrawlEngineTest, RealSiteHabitsGiveACompleteCopyThatChecksItself) {
  // The home page holds a script whose string holds a tag, the number 468 in several places, an
  // empty href and an hreflang with no value.
  const std::string home =
      "<html><head><link rel=\"stylesheet\" href=\"s.css?v=2.1\"/><script src=\"app.js\"></script>\n"
      "<script>var s = \"<a href='in-script.htm'>\"; var w = 468;</script></head>\n"
      "<body><a href=\"howto\">h</a> <a href=\"old.htm\">o</a> <a href=\"deep/x.htm\">x</a>\n"
      "<a href=\"missing.htm\">m</a> <a href=\"gone/page.htm\">g</a> <a href=\"\">self</a> <a hreflang=\"de\">\n"
      "<img width=468 src=\"pic.gif\"> sha 7f468a</body></html>";
  m_server.addRoute({.path = "/", .body = home});
  m_server.addRoute({.path = "/s.css?v=2.1", .body = "@import \"base.css\";\n"});
  m_server.addRoute({.path = "/base.css", .body = "p{}"});
  m_server.addRoute({.path = "/app.js", .body = "document.write(\"<a href='from-script.htm'>\" + x + \"</a>\");"});
  m_server.addRoute({.path = "/howto", .body = "moved", .headRedirectTo = "/howto/"});
  m_server.addRoute({.path = "/howto/", .body = "<p>how</p>"});
  m_server.addRoute({.path = "/old.htm", .body = "moved", .headRedirectTo = "/new.htm"});
  m_server.addRoute({.path = "/new.htm", .body = "new"});
  m_server.addRoute({.path = "/deep/x.htm", .body = "<a href=\"../../climb.htm\">c</a>"});
  m_server.addRoute({.path = "/climb.htm", .body = "climbed"});
  m_server.addRoute({.path = "/pic.gif", .body = "GIF89a"});
  m_server.addRoute({.path = "/missing.htm", .status = 404, .body = "no"});
  newSiteProject("/");
  open();
  ASSERT_TRUE(m_engine->start());
  runToEnd();
  ASSERT_FALSE(m_engine->state().running);

  for (const char* path : {"/s.css?v=2.1", "/base.css", "/app.js", "/howto/", "/new.htm", "/deep/x.htm", "/climb.htm"})
    EXPECT_EQ(markOf(path), model::kDone) << path;
  // A script is no page: nothing in it is taken for a link.
  EXPECT_TRUE(m_server.requestsFor("/from-script.htm").empty());
  // No folder is made for a request that fails.
  EXPECT_FALSE(folderExists(mirrorFile("/gone")));
  // The query's "?" becomes "_" and ".css" is added to the stored name.
  EXPECT_EQ(fileText(mirrorFile("/s.css_v=2.1.css")), "@import \"base.css\";\n");

  const std::string server = m_server.url("/");
  // The stored page must equal the original with only the rewrites below.
  std::string expected = home;
  const auto replace = [&expected](const std::string& from, const std::string& to) {
    const std::size_t at = expected.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    expected.replace(at, from.size(), to);
  };
  replace("href=\"s.css?v=2.1\"", "href=\"s.css_v=2.1.css\"");
  // "howto" answers with a redirect to "howto/", and the link now names that folder's
  // autoname.htm.
  replace("href=\"howto\"", "href=\"howto/autoname.htm\"");
  replace("href=\"old.htm\"", "href=\"new.htm\"");
  // Links to documents that were not stored become full server addresses; these two are the
  // onlineLinks counted below.
  replace("href=\"missing.htm\"", "href=\"" + server + "missing.htm\"");
  replace("href=\"gone/page.htm\"", "href=\"" + server + "gone/page.htm\"");
  // Only the img's width changes; "var w = 468" in the script and "7f468a" in the text stay as
  // they were.
  replace("<img width=468", "<img width=0");
  EXPECT_EQ(fileText(mirrorFile("/autoname.htm")), expected);
  // "../../climb.htm" from /deep/ would climb above the root, and the stored link climbs only one
  // level.
  EXPECT_EQ(fileText(mirrorFile("/deep/x.htm")), "<a href=\"../climb.htm\">c</a>");

  // The copy's own check: no local link names a missing file; the report lies beside
  // the project.
  const auto& check = m_engine->lastMirrorCheck();
  ASSERT_TRUE(check.has_value());
  // The message after "<<" is built only when the check fails, so front() is read only when broken
  // is not empty.
  EXPECT_TRUE(check->broken.empty()) << check->broken.front().page << " " << check->broken.front().link;
  EXPECT_GE(check->pages, 4);
  EXPECT_EQ(check->onlineLinks, 2);
  // The report is p.check.txt beside p.kxp and starts with "Mirror check: ".
  EXPECT_EQ(fileText(m_folder.file("projects/p.check.txt")).rfind("Mirror check: ", 0), 0u);
}

// A redirection that is the run's last answer: its target is still fetched, on both
// roads, before the run can end for want of anything to hand out.
TEST_F(CrawlEngineTest, ARedirectionAnsweredLastIsFollowedBeforeTheRunEnds) {
  m_server.addRoute({.path = "/", .body = "<a href=\"moved\">m</a>"});
  m_server.addRoute({.path = "/moved", .status = 301, .headers = {{"Location", "/target.htm"}}, .headRedirectTo = "/target.htm"});
  m_server.addRoute({.path = "/target.htm", .body = "target"});
  // With kFastDispatch "0" each document is asked for by HEAD and then GET; with "1" by one
  // request.
  for (const bool fast : {false, true}) {
    SCOPED_TRACE(fast ? "one request" : "HEAD and GET");
    std::filesystem::remove_all(parentFolder(projectPath()));
    newSiteProject("/");
    open();
    ASSERT_TRUE(m_ini.writeText(settings::kFastDispatch, settings::kParam, fast ? "1" : "0"));
    ASSERT_TRUE(m_engine->start());
    runToEnd();
    ASSERT_FALSE(m_engine->state().running);
    EXPECT_EQ(markOf("/target.htm"), model::kDone);
    EXPECT_EQ(fileText(mirrorFile("/target.htm")), "target");
  }
}

// One stream and a 2 s time-out, so the three documents are handed out one after another.
TEST_F(CrawlEngineTest, TimedOutRefusedAndAbortedEntriesKeepTheirMarks) {
  m_server.addRoute({.path = "/", .body = "<a href=\"big.htm\">b</a><a href=\"slow.txt\">s</a><a href=\"held.txt\">h</a>"});
  m_server.addRoute({.path = "/big.htm", .body = std::string(3000, 'x')});
  m_server.addRoute({.path = "/slow.txt", .body = "late", .stall = Stall::BeforeFirstByte});
  m_server.addRoute({.path = "/held.txt", .body = "held", .stall = Stall::BeforeFirstByte});
  newSiteProject("/");
  editProject("Max_text=0", "Max_text=2");  // 3,000 bytes > 2 KB
  open();
  m_project.threads = 1;
  m_project.timeoutSec = 2;
  ASSERT_TRUE(m_engine->start());

  // big.htm: refused by its size.
  tickUntil([&] { return markOf("/big.htm") == model::kFetching; });
  // The worker has finished; this tick collects its answer and marks the entry.
  m_engine->waitForWorkers();
  m_engine->tick();
  EXPECT_EQ(markOf("/big.htm"), model::kRefused);
  EXPECT_FALSE(fileExists(mirrorFile("/big.htm")));

  // slow.txt: handed out on this tick, then no data for more than 2 ticks.
  m_engine->tick();
  ASSERT_EQ(markOf("/slow.txt"), model::kFetching);
  ASSERT_TRUE(m_server.waitForStalls(1));
  // Ticks run without waiting for the stream, and the stalled answer gives no data; 10 ticks at
  // most.
  tickUntil([&] { return markOf("/slow.txt") != model::kFetching; }, 10);
  EXPECT_EQ(markOf("/slow.txt"), model::kTimedOut);
  m_ui.runPostedTasks();
  // Stream 0's state column shows text 95 once the posted tasks have run.
  EXPECT_EQ(m_ui.streamCell(0, StreamColumn::State), text(95));

  // held.txt: the user aborts its stream.
  tickUntil([&] { return markOf("/held.txt") == model::kFetching; }, 5);
  ASSERT_TRUE(m_server.waitForStalls(2));
  // The abort marks the entry at once and frees the stream; stream 14 held nothing and changes
  // nothing.
  m_engine->abortStream(0);
  EXPECT_EQ(markOf("/held.txt"), model::kStopped);
  EXPECT_FALSE(m_engine->anySlotBusy());
  m_engine->abortStream(14);  // a stream that never held an entry: nothing happens
  runToEnd();
  EXPECT_EQ(markOf("/held.txt"), model::kStopped);
  EXPECT_EQ(markOf("/slow.txt"), model::kTimedOut);
  m_server.releaseStalls();
}

TEST_F(CrawlEngineTest, StopDuringATransferSavesTheEntryAsWaitingAndResumes) {
  m_server.addRoute({.path = "/a.txt", .body = "a"});
  m_server.addRoute({.path = "/held.txt", .body = "held", .stall = Stall::AfterFirstBytes, .stallAfterBytes = 1});
  newListProject({"/a.txt", "/held.txt"});
  open();
  ASSERT_TRUE(m_engine->start());
  m_engine->tick();
  m_engine->waitForWorkers();
  // The first tick handed out a.txt; held.txt's answer then stops after its first byte.
  m_engine->tick();  // collects a.txt, hands out held.txt
  ASSERT_TRUE(m_server.waitForStalls(1));
  EXPECT_EQ(markOf("/held.txt"), model::kFetching);
  // Stop sets the entry being fetched back to waiting and keeps the project open.
  m_engine->stop();
  EXPECT_FALSE(m_engine->state().running);
  EXPECT_EQ(markOf("/held.txt"), model::kWaiting);
  EXPECT_FALSE(fileExists(mirrorFile("/held.txt")));  // a broken transfer stores nothing
  EXPECT_EQ(m_project.projectState, project::kStateOpen);
  // Statistics: one downloaded, one waiting.
  const auto messages = m_ui.messages();
  ASSERT_FALSE(messages.empty());
  // The statistics lines are joined by CR LF: text 161 with 1, then text 154 with 1.
  EXPECT_NE(messages.back().text.find(text(161) + " 1\r\n" + text(154) + " 1\r\n"), std::string::npos);

  m_server.releaseStalls();
  open();  // the saved state: a.txt done, held.txt waiting
  EXPECT_EQ(markOf("/a.txt"), model::kDone);
  EXPECT_EQ(markOf("/held.txt"), model::kWaiting);
  ASSERT_TRUE(m_engine->start());
  runToEnd();
  EXPECT_EQ(markOf("/held.txt"), model::kDone);
  EXPECT_EQ(fileText(mirrorFile("/held.txt")), "held");
  // Done entries are not asked for again on the second run.
  EXPECT_EQ(m_server.requestsFor("/a.txt").size(), 2u);  // HEAD and GET of the first run only
}

// With no streams nothing is received, and restartMin 1 lets 60 ticks pass before a restart.
TEST_F(CrawlEngineTest, RestartRuleStopsAndStartsARunThatReceivesNothing) {
  m_server.addRoute({.path = "/a.txt", .body = "a"});
  newListProject({"/a.txt"});
  open();
  std::vector<bool> stopHooks;
  m_project.threads = 0;  // nothing is handed out, nothing received
  m_project.restartMin = 1;
  m_project.autosaveSec = 0;  // a period of 0 switches the automatic save off
  ASSERT_TRUE(m_engine->start());
  // Each tick adds one second to elapsedSec.
  for (int i = 0; i < 59; ++i) m_engine->tick();
  EXPECT_EQ(m_queue.counters().elapsedSec, 59);
  const auto shownBefore = m_ui.messages().size();
  m_engine->tick();  // tick 60: no byte in one minute
  EXPECT_TRUE(m_engine->state().running);
  // The restart sets the elapsed seconds back to 0 and keeps the run going.
  EXPECT_EQ(m_queue.counters().elapsedSec, 0);
  EXPECT_EQ(m_ui.messages().size(), shownBefore);  // no statistics on a restart
  const auto history = m_ui.panelHistory(1);
  EXPECT_NE(std::find(history.begin(), history.end(), text(38)), history.end());
  EXPECT_EQ(m_ui.panel(1), text(37));
}

// With autosaveSec 3 the third tick saves; the state file is removed first so its return shows the
// save. After the period is set to 0 and restartMin is 0, neither rule fires in 150 more ticks,
// giving 3 + 150 = 153 s.
TEST_F(CrawlEngineTest, AutomaticSaveComesDueAndZeroPeriodsSwitchRulesOff) {
  newListProject({"/a.txt"});
  open();
  m_project.threads = 0;
  m_project.autosaveSec = 3;
  m_project.restartMin = 0;
  ASSERT_TRUE(m_engine->start());
  std::remove(m_project.crawlStatePath().c_str());
  m_engine->tick();
  m_engine->tick();
  EXPECT_FALSE(fileExists(m_project.crawlStatePath()));
  m_engine->tick();  // tick 3: the save starts in the background
  m_engine->waitForBackgroundSave();
  EXPECT_TRUE(fileExists(m_project.crawlStatePath()));

  m_project.autosaveSec = 0;
  for (int i = 0; i < 150; ++i) m_engine->tick();  // neither rule fires, nothing fails
  EXPECT_TRUE(m_engine->state().running);
  EXPECT_EQ(m_queue.counters().elapsedSec, 153);
  m_engine->stop();
}

TEST_F(CrawlEngineTest, FileCountAndDiskLimitsStopTheRun) {
  struct Case {
    const char* key;
    const char* value;
    std::int64_t freeMiB;
    int message;
    std::int32_t filesDone;
  };
  // With less free space than the limit from the start, no file is written at all.
  for (const Case& c : {Case{"files more", "1", 1 << 20, 187, 2}, Case{"disk space", "100", 50, 188, 0}}) {
    SCOPED_TRACE(c.key);
    m_server.addRoute({.path = "/1.txt", .body = "1"});
    m_server.addRoute({.path = "/2.txt", .body = "2"});
    m_server.addRoute({.path = "/3.txt", .body = "3"});
    newListProject({"/1.txt", "/2.txt", "/3.txt"});
    // Both limits are zeroed before the case sets its own, so the first case's value does not
    // reach the second.
    ASSERT_TRUE(m_ini.writeText(settings::kDelimites, settings::kFilesMore, "0"));
    ASSERT_TRUE(m_ini.writeText(settings::kDelimites, settings::kDiskSpace, "0"));
    ASSERT_TRUE(m_ini.writeText(settings::kDelimites, c.key, c.value));
    // MiB to bytes: 1 << 20 MiB is 1 TiB.
    m_freeSpace = c.freeMiB * 1048576;
    m_queue.reset();
    open();
    // One stream: the files finish and are counted in queue order, so the limit always
    // strikes before /3.txt is fetched. With more, a stream handed /3.txt may finish
    // first and be collected before the one that holds /2.txt.
    m_project.threads = 1;
    ASSERT_TRUE(m_engine->start());
    runToEnd();
    EXPECT_TRUE(m_engine->state().limitReached);
    EXPECT_TRUE(messageShown(text(c.message)));
    EXPECT_EQ(m_queue.counters().filesDone, c.filesDone);
    EXPECT_EQ(markOf("/3.txt"), model::kWaiting);
    // The state and the project folder are removed so the next case starts fresh.
    std::remove(m_project.crawlStatePath().c_str());
    (void)std::system(("rm -rf '" + parentFolder(projectPath()) + "'").c_str());
  }
}

TEST_F(CrawlEngineTest, ChangedFilesAreFetchedAgainWhenFilesAreUpdated) {
  m_server.addRoute({.path = "/a.txt", .body = "alpha"});
  m_server.addRoute({.path = "/b.txt", .body = "beta"});
  newListProject({"/a.txt", "/b.txt"});
  open();
  ASSERT_TRUE(m_engine->start());
  runToEnd();
  ASSERT_EQ(m_queue.counters().filesDone, 2);

  m_server.addRoute({.path = "/a.txt", .body = "alpha, changed"});
  // The update option makes done entries wait again when the project is opened.
  editProject("[Update Files]\r\nParametr=0", "[Update Files]\r\nParametr=1");
  open();
  EXPECT_EQ(markOf("/a.txt"), model::kWaiting);  // done entries wait again when files are updated
  const std::size_t listedBefore = m_ui.downloadedFiles().size();
  ASSERT_TRUE(m_engine->start());
  runToEnd();
  EXPECT_EQ(fileText(mirrorFile("/a.txt")), "alpha, changed");
  EXPECT_EQ(fileText(mirrorFile("/b.txt")), "beta");
  // b.txt has the same size as before, so the update asks only by HEAD.
  EXPECT_EQ(m_server.requestsFor("/b.txt").size(), 3u);  // HEAD, GET, then HEAD only: same size
  EXPECT_EQ(m_queue.counters().filesDone, 2);            // an update is no new file
  // The bytes stay at 9, the 5 + 4 of the first run.
  EXPECT_EQ(m_queue.counters().bytesTotal, 9);
  EXPECT_EQ(m_ui.downloadedFiles().size(), listedBefore + 1);  // the updated file listed again
}

TEST_F(CrawlEngineTest, MorphingVariesTheUserAgentFromTheStartPageOn) {
  m_server.addRoute({.path = "/", .body = "<a href=\"a.htm\">a</a>"});
  m_server.addRoute({.path = "/a.htm", .body = "a"});
  newSiteProject("/");
  // With morphing on, the start page is asked for with one user agent and every later request with
  // another.
  editProject("[Use morphing]\r\nParametr=0", "[Use morphing]\r\nParametr=1");
  open();
  ASSERT_TRUE(m_engine->start());
  runToEnd();
  ASSERT_EQ(m_server.requestsFor("/").size(), 1u);
  EXPECT_EQ(m_server.requestsFor("/")[0].header("User-Agent"), "Microsoft Internet Explorer 5.0");
  for (const auto& request : m_server.requestsFor("/a.htm"))
    EXPECT_EQ(request.header("User-Agent"), "Microsoft Internet Explorer 6.0");
}

TEST_F(CrawlEngineTest, ProxyAndLogInReachTheServerAsConfigured) {
  // The test server also plays the proxy and wants these credentials.
  m_server.actAsProxy("proxy-user", "proxy-pass");
  m_server.addRoute({.path = "/private.txt", .body = "secret", .login = "user", .password = "pw"});
  newListProject({"/private.txt"});
  editProject("Login=\r\n", "Login=user\r\n");
  open();
  // The site password is set on the opened settings, not written into the file.
  m_project.password = "pw";
  ASSERT_TRUE(m_ini.writeTexts({{settings::kSaveInternetSettings, settings::kProxy, "1"},
                                {settings::kSaveInternetSettings, settings::kProxyName, "127.0.0.1"},
                                {settings::kSaveInternetSettings, settings::kProxyPort, std::to_string(m_server.port())},
                                {settings::kSaveInternetSettings, settings::kProxyLogin, "proxy-user"},
                                {settings::kSaveInternetSettings, settings::kProxyPassword, "proxy-pass"}}));
  ASSERT_TRUE(m_engine->start());
  runToEnd();
  EXPECT_EQ(fileText(mirrorFile("/private.txt")), "secret");
  const auto requests = m_server.requestsFor("/private.txt");
  ASSERT_FALSE(requests.empty());
  for (const auto& request : requests) {
    // Through a proxy the request target is the full address, not just the path.
    EXPECT_EQ(request.target, m_server.url("/private.txt"));
    EXPECT_EQ(request.header("Proxy-Authorization"), test::basicCredentials("proxy-user", "proxy-pass"));
  }
  // Only the last request is checked for the site's log-in.
  EXPECT_EQ(requests.back().header("Authorization"), test::basicCredentials("user", "pw"));
}

TEST_F(CrawlEngineTest, NoConnectionConfiguredRefusesToStart) {
  newListProject({"/a.txt"});
  open();
  // With the kSaveInternetSettings flag off, start refuses with text 72 and leaves Start usable.
  ASSERT_TRUE(m_ini.writeFlag(settings::kSaveInternetSettings, settings::kParam, false));
  EXPECT_FALSE(m_engine->start());
  EXPECT_TRUE(messageShown(text(72)));
  EXPECT_FALSE(m_engine->state().running);
  EXPECT_TRUE(m_engine->state().startAllowed);
}

// The start address answers 302 to /home/; start rewrites the project's address line, reopens the
// project once and goes on. No "$$$" file is left, and no message starts with text 152.
TEST_F(CrawlEngineTest, RedirectedStartAddressRewritesTheProjectAndStartsAgain) {
  m_server.addRoute({.path = "/", .status = 302, .headers = {{"Location", "/home/"}}});
  m_server.addRoute({.path = "/home/", .body = "<a href=\"x.htm\">x</a>"});
  m_server.addRoute({.path = "/home/x.htm", .body = "x"});
  newSiteProject("/");
  open();
  ASSERT_TRUE(m_engine->start());
  EXPECT_EQ(m_reopened, 1);
  const auto lines = splitLines(fileText(projectPath()));
  EXPECT_EQ(lines[3], "url=" + m_server.url("/home/"));
  EXPECT_EQ(lines[4], "Auto sub=1");
  EXPECT_FALSE(fileExists(projectPath() + "$$$"));
  runToEnd();
  EXPECT_EQ(markOf("/home/x.htm"), model::kDone);
  EXPECT_TRUE(fileExists(mirrorFile("/_start.htm")));
  EXPECT_TRUE(fileExists(mirrorFile("/home/autoname.htm")));
  for (const auto& message : m_ui.messages())  // no statistics from the redirect's stop
    EXPECT_NE(message.text.rfind(text(152), 0), 0u);
}

TEST_F(CrawlEngineTest, StartAddressRedirectingForEverStopsAfterFiveRestarts) {
  // The start page redirects to itself; start reopens kMaxStartPageRedirects times, then gives up
  // and says "redirected 5 times".
  m_server.addRoute({.path = "/loop/", .status = 302, .headers = {{"Location", "/loop/"}}});
  newSiteProject("/loop/");
  open();
  ASSERT_TRUE(m_engine->start());
  EXPECT_EQ(m_reopened, kMaxStartPageRedirects);
  EXPECT_FALSE(m_engine->state().running);
  EXPECT_TRUE(m_engine->state().startPageFailed);
  EXPECT_NE(m_engine->lastRunMessage().find("redirected 5 times"), std::string::npos);
}

TEST_F(CrawlEngineTest, StartPageThatCannotBeFetchedStopsTheRun) {
  // A 404 start page ends the run at once with startPageFailed and text 79.
  m_server.addRoute({.path = "/", .status = 404, .body = "gone"});
  newSiteProject("/");
  open();
  ASSERT_TRUE(m_engine->start());
  EXPECT_FALSE(m_engine->state().running);
  EXPECT_TRUE(m_engine->state().startPageFailed);
  EXPECT_TRUE(messageShown(text(79)));
}

// A start document that is no page is stored and marked done, but gives no links; the run stays
// on, stalled with the dispatcher off, until Stop.
TEST_F(CrawlEngineTest, StartDocumentThatIsNoPageLeavesTheRunWithNothingToDo) {
  m_server.addRoute({.path = "/logo.gif", .body = "GIF89a"});
  newSiteProject("/logo.gif");
  open();
  ASSERT_TRUE(m_engine->start());
  EXPECT_TRUE(m_engine->stalled());
  EXPECT_TRUE(m_engine->state().running);  // until the user stops it
  EXPECT_FALSE(m_engine->dispatcherOn());
  EXPECT_TRUE(messageShown(text(33)));
  ASSERT_EQ(m_queue.count(), 1);
  EXPECT_EQ(m_queue.mark(0), model::kDone);
  EXPECT_EQ(fileText(mirrorFile("/logo.gif")), "GIF89a");
  m_engine->stop();
  EXPECT_FALSE(m_engine->state().running);
}

// Two usable streams and held answers: each tick hands out one entry to the lowest idle stream,
// and a third entry waits while both are busy.
TEST_F(CrawlEngineTest, OneHandOutPerTickToTheLowestIdleStream) {
  for (const char* p : {"/1.txt", "/2.txt", "/3.txt"})
    m_server.addRoute({.path = p, .body = p, .stall = Stall::BeforeFirstByte});
  newListProject({"/1.txt", "/2.txt", "/3.txt"});
  open();
  m_project.threads = 2;
  ASSERT_TRUE(m_engine->start());
  m_engine->tick();
  EXPECT_EQ(markOf("/1.txt"), model::kFetching);
  EXPECT_EQ(markOf("/2.txt"), model::kWaiting);  // two candidates, two idle streams: one hand-out
  m_engine->tick();
  EXPECT_EQ(markOf("/2.txt"), model::kFetching);
  m_engine->tick();
  EXPECT_EQ(markOf("/3.txt"), model::kWaiting);  // both usable streams busy: the entry waits
  ASSERT_TRUE(m_server.waitForStalls(2));
  m_ui.runPostedTasks();
  EXPECT_EQ(m_ui.streamCell(0, StreamColumn::Address), m_server.url("/1.txt"));
  EXPECT_EQ(m_ui.streamCell(1, StreamColumn::Address), m_server.url("/2.txt"));
  m_server.releaseStalls();
  runToEnd();
  EXPECT_EQ(markOf("/3.txt"), model::kDone);
  // Stream index 2 lies beyond the two set, so its address cell stays empty.
  EXPECT_EQ(m_ui.streamCell(2, StreamColumn::Address), "");  // stream 3 was never used
}

// With kFastDispatch one tick fills all three idle streams, and each stream that finishes collects
// and hands out through a posted task without a tick.
TEST_F(CrawlEngineTest, FastDispatchFillsEveryIdleStreamAndCollectsAtOnce) {
  // The answers are held until the hand-outs are seen: a stream that finished at once
  // would be collected by the same tick.
  for (const char* p : {"/1.txt", "/2.txt", "/3.txt", "/4.txt"})
    m_server.addRoute({.path = p, .body = p, .stall = Stall::BeforeFirstByte});
  newListProject({"/1.txt", "/2.txt", "/3.txt", "/4.txt"});
  open();
  m_project.threads = 3;
  ASSERT_TRUE(m_ini.writeText(settings::kFastDispatch, settings::kParam, "1"));
  ASSERT_TRUE(m_engine->start());
  m_engine->tick();
  for (const char* p : {"/1.txt", "/2.txt", "/3.txt"}) EXPECT_EQ(markOf(p), model::kFetching) << p;
  EXPECT_EQ(markOf("/4.txt"), model::kWaiting);
  ASSERT_TRUE(m_server.waitForStalls(3));
  m_server.releaseStalls();
  // Each finished stream asks for a collection and a hand-out of its own; no tick runs.
  for (int round = 0; round < 50 && markOf("/4.txt") != model::kDone; ++round) {
    m_engine->waitForWorkers();
    m_ui.runPostedTasks();
  }
  for (const char* p : {"/1.txt", "/2.txt", "/3.txt", "/4.txt"}) EXPECT_EQ(markOf(p), model::kDone) << p;
  // One tick was run, so one second has elapsed.
  EXPECT_EQ(m_queue.counters().elapsedSec, 1);
  m_engine->tick();
  EXPECT_FALSE(m_engine->state().running);  // complete on the next tick
}

}  // namespace
}  // namespace korvex::crawl

namespace korvex::crawl {
namespace {

// Saving works on an opened project before any start; text 36 then shows in panel 1.
TEST_F(CrawlEngineTest, SaveCommandWritesTheStateInTheBackground) {
  newListProject({"/a.txt", "/b.txt"}, "");
  open();
  m_queue.setMark(0, model::kDone);
  ASSERT_TRUE(m_engine->saveStateInBackground());
  m_engine->waitForBackgroundSave();
  m_ui.runPostedTasks();
  EXPECT_NE(stateFile().find("\xB9" "1=#"), std::string::npos) << stateFile();
  EXPECT_EQ(m_ui.panel(1), text(36));
}

}  // namespace
}  // namespace korvex::crawl

// --- hostile servers, full disks and damaged settings ---------------------------------

namespace korvex::crawl {
namespace {

using model::kWaiting;

// Every write fails as on a full or broken disk while it lives.
class InjectedWriteError {
 public:
  // Every write fails with the given error number until the destructor sets it back to 0; copies
  // are deleted so the reset runs once.
  explicit InjectedWriteError(int err) { injectWriteErrorForTesting(err); }
  ~InjectedWriteError() { injectWriteErrorForTesting(0); }
  InjectedWriteError(const InjectedWriteError&) = delete;
  InjectedWriteError& operator=(const InjectedWriteError&) = delete;
};

// The download temporaries under the project's folder.
std::vector<std::string> partialFiles(const std::string& folder) {
  std::vector<std::string> found;
  std::error_code ec;
  // An error while walking ends the walk quietly with what was found; temporaries start with
  // ".kx-part-".
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    if (it->path().filename().string().rfind(".kx-part-", 0) == 0) found.push_back(it->path().string());
  return found;
}

// A start page that never answers: with a 1 s time-out start still returns, the run fails with
// text 79 and no temporary file is left.
TEST_F(CrawlEngineTest, AStartPageThatStallsIsTimedOut) {
  m_server.addRoute({.path = "/", .body = "<a href=\"a.htm\">a</a>", .stall = Stall::BeforeFirstByte});
  newSiteProject("/");
  open();
  m_project.timeoutSec = 1;
  ASSERT_TRUE(m_engine->start());  // returns although the server never answers
  EXPECT_FALSE(m_engine->state().running);
  EXPECT_TRUE(m_engine->state().startPageFailed);
  EXPECT_TRUE(messageShown(text(79)));
  EXPECT_TRUE(partialFiles(parentFolder(projectPath())).empty());
  m_server.releaseStalls();
}

TEST_F(CrawlEngineTest, StopEndsTheStartPagesRequest) {
  m_server.addRoute({.path = "/", .body = "<a href=\"a.htm\">a</a>", .stall = Stall::BeforeFirstByte});
  newSiteProject("/");
  open();
  m_project.timeoutSec = 0;  // no time-out: only Stop can end the wait
  int stops = 0;
  // This hook runs while start waits for the start page; once the server holds a request, it calls
  // stop one time.
  m_ui.onPendingMessages([&] {
    if (m_server.stalledNow() > 0 && stops == 0) {
      ++stops;
      m_engine->stop();  // the user clicks Stop while the start page hangs
    }
  });
  ASSERT_TRUE(m_engine->start());
  m_ui.onPendingMessages({});
  EXPECT_EQ(stops, 1);
  EXPECT_FALSE(m_engine->state().running);
  EXPECT_TRUE(m_engine->state().startAllowed);
  EXPECT_FALSE(m_engine->state().startPageFailed);
  // A stop during the start page is no failure: neither startPageFailed nor text 79.
  EXPECT_FALSE(messageShown(text(79)));  // a stop, not a failure
  EXPECT_TRUE(partialFiles(parentFolder(projectPath())).empty());
  EXPECT_FALSE(fileExists(mirrorFile("/autoname.htm")));
  m_server.releaseStalls();
}

TEST_F(CrawlEngineTest, AFullDiskStopsTheRunWithTheEntriesWaitingAndSaysTheSaveFailed) {
  m_server.addRoute({.path = "/a.txt", .body = "alpha"});
  m_server.addRoute({.path = "/b.txt", .body = "beta"});
  newListProject({"/a.txt", "/b.txt"});
  open();
  ASSERT_TRUE(m_engine->start());  // nothing is fetched before the first tick
  const std::string stateBefore = stateFile();
  {
    // Writes fail with ENOSPC only until this block ends.
    InjectedWriteError full(ENOSPC);
    runToEnd();
  }

  EXPECT_FALSE(m_engine->state().running);
  EXPECT_TRUE(m_engine->state().stateSaveFailed);
  bool stopShown = false, saveShown = false;
  for (const auto& m : m_ui.messages()) {
    // The stop message starts with text 235 and names the system's error text and the mirror
    // folder.
    if (m.text.rfind(text(235), 0) == 0 && m.text.find(std::strerror(ENOSPC)) != std::string::npos &&
        m.text.find(mirrorFile("/")) != std::string::npos)
      stopShown = true;
    if (m.text.rfind(text(236), 0) == 0) saveShown = true;
    EXPECT_EQ(m.text.find(text(68)), std::string::npos) << "reported as done: " << m.text;
  }
  EXPECT_TRUE(stopShown);
  EXPECT_TRUE(saveShown);
  // The failed save leaves the old state file as it was, with both entries waiting.
  EXPECT_EQ(stateFile(), stateBefore);  // the previous state survives
  EXPECT_EQ(markOf("/a.txt"), kWaiting);
  EXPECT_EQ(markOf("/b.txt"), kWaiting);
  EXPECT_TRUE(partialFiles(parentFolder(projectPath())).empty());

  // With room again, the next run fetches both.
  ASSERT_TRUE(m_engine->start());
  runToEnd();
  EXPECT_FALSE(m_engine->state().stateSaveFailed);
  EXPECT_EQ(fileText(mirrorFile("/a.txt")), "alpha");
  EXPECT_EQ(fileText(mirrorFile("/b.txt")), "beta");
}

TEST_F(CrawlEngineTest, AFailedBackgroundSaveIsNeverAnnouncedAsSaved) {
  newListProject({"/a.txt"});
  open();
  {
    // The background save meets EIO; panel 1 must then start with text 236 and a space, never show
    // text 36.
    InjectedWriteError broken(EIO);
    ASSERT_TRUE(m_engine->saveStateInBackground());
    m_engine->waitForBackgroundSave();
  }
  m_ui.runPostedTasks();
  EXPECT_EQ(m_ui.panel(1).rfind(text(236) + " ", 0), 0u) << m_ui.panel(1);
  for (const auto& shown : m_ui.panelHistory(1)) EXPECT_NE(shown, text(36));
}

TEST_F(CrawlEngineTest, AStreamThatWouldPassTheDiskLimitEndsTheRun) {
  // The document announces 10 GiB and never ends; only HEAD requests are made, so the announced
  // length stops the run before any GET.
  m_server.addRoute({.path = "/huge.bin", .body = "h", .announcedLength = 10LL << 30, .endlessBody = true});
  newListProject({"/huge.bin"});
  ASSERT_TRUE(m_ini.writeText(settings::kDelimites, settings::kDiskSpace, "100"));
  open();
  // 1 << 30 bytes, 1 GiB.
  m_freeSpace = std::int64_t{1} << 30;  // 1 GiB free: the 10 GiB document would pass the limit
  ASSERT_TRUE(m_engine->start());
  runToEnd();
  EXPECT_TRUE(m_engine->state().limitReached);
  EXPECT_TRUE(messageShown(text(188)));
  EXPECT_EQ(markOf("/huge.bin"), kWaiting);
  for (const auto& request : m_server.requestsFor("/huge.bin")) EXPECT_EQ(request.method, "HEAD");
}

TEST_F(CrawlEngineTest, AnUnreadableSettingsFileIsNamed) {
  newListProject({"/a.txt"});
  open();
  // A folder where the settings file should be: every read of it fails.
  std::remove(m_ini.path().c_str());
  // A folder in the settings file's place; start fails with text 237 naming that path, not with
  // text 72.
  ASSERT_EQ(::mkdir(m_ini.path().c_str(), 0755), 0);
  EXPECT_FALSE(m_engine->start());
  ASSERT_FALSE(m_ui.messages().empty());
  const std::string shown = m_ui.messages().back().text;
  EXPECT_EQ(shown.rfind(text(237), 0), 0u) << shown;
  EXPECT_NE(shown.find(m_ini.path()), std::string::npos) << shown;
  EXPECT_FALSE(messageShown(text(72)));
}

}  // namespace
}  // namespace korvex::crawl
