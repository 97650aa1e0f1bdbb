// korvex-cli run: opens a project and crawls it headless, driving the one-second
// dispatcher tick until the crawl completes, a limit stops it, or a signal asks for Stop.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "cli/cli_session.h"
#include "cli/commands.h"
#include "common/file_io.h"
#include "common/control_characters.h"
#include "crawl/crawl_engine.h"
#include "model/local_paths.h"
#include "scheduler/clock.h"
#include "scheduler/power_control.h"
#include "scheduler/scheduled_run.h"
#include "scheduler/scheduler.h"

namespace korvex::cli {
namespace {

std::atomic<bool> g_stopRequested{false};  // set by SIGINT and SIGTERM only

extern "C" void onStopSignal(int) { g_stopRequested.store(true); }

void installStopHandlers() {
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
}

std::string withLineFeeds(std::string text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out.push_back(text[i]);
  }
  return out;
}

// Panel 1 as lines, messages on stderr, and on a terminal a one-line progress display
// that the other output clears first.
class RunConsole : public ConsoleUserInterface {
 public:
  RunConsole(std::string language, bool terminal)
      : ConsoleUserInterface(true), m_language(std::move(language)), m_terminal(terminal) {}

  void setStatusPanel(int panel, const std::string& text) override {
    if (panel != 1 || text.empty() || text == m_lastState) return;
    m_lastState = text;
    clearProgress();
    std::printf("%s\n", escapeControlCharacters(toConsoleText(text, m_language)).c_str());
    std::fflush(stdout);
  }
  MessageAnswer showMessage(MessageKind, const std::string& text, MessageButtons buttons) override {
    if (m_holding) {
      m_held.push_back(text);
    } else {
      clearProgress();
      std::fprintf(stderr, "%s\n", escapeControlCharacters(withLineFeeds(toConsoleText(text, m_language)), true).c_str());
    }
    return buttons == MessageButtons::Ok || buttons == MessageButtons::OkCancel ? MessageAnswer::Ok
                                                                                : MessageAnswer::No;
  }
  void showProgress(const model::CrawlCounters& c) {
    if (!m_terminal) return;
    const std::int32_t minutes = c.elapsedSec / 60, seconds = c.elapsedSec % 60;
    const long long rate = c.elapsedSec > 0 ? static_cast<long long>(c.bytesReceived / c.elapsedSec) : 0;
    std::printf("\r\033[Kfiles %d  queue %d  time %d:%02d  bytes %lld  rate %lld B/s", c.filesDone, c.toFetchCount,
                minutes, seconds, static_cast<long long>(c.bytesRun), rate);
    std::fflush(stdout);
    m_progressShown = true;
  }
  // The core lets the front end handle its events during long work on this thread (the
  // start page's request): a stop signal then reaches the engine at once.
  void processPendingMessages() override {
    runPostedTasks();
    if (m_onStopSignal && g_stopRequested.load()) m_onStopSignal();
  }
  void setStopHook(std::function<void()> stop) { m_onStopSignal = std::move(stop); }
  // While the run begins, messages are held: when it cannot begin, one line says why.
  void holdMessages() { m_holding = true; }
  void releaseMessages(bool show) {
    m_holding = false;
    std::vector<std::string> held;
    held.swap(m_held);
    if (show)
      for (const auto& text : held) showMessage(MessageKind::Information, text, MessageButtons::Ok);
  }
  void clearProgress() {
    if (!m_progressShown) return;
    std::printf("\r\033[K");
    m_progressShown = false;
  }

