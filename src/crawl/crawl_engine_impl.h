// The engine's insides, shared by the files that implement its concerns: run control
// (crawl_engine.cpp), the dispatcher tick (dispatcher_tick.cpp) and the start page
// (start_page_fetch.cpp). Not for use outside the engine.
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <stop_token>
#include <string>

#include "analysis/html_tokenizer.h"
#include "analysis/link_offerer.h"
#include "analysis/page_type_list.h"
#include "analysis/tag_links.h"
#include "crawl/candidate_cursor.h"
#include "crawl/crawl_engine.h"
#include "crawl/crawl_filters.h"
#include "crawl/dial_session.h"
#include "crawl/download_slot.h"
#include "crawl/run_preparation.h"
#include "crawl/user_agent_rotation.h"
#include "project/crawl_state_saver.h"

namespace korvex::crawl {

// What the page analysis finds reaches the queue here: links through the project's
// filters, e-mail addresses and parsed pages onto the queue's lists (a full list drops
// the text; the page is still read).
class FilterOfferer : public analysis::LinkOfferer {
 public:
  FilterOfferer(CrawlFilters& filters, model::UrlQueue& queue) : m_filters(filters), m_queue(queue) {}
  void OfferLink(std::string_view tested, std::string_view stored) override { m_filters.OfferLink(tested, stored); }
  void OfferEmail(std::string_view address) override { m_queue.addEmail(address); }
  void NoteParsedPage(std::string_view fullPath) override { m_queue.addParsedPage(fullPath); }

 private:
  CrawlFilters& m_filters;
  model::UrlQueue& m_queue;
};

struct CrawlEngine::Impl {
  explicit Impl(CrawlEnvironment environment);

  std::string text(TextId id) const { return env.language.entry(id); }
  TextLookup lookup() const;
  SelectionTests selectionTests();
  void setDispatcher(bool on);
  std::string runTimeText() const;

  // Run control. Start is the sequence that shows and tells around the reading of the
  // run's settings and the readying of the queue (crawl/run_preparation.h).
  Status start(bool retryFailed);
  Status refuseStart(const std::string& message);  // said, kept as the run's message
  // Start failed after taking the run: said as an error, kept as the run's message, and
  // Start allowed again.
  Status failStart(const Status& failure);
  void showStreamRows();
  // The connection settings in force for this run.
  const settings::ConnectionSettings& useConnectionSettings();
  Status makeBackups();  // of the project and crawl state files
  // The file-type table read and the queue readied for the run: the entries to fetch.
  Result<std::int32_t> prepareQueue();
  void configureClients();
  void resetForRun(const RunSettings& run, std::int32_t toFetch);
  void beginCrawl();
  // Start's hand-over to dialling: the log-in asked for when missing, then the dial.
  Status dialActiveEntry(const std::string& entry);
  // The connection stands: the run is marked, the watch started, the crawl begun.
  void connectedSteps();
  // The dialling ended without a connection: back to idle, Start allowed.
  void dialFailed();
  void markRunStarted();
  void stop();
  // Stop's steps: the streams end, the project is open again and the connection hung up,
  // the entries under way wait again, and the statistics are shown.
  void endStreams();
  void leaveRun();
  void requeueEntriesUnderWay();
  void showStopStatistics(const std::string& runTime);
  // The crawl state file, written while no automatic save runs; `withoutDuplicates` at
  // a completion. A failure is said and kept as the run's message.
  Status writeCrawlState(bool withoutDuplicates);
  void reportStateSaveFailure(const Status& written);
  void completeCrawl();
  void abortStream(int row);
  void finishRunFiles();  // e-mails, banners, localisation after a stop or completion
  std::string statisticsText(const std::string& runTime);
  std::string mirrorCheckText(const std::string& crlf) const;  // empty without a check
  // Stops the run because it can make no progress or a limit was reached.
  void stopWithMessage(const std::string& message);

