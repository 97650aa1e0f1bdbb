#include "cli/project_run.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

#include "cli/exit_codes.h"
#include "cli/run_summary.h"
#include "cli/stop_on_signal.h"
#include "common/file_io.h"
#include "common/language_texts.h"
#include "crawl/crawl_engine.h"
#include "mirror/mirror_check.h"
#include "model/local_paths.h"
#include "net/nmcli_dialler.h"
#include "scheduler/clock.h"
#include "scheduler/power_control.h"
#include "scheduler/scheduled_run.h"
#include "scheduler/scheduler.h"
#include "settings/connection_settings.h"

namespace korvex::cli {
namespace {

std::string withLineFeeds(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out.push_back(text[i]);
  return out;
}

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
    return fail("the project has no schedule (write one with korvex-cli schedule)", kExitProjectUnusable);
  env.schedulerStopHook = [&](bool restart) { schedule.schedulerStopHook(restart); };
  env.schedulerCompletionHook = [&] { return schedule.schedulerCompletionHook(); };
  crawl::CrawlEngine engine(env);
  engine.setFastDispatch(fast);
  engine.setAcceptBadCertificates(insecure);
  warnOfBadCertificates(engine);
  EngineScheduledCrawl crawl(engine, console);
  StopOnSignal signals;
  auto waitOneSecond = [&] {
    for (int i = 0; i < 50; ++i) {
      if (signals.signalNumber() != 0) return false;
      console.runPostedTasks();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  };
  console.printLine("Waiting for the scheduled start: " + schedule.schedule().startDate + " " +
                    schedule.schedule().startTime);
  switch (scheduler::runScheduled(schedule, crawl, clock, waitOneSecond)) {
    case scheduler::ScheduledRunEnd::NotArmed:
      return fail("the project has no schedule", kExitProjectUnusable);
    case scheduler::ScheduledRunEnd::NeverStarts:
      return fail("the scheduled start does not lie ahead; nothing was run", kExitProjectUnusable);
    case scheduler::ScheduledRunEnd::Interrupted:
    case scheduler::ScheduledRunEnd::Finished:
    case scheduler::ScheduledRunEnd::Stopped:
      break;
  }
  console.runPostedTasks();
  console.clearProgress();
  if (const int signal = signals.signalNumber(); signal != 0) return kExitSignalBase + signal;
  return kExitComplete;
}

// Starts the run (or the retry of the failed entries). Nothing when the run goes on;
// otherwise the exit code of a run that could not begin or was stopped while its start
// page was fetched.
std::optional<int> beginRun(crawl::CrawlEngine& engine, RunConsole& console, const project::ProjectSettings& project,
                            const RunOptions& options, const StopOnSignal& signals) {
  // While Start works (the start page's request may hang), a stop signal reaches the
  // engine through the events the core lets the front end handle; afterwards the run
  // loop looks at it.
  console.setStopHook([&engine] { engine.stop(); }, signals.check());
  console.holdMessages();
  Status started = options.retryFailed ? engine.startRetryingFailed() : engine.start();
  console.setStopHook({}, {});
  console.runPostedTasks();
  if (!started)
    return fail("the run cannot begin: " + withLineFeeds(started.error().describe()), kExitProjectUnusable);
  if (const int signal = signals.signalNumber(); signal != 0 && !engine.state().running) {
    // Stopped while the start page was being fetched.
    console.releaseMessages(true);
    console.runPostedTasks();
    return engine.state().stateSaveFailed ? kExitStateNotSaved : kExitSignalBase + signal;
  }
  if (engine.state().startPageFailed)
    return fail("the run cannot begin: " + withLineFeeds(engine.lastRunMessage()) + " (" + project.startUrl + ")",
                kExitProjectUnusable);
  console.releaseMessages(true);
  return std::nullopt;
}

// The run loop on this (the interface) thread: the workers' posted collections, one
// dispatcher tick a second, the progress line, and a stop signal or a stalled run that
// ends it. Gives the exit code so far; the tick times go to `ticks`.
int runUntilDone(crawl::CrawlEngine& engine, RunConsole& console, const model::UrlQueue& queue,
                 const project::ProjectSettings& project, bool fast, const StopOnSignal& signals, TickTimes& ticks) {
  int exitCode = kExitComplete;
  auto stopWithMessage = [&](const std::string& message, int code) {
    engine.stop();
    console.runPostedTasks();
    console.clearProgress();
    std::fprintf(stderr, "%s\n", message.c_str());
    exitCode = code;
  };
  if (engine.state().running && project.threads < 1)
    stopWithMessage("The project allows no download stream ([Threads] is 0); the run was stopped.",
                    kExitProjectUnusable);

  using Clock = std::chrono::steady_clock;
  auto nextTick = Clock::now() + std::chrono::seconds(1);
  // Signals are looked at this often while the loop waits for posted tasks.
  const auto signalCheck = std::chrono::milliseconds(50);
  while (engine.state().running) {
    if (const int signal = signals.signalNumber(); signal != 0) {
      console.clearProgress();
      engine.stop();
      console.runPostedTasks();
      exitCode = kExitSignalBase + signal;
      break;
    }
    if (engine.stalled()) {
      stopWithMessage("Nothing can be downloaded beyond the start document; the run was stopped.", kExitComplete);
      break;
    }
    console.runPostedTasks();
    // Fast dispatch fills idle streams as soon as there is work, also before the first tick.
    if (fast && engine.dispatcherOn()) engine.collectAndDispatch();
    if (Clock::now() >= nextTick) {
      if (engine.dispatcherOn()) {
        const auto tickBegan = Clock::now();
        engine.tick();
        ticks.add(Clock::now() - tickBegan);
      }
      nextTick += std::chrono::seconds(1);
      if (engine.state().running) console.showCounters(queue.counters());
    }
    if (!engine.state().running) break;  // completed just now: no reason to wait
    // Wakes for the workers' posted collections at once, else at the next tick.
    console.waitForTasks(std::min(nextTick, Clock::now() + signalCheck));
  }
  console.runPostedTasks();
  console.clearProgress();
  return exitCode;
}

// Where the summary says the copy lies, and the mirror check's line of a site project.
void describeWhereStored(const crawl::CrawlEngine& engine, const project::ProjectSettings& project,
                         const settings::LanguageTable& language, RunSummary& summary) {
  if (project.isSite()) {
    const std::string startPage = project.projectFolder + "/" + model::ToLocalPath(project.startUrl, project.autoSub);
    if (fileExists(startPage)) summary.whereStored = "Offline copy: " + startPage;
    if (const auto& check = engine.lastMirrorCheck())
      summary.mirrorCheck = mirror::CheckSummaryLine(*check, mirror::CheckReportPath(project.projectPath), language);
  } else {
    summary.whereStored = "Downloaded files are in " + project.projectFolder;
  }
}

}  // namespace

Result<Verbosity> takeVerbosity(Arguments& args) {
  const bool quiet = args.takeFlag("--quiet") | args.takeFlag("-q");
  const bool verbose = args.takeFlag("--verbose") | args.takeFlag("-v");
  if (quiet && verbose) return makeError(ErrorCode::Refused, "--quiet and --verbose contradict each other");
  return quiet ? Verbosity::Quiet : verbose ? Verbosity::Verbose : Verbosity::Normal;
}

int runProject(const std::string& path, const RunOptions& options) {
  CliSession session;
  const settings::LanguageTable& language = session.language();
  RunConsole console(session.settings().readText(settings::kLanguage), ::isatty(STDOUT_FILENO) == 1, options.verbosity);
  console.setRequestingText(language.entry(texts::kRequestingHeaders));
  project::ProjectSettings project;
  model::UrlQueue queue;
  console.holdMessages();
  auto opened = session.openProject(path, project, queue, console);
  if (!opened) return fail("cannot open the project: " + opened.error().describe(), kExitProjectUnusable);
  console.releaseMessages(true);
  console.setCompletionText(language.entry(texts::kDownloadFinishedTheFilesAreIn) + project.projectFolder +
                            language.entry(texts::kFullStop));

  crawl::CrawlEnvironment env{
      project, queue, console, session.settings(), session.paths(), language, session.protector()};
  env.reopenProject = [&] { return session.openProject(path, project, queue, console).ok(); };
  // A dial-up entry is dialled through NetworkManager; with nobody to ask, an entry
  // without a stored log-in is refused with a message (no prompt).
  settings::ConnectionSettings connection = settings::loadConnectionSettings(session.settings());
  net::NmcliDialler dialler;
  env.connection = &connection;
  env.dialler = &dialler;
  if (options.scheduled) return runScheduledProject(session, console, env, path, options.fast, options.insecure);
  crawl::CrawlEngine engine(env);
  engine.setFastDispatch(options.fast);  // the program setting is read at the start
  engine.setAcceptBadCertificates(options.insecure);
  warnOfBadCertificates(engine);

  StopOnSignal signals;
  const std::int32_t filesBefore = queue.counters().filesDone;
  const auto began = std::chrono::steady_clock::now();
  if (const std::optional<int> ended = beginRun(engine, console, project, options, signals)) return *ended;
  const FailureCounts failuresBefore = countFailures(queue);

  TickTimes ticks;
  int exitCode = runUntilDone(engine, console, queue, project, options.fast, signals, ticks);
  if (engine.state().dialFailed && exitCode == kExitComplete)
    return fail("the run cannot begin: the connection could not be dialled", kExitProjectUnusable);

  const crawl::EngineState ended = engine.state();
  const bool completed = exitCode == kExitComplete && !ended.limitReached && !ended.localWriteFailed;
  if (ended.limitReached && exitCode == kExitComplete) exitCode = kExitLimitStopped;
  if (ended.localWriteFailed && exitCode == kExitComplete) exitCode = kExitWriteError;
  RunSummary summary;
  summary.headline = console.consoleText(language.entry(completed ? texts::kDownloadFinished : texts::kProjectStopped));
  summary.stored = queue.counters().filesDone - filesBefore;
  summary.failures = countFailures(queue).since(failuresBefore);
  summary.bytes = queue.counters().bytesRun;
  summary.seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - began).count();
  describeWhereStored(engine, project, language, summary);
  if (options.verbosity == Verbosity::Verbose) summary.ticks = &ticks;
  for (const auto& line : summaryLines(summary)) console.printLine(line);
  if (completed && summary.failures.unwanted() > 0) exitCode = kExitDocumentsFailed;
  if (engine.state().stateSaveFailed) exitCode = kExitStateNotSaved;
  return exitCode;
}

}  // namespace korvex::cli
