// Start with a dial-up entry: the log-in prompt, attempts and redial, the dial list, the
// connection watch, Stop during dialling and the hang-up, driven through a fake dialler.
// The redial pause and the watch period are shortened; the tests wait on states. Also
// the proxy as the connection dialog stores it, carrying a crawl.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "common/file_io.h"
#include "common/text.h"
#include "crawl/crawl_engine.h"
#include "model/local_paths.h"
#include "project/project_opener.h"
#include "project/project_writer.h"
#include "support/fake_dialler.h"
#include "support/recording_user_interface.h"
#include "support/temp_folder.h"
#include "support/test_http_server.h"
#include "support/test_paths.h"

namespace korvex::crawl {
namespace {

using net::DialOutcome;

// Fixture that builds one run at a time: a project holding the single address /a.txt, a recording
// window and a scripted fake dialler, joined by a CrawlEngine whose connection uses the entry
// "Mobile".
class DialUpTest : public ::testing::Test {
 protected:
  // Everything lives in the temporary folder. The dial interval of 5 is what the redial panel text
  // shows as "5", although the pause itself is cut to nothing by the dial second set in open().
  DialUpTest() : m_ini(m_folder.file("korvex.ini")), m_protector(m_folder.file("key")) {
    m_paths.dataDir = testDataDir();
    m_paths.iniPath = m_folder.file("korvex.ini");
    m_paths.downloadDir = m_folder.path();
    m_paths.executablePath = m_folder.file("korvex");
    EXPECT_TRUE(m_ini.writeFirstStartValues(m_paths, false));
    EXPECT_TRUE(m_language.loadLanguageFile(std::string(testDataDir()) + "/Language/eng.lng"));
    m_server.addRoute({"/a.txt", 200, {{"Content-Type", "text/plain"}}, "alpha"});
    m_connection.storeInFile = true;
    m_connection.activeEntry = "Mobile";
    m_connection.dialAttempts = 3;
    m_connection.dialInterval = 5;
  }

  // A fresh project, queue, window and dialler for each case of a table.
  void resetRun() {
    // The engine goes first, while the queue, window and dialler it was built with still exist;
    // the replacements then serve the next case.
    m_engine.reset();
    m_queue = std::make_unique<model::UrlQueue>();
    m_ui = std::make_unique<test::RecordingUserInterface>();
    m_dialler = std::make_unique<test::FakeDialler>();
    m_prompts.clear();
    m_project = project::ProjectSettings{};
    // Removing the project folder lets open() create the project anew, so nothing fetched in an
    // earlier case counts as done.
    std::filesystem::remove_all(m_folder.file("p"));
  }

  // Call after resetRun() and after scripting the dialler: the engine keeps this dialler and this
  // queue for the whole run.
  void open() {
    const std::string path = m_folder.file("p/p.kxp");
    std::filesystem::create_directories(parentFolder(path));
    project::KnownLinksProjectRequest request;
    request.path = path;
    request.addresses = {m_server.url("/a.txt")};
    // Only the path is kept from creation; OpenProject fills m_project itself.
    project::ProjectSettings ignored;
    ASSERT_TRUE(project::createKnownLinksProject(request, m_protector, ignored));
    m_project.projectPath = path;
    const settings::LanguageTable* table = &m_language;
    // The lookup captures a pointer to the fixture's language table, which outlives every engine
    // built here.
    TextLookup text = [table](int s, int e) { return table->entry(s, e); };
    project::OpenProjectHooks hooks;
    hooks.localPathOf = [](const std::string& a, bool f) { return model::ToLocalPath(a, f); };
    ASSERT_TRUE(project::OpenProject(m_project, *m_queue, *m_ui, m_protector, text, "Korvex", hooks));
    CrawlEnvironment env{m_project, *m_queue, *m_ui, m_ini, m_paths, m_language, m_protector};
    env.connection = &m_connection;
    env.dialler = m_dialler.get();
    // With a second of zero milliseconds, waits counted in seconds end at once, so a redial after
    // "busy" costs no real time.
    env.dialSecond = std::chrono::milliseconds(0);
    // Each prompt is recorded as "entry/userName". An empty m_promptAnswer answers as a cancelled
    // prompt.
    env.askLogIn = [this](const std::string& entry, const std::string& userName) -> std::optional<DialLogIn> {
      m_prompts.push_back(entry + "/" + userName);
      return m_promptAnswer;
    };
    m_engine = std::make_unique<CrawlEngine>(env);
  }