 private:
  std::string m_language;
  bool m_terminal;
  bool m_progressShown = false;
  std::string m_lastState;
  bool m_holding = false;
  std::vector<std::string> m_held;
  std::function<void()> m_onStopSignal;
};

// The engine as the scheduler drives it; posted tasks run on this (the interface) thread.
class EngineScheduledCrawl : public scheduler::ScheduledCrawl {
 public:
  EngineScheduledCrawl(crawl::CrawlEngine& engine, ConsoleUserInterface& console)
      : m_engine(engine), m_console(console) {}
  void start() override {
    (void)m_engine.start();  // a run that cannot begin was shown; the schedule ends with it
    m_console.runPostedTasks();
  }
  void stop() override {
    m_engine.stop();
    m_console.runPostedTasks();
  }
  bool running() const override { return m_engine.state().running; }
  void dispatcherTick() override {
    m_console.runPostedTasks();
    if (m_engine.dispatcherOn()) m_engine.tick();
  }

 private:
  crawl::CrawlEngine& m_engine;
  ConsoleUserInterface& m_console;
};

// Said once per run when https certificates that fail verification are accepted: the
// copy may then come from anyone between this machine and the site.
void warnOfBadCertificates(const crawl::CrawlEngine& engine) {
  if (!engine.acceptsBadCertificates()) return;
  std::fprintf(stderr,
               "Warning: https certificates that fail verification are accepted in this run; the documents "
               "may not come from the site they name.\n");
}

// Waits for the schedule's start, runs, and stops at its stop time; the computer is
// switched off only when the schedule asks for it.
int runScheduledProject(CliSession& session, RunConsole& console, crawl::CrawlEnvironment& env,
                        const std::string& path, bool fast, bool insecure) {
  scheduler::SystemClock clock;
  scheduler::SystemdPowerControl power;
  scheduler::Scheduler schedule(clock, power, console, session.text());
  schedule.loadSchedule(path);
  if (!schedule.schedule().armed)
    return fail("the project has no schedule (write one with korvex-cli schedule)");
  env.schedulerStopHook = [&](bool restart) { schedule.schedulerStopHook(restart); };
  env.schedulerCompletionHook = [&] { return schedule.schedulerCompletionHook(); };
  crawl::CrawlEngine engine(env);
  engine.setFastDispatch(fast);
  engine.setAcceptBadCertificates(insecure);
  warnOfBadCertificates(engine);
  EngineScheduledCrawl crawl(engine, console);
  installStopHandlers();
  auto waitOneSecond = [&] {
    for (int i = 0; i < 50; ++i) {
      if (g_stopRequested.load()) return false;
      console.runPostedTasks();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  };
  std::printf("Waiting for the scheduled start: %s %s\n", schedule.schedule().startDate.c_str(),
              schedule.schedule().startTime.c_str());
  std::fflush(stdout);
  switch (scheduler::runScheduled(schedule, crawl, clock, waitOneSecond)) {
    case scheduler::ScheduledRunEnd::NotArmed:
      return fail("the project has no schedule");
    case scheduler::ScheduledRunEnd::NeverStarts:
      return fail("the scheduled start does not lie ahead; nothing was run");
    case scheduler::ScheduledRunEnd::Interrupted:
    case scheduler::ScheduledRunEnd::Finished:
    case scheduler::ScheduledRunEnd::Stopped:
      break;
  }
  console.runPostedTasks();
  console.clearProgress();
  return 0;
}

}  // namespace

int runRun(std::vector<std::string> args) {
  Arguments a(std::move(args));
  const bool retryFailed = a.takeFlag("--retry-failed");
  const bool fast = a.takeFlag("--fast");
  const bool insecure = a.takeFlag("--insecure");
  const bool scheduled = a.takeFlag("--scheduled");
  auto rest = a.positional();
  if (!rest) return fail(rest.error().describe());
  if (rest->size() != 1)
    return fail("usage: korvex-cli run FILE.kxp [--retry-failed] [--fast] [--insecure] [--scheduled]");
  const std::string path = std::filesystem::absolute((*rest)[0]).lexically_normal().string();

  CliSession session;
  RunConsole console(session.settings().readText(settings::kLanguage), ::isatty(STDOUT_FILENO) == 1);
  project::ProjectSettings project;
  model::UrlQueue queue;
  console.holdMessages();
  auto opened = session.openProject(path, project, queue, console);
  if (!opened) return fail("cannot open the project: " + opened.error().describe());
  console.releaseMessages(true);

  crawl::CrawlEnvironment env{project, queue, console, session.settings(), session.paths(), session.language(),
                              session.protector()};
  env.reopenProject = [&] { return session.openProject(path, project, queue, console).ok(); };
  if (scheduled) return runScheduledProject(session, console, env, path, fast, insecure);
  crawl::CrawlEngine engine(env);
  engine.setFastDispatch(fast);  // the program setting is read at the start
  engine.setAcceptBadCertificates(insecure);
  warnOfBadCertificates(engine);

  installStopHandlers();
  // While Start works (the start page's request may hang), a stop signal reaches the
  // engine through the events the core lets the front end handle; afterwards the loop
  // below looks at it.
  console.setStopHook([&engine] { engine.stop(); });
  console.holdMessages();
  Status started = retryFailed ? engine.startRetryingFailed() : engine.start();
  console.setStopHook({});
  console.runPostedTasks();
  if (!started) return fail("the run cannot begin: " + withLineFeeds(started.error().describe()));
  if (g_stopRequested.load() && !engine.state().running) {
    // Stopped while the start page was being fetched.
    console.releaseMessages(true);
    console.runPostedTasks();
    return engine.state().stateSaveFailed ? kExitStateNotSaved : 0;
  }
  if (engine.state().startPageFailed)
    return fail("the run cannot begin: " + withLineFeeds(engine.lastRunMessage()) + " (" + project.startUrl + ")");
  console.releaseMessages(true);

  auto stopWithMessage = [&](const std::string& message) {
    engine.stop();
    console.runPostedTasks();
    console.clearProgress();
    std::fprintf(stderr, "%s\n", message.c_str());
  };
  if (engine.state().running && project.threads < 1)
    stopWithMessage("The project allows no download stream ([Threads] is 0); the run was stopped.");

  using Clock = std::chrono::steady_clock;
  auto nextTick = Clock::now() + std::chrono::seconds(1);
  // Signals are looked at this often while the loop waits for posted tasks.
  const auto signalCheck = std::chrono::milliseconds(50);
  while (engine.state().running) {
    if (g_stopRequested.load()) {
      console.clearProgress();
      engine.stop();
      console.runPostedTasks();
      break;
    }
    if (engine.stalled()) {
      stopWithMessage("Nothing can be downloaded beyond the start document; the run was stopped.");
      break;
    }
    console.runPostedTasks();
    // Fast dispatch fills idle streams as soon as there is work, also before the first tick.
    if (fast && engine.dispatcherOn()) engine.collectAndDispatch();
    if (Clock::now() >= nextTick) {
      if (engine.dispatcherOn()) engine.tick();
      nextTick += std::chrono::seconds(1);
      if (engine.state().running) console.showProgress(queue.counters());
    }
    if (!engine.state().running) break;  // completed just now: no reason to wait
    // Wakes for the workers' posted collections at once, else at the next tick.
    console.waitForTasks(std::min(nextTick, Clock::now() + signalCheck));
  }
  console.runPostedTasks();
  console.clearProgress();

  if (project.isSite()) {
    const std::string startPage = project.projectFolder + "/" + model::ToLocalPath(project.startUrl, project.autoSub);
    if (fileExists(startPage)) std::printf("Offline copy: %s\n", startPage.c_str());
    if (const auto& check = engine.lastMirrorCheck())
      std::printf("%s\n", mirror::CheckSummaryLine(*check, mirror::CheckReportPath(project.projectPath)).c_str());
  } else {
    std::printf("Downloaded files are in %s\n", project.projectFolder.c_str());
  }
  // The run's state could not be written: the next run would not find what this one did.
  if (engine.state().stateSaveFailed) return kExitStateNotSaved;
  return 0;
}

}  // namespace korvex::cli
