// The engine's insides, shared by the files that implement its concerns: run control
// (crawl_engine.cpp), the dispatcher tick (dispatcher_tick.cpp) and the start page
// (start_page_fetch.cpp). Not for use outside the engine.
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <string>

#include "analysis/html_tokenizer.h"
#include "analysis/link_offerer.h"
#include "analysis/page_type_list.h"
#include "analysis/tag_links.h"
#include "crawl/candidate_cursor.h"
#include "crawl/crawl_engine.h"
#include "crawl/crawl_filters.h"
#include "crawl/download_slot.h"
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

  // Language entry 1:`entry`.
  std::string text(int entry) const { return env.language.entry(1, entry); }
  TextLookup lookup() const;
  SelectionTests selectionTests();
  void setDispatcher(bool on);
  std::string runTimeText() const;

  // Run control.
  Status start(bool retryFailed);
  void beginCrawl();
  void stop();
  void completeCrawl();
  void abortStream(int row);
  void finishRunFiles();  // e-mails, banners, localisation after a stop or completion
  std::string statisticsText(const std::string& runTime);
  // Stops the run because it can make no progress or a limit was reached.
  void stopWithMessage(const std::string& message);

  // The dispatcher tick and its steps.
  void tick();
  // Panel 2: files done and the entries still to fetch, those under way included, so
  // that it agrees with the statistics of a stop.
  void showCounters();
  void dispatch();          // steps 6 and 7
  void handOut(std::int32_t index, int slotNumber);
  void timeOuts();          // step 8
  void collect();           // step 9
  bool collectSlot(DownloadSlot& slot);  // false when a limit stopped the run
  void collectAndDispatch();
  // Entries of `address` were marked or it joined the on-disk list: the candidate cursor
  // keeps the walk's choices.
  void noteAddress(const std::string& address);
  // Slots their workers gave up after a failed request marked an entry "-" meanwhile.
  void reviewReleasedSlots();

  // The start page.
  void fetchStartPage();
  void followStartPageRedirect(const std::string& target);
  void writeStartPageIndex(const std::string& storedPage);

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
  bool fastDispatch = false;      // in force for the current run
  bool fastDispatchForced = false;  // asked for by the front end (korvex-cli run --fast)
  int redirectsInARow = 0;
  std::int32_t filesAtStart = 0;
  std::int64_t restartReference = 0;
  std::int64_t fileLimit = 0;
  std::int64_t diskLimitMiB = 0;
  std::string lastRunMessage;
  // Cleared by the destructor so that tasks posted by workers do nothing afterwards.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

}  // namespace korvex::crawl
