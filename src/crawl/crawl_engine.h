// The crawl of the open project: Start (and its retry variant), Stop, aborting one
// stream, the one-second dispatcher tick, BeginCrawl, CompleteCrawl, the restart rule and
// the start page. Front ends (the window, korvex-cli run, tests) own one engine, call
// `tick()` once a second on their interface thread while the engine keeps the
// UserInterface's dispatcher timer on, and run the tasks the engine posts to that thread
// (grid cells and panels from the streams, and in fast dispatch the collections).
//
// Threads: every public method is called on the interface thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "analysis/page_type_list.h"
#include "common/result.h"
#include "common/text_lookup.h"
#include "common/user_interface.h"
#include "crawl/crawl_filters.h"
#include "mirror/mirror_check.h"
#include "model/url_queue.h"
#include "net/dialler.h"
#include "project/project_settings.h"
#include "settings/connection_settings.h"
#include "settings/language_table.h"
#include "settings/password_protection.h"
#include "settings/program_paths.h"
#include "settings/program_settings.h"

namespace korvex::crawl {

// A user name and password typed for a dial-up entry that has none stored.
struct DialLogIn {
  std::string userName;
  std::string password;
};

// What the engine needs from the program around it; all of it is owned by the front end
// and outlives the engine.
struct CrawlEnvironment {
  project::ProjectSettings& project;
  model::UrlQueue& queue;
  UserInterface& ui;
  settings::ProgramSettings& programSettings;
  const settings::ProgramPaths& paths;
  const settings::LanguageTable& language;
  const settings::PasswordProtector& protector;
  // Free space of the folder, in bytes; injectable for tests (default: statvfs of the
  // project folder).
  std::function<std::int64_t(const std::string& folder)> freeSpace{};
  // Reopens the project (after the start page was redirected); the front end runs its
  // open command. Returns false when the opening failed.
  std::function<bool()> reopenProject{};
  // Scheduler hooks; may be empty.
  std::function<void(bool restart)> schedulerStopHook{};
  std::function<bool()> schedulerCompletionHook{};  // true when it handled the end
  // The page types ("Data/parser.db"); when empty they are read from the data folder.
  std::optional<analysis::PageTypeList> pageTypes{};
  // The connection settings the front end holds; Stop moves on along their dial list.
  // When null, they are read from the settings file at each start.
  settings::ConnectionSettings* connection = nullptr;
  // The dial-up layer; null when the front end has none (only the existing connection
  // can then be used).
  net::Dialler* dialler = nullptr;
  // Asks for the user name and password of a dial-up entry that lacks them (`userName`:
  // the stored one); nothing when the user declined. Unset: the run does not begin.
  std::function<std::optional<DialLogIn>(const std::string& entry, const std::string& userName)> askLogIn{};
  // How long a second of the redial pause and the connection watch lasts (tests shorten it).
  std::chrono::milliseconds dialSecond{1000};
};

struct EngineState {
  bool running = false;
  bool startAllowed = true;
  bool stopAllowed = false;
  bool startPageFailed = false;  // the start page of the last run could not be fetched
  bool limitReached = false;     // the last run was stopped by the file-count or disk limit
  bool stateSaveFailed = false;  // the last Stop or completion could not write the crawl state
  bool localWriteFailed = false;  // a local write error (full or broken disk) stopped the last run
  bool dialFailed = false;       // the last run's dialling ended without a connection
};

// The longest run of start page redirections followed one after the other; the next one
// stops the run.
inline constexpr int kMaxStartPageRedirects = 5;

class CrawlEngine {
 public:
  explicit CrawlEngine(CrawlEnvironment environment);
  ~CrawlEngine();  // stops workers without writing anything

  // The commands. `start` returns an error when the run cannot begin (no connection
  // configured, backup failed, file-type table broken); the error was also shown.
  Status start();
  Status startRetryingFailed();
  void stop();
  void abortStream(int row);  // row of the stream grid, 0-based

  // One dispatcher tick; never re-entered.
  void tick();

  // Fast dispatch, read from the program settings ("fast dispatch" / "param") at every
  // start, or forced on here: each tick hands out a candidate to every idle slot, and a
  // finished worker posts a collection and hand-out to the interface thread (run it
  // through `collectAndDispatch`, which the posted task calls). Time-outs, the automatic
  // save, the restart rule and the run time stay on the one-second tick.
  void setFastDispatch(bool on);

  // Accepts https certificates that fail verification for the runs of this engine, as
  // the project's [Accept bad certificates] does (korvex-cli run --insecure); the project
  // file is not changed. Read at every start.
  void setAcceptBadCertificates(bool on);
  // Whether the runs of this engine accept such certificates: forced here or chosen by
  // the open project.
  bool acceptsBadCertificates() const;

  // The save command: the crawl state is written in the background, as the automatic save
  // writes it. Returns false when a background save is still writing (the command is
  // then skipped; that save is already under way).
  bool saveStateInBackground();
  // Waits until a background save has ended.
  void waitForBackgroundSave();

  EngineState state() const;
  // Dialling a connection for the run is under way (before the crawl begins).
  bool dialling() const;
  // The connection watch runs (a dialled connection is in use).
  bool watchingConnection() const;
  bool dispatcherOn() const;
  // Set after the start page failed or the start address was not a page: nothing will
  // happen until the user stops the run.
  bool stalled() const;
  const std::string& lastRunMessage() const;
  // The check of the copy at the end of the last run that localised its pages, written
  // to the report beside the project; nothing before.
  const std::optional<mirror::MirrorCheck>& lastMirrorCheck() const;

  // The filters of the open project (the window's queue manager and options use them).
  CrawlFilters& filters();
  const analysis::PageTypeList& pageTypes() const;
  // The queue's marks or the dispatch tests changed outside the engine (queue manager,
  // options): the next walk starts at the first entry again.
  void invalidateCandidateCursor();
  // The flow of a run, for the command line's progress display and the tests.
  bool anySlotBusy() const;
  // Waits until every stream's worker has ended (its request done); for the command
  // line's shutdown and the tests. Do not call it while a request may hang.
  void waitForWorkers();
  // Collection and hand-out outside the tick, as a finished worker in fast dispatch asks
  // for (also run by the posted task); does nothing inside a tick or outside a run.
  void collectAndDispatch();

  struct Impl;

 private:
  std::unique_ptr<Impl> m_impl;
};

}  // namespace korvex::crawl
