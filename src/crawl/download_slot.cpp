// The download slot's worker: HEAD, redirect and error marks, size test, comparison with
// the stored file, GET into the mirror file; and the client's progress reports.
#include "crawl/download_slot.h"

#include <algorithm>
#include <cmath>

#include "common/language_texts.h"
#include "model/local_paths.h"
#include "model/url_queue.h"
#include "settings/language_table.h"

namespace korvex::crawl {
std::string CertificateFailureText(const Error& error, const SlotTexts& texts) {
  return texts.certificateFailed + " " + error.describe() + " " + texts.certificateAdvice;
}

void ReportCertificateFailure(const SlotContext& context, const Status& status) {
  if (status.ok() || status.error().code != ErrorCode::Certificate) return;
  UserInterface* ui = context.ui;
  const std::string text = CertificateFailureText(status.error(), context.texts);
  ui->postToInterfaceThread([ui, text] { ui->setStatusPanel(1, text); });
}

SlotTexts slotTexts(const settings::LanguageTable& table) {
  return {table.entry(texts::kRequestingHeaders), table.entry(texts::kLinkDoesNotWork),  table.entry(texts::kSizeOutOfRange), table.entry(texts::kDownloadError),
          table.entry(texts::kBytesS), table.entry(texts::kTimedOut),  table.entry(texts::kLessFreeDiskSpaceIsLeft), table.entry(texts::kTheRunWasStoppedBecauseA),
          table.entry(texts::kTheServersCertificateFailedVerification), table.entry(texts::kNotDownloadedToAcceptThisCertificate)};
}

DownloadSlot::DownloadSlot(int number) : m_number(number) {}

DownloadSlot::~DownloadSlot() {
  release();
  waitForWorkers();
}

bool DownloadSlot::busy() const {
  std::lock_guard guard(m_mutex);
  return m_busy;
}

std::shared_ptr<SlotRecord> DownloadSlot::record() const {
  std::lock_guard guard(m_mutex);
  return m_record;
}

void DownloadSlot::handOut(const SlotContext& context, const std::string& address, const std::string& fileAddress,
                           std::int32_t minKB, std::int32_t maxKB) {
  auto record = std::make_shared<SlotRecord>();
  record->address = address;
  record->fileAddress = fileAddress;
  record->minKB = minKB;
  record->maxKB = maxKB;

  auto shared = std::make_shared<const SlotContext>(context);
  // Requests on the client run one at a time, each with the handler set before it began,
  // so a detached worker still ending its request never reports into this record.
  m_client.setProgressHandler([this, record, shared](std::int64_t received, std::int64_t total) {
    onProgress(*record, *shared, received, total);
  });

  {
    std::lock_guard guard(m_mutex);
    m_busy = true;
    m_record = record;
  }
  m_runner.post([this, record, context] { runWorker(record, context); });
}

void DownloadSlot::release() {
  std::lock_guard guard(m_mutex);
  m_busy = false;
  if (m_record) {
    m_record->detach.request_stop();
    m_record->getStartSec = -1.0;
  }
}

void DownloadSlot::collected() {
  std::lock_guard guard(m_mutex);
  m_busy = false;
}

void DownloadSlot::waitForWorkers() { m_runner.waitUntilIdle(); }

bool DownloadSlot::releaseByWorker(const SlotRecord& record, model::UrlQueue& queue, model::UrlStatus mark,
                                   const std::function<void()>& beforeIdle) {
  std::lock_guard guard(m_mutex);
  if (record.detached() || m_record.get() != &record) return false;
  // The mark and the row's state come first: once the slot is idle, the dispatcher may
  // end the crawl.
  queue.markFirst(record.address, mark);
  if (beforeIdle) beforeIdle();
  m_busy = false;
  return true;
}

void DownloadSlot::stopTheRun(SlotRecord& record, RunStopCause cause, const std::string& message) {
  record.stopRunMessage = message;
  record.stopRunCause = cause;
  record.stopRun.store(true, std::memory_order_release);
}

bool DownloadSlot::roomFor(const SlotContext& context, std::int64_t bytes) {
  if (context.diskLimitBytes <= 0 || !context.freeSpace) return true;
  const std::int64_t free = context.freeSpace(context.projectFolder);
  return free < 0 || free - bytes >= context.diskLimitBytes;
}

bool DownloadSlot::finish(SlotRecord& record, const std::function<void()>& beforeFinished) {
  std::lock_guard guard(m_mutex);
  if (record.detached()) return false;
  if (beforeFinished) beforeFinished();
  record.finished.store(true, std::memory_order_release);
  return true;
}

void DownloadSlot::runWorker(std::shared_ptr<SlotRecord> recordPtr, SlotContext context) {
  SlotRecord& record = *recordPtr;
  struct EndMark {
    SlotRecord& record;
    const SlotContext& context;
    ~EndMark() {
      if (!record.detached() && context.workerEnded) context.workerEnded();
    }
  } endMark{record, context};

  // A slot released before its worker ran has nothing to do.
  if (record.detached()) return;

  // The stored file's path. An address whose path would leave the project folder gets
  // no path and fails where the file would be made (the fetch). Its folders are made only
  // for a document that is fetched: a failed request leaves no empty folder behind.
  Result<std::string> filePath = model::StoredFilePath(context.projectFolder, record.address);

  // The stream shows its address; the entry leaves the to-fetch count.
  showAddress(context, record.address);
  showState(context, context.texts.requesting);

  if (takesSingleRequest(record, context, filePath.ok() ? &*filePath : nullptr) &&
      runSingleRequest(record, context, *filePath))
    return;
  runHeadAndGet(record, context, filePath);
}

void DownloadSlot::runHeadAndGet(SlotRecord& record, const SlotContext& context, const Result<std::string>& filePath) {
  net::HttpReply head = m_client.head(record.address, record.detach.get_token());
  if (record.detached()) return;

  // An error or a redirection: the address is not fetched. Both are marked before the
  // slot turns idle, so that the crawl cannot end without them.
  record.redirected = head.redirected;
  if (!head.ok() || head.redirected) {
    giveUpOnAnswer(record, context, head, context.texts.failed);
    return;
  }

  // The size test; a response without a length counts as 0 bytes.
  const std::int64_t announced = std::max<std::int64_t>(head.contentLength, 0);
  if (outsideSizeLimits(announced, record)) {
    record.sizeRejected = true;
    finishRefused(record, context);
    return;
  }
  if (keepStoredFile(record, context, announced)) return;

  // A document whose announced length would take the disk below the run's limit is not
  // fetched at all: the run stops with the entry still waiting.
  if (!roomFor(context, announced)) {
    stopTheRun(record, RunStopCause::DiskLimit, context.texts.diskLimit);
    return;
  }
  const net::HttpReply get = fetchIntoMirror(record, context, filePath);

  // A released slot's result is discarded.
  if (record.detached()) return;
  showProgress(context, 0);  // the transfer has ended
  if (transferStopsTheRun(record, context, get)) return;
  if (!get.ok()) {
    giveUp(record, context, get.status, get.timedOut, context.texts.getFailed);
    return;
  }
  finishFetched(record, get);
}

bool DownloadSlot::keepStoredFile(SlotRecord& record, const SlotContext& context, std::int64_t announced) {
  const std::int64_t stored = model::StoredFileSize(context.projectFolder, *context.queue, record.address);
  if (announced != stored && stored != 0 && context.updateFiles && announced != 0) {
    record.outcome = SlotOutcome::OutcomeUpdated;
    return false;
  }
  if (stored != 0) {
    record.outcome = SlotOutcome::OutcomePresent;
    finish(record);
    return true;
  }
  record.outcome = SlotOutcome::OutcomeNew;
  return false;
}

net::HttpReply DownloadSlot::fetchIntoMirror(SlotRecord& record, const SlotContext& context,
                                             const Result<std::string>& filePath) {
  // The file is replaced only by a complete transfer.
  net::HttpReply get;
  if (!filePath.ok()) {
    get.status = filePath.error();
    return get;
  }
  // Claimed until the file is made, so that no other stream's failed request takes
  // its folder away meanwhile.
  const FolderClaim claim(context.folderClaims, FileFolder(*filePath));
  makeFileFolders(record, context);
  record.filePath = *filePath;
  record.getStartSec = static_cast<double>(context.queue->counters().elapsedSec);
  return m_client.getToFile(record.address, *filePath, record.detach.get_token());
}

bool DownloadSlot::transferStopsTheRun(SlotRecord& record, const SlotContext& context, const net::HttpReply& reply) {
  if (record.stopRun.load(std::memory_order_acquire)) return true;  // the disk limit ended it
  // A local write error (full disk, broken disk, read-only file system) is not the
  // server's fault: the run stops, the entry waits for the next one.
  if (!reply.localWriteError) return false;
  stopTheRun(record, RunStopCause::LocalWriteError, context.texts.writeFailed + " " + reply.status.error().describe());
  return true;
}

void DownloadSlot::giveUpOnAnswer(const SlotRecord& record, const SlotContext& context, const net::HttpReply& reply,
                                  const std::string& failedText) {
  // The target of a redirection is handed to the dispatcher, which offers it like a
  // found link, so that "dir" answered by "dir/" is fetched and links to "dir" lead to
  // its file. A server that went silent for the run's time-out is marked as timed out.
  if (reply.redirected && !reply.location.empty() && !record.detached())
    context.queue->addNewRedirect(record.address, reply.location);
  giveUp(record, context, reply.status, reply.timedOut && !reply.redirected, failedText);
}

void DownloadSlot::giveUp(const SlotRecord& record, const SlotContext& context, const Status& status, bool timedOut,
                          const std::string& failedText) {
  releaseByWorker(record, *context.queue, timedOut ? model::kTimedOut : model::kFailed, [&] {
    ReportCertificateFailure(context, status);
    showState(context, timedOut ? context.texts.timedOut : failedText);
  });
}

void DownloadSlot::finishRefused(SlotRecord& record, const SlotContext& context) {
  finish(record, [&] { showState(context, context.texts.refused); });
}

void DownloadSlot::finishFetched(SlotRecord& record, const net::HttpReply& reply) {
  record.storedSize = static_cast<std::int32_t>(static_cast<std::uint32_t>(reply.bodyBytes));
  finish(record);
}

bool DownloadSlot::outsideSizeLimits(std::int64_t announced, const SlotRecord& record) {
  announced = std::max<std::int64_t>(announced, 0);
  return (record.maxKB > 0 && announced > static_cast<std::int64_t>(record.maxKB) * 1024) ||
         announced < static_cast<std::int64_t>(record.minKB) * 1024;
}

void DownloadSlot::makeFileFolders(const SlotRecord& record, const SlotContext& context) {
  (void)model::EnsureLocalFolders(context.projectFolder, model::ToLocalPath(record.fileAddress, false));
}

void DownloadSlot::showAddress(const SlotContext& context, const std::string& address) const {
  UserInterface* ui = context.ui;
  ui->postToInterfaceThread(
      [ui, row = m_number - 1, address] { ui->setStreamCell(row, StreamColumn::Address, address); });
}

void DownloadSlot::showState(const SlotContext& context, const std::string& text) const {
  UserInterface* ui = context.ui;
  ui->postToInterfaceThread([ui, row = m_number - 1, text] { ui->setStreamCell(row, StreamColumn::State, text); });
}

void DownloadSlot::showProgress(const SlotContext& context, int percent) const {
  UserInterface* ui = context.ui;
  ui->postToInterfaceThread([ui, row = m_number - 1, percent] { ui->setStreamProgress(row, percent); });
}

DownloadSlots::DownloadSlots() {
  for (int n = 1; n <= kSlotCount; ++n) m_slots[static_cast<std::size_t>(n - 1)] = std::make_unique<DownloadSlot>(n);
  net::HttpClientSettings page = m_pageClient.settings();
  page.receiveBuffer = net::kPageReceiveBuffer;
  m_pageClient.setSettings(page);
}

DownloadSlots::~DownloadSlots() { releaseAllAndWait(); }

std::array<net::HttpClient*, kSlotCount + 1> DownloadSlots::allClients() {
  std::array<net::HttpClient*, kSlotCount + 1> clients{};
  clients[0] = &m_pageClient;
  for (std::size_t i = 0; i < m_slots.size(); ++i) clients[i + 1] = &m_slots[i]->client();
  return clients;
}

bool DownloadSlots::anyBusy() const {
  return std::any_of(m_slots.begin(), m_slots.end(), [](const auto& slot) { return slot->busy(); });
}

void DownloadSlots::releaseAllAndWait() {
  for (auto& slot : m_slots) slot->release();
  m_pageClient.disconnect();
  for (auto& slot : m_slots) slot->waitForWorkers();
}

void DownloadSlot::onProgress(SlotRecord& record, const SlotContext& context, std::int64_t received,
                              std::int64_t total) {
  if (record.detached()) return;
  if (record.lastWorkCount == 0) record.tag = total > 0 ? total : 0;  // the transfer begins

  std::int64_t bytesReceived = 0;
  std::int32_t elapsed = 0;
  context.queue->withLock([&] {
    context.queue->addBytesReceived(received - record.lastWorkCount);
    model::CrawlCounters counters = context.queue->counters();
    bytesReceived = counters.bytesReceived;
    elapsed = counters.elapsedSec;
  });
  record.lastWorkCount = received;

  // The free-space limit is watched while the body arrives (once a MiB): a transfer that
  // would pass it is ended and the run stops.
  if (context.diskLimitBytes > 0 && received - record.lastSpaceCheck >= (1 << 20)) {
    record.lastSpaceCheck = received;
    if (!roomFor(context, 0) && !record.stopRun.load()) {
      stopTheRun(record, RunStopCause::DiskLimit, context.texts.diskLimit);
      m_client.disconnect();
      return;
    }
  }

  // The rate: with the start of the transfer cleared after the first report, the figure
  // is the run's average over its seconds. Shown at most once a second per stream.
  const double seconds = static_cast<double>(elapsed) - record.getStartSec.load();
  if (seconds > 0 && elapsed != record.lastRateSecond) {
    record.lastRateSecond = elapsed;
    std::string text = std::to_string(std::llround(static_cast<double>(bytesReceived) / seconds)) + context.texts.rateUnit;
    UserInterface* ui = context.ui;
    ui->postToInterfaceThread([ui, text] { ui->setStatusPanel(5, text); });
  }
  record.getStartSec = -1.0;

  if (record.tag != 0) {
    int percent = static_cast<int>(std::lround(static_cast<double>(received) * 100.0 / static_cast<double>(record.tag)));
    percent = std::clamp(percent, 0, 100);
    if (percent != record.lastPercent) {
      record.lastPercent = percent;
      showProgress(context, percent);
    }
  }
}

}  // namespace korvex::crawl
