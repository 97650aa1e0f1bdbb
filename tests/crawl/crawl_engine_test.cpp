// The crawl engine end to end against the local test server: site and known-links
// projects, failure marks, stop and resume, restart, limits, updates, user agents, proxy
// and log-in. The tests call the tick themselves and wait only for the streams' workers.
#include "crawl/crawl_engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "common/file_io.h"
#include "common/text.h"
#include "mirror/local_paths.h"
#include "project/project_opener.h"
#include "project/project_writer.h"
#include "support/recording_user_interface.h"
#include "support/temp_folder.h"
#include "support/test_http_server.h"

namespace korvex::crawl {
namespace {

using test::Stall;
using test::TestRoute;

class CrawlEngineTest : public ::testing::Test {
 protected:
  CrawlEngineTest()
      : m_ini(m_folder.file("korvex.ini")), m_protector(m_folder.file("key")) {
    m_paths.dataDir = KORVEX_DATA_DIR;
    m_paths.iniPath = m_folder.file("korvex.ini");
    m_paths.downloadDir = m_folder.path();
    m_paths.executablePath = m_folder.file("korvex");
    EXPECT_TRUE(m_ini.writeFirstStartValues(m_paths, false));
    EXPECT_TRUE(m_ini.writeFlag(shell::kShowStat, shell::kParam, true));
    EXPECT_TRUE(m_language.loadLanguageFile(std::string(KORVEX_DATA_DIR) + "/Language/eng.lng"));
  }

  std::string projectPath() const { return m_folder.file("projects/p.kxp"); }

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
  static void ensureFolder(const std::string& path) { (void)std::system(("mkdir -p " + parentFolder(path)).c_str()); }

  // Opens the project as the open command does and makes an engine for it.
  void open() {
    m_engine.reset();
    m_project = project::ProjectSettings{};
    m_project.projectPath = projectPath();
    const std::string folder = parentFolder(projectPath());
    project::OpenProjectHooks hooks;
    hooks.storedFileExists = [folder](const std::string& a) { return mirror::LocalFileExists(folder, a); };
    hooks.storedFilePath = [folder](const std::string& a) {
      auto p = mirror::LocalFilePath(folder, a);
      return p ? *p : std::string();
    };
    hooks.localPathOf = [](const std::string& a, bool f) { return mirror::ToLocalPath(a, f); };
    const shell::LanguageTable* table = &m_language;
    TextLookup text = [table](int s, int e) { return table->entry(s, e); };
    auto opened = project::OpenProject(m_project, m_queue, m_ui, m_protector, text, "Korvex", hooks);
    ASSERT_TRUE(opened) << opened.error().describe();
    CrawlEnvironment env{m_project, m_queue, m_ui, m_ini, m_paths, m_language, m_protector};
    env.freeSpace = [this](const std::string&) { return m_freeSpace; };
    env.reopenProject = [this] {
      ++m_reopened;
      const std::string folder = parentFolder(projectPath());
      project::OpenProjectHooks h;
      h.localPathOf = [](const std::string& a, bool f) { return mirror::ToLocalPath(a, f); };
      const shell::LanguageTable* table = &m_language;
      TextLookup text = [table](int s, int e) { return table->entry(s, e); };
      return project::OpenProject(m_project, m_queue, m_ui, m_protector, text, "Korvex", h).ok();
    };
    m_engine = std::make_unique<CrawlEngine>(env);
  }

  // Ticks until the run has ended (or `limit` ticks), letting every stream finish
  // before the next tick so that no time-out can strike.
  int runToEnd(int limit = 2000) {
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
  static std::string fileText(const std::string& path) {
    auto content = readWholeFile(path);
    return content ? *content : std::string();
  }
  UrlStatus markOf(const std::string& path) const {
    auto index = m_queue.find(m_server.url(path));
    return index ? m_queue.mark(*index) : kNoMark;
  }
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
  shell::ProgramPaths m_paths;
  shell::ProgramSettings m_ini;
  shell::LanguageTable m_language;
  project::PasswordProtector m_protector;
  project::ProjectSettings m_project;
  UrlQueue m_queue;
  std::int64_t m_freeSpace = std::int64_t{1} << 40;
  int m_reopened = 0;
  std::unique_ptr<CrawlEngine> m_engine;
};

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
  EXPECT_EQ(markOf("/a.txt"), kDone);
  EXPECT_EQ(markOf("/dir/b.bin"), kDone);
  EXPECT_EQ(markOf("/missing.txt"), kFailed);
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
    EXPECT_EQ(markOf(path), kDone) << path;
  EXPECT_TRUE(fileExists(mirrorFile("/autoname.htm")));
  EXPECT_EQ(fileText(mirrorFile("/sub/deeper.htm")), "end\r\n");  // banners cut: every line ends in CR LF
  EXPECT_EQ(fileText(mirrorFile("/bg.png")), "PNG");
  auto index = readWholeFile(mirrorFile("/_start.htm"));
  ASSERT_TRUE(index);
  EXPECT_NE(index->find("<h1>" + projectPath() + "</h1>\r\n"), std::string::npos);
  EXPECT_NE(index->find("<a href=\"file://" + mirrorFile("/autoname.htm") + "\">"), std::string::npos);
  EXPECT_EQ(m_queue.counters().filesDone, 6);
  EXPECT_NE(stateFile().find(m_server.url("/bg.png")), std::string::npos);
  const auto history = m_ui.panelHistory(1);
  for (int entry : {129, 58, 59, 37, 33, 34, 35})
    EXPECT_NE(std::find(history.begin(), history.end(), text(entry)), history.end()) << entry;
}

}  // namespace
}  // namespace korvex::crawl
