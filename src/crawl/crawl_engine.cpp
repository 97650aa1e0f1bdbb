// Run control of the crawl: Start and its retry variant, BeginCrawl, Stop, the restart,
// crawl completion, aborting one stream, and the public face of the engine.
#include "crawl/crawl_engine.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include "analysis/url_resolution.h"
#include "common/file_io.h"
#include "common/language_texts.h"
#include "common/text.h"
#include "crawl/crawl_engine_impl.h"
#include "crawl/proxy_settings.h"
#include "crawl/run_preparation.h"
#include "mirror/banner_cutter.h"
#include "mirror/mirror_localizer.h"
#include "model/local_paths.h"
#include "net/client_configuration.h"
#include "project/crawl_state.h"
#include "project/project_file.h"
#include "project/run_marker.h"

namespace korvex::crawl {
namespace {

analysis::PageTypeList loadPageTypes(const CrawlEnvironment& env) {
  if (env.pageTypes) return *env.pageTypes;
  auto list = analysis::PageTypeList::load(env.paths.dataDir + "/Data/parser.db");
  return list ? *list : analysis::PageTypeList();
}

std::int64_t statvfsFreeSpace(const std::string& folder) {
  struct statvfs info {};
  if (::statvfs(folder.empty() ? "." : folder.c_str(), &info) != 0) return -1;
  return static_cast<std::int64_t>(info.f_bavail) * static_cast<std::int64_t>(info.f_frsize);
}

// The queue length recorded in the crawl state file: the number of its first "Razm=" line.
std::int64_t recordedQueueLength(const std::string& path) {
  auto content = readWholeFile(path);
  if (!content) return 0;
  for (const auto& line : splitLines(*content)) {
    const std::size_t at = line.find("Razm=");
    if (at == std::string::npos) continue;
    return parseDecimal(std::string_view(line).substr(at + 5)).value_or(0);
  }
  return 0;
}

}  // namespace

// --- the engine's insides -------------------------------------------------------------

CrawlEngine::Impl::Impl(CrawlEnvironment environment)
    : env(std::move(environment)),
      pageTypes(loadPageTypes(env)),
      filters(env.project, env.queue, pageTypes),
      offerer(filters, env.queue),
      streamHandler(env.project, offerer),
      startHandler(env.project, offerer),
      saver(env.queue, env.ui) {
  if (!env.freeSpace) env.freeSpace = statvfsFreeSpace;
  // The start page's first tag switches the dispatcher on once the queue holds an entry.
  startHandler.setStartPageTagHook([this] {
    if (!dispatcherOn && running && env.queue.count() > 0) setDispatcher(true);
  });
}

TextLookup CrawlEngine::Impl::lookup() const {
  const settings::LanguageTable* table = &env.language;
  return [table](int section, int entry) { return table->entry(section, entry); };
}

SelectionTests CrawlEngine::Impl::selectionTests() {
  return {env.project.updateFiles, [this](std::string_view address) { return filters.mayDispatch(address); }};
}

void CrawlEngine::Impl::setDispatcher(bool on) {
  dispatcherOn = on;
  env.ui.setDispatcherTimer(on);
}

std::string CrawlEngine::Impl::runTimeText() const {
  const std::int32_t elapsed = env.queue.counters().elapsedSec;
  const std::int32_t minutes = elapsed / 60;
  const std::int32_t seconds = elapsed - 60 * minutes;
  return std::to_string(minutes) + ":" + (seconds < 10 ? "0" : "") + std::to_string(seconds);
}

Status CrawlEngine::Impl::start(bool retryFailed) {
  if (retryFailed) {
    env.project.updateLinks = false;
    env.queue.resetFailedAndTimedOut();
    cursor.invalidate();
  }
  if (!startAllowed) return Status::success();  // a run is active: it picks the entries up
  showStreamRows();

  // A connection must be configured; a settings file that cannot be read is said as
  // such, not as a missing connection.
  const RunSettings run = ReadRunSettings(env.programSettings);
  const std::string entry = useConnectionSettings().activeEntry;
  if (entry.empty()) {
    return refuseStart(run.settingsFile
                           ? text(texts::kNoInternetConnectionIsSetUp)
                           : text(texts::kTheSettingsFileCannotBeRead) + " " + run.settingsFile.error().describe());
  }
  configureClients();

  // Start is no longer allowed.
  startAllowed = false;
  if (run.makeBackup) {
    if (Status s = makeBackups(); !s) return s;
  }
  const Result<std::int32_t> toFetch = prepareQueue();
  if (!toFetch) return toFetch.error();
  resetForRun(run, *toFetch);

  // The connection: dialled, or taken as it stands.
  if (entry != settings::kExistingConnection) return dialActiveEntry(entry);
  stopAllowed = true;
  running = true;
  env.ui.setStatusPanel(1, text(texts::kConnectionAlreadyEstablished));
  env.ui.processPendingMessages();
  connectedSteps();  // the connection stands: "Connected"
  return Status::success();
}

void CrawlEngine::Impl::showStreamRows() {
  // The workers' texts, in the language of this run, and one stream row per usable slot.
  workerTexts = slotTexts(env.language);
  const int streams = std::clamp(env.project.threads, 0, kSlotCount);
  std::vector<std::string> captions;
  for (int k = 1; k <= streams; ++k) captions.push_back(text(texts::kStream) + " " + std::to_string(k) + ":");
  env.ui.setStreamRows(captions);
}

const settings::ConnectionSettings& CrawlEngine::Impl::useConnectionSettings() {
  // The window's settings in memory, else those of the settings file.
  if (env.connection) {
    connection = env.connection;
  } else {
    ownConnection = settings::loadConnectionSettings(env.programSettings);
    connection = &ownConnection;
  }
  return *connection;
}

Status CrawlEngine::Impl::makeBackups() {
  env.ui.setStatusPanel(1, text(texts::kMakingABackupCopyOfThe));
  if (Status s = project::WriteBackups(env.project.projectPath, env.project.crawlStatePath()); !s) return failStart(s);
  return Status::success();
}

Result<std::int32_t> CrawlEngine::Impl::prepareQueue() {
  // The file-type table, and the waiting entries counted again.
  env.ui.setStatusPanel(1, text(texts::kPreparingTheQueue));
  if (auto s = filters.LoadFileTypeTable(); !s) {
    env.ui.setProgress(-1);
    return failStart(s).error();
  }
  (void)filters.reloadOnlyFromSite();
  {
    model::CrawlCounters counters = env.queue.counters();
    counters.toFetchCount = 0;
    env.queue.setCounters(counters);
  }
  const std::int32_t toFetch = RequeueForRun(
      env.queue, env.project.updateLinks, [this](std::string_view address) { return filters.IsWantedType(address); },
      [this](int percent) {
        env.ui.setProgress(percent);
        if (percent % 20 == 0) env.ui.processPendingMessages();
      });
  env.ui.setProgress(-1);
  return toFetch;
}

Status CrawlEngine::Impl::failStart(const Status& failure) {
  // No run began: Start stays usable, for a second try once the cause is mended.
  startAllowed = true;
  env.ui.showMessage(MessageKind::Error, failure.error().describe(), MessageButtons::Ok);
  lastRunMessage = failure.error().describe();
  return failure;
}

Status CrawlEngine::Impl::refuseStart(const std::string& message) {
  env.ui.showMessage(MessageKind::Warning, message, MessageButtons::Ok);
  lastRunMessage = message;
  return makeError(ErrorCode::Refused, message);
}

void CrawlEngine::Impl::configureClients() {
  // Proxy and log-in read now, the project's user agent, and how https certificates are
  // checked (the CA file read now, the project's choice).
  auto clients = slots.allClients();
  net::applyConnectionToClients(
      clients, readProxySettings(env.programSettings, env.protector), env.project.login, env.project.password,
      net::loginOriginsOf(env.project.isSite() ? std::vector<std::string>{env.project.startUrl}
                                               : env.project.startList));
  net::applyUserAgent(clients, env.project.userAgent);
  // [Time out] holds for every phase of every request, the start page's included.
  net::applyStallLimit(clients, env.project.timeoutSec);
  net::applyCertificateTrust(clients, readCaFile(env.programSettings),
                             badCertificatesForced || env.project.acceptBadCertificates);
}

void CrawlEngine::Impl::resetForRun(const RunSettings& run, std::int32_t toFetch) {
  env.queue.clearParsedPages();
  for (int panel = 1; panel <= 5; ++panel) env.ui.setStatusPanel(panel, "");
  model::CrawlCounters counters = env.queue.counters();
  counters.toFetchCount = toFetch;
  counters.bytesRun = 0;
  counters.bytesReceived = 0;
  env.queue.setCounters(counters);
  restartReference = 0;
  restartFlag = false;
  startPageSuccess = false;
  startPageRedirect = false;
  startPageFailed = false;
  limitReached = false;
  localWriteFailed = false;
  stateSaveFailed = false;
  stalled = false;
  dialEndedWithoutConnection = false;
  lastRunMessage.clear();
  lastMirrorCheck.reset();
  filesAtStart = counters.filesDone;
  fastDispatch = fastDispatchForced || run.fastDispatch;
  diskLimitMiB = run.diskLimitMiB;
  fileLimit = run.fileLimit;
  slots.releaseAllAndWait();
  cursor.invalidate();
}

Status CrawlEngine::Impl::dialActiveEntry(const std::string& entry) {
  auto refuse = [this](const std::string& message) {
    startAllowed = true;
    return refuseStart(message);
  };
  if (!env.dialler) return refuse(text(texts::kDiallingNeedsNetworkManagersCommandLineTool) + " (" + entry + ")");
  if (Status available = env.dialler->checkAvailable(); !available)
    return refuse(text(available.error().code == ErrorCode::Unsupported ? texts::kDiallingNeedsNetworkManagersCommandLineTool
                                                                  : texts::kNetworkManagerIsNotRunningSoThe) + " (" + entry + ")");
  auto login = env.dialler->readLogIn(entry);
  if (!login) return refuse(text(texts::kTheConnectionCouldNotBeDialled) + " " + login.error().describe());
  std::string password;
  if (login->userName.empty() || !login->passwordStored) {
    // The log-in prompt: the user name is stored in the entry, the password is used for
    // this connection only.
    std::optional<DialLogIn> typed = env.askLogIn ? env.askLogIn(entry, login->userName) : std::nullopt;
    if (!typed) {
      startAllowed = true;
      if (!env.askLogIn) return refuse(text(texts::kTheConnectionHasNoStoredUser) + " (" + entry + ")");
      lastRunMessage = text(texts::kNotConnected);
      return makeError(ErrorCode::Cancelled, text(texts::kNotConnected), entry);
    }
    if (typed->userName != login->userName) {
      if (Status stored = env.dialler->storeUserName(entry, typed->userName); !stored) {
        std::fill(typed->password.begin(), typed->password.end(), '\0');
        return refuse(text(texts::kTheConnectionCouldNotBeDialled) + " " + stored.error().describe());
      }
    }
    password = std::move(typed->password);
  }
  if (!dialSession) {
    DialEvents events;
    events.connected = [this] {
      if (running) connectedSteps();
    };
    events.failed = [this] { dialFailed(); };
    events.attemptsUsedUp = [this] { stop(); };
    events.connectionLost = [this] {
      if (running) stop();
    };
    dialSession = std::make_unique<DialSession>(*env.dialler, env.ui, lookup(), *connection, std::move(events));
    dialSession->setSecondLength(env.dialSecond);
  }
  stopAllowed = true;
  running = true;
  dialSession->begin(std::move(password));
  return Status::success();
}

void CrawlEngine::Impl::dialFailed() {
  dialEndedWithoutConnection = true;
  running = false;
  startAllowed = true;
  stopAllowed = false;
}

void CrawlEngine::Impl::markRunStarted() {
  // A marker beside the project says a run is under way until its end files are done;
  // found at a start, it tells of a run that was killed before it could localise.
  const std::string marker = project::RunMarkerPath(env.project.projectPath);
  localizeAll = fileExists(marker);
  (void)writeFileAtomically(marker, std::to_string(::getpid()) + "\n");
}

void CrawlEngine::Impl::connectedSteps() {
  // The check for a newer program version is left out: the product has no update service.
  if (dialSession && !connection->usesExistingConnection()) dialSession->startWatch();
  markRunStarted();
  beginCrawl();
}

void CrawlEngine::Impl::beginCrawl() {
  project::ProjectSettings& project = env.project;
  const bool opened = project.projectState == project::kStateOpen;
  const std::int64_t recorded = opened ? recordedQueueLength(project.crawlStatePath()) : 0;
  if (project.isSite()) {
    env.ui.setStatusPanel(1, text(texts::kStartingTheProject));
    if (opened && recorded != 0) {
      env.ui.setStatusPanel(1, text(texts::kDownloading));
      setDispatcher(true);
      return;
    }
    if (opened) {
      // An empty recorded queue starts afresh from the start address of the file.
      if (auto url = project::ReadProjectKey(project.projectPath, "Start URL", "url"); url && url->found())
        project.startUrl = url->value;
      if (auto sub = project::ReadProjectKey(project.projectPath, "Start URL", "Auto sub"); sub && sub->found())
        project.autoSub = sub->value == "1";
    }
    env.ui.setStatusPanel(1, text(texts::kDownloadingTheStartPage));
    fetchStartPage();
    return;
  }
  // A known-links project.
  if (opened && recorded == 0) {
    for (std::size_t i = 0; i < project.startList.size(); ++i) {
      const auto index = static_cast<std::int32_t>(i);
      if (index < env.queue.count()) {
        env.queue.setAddress(index, project.startList[i]);
        env.queue.setMark(index, model::kWaiting);
      } else {
        env.queue.appendRaw(project.startList[i], model::kWaiting);
      }
    }
    cursor.invalidate();
  }
  env.ui.setStatusPanel(1, text(texts::kDownloading));
  setDispatcher(true);
}

void CrawlEngine::Impl::stop() {
  const std::string runTime = runTimeText() + " " + text(texts::kMin);
  if (fetchingStartPage) {
    // The start page's request ends now; the fetch then stops the run.
    startPageStopped = true;
    startPageStop.request_stop();
    return;
  }
  if (!stopAllowed || inStop) return;
  inStop = true;

  endStreams();
  leaveRun();
  requeueEntriesUnderWay();
  showCounters();
  if (Status written = writeCrawlState(false); !written) {
    // The previous state file is kept; the run's end is not reported as a success.
    reportStateSaveFailure(written);
    inStop = false;
    return;
  }
  // E-mail file, banners, localisation.
  finishRunFiles();
  // Ready; the scheduler learns the run stopped.
  env.ui.setStatusPanel(1, text(texts::kReady));
  if (env.schedulerStopHook) env.schedulerStopHook(restartFlag);
  showStopStatistics(runTime);
  inStop = false;

  // The restart.
  if (restartFlag) (void)start(false);
}

void CrawlEngine::Impl::endStreams() {
  // No more ticks; every stream ends and its worker is waited for; the stream rows go.
  setDispatcher(false);
  slots.releaseAllAndWait();
  if (running) {
    running = false;
    env.ui.setStreamRows({});
  }
}

void CrawlEngine::Impl::leaveRun() {
  // The typed dial-up password is dropped, the watch ends, the dial list moves on; the
  // project is open again and the counters of the run are kept.
  if (dialSession) dialSession->cancel();
  if (connection) connection->advanceDialList();
  env.project.projectState = project::kStateOpen;
  {
    model::CrawlCounters counters = env.queue.counters();
    counters.elapsedSec = 0;
    env.queue.setCounters(counters);
  }
  startAllowed = true;
  stopAllowed = false;
  env.ui.setStatusPanel(1, text(texts::kProjectStopped));
  env.ui.processPendingMessages();
  if (dialSession) dialSession->hangUp();
  env.ui.processPendingMessages();
}

void CrawlEngine::Impl::requeueEntriesUnderWay() {
  // The entries under way wait again; they count as to be fetched.
  env.queue.resetInProgress();
  cursor.invalidate();
  model::CrawlCounters counters = env.queue.counters();
  counters.toFetchCount = 0;
  const std::int32_t count = env.queue.count();
  for (std::int32_t i = 0; i < count; ++i)
    if (env.queue.mark(i) == model::kWaiting && filters.IsWantedType(env.queue.address(i))) ++counters.toFetchCount;
  env.queue.setCounters(counters);
}

Status CrawlEngine::Impl::writeCrawlState(bool withoutDuplicates) {
  return saver.writeExclusively([this, withoutDuplicates] {
    return project::WriteCrawlState(env.project.crawlStatePath(), env.queue, withoutDuplicates, &env.ui);
  });
}

void CrawlEngine::Impl::reportStateSaveFailure(const Status& written) {
  stateSaveFailed = true;
  lastRunMessage = text(texts::kTheProjectCouldNotBeSaved) + " " + written.error().describe();
  env.ui.showMessage(MessageKind::Error, lastRunMessage, MessageButtons::Ok);
}

void CrawlEngine::Impl::showStopStatistics(const std::string& runTime) {
  const std::string statistics = statisticsText(runTime);
  if (!restartFlag && env.programSettings.readFlag(settings::kShowStat) && !startPageRedirect)
    env.ui.showMessage(MessageKind::Information, statistics, MessageButtons::Ok);
  if (lastRunMessage.empty()) lastRunMessage = statistics;
}

void CrawlEngine::Impl::finishRunFiles() {
  if (env.project.findEmails) {
    if (auto s = project::WriteEmailFile(env.project.emailPath(), env.queue); !s)
      env.ui.showMessage(MessageKind::Error, s.error().describe(), MessageButtons::Ok);
  }
  if (auto s = mirror::CutBannersAfterRun(env.project, env.queue.parsedPages()); !s)
    env.ui.showMessage(MessageKind::Error, s.error().describe(), MessageButtons::Ok);
  if (env.project.isSite()) {
    env.ui.setStatusPanel(1, text(texts::kConvertingLinksToLocalOnes));
    mirror::LocalizeAfterRun(env.project, env.queue, mirror::FirstLocalizeIndex(localizeAll ? 0 : filesAtStart),
                             pageTypes.text(), env.ui, lookup());
    // The copy checks itself: every local link of every stored page must name a file.
    if (env.project.localizeLinks) {
      lastMirrorCheck = mirror::CheckMirror(env.project.projectFolder, env.queue.onDiskList(), pageTypes.text());
      (void)mirror::WriteCheckReport(mirror::CheckReportPath(env.project.projectPath), *lastMirrorCheck);
    }
  }
  markRunEnded();
}

void CrawlEngine::Impl::markRunEnded() {
  localizeAll = false;
  (void)removeFile(project::RunMarkerPath(env.project.projectPath));
}

std::string CrawlEngine::Impl::statisticsText(const std::string& runTime) {
  env.ui.setStatusPanel(1, text(texts::kCountingStatistics));
  std::int64_t waiting = 0, timedOut = 0, failed = 0, refused = 0, aborted = 0;
  const std::int32_t count = env.queue.count();
  for (std::int32_t i = 0; i < count; ++i) {
    switch (env.queue.mark(i)) {
      case model::kWaiting:
      case model::kFetching:
        if (filters.IsWantedType(env.queue.address(i))) ++waiting;
        break;
      case model::kTimedOut: ++timedOut; break;
      case model::kFailed: ++failed; break;
      case model::kRefused: ++refused; break;
      case model::kStopped: ++aborted; break;
      default: break;
    }
  }
  env.ui.setStatusPanel(1, text(texts::kReady));
  const model::CrawlCounters counters = env.queue.counters();
  const std::string crlf = "\r\n";
  return text(texts::kProjectStatistics) + crlf + crlf + text(texts::kRunningTime) + " " + runTime + crlf +
         text(texts::kWaitingInTheQueue) + " " + std::to_string(waiting) + crlf +
         text(texts::kFilesDownloadedInFormMain) + " " + std::to_string(counters.filesDone) + crlf + crlf +
         text(texts::kNotDownloaded) + crlf + "   " + text(texts::kTimedOutInFormMain) + " " +
         std::to_string(timedOut) + crlf + "   " + text(texts::kLinkDoesNotWorkInFormMain) + " " +
         std::to_string(failed) + crlf + "   " + text(texts::kSizeOutOfRangeInFormMain) + " " +
         std::to_string(refused) + crlf + "   " + text(texts::kAbortedByTheUser) + " " + std::to_string(aborted) +
         crlf + crlf + text(texts::kTotalBytesDownloaded) + " " + std::to_string(counters.bytesTotal) +
         mirrorCheckText(crlf);
}

std::string CrawlEngine::Impl::mirrorCheckText(const std::string& crlf) const {
  // The copy's check of itself, when this run made one.
  if (!lastMirrorCheck) return {};
  return crlf + crlf + mirror::CheckSummaryLine(*lastMirrorCheck, mirror::CheckReportPath(env.project.projectPath), env.language);
}

void CrawlEngine::Impl::stopWithMessage(const std::string& message) {
  stop();
  lastRunMessage = message;
  env.ui.showMessage(MessageKind::Information, message, MessageButtons::Ok);
}

void CrawlEngine::Impl::completeCrawl() {
  // No more ticks.
  running = false;
  setDispatcher(false);
  if (dialSession) dialSession->stopWatch();
  env.ui.setStatusPanel(1, text(texts::kDownloadFinished));
  env.ui.processPendingMessages();
  if (dialSession) dialSession->hangUp();
  env.ui.setStatusPanel(1, text(texts::kSavingTheProject));
  env.ui.processPendingMessages();
  // The state without duplicates.
  Status written = writeCrawlState(true);
  cursor.invalidate();
  if (!written) reportStateSaveFailure(written);
  // Every slot released, every stream row says it finished.
  for (int k = 1; k <= kSlotCount; ++k) {
    slots.slot(k).release();
    if (k <= std::clamp(env.project.threads, 0, kSlotCount))
      env.ui.setStreamCell(k - 1, StreamColumn::State, text(texts::kFinished));
  }
  startAllowed = true;
  stopAllowed = false;
  showCounters();
  env.ui.setStatusPanel(1, text(texts::kReady));
  // The e-mail file, banners, localisation.
  finishRunFiles();
  // The scheduler may take the end over; otherwise the user is told.
  const bool handled = env.schedulerCompletionHook && env.schedulerCompletionHook();
  if (stateSaveFailed) return;  // said above; never reported as a success
  const std::string done =
      text(texts::kDownloadFinishedTheFilesAreIn) + env.project.projectFolder + text(texts::kFullStop);
  if (lastRunMessage.empty()) lastRunMessage = done;
  if (!handled) env.ui.showMessage(MessageKind::Information, done, MessageButtons::Ok);
}

void CrawlEngine::Impl::abortStream(int row) {
  if (row < 0 || row > kSlotCount - 1) return;
  DownloadSlot& slot = slots.slot(row + 1);
  auto record = slot.record();
  if (!record) return;  // never held an entry
  slot.release();
  env.queue.markEvery(record->address, model::kStopped);
  noteAddress(record->address);
}

// --- the public face ----------------------------------------------------------------

CrawlEngine::CrawlEngine(CrawlEnvironment environment) : m_impl(std::make_unique<Impl>(std::move(environment))) {}

CrawlEngine::~CrawlEngine() {
  *m_impl->alive = false;
  m_impl->slots.releaseAllAndWait();
  m_impl->saver.waitForSave();
}

Status CrawlEngine::start() { return m_impl->start(false); }
Status CrawlEngine::startRetryingFailed() { return m_impl->start(true); }
void CrawlEngine::stop() {
  if (m_impl->inTick) {
    // A stop asked for from inside the tick (a message box's event loop) waits for it.
    auto alive = m_impl->alive;
    Impl* impl = m_impl.get();
    m_impl->env.ui.postToInterfaceThread([alive, impl] {
      if (*alive) impl->stop();
    });
    return;
  }
  m_impl->stop();
}
void CrawlEngine::abortStream(int row) { m_impl->abortStream(row); }
void CrawlEngine::tick() { m_impl->tick(); }
void CrawlEngine::setAcceptBadCertificates(bool on) { m_impl->badCertificatesForced = on; }

bool CrawlEngine::acceptsBadCertificates() const {
  return m_impl->badCertificatesForced || m_impl->env.project.acceptBadCertificates;
}

void CrawlEngine::setFastDispatch(bool on) {
  m_impl->fastDispatchForced = on;
  if (m_impl->running) m_impl->fastDispatch = on || m_impl->env.programSettings.readFlag(settings::kFastDispatch);
}

bool CrawlEngine::saveStateInBackground() {
  Impl& d = *m_impl;
  project::SaveTexts saveTexts{d.text(texts::kSavingTheProject), d.text(texts::kProjectSaved),
                               d.text(texts::kDownloading), d.text(texts::kTheProjectCouldNotBeSaved)};
  return d.saver.startAutomaticSave(d.env.project.crawlStatePath(), saveTexts, [&d] { return d.running.load(); });
}

void CrawlEngine::waitForBackgroundSave() { m_impl->saver.waitForSave(); }

bool CrawlEngine::dialling() const { return m_impl->dialSession && m_impl->dialSession->dialling(); }
bool CrawlEngine::watchingConnection() const { return m_impl->dialSession && m_impl->dialSession->watching(); }

EngineState CrawlEngine::state() const {
  return {m_impl->running,         m_impl->startAllowed, m_impl->stopAllowed, m_impl->startPageFailed,
          m_impl->limitReached,    m_impl->stateSaveFailed, m_impl->localWriteFailed,
          m_impl->dialEndedWithoutConnection};
}
bool CrawlEngine::dispatcherOn() const { return m_impl->dispatcherOn; }
bool CrawlEngine::stalled() const { return m_impl->stalled; }
const std::string& CrawlEngine::lastRunMessage() const { return m_impl->lastRunMessage; }
CrawlFilters& CrawlEngine::filters() { return m_impl->filters; }
const analysis::PageTypeList& CrawlEngine::pageTypes() const { return m_impl->pageTypes; }

const std::optional<mirror::MirrorCheck>& CrawlEngine::lastMirrorCheck() const { return m_impl->lastMirrorCheck; }
void CrawlEngine::invalidateCandidateCursor() { m_impl->cursor.invalidate(); }
bool CrawlEngine::anySlotBusy() const { return m_impl->slots.anyBusy(); }
void CrawlEngine::waitForWorkers() {
  for (int k = 1; k <= kSlotCount; ++k) m_impl->slots.slot(k).waitForWorkers();
}
void CrawlEngine::collectAndDispatch() { m_impl->collectAndDispatch(); }

}  // namespace korvex::crawl