  // Runs the posted tasks and the ticks of a run until `done` holds; the bound only ends
  // a failing test.
  template <typename Done>
  bool waitFor(Done done, bool ticks = true) {
    // Sixty seconds is far beyond any passing case; reaching it makes the calling ASSERT fail
    // rather than hang.
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
      if (std::chrono::steady_clock::now() > bound) return false;
      m_ui->runPostedTasks();
      // Ticks are only sent while the dispatcher runs. Passing ticks = false keeps the crawl from
      // fetching, so a run stays under way for the connection watch.
      if (ticks && m_engine->dispatcherOn()) {
        m_engine->tick();
        // Waiting for the workers after each tick lets a fetch started by that tick finish before
        // `done` is checked again.
        m_engine->waitForWorkers();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // Both conditions are needed: a run can fail while still dialling, and dialling can end before
  // the crawl itself ends.
  bool runEnded() { return waitFor([this] { return !m_engine->state().running && !m_engine->dialling(); }); }
  std::string text(int entry) const { return m_language.entry(1, entry); }
  // The whole history of panel 1 is searched, because later stages overwrite the panel and only
  // the last text is left in it.
  bool panelShowed(const std::string& wanted) const {
    for (const auto& t : m_ui->panelHistory(1))
      if (t == wanted) return true;
    return false;
  }
  // The project holds one address, so "fetched" means that this first entry carries the done mark.
  bool fetched() const { return m_queue->count() > 0 && m_queue->mark(0) == model::kDone; }

  test::TestHttpServer m_server;
  test::TempFolder m_folder;
  settings::ProgramSettings m_ini;
  settings::PasswordProtector m_protector;
  settings::ProgramPaths m_paths;
  settings::LanguageTable m_language;
  settings::ConnectionSettings m_connection;
  project::ProjectSettings m_project;
  // These start filled so that open() works without a prior resetRun(), as in the single-run
  // tests.
  std::unique_ptr<model::UrlQueue> m_queue = std::make_unique<model::UrlQueue>();
  std::unique_ptr<test::RecordingUserInterface> m_ui = std::make_unique<test::RecordingUserInterface>();
  std::unique_ptr<test::FakeDialler> m_dialler = std::make_unique<test::FakeDialler>();
  std::vector<std::string> m_prompts;
  // Empty by default, so a prompt with no answer set behaves as a cancel.
  std::optional<DialLogIn> m_promptAnswer;
  std::unique_ptr<CrawlEngine> m_engine;
};

TEST_F(DialUpTest, AttemptsRedialAndTheDialList) {
  struct Case {
    const char* name;
    std::vector<std::string> dialList;
    int attempts;
    std::vector<DialOutcome> script;
    std::vector<std::string> expectedDials;
    bool crawled;
    // 53 stands for the redial text, which is checked as text 53, the interval "5" and text 54
    // joined together.
    int panelText;  // a text panel 1 must have shown
  };
  // Trace of the last case: two attempts per entry and four busy outcomes give Mobile, Mobile,
  // then DSL, DSL, then back to Mobile. With the script used up, that fifth dial connects and the
  // crawl runs.
  const Case cases[] = {
      {"first attempt connects", {}, 3, {}, {"Mobile"}, true, 37},
      {"busy, then connected", {}, 3, {DialOutcome::Busy}, {"Mobile", "Mobile"}, true, 53},
      {"no answer and failed negotiation redial too",
       {}, 3, {DialOutcome::NoAnswer, DialOutcome::NegotiationFailed}, {"Mobile", "Mobile", "Mobile"}, true, 53},
      {"attempts used up without a list",
       {}, 3, {DialOutcome::Busy, DialOutcome::Busy, DialOutcome::Busy}, {"Mobile", "Mobile", "Mobile"}, false, 62},
      {"the list turns round",
       {"Mobile", "DSL"}, 2,
       {DialOutcome::Busy, DialOutcome::Busy, DialOutcome::Busy, DialOutcome::Busy},
       {"Mobile", "Mobile", "DSL", "DSL", "Mobile"}, true, 53},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_connection.dialList = c.dialList;
    // Reset on every case, because a run moves the position and the active entry along the list.
    m_connection.dialListPos = 1;
    m_connection.activeEntry = "Mobile";
    m_connection.dialAttempts = c.attempts;
    // resetRun() replaces the dialler, so the script must be set after it and before open() hands
    // the dialler to the engine.
    resetRun();
    m_dialler->script(c.script);
    open();
    ASSERT_TRUE(m_engine->start());
    ASSERT_TRUE(runEnded());
    EXPECT_EQ(m_dialler->dialledEntries(), c.expectedDials);
    EXPECT_EQ(fetched(), c.crawled);
    EXPECT_TRUE(panelShowed(text(47) + "Mobile... "));
    // The stages the dialler told of.
    for (int stage : {55, 56, 57}) EXPECT_TRUE(panelShowed(text(47) + "Mobile" + text(stage))) << stage;
    if (c.panelText == 53) {
      EXPECT_TRUE(panelShowed(text(53) + "5" + text(54)));
    } else {
      EXPECT_TRUE(panelShowed(text(c.panelText)));
    }
    EXPECT_TRUE(m_engine->state().startAllowed);
    // Exactly one hang-up is expected in every case, including the one where all attempts were
    // used up.
    EXPECT_EQ(m_dialler->hangUps(), 1) << "hung up once at the end";
  }
}

// Each of these outcomes ends dialling after a single dial with no redial. The panel and the
// message text depend on the outcome.
TEST_F(DialUpTest, FailuresThatEndDiallingWithAMessage) {
  struct Case {
    DialOutcome outcome;
    int panel;
    int message;
  } cases[] = {
      {DialOutcome::NoDialTone, 49, 50},
      {DialOutcome::PortUnavailable, 51, 52},
      {DialOutcome::AlreadyDialling, 51, 52},
      {DialOutcome::Failed, 48, 287},
      {DialOutcome::NeedsLogIn, 48, 288},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.outcome));
    resetRun();
    m_dialler->script({c.outcome});
    open();
    ASSERT_TRUE(m_engine->start());
    ASSERT_TRUE(runEnded());
    EXPECT_EQ(m_dialler->dialledEntries().size(), 1u);
    EXPECT_EQ(m_ui->panel(1), text(c.panel));
    ASSERT_FALSE(m_ui->messages().empty());
    // rfind(..., 0) == 0 checks that the message begins with the expected text; further detail may
    // follow it.
    EXPECT_EQ(m_ui->messages().back().text.rfind(text(c.message), 0), 0u) << m_ui->messages().back().text;
    EXPECT_TRUE(m_engine->state().startAllowed);
    EXPECT_FALSE(m_engine->state().stopAllowed);
    EXPECT_FALSE(fetched());
  }
}

// The entry has a user name but no stored password, so a prompt appears. Its answer brings a
// different user name, which is the one stored.
TEST_F(DialUpTest, ThePromptedPasswordServesThisConnectionOnlyAndIsDroppedAfterwards) {
  m_dialler->setLogIn({"walker", false});
  m_promptAnswer = DialLogIn{"walker2", "typed-secret"};
  m_dialler->script({DialOutcome::Busy});
  open();
  ASSERT_TRUE(m_engine->start());
  ASSERT_TRUE(runEnded());
  EXPECT_EQ(m_prompts, std::vector<std::string>{"Mobile/walker"});
  EXPECT_EQ(m_dialler->storedUserNames(), std::vector<std::string>{"walker2"});
  // The redial after busy still carries it; the next run asks again.
  EXPECT_EQ(m_dialler->passwords(), (std::vector<std::string>{"typed-secret", "typed-secret"}));
  EXPECT_TRUE(fetched());
  // The typed password must not appear in any panel text or message.
  for (const auto& t : m_ui->panelHistory(1)) EXPECT_EQ(t.find("typed-secret"), std::string::npos) << t;
  for (const auto& m : m_ui->messages()) EXPECT_EQ(m.text.find("typed-secret"), std::string::npos) << m.text;
  // The second start must prompt again, which shows the password was not kept between runs.
  ASSERT_TRUE(m_engine->start());
  ASSERT_TRUE(runEnded());
  EXPECT_EQ(m_prompts.size(), 2u);
}

// With the prompt cancelled, start() fails before any dial and leaves the engine ready to start
// again.
TEST_F(DialUpTest, CancellingThePromptDialsNothing) {
  m_dialler->setLogIn({"", false});
  m_promptAnswer.reset();
  open();
  EXPECT_FALSE(m_engine->start());
  EXPECT_TRUE(m_dialler->dialledEntries().empty());
  EXPECT_TRUE(m_engine->state().startAllowed);
  EXPECT_FALSE(m_engine->state().running);
}

// An unavailable dialler refuses the start even when a prompt exists. Without a prompt, a missing
// password also refuses it. Each case expects its own message.
TEST_F(DialUpTest, WithoutAPromptOrDiallingToolStartSaysWhy) {
  struct Case {
    const char* name;
    Status available;
    net::EntryLogIn login;
    bool withPrompt;
    int message;
  } cases[] = {
      {"nmcli missing", makeError(ErrorCode::Unsupported, "x"), {"u", true}, true, 285},
      {"NetworkManager not running", makeError(ErrorCode::Refused, "x"), {"u", true}, true, 286},
      {"a missing password on the command line", Status::success(), {"u", false}, false, 288},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    resetRun();
    m_dialler->setAvailable(c.available);
    m_dialler->setLogIn(c.login);
    open();
    // This engine is rebuilt with no askLogIn, and it also keeps the default dial second.
    if (!c.withPrompt) {
      // As the command line builds it: no prompt.
      CrawlEnvironment env{m_project, *m_queue, *m_ui, m_ini, m_paths, m_language, m_protector};
      env.connection = &m_connection;
      env.dialler = m_dialler.get();
      m_engine = std::make_unique<CrawlEngine>(env);
    }
    EXPECT_FALSE(m_engine->start());
    ASSERT_FALSE(m_ui->messages().empty());
    EXPECT_EQ(m_ui->messages().back().text.rfind(text(c.message), 0), 0u) << m_ui->messages().back().text;
    EXPECT_TRUE(m_dialler->dialledEntries().empty());
    EXPECT_TRUE(m_engine->state().startAllowed);
  }
}

TEST_F(DialUpTest, TheWatchStopsTheCrawlWhenTheConnectionGoes) {
  // No ticks: the run stays under way until the watch acts.
  open();
  ASSERT_TRUE(m_engine->start());
  // No ticks are sent anywhere in this test, so the crawl never fetches and only the watch can end
  // the run.
  ASSERT_TRUE(waitFor([this] { return m_engine->watchingConnection(); }, false));
  const int queries = m_dialler->onlineQueries();
  // Waiting for at least one more online query proves the watch has checked the connection while
  // it was online without stopping the run.
  ASSERT_TRUE(waitFor([&] { return m_dialler->onlineQueries() > queries; }, false));
  EXPECT_TRUE(m_engine->state().running);
  // From the next query on, the dialler reports the connection gone.
  m_dialler->setOnline(false);
  ASSERT_TRUE(waitFor([this] { return !m_engine->state().running; }, false));
  EXPECT_FALSE(m_engine->watchingConnection());
  EXPECT_EQ(m_dialler->hangUps(), 1);
  EXPECT_TRUE(m_engine->state().startAllowed);
}

TEST_F(DialUpTest, TheExistingConnectionIsNeitherDialledNorWatched) {
  m_connection.activeEntry = "#";
  open();
  ASSERT_TRUE(m_engine->start());
  ASSERT_TRUE(runEnded());
  EXPECT_TRUE(fetched());
  EXPECT_TRUE(m_dialler->dialledEntries().empty());
  EXPECT_EQ(m_dialler->onlineQueries(), 0);
  EXPECT_EQ(m_dialler->hangUps(), 0);
}

// With dials held, the dial stays pending until Stop, which lets the test stop the engine in
// mid-dial.
TEST_F(DialUpTest, StopDuringDiallingHangsUpAndIgnoresTheLateOutcome) {
  m_connection.dialList = {"Mobile", "DSL"};
  m_dialler->setLogIn({"", false});
  m_promptAnswer = DialLogIn{"u", "pw"};
  m_dialler->holdDials(true);
  open();
  ASSERT_TRUE(m_engine->start());
  ASSERT_TRUE(waitFor([this] { return m_dialler->dialWaiting(); }));
  EXPECT_TRUE(m_engine->state().stopAllowed);
  m_engine->stop();
  // Stop releases the held dial; its outcome then arrives after the run has ended.
  ASSERT_TRUE(waitFor([this] { return !m_dialler->dialWaiting(); }));
  // Running the posted tasks delivers that late outcome; the checks below show it changed nothing.
  m_ui->runPostedTasks();
  EXPECT_FALSE(m_engine->state().running);
  EXPECT_FALSE(m_engine->dialling());
  EXPECT_TRUE(m_engine->state().startAllowed);
  EXPECT_EQ(m_dialler->hangUps(), 1);
  EXPECT_FALSE(fetched());
  // Stop moved on along the dial list.
  EXPECT_EQ(m_connection.activeEntry, "DSL");
}

// The connection dialog's settings, once saved and loaded again, must route the crawl through the
// test server acting as a proxy.
TEST_F(DialUpTest, TheDialogsProxyCarriesTheCrawlAndItsPasswordIsInNoFile) {
  const std::string password = "pr0xy-pass-7f3";
  m_server.actAsProxy("proxy-user", password);
  settings::ConnectionSettings chosen;  // as the connection dialog's OK saves it
  chosen.storeInFile = true;
  chosen.activeEntry = "#";
  chosen.proxyEnabled = true;
  chosen.proxyHost = "127.0.0.1";
  chosen.proxyPort = m_server.port();
  chosen.proxyLogin = "proxy-user";
  chosen.proxyPassword = password;
  // The internet settings flag is set before saving, so the dialog's values reach the ini file.
  ASSERT_TRUE(m_ini.writeFlag(settings::kSaveInternetSettings, settings::kParam, true));
  ASSERT_TRUE(settings::saveConnectionDialogSettings(m_ini, m_protector, chosen));
  // The settings are loaded back from the ini, as a later program start would read them.
  m_connection = settings::loadConnectionSettings(m_ini);
  open();
  ASSERT_TRUE(m_engine->start());
  ASSERT_TRUE(runEnded());
  EXPECT_TRUE(fetched());
  const auto requests = m_server.requestsFor("/a.txt");
  ASSERT_FALSE(requests.empty());
  for (const auto& request : requests) {
    // Requests through a proxy carry the full address as their target, not only the path.
    EXPECT_EQ(request.target, m_server.url("/a.txt"));
    EXPECT_EQ(request.header("Proxy-Authorization"), test::basicCredentials("proxy-user", password));
  }
  // Every file under the temporary folder is searched for the password: the ini, the key file, the
  // project and the mirror.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(m_folder.path())) {
    if (!entry.is_regular_file()) continue;
    auto content = readWholeFile(entry.path().string());
    ASSERT_TRUE(content) << entry.path();
    EXPECT_EQ(content->find(password), std::string::npos) << entry.path();
  }
  for (const auto& t : m_ui->panelHistory(1)) EXPECT_EQ(t.find(password), std::string::npos) << t;
}

}  // namespace
}  // namespace korvex::crawl
