// The dispatcher tick: status panels, run time, automatic save, restart rule, the walk
// for a candidate and its hand-out, time-outs, and the collection of finished streams
// with the analysis of what they stored and the run's limits.
#include <cmath>

#include "analysis/document_analysis.h"
#include "analysis/url_resolution.h"
#include "common/language_texts.h"
#include "crawl/crawl_engine_impl.h"
#include "model/local_paths.h"

namespace korvex::crawl {
namespace {

// Whether the tick count falls due for a rule with this period. A period below 1 switches
// the rule off: the settings dialogs do not let 0 through, but a hand-edited file may.
bool fallsDue(std::int32_t elapsed, std::int64_t period) { return period > 0 && elapsed % period == 0; }

class TickGuard {
 public:
  explicit TickGuard(bool& flag) : m_flag(flag) { m_flag = true; }
  ~TickGuard() { m_flag = false; }
  TickGuard(const TickGuard&) = delete;
  TickGuard& operator=(const TickGuard&) = delete;

 private:
  bool& m_flag;
};

}  // namespace

void CrawlEngine::Impl::tick() {
  if (inTick || inStop) return;
  TickGuard guard(inTick);
  model::UrlQueue& queue = env.queue;

  // Panel 2, whether or not a run is active.
  showCounters();

  if (running) {
    // The run time.
    std::int32_t elapsed = 0;
    queue.withLock([&] {
      model::CrawlCounters c = queue.counters();
      elapsed = ++c.elapsedSec;
      queue.setCounters(c);
    });
    env.ui.setStatusPanel(3, runTimeText());

    // The automatic save.
    if (fallsDue(elapsed, env.project.autosaveSec)) {
      project::SaveTexts texts{text(texts::kSavingTheProject), text(texts::kProjectSaved), text(texts::kDownloading), text(texts::kTheProjectCouldNotBeSaved)};
      saver.startAutomaticSave(env.project.crawlStatePath(), texts, [this] { return running.load(); });
    }

    // The restart rule: no byte received for the whole period.
    if (fallsDue(elapsed, 60 * static_cast<std::int64_t>(env.project.restartMin))) {
      const std::int64_t received = queue.counters().bytesReceived;
      if (received == restartReference) {
        restartFlag = true;
        stop();
        return;
      }
      restartReference = received;
    }

    dispatch();
    timeOuts();
  }
  // Finished streams are taken in whether or not a run is active.
  collect();
}

void CrawlEngine::Impl::showCounters() {
  const model::CrawlCounters counters = env.queue.counters();
  // A handed-out entry no longer counts as waiting; while its stream holds it, it is
  // still to be fetched.
  std::int32_t underWay = 0;
  if (running)
    for (int k = 1; k <= kSlotCount; ++k) underWay += slots.slot(k).busy() ? 1 : 0;
  env.ui.setStatusPanel(2, text(texts::kDownloaded) + " " + std::to_string(counters.filesDone) + " " + text(texts::kFiles) + "  " + text(texts::kQueued) +
                               " " + std::to_string(counters.toFetchCount + underWay) + " " + text(texts::kFiles));
}

void CrawlEngine::Impl::dispatch() {
  reviewReleasedSlots();
  const SelectionTests tests = selectionTests();
  const int usable = std::clamp(env.project.threads, 0, kSlotCount);
  bool handedOut = false;
  while (true) {
    std::optional<std::int32_t> candidate = cursor.select(env.queue, tests);
    if (!candidate) {
      // Nothing is left to hand out: the crawl is complete once every stream is idle and
      // the redirections they answered have offered their targets. A stream that failed
      // on a redirection is idle at once, and its target may be the only link left.
      if (handedOut || slots.anyBusy()) return;
      if (offerRedirectTargets()) continue;
      completeCrawl();
      return;
    }
    int idle = 0;
    for (int k = 1; k <= usable && idle == 0; ++k)
      if (!slots.slot(k).busy()) idle = k;
    if (idle == 0) return;  // every usable stream is busy: the entry waits
    handOut(*candidate, idle);
    handedOut = true;
    if (!fastDispatch) return;  // one hand-out per tick
  }
}

void CrawlEngine::Impl::handOut(std::int32_t index, int slotNumber) {
  DownloadSlot& slot = slots.slot(slotNumber);
  const std::string address(env.queue.address(index));
  env.queue.setMark(index, model::kFetching);
  // Counted off here, on this thread, together with the mark; panel 2 counts it as under way.
  env.queue.decrementToFetch();
  const std::string fileAddress = analysis::ToFileAddress(address);
  configureClientForHandOut(slot.client(), env.project, rotation);
  const crawl::SizeLimits limits = filters.SizeLimitsFor(address);

  SlotContext context;
  context.queue = &env.queue;
  context.ui = &env.ui;
  context.projectFolder = env.project.projectFolder;
  context.updateFiles = env.project.updateFiles;
  context.singleRequest = fastDispatch;
  context.texts = workerTexts;
  context.diskLimitBytes = diskLimitMiB > 0 ? diskLimitMiB * 1048576 : 0;
  context.freeSpace = env.freeSpace;
  context.folderClaims = &slots.folderClaims();
  if (fastDispatch) {
    // The finished worker asks the interface thread for an immediate collection.
    UserInterface* ui = &env.ui;
    std::weak_ptr<bool> alive = this->alive;
    Impl* self = this;
    context.workerEnded = [ui, alive, self] {
      ui->postToInterfaceThread([alive, self] {
        if (auto flag = alive.lock(); flag && *flag) self->collectAndDispatch();
      });
    };
  }
  slotEverUsed[static_cast<std::size_t>(slotNumber - 1)] = true;
  slot.handOut(context, address, fileAddress, limits.lower, limits.upper);
}

void CrawlEngine::Impl::timeOuts() {
  const double elapsed = env.queue.counters().elapsedSec;
  for (int k = 1; k <= kSlotCount; ++k) {
    DownloadSlot& slot = slots.slot(k);
    if (!slot.busy()) continue;
    auto record = slot.record();
    if (!record) continue;
    const double began = record->getStartSec.load();
    if (began == -1.0 || elapsed - began <= env.project.timeoutSec) continue;
    if (record->stopRun.load(std::memory_order_acquire)) continue;  // collection stops the run
    slot.release();
    env.ui.setStreamCell(k - 1, StreamColumn::State, text(texts::kTimedOut));
    env.queue.markFirst(record->address, model::kTimedOut);
    noteAddress(record->address);
  }
}

void CrawlEngine::Impl::noteAddress(const std::string& address) {
  cursor.addressChanged(env.queue, address, selectionTests());
}

void CrawlEngine::Impl::reviewReleasedSlots() {
  for (int k = 1; k <= kSlotCount; ++k) {
    DownloadSlot& slot = slots.slot(k);
    if (slot.busy()) continue;
    auto record = slot.record();
    auto& reviewed = reviewedRecords[static_cast<std::size_t>(k - 1)];
    if (!record || record == reviewed) continue;
    reviewed = record;
    if (!record->finished.load(std::memory_order_acquire)) noteAddress(record->address);
  }
}

void CrawlEngine::Impl::collect() {
  offerRedirectTargets();
  for (int k = 1; k <= kSlotCount; ++k)
    if (!collectSlot(slots.slot(k))) return;
}

bool CrawlEngine::Impl::offerRedirectTargets() {
  const auto redirects = env.queue.takeNewRedirects();
  for (const auto& [address, location] : redirects) {
    // The Location is resolved against the address that answered with it, and offered
    // through the same filters as any link found on a page of that address.
    auto forms = analysis::FormsOfFoundLink(location, address, analysis::IsFolderAddress(address));
    if (!forms || forms->stored == address) continue;
    if (env.project.isSite()) offerer.OfferLink(forms->tested, forms->stored);
    env.queue.recordRedirect(address, forms->stored);
  }
  return !redirects.empty();
}

bool CrawlEngine::Impl::stopForStream(DownloadSlot& slot) {
  auto record = slot.record();
  if (!record || !record->stopRun.load(std::memory_order_acquire)) return false;
  // The entry is still under way: Stop saves it as waiting, for the next run.
  if (record->stopRunCause == RunStopCause::DiskLimit) limitReached = true;
  if (record->stopRunCause == RunStopCause::LocalWriteError) localWriteFailed = true;
  stopWithMessage(record->stopRunMessage);
  return true;
}

bool CrawlEngine::Impl::collectSlot(DownloadSlot& slot) {
  if (!slot.busy()) return true;
  if (stopForStream(slot)) return false;
  auto record = slot.record();
  if (!record || !record->finished.load(std::memory_order_acquire)) return true;

  slot.collected();
  bool stored = false;  // listed in the downloaded-files list
  if (!record->sizeRejected) {
    stored = showOutcome(*record, slot.number() - 1);
    if (stored && env.project.isSite()) analyseStoredDocument(*record);
  }
  markCollectedEntry(*record, stored);
  noteAddress(record->address);
  return withinRunLimits();
}

bool CrawlEngine::Impl::showOutcome(const SlotRecord& record, int row) {
  switch (record.outcome) {
    case SlotOutcome::OutcomePresent:
      env.ui.setStreamCell(row, StreamColumn::State, text(texts::kAlreadyDownloaded));
      env.queue.markFirst(record.address, model::kDone);
      return false;
    case SlotOutcome::OutcomeUpdated:
      env.ui.setStreamCell(row, StreamColumn::State, text(texts::kUpdated));
      return true;
    case SlotOutcome::OutcomeNew:
      countStoredBytes(record.storedSize);
      env.ui.setStreamCell(row, StreamColumn::State, text(texts::kDownloadedInFormMain));
      return true;
    case SlotOutcome::None: break;
  }
  return false;
}

void CrawlEngine::Impl::countStoredBytes(std::int32_t size) {
  model::UrlQueue& queue = env.queue;
  model::CrawlCounters counters;
  queue.withLock([&] {
    counters = queue.counters();
    counters.bytesRun += size;
    counters.bytesTotal += size;
    queue.setCounters(counters);
  });
  if (counters.bytesRun != 0) env.ui.setStatusPanel(4, std::to_string(counters.bytesRun) + text(texts::kBytes));
}

void CrawlEngine::Impl::analyseStoredDocument(const SlotRecord& record) {
  // Pages are tokenized, style sheets and Flash movies scanned; their links join the
  // queue. A document that cannot be read counts as one without links.
  analysis::StoredDocument document;
  document.relativeMirrorPath = model::ToLocalPath(record.fileAddress, false);
  document.fullPath =
      record.filePath.empty() ? env.project.projectFolder + "/" + document.relativeMirrorPath : record.filePath;
  document.address = record.address;
  document.origin = analysis::PageOrigin::Stream;
  (void)analysis::AnalyseStoredDocument(document, pageTypes.text(), env.project, streamParser, streamHandler, offerer);
}

void CrawlEngine::Impl::markCollectedEntry(const SlotRecord& record, bool stored) {
  // A kept file was marked with its outcome; a document that was neither refused nor
  // stored leaves its entry as it is.
  if (record.outcome == SlotOutcome::OutcomePresent && !record.sizeRejected) return;
  model::UrlQueue& queue = env.queue;
  const std::optional<std::int32_t> entry = queue.find(record.address);
  const bool found = entry.has_value();
  if (record.sizeRejected) {
    if (found) queue.setMark(*entry, model::kRefused);
  } else if (stored) {
    if (found) queue.setMark(*entry, model::kDone);
    if (record.outcome == SlotOutcome::OutcomeNew) {
      queue.addOnDisk(found ? std::string_view(record.address) : std::string_view());
    }
    if (found) env.ui.addDownloadedFile(record.address, record.filePath, record.storedSize);
  }
}

bool CrawlEngine::Impl::withinRunLimits() {
  const model::CrawlCounters counters = env.queue.counters();
  if (fileLimit != 0 && counters.filesDone > fileLimit) {
    limitReached = true;
    stopWithMessage(text(texts::kMoreDocumentsHaveBeenDownloadedThan));
    return false;
  }
  if (diskLimitMiB != 0) {
    const std::int64_t freeBytes = env.freeSpace(env.project.projectFolder);
    if (freeBytes >= 0 && freeBytes / 1048576 < diskLimitMiB) {
      limitReached = true;
      stopWithMessage(text(texts::kLessFreeDiskSpaceIsLeft));
      return false;
    }
  }
  return true;
}

void CrawlEngine::Impl::collectAndDispatch() {
  if (inTick || inStop || !running) return;
  TickGuard guard(inTick);
  if (!dispatcherOn) {
    collect();
    return;
  }
  // Collection first: it frees the slot that asked and may queue the page's links.
  collect();
  if (running && dispatcherOn) dispatch();
}

}  // namespace korvex::crawl