  // The dispatcher tick and its steps.
  void tick();
  // Panel 2: files done and the entries still to fetch, those under way included, so
  // that it agrees with the statistics of a stop.
  void showCounters();
  void dispatch();  // free slots get the next entries
  void handOut(std::int32_t index, int slotNumber);
  void timeOuts();              // silent streams aborted
  void collect();               // finished downloads taken in
  bool offerRedirectTargets();  // the targets of redirections the workers met; whether there were any
  bool collectSlot(DownloadSlot& slot);  // false when a limit stopped the run
  // The steps of a collection: the outcome on the stream's row (true when a file was
  // stored), the stored document's links, the entry's mark, the run's limits.
  bool showOutcome(const SlotRecord& record, int row);
  void analyseStoredDocument(const SlotRecord& record);
  void markCollectedEntry(const SlotRecord& record, bool stored);
  bool withinRunLimits();  // false when a limit stopped the run
  // A stored document's bytes join the run's and the project's totals; panel 4 shows the run's.
  void countStoredBytes(std::int32_t size);
  void collectAndDispatch();
  // Entries of `address` were marked or it joined the on-disk list: the candidate cursor
  // keeps the walk's choices.
  void noteAddress(const std::string& address);
  // Slots their workers gave up after a failed request marked an entry "-" meanwhile.
  void reviewReleasedSlots();

  // The start page.
  void fetchStartPage();
  // The start page's request with the page client; refused without one when its file
  // would lie outside the project folder.
  net::HttpReply requestStartPage(const std::string& path, bool contained);
  // The start page could not be fetched: the run stops and the user is warned.
  void reportStartPageFailure(const Status& status);
  // The queue's first entry becomes the start address, done; the required addresses wait.
  void makeStartEntry();
  // The stored start page's links join the queue; a start document that is no page ends
  // the crawl.
  void analyseStartPage(const std::string& path, const std::string& relative);
  void followStartPageRedirect(const std::string& target);
  void writeStartPageIndex(const std::string& storedPage);
  // Runs the start page's request off the interface thread, letting the front end handle
  // its events (a Stop) until the request returns.
  net::HttpReply fetchStartDocument(const std::string& path);
  // The run's end files are done: the run ended cleanly.
  void markRunEnded();
  // Stops the run because a stream found it cannot go on (a local write error, the
  // disk limit); false when no stream asked for it.
  bool stopForStream(DownloadSlot& slot);

  CrawlEnvironment env;
  analysis::PageTypeList pageTypes;
  CrawlFilters filters;
  FilterOfferer offerer;
  analysis::TCDSParser streamParser;
  analysis::PageLinkHandler streamHandler;
  analysis::TCDSParser startParser;
  analysis::PageLinkHandler startHandler;
  project::CrawlStateSaver saver;
  UserAgentRotation rotation;
  CandidateCursor cursor;
  DownloadSlots slots;
  std::array<bool, kSlotCount> slotEverUsed{};
  SlotTexts workerTexts;  // taken from the language table at every Start
  std::array<std::shared_ptr<SlotRecord>, kSlotCount> reviewedRecords{};

  std::atomic<bool> running{false};
  bool restartFlag = false;
  bool startPageSuccess = false;
  bool startPageRedirect = false;
  bool startAllowed = true;
  bool stopAllowed = false;
  bool dispatcherOn = false;
  bool inTick = false;
  bool inStop = false;
  bool stalled = false;
  bool startPageFailed = false;
  bool limitReached = false;
  bool localWriteFailed = false;  // a local write error stopped the last run
  bool dialEndedWithoutConnection = false;
  bool stateSaveFailed = false;   // the last Stop or completion could not write the state
  // The previous run did not end cleanly (killed, crashed): this run localises every
  // stored page, not only those it stores itself.
  bool localizeAll = false;
  // Set while the start page's request runs: Stop then ends that request, and the fetch
  // stops the run itself once the request has returned.
  bool fetchingStartPage = false;
  bool startPageStopped = false;
  std::stop_source startPageStop;
  bool fastDispatch = false;      // in force for the current run
  bool fastDispatchForced = false;  // asked for by the front end (korvex-cli run --fast)
  bool badCertificatesForced = false;  // korvex-cli run --insecure: this run only
  int redirectsInARow = 0;
  std::int32_t filesAtStart = 0;
  std::int64_t restartReference = 0;
  std::int64_t fileLimit = 0;
  std::int64_t diskLimitMiB = 0;
  std::string lastRunMessage;
  std::optional<mirror::MirrorCheck> lastMirrorCheck;
  // The connection settings in force: the front end's, or read at each start.
  settings::ConnectionSettings ownConnection;
  settings::ConnectionSettings* connection = nullptr;
  std::unique_ptr<DialSession> dialSession;
  // Cleared by the destructor so that tasks posted by workers do nothing afterwards.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

}  // namespace korvex::crawl
