// One of the crawl's 15 download streams: its fixed HTTP client, the record of the entry
// it holds, and the worker thread that asks for the document's headers, tests its size,
// compares it with a stored file and fetches it into the mirror.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "common/user_interface.h"
#include "common/work_pool.h"
#include "crawl/folder_claims.h"
#include "model/url_status.h"
#include "net/http_client.h"

namespace korvex::model {
class UrlQueue;
}
namespace korvex::settings {
class LanguageTable;
}

namespace korvex::crawl {

inline constexpr int kSlotCount = 15;

// What a worker did with a document that passed the size test.
enum class SlotOutcome {
  None,
  OutcomeNew,      // no stored file: the document was fetched
  OutcomeUpdated,  // the stored file's size differed and files are updated: fetched again
  OutcomePresent,  // the stored file was kept, nothing was fetched
};

// The texts a worker shows, taken from the language table when the run starts so that
// workers never read the table from their threads.
struct SlotTexts {
  std::string requesting;  // 1:173, the HEAD request is under way
  std::string failed;      // 1:94, the HEAD request failed or was redirected
  std::string refused;     // 1:111, the announced size lies outside the limits
  std::string getFailed;   // 1:179, the file could not be made or the GET failed
  std::string rateUnit;    // 1:140, after the rate in status panel 5
  std::string timedOut;    // 1:95, nothing arrived for the run's time-out
  std::string diskLimit;   // 1:188, the free disk space fell to the run's limit
  std::string writeFailed; // 1:235, followed by the file and the system's reason
  std::string certificateFailed;  // 1:244, before the reason a certificate was refused for
  std::string certificateAdvice;  // 1:245, after it: what accepts the certificate
};

// The worker's texts of the current language.
SlotTexts slotTexts(const settings::LanguageTable& table);

// The line shown when an https document's certificate failed verification: what
// happened, the reason and the address, and what accepts the certificate.
std::string CertificateFailureText(const Error& error, const SlotTexts& texts);

// What every worker of a run shares. The queue and the interface outlive the workers:
// their owner stops the run (which waits for the workers) before destroying them.
struct SlotContext {
  model::UrlQueue* queue = nullptr;
  UserInterface* ui = nullptr;
  std::string projectFolder;  // the mirror's root
  bool updateFiles = false;   // [Update Files]
  // Fast mode: a document without a stored file to compare is fetched by one GET that
  // takes the HEAD's decisions from its own response headers (see single_request.cpp).
  bool singleRequest = false;
  SlotTexts texts;
  // Called on the worker's thread when it ends with its slot finished or given up (not
  // when the slot was released from outside); fast dispatch collects at once then.
  std::function<void()> workerEnded;
  // The run's free-space limit in bytes (0: none) and how free space is measured; a
  // transfer that would take the disk below the limit is ended and the run stops.
  std::int64_t diskLimitBytes = 0;
  std::function<std::int64_t(const std::string& folder)> freeSpace;
  // The folders the run's streams are about to store files in; null for a slot used alone.
  FolderClaims* folderClaims = nullptr;
};

// A refused certificate is the one failure the user can mend (a CA file, or accepting
// the site's certificate): its reason goes to status panel 1 (a line of korvex-cli run).
// Worker threads; the text is shown through the interface thread.
void ReportCertificateFailure(const SlotContext& context, const Status& status);

// Why a worker stops the run.
enum class RunStopCause {
  DiskLimit,        // the free disk space would fall below the program settings' limit
  LocalWriteError,  // a file could not be written here (full or broken disk, read-only)
};

// The record of one hand-out, made afresh each time. The worker writes the outcome
// fields before it publishes `finished` (release order); the dispatcher reads them only
// after it has seen `finished` (acquire order).
struct SlotRecord {
  std::string address;      // exactly as queued: requested, and the key of every mark
  std::string fileAddress;  // ToFileAddress(address)
  std::int32_t minKB = 0;   // size limits of the address's file type; 0 for none
  std::int32_t maxKB = 0;

  std::atomic<bool> finished{false};
  // ElapsedSec when the GET began; -1 while no transfer waits for its first data.
  std::atomic<double> getStartSec{-1.0};
  std::int32_t storedSize = 0;  // bytes of the stored file (low 32 bits)
  bool sizeRejected = false;
  SlotOutcome outcome = SlotOutcome::None;
  bool redirected = false;
  std::string filePath;  // full path of the stored file, once known

  // The worker found that the run cannot go on (a local write error, the disk limit):
  // the slot stays busy with its entry under way, and the dispatcher stops the run with
  // `stopRunMessage`. The message and cause are written before the flag (release order).
  std::string stopRunMessage;
  RunStopCause stopRunCause = RunStopCause::DiskLimit;
  std::atomic<bool> stopRun{false};

  // Requested when the dispatcher or the user releases the slot: the worker's request
  // ends at once and whatever the worker finds afterwards is discarded.
  std::stop_source detach;
  bool detached() const { return detach.stop_requested(); }

  // Worker thread only: progress bookkeeping.
  std::int64_t lastWorkCount = 0;
  std::int64_t tag = 0;              // expected body size; 0 when none was announced
  std::int32_t lastRateSecond = -1;  // ElapsedSec of the last rate shown
  int lastPercent = -1;
  std::int64_t lastSpaceCheck = 0;   // body bytes at the last free-space check
};

// Threads: `handOut`, `release`, `collected` and `waitForWorkers` are called by the
// interface thread (the dispatcher, abort, stop). `busy` and `record` may be read from any
// thread. Do not call them while holding the queue lock.
class DownloadSlot {
 public:
  // `number` is 1..15; the slot shows its work on stream grid row number - 1.
  explicit DownloadSlot(int number);
  ~DownloadSlot();  // waits for every worker of the slot
  DownloadSlot(const DownloadSlot&) = delete;
  DownloadSlot& operator=(const DownloadSlot&) = delete;

  int number() const { return m_number; }
  net::HttpClient& client() { return m_client; }
  bool busy() const;
  // The record of the latest hand-out; null before the first one.
  std::shared_ptr<SlotRecord> record() const;

  // Makes the slot busy with a new record for `address` and starts its worker.
  // The caller has marked the entry "!" and configured the client for this hand-out.
  void handOut(const SlotContext& context, const std::string& address, const std::string& fileAddress,
               std::int32_t minKB, std::int32_t maxKB);

  // Time-out, abort or stop: the slot becomes idle, its record is detached and the
  // request under way ends promptly. The caller does its own marking.
  void release();

  // The dispatcher has collected the finished record: the slot becomes idle.
  void collected();

  // Waits until every worker this slot started has ended (stop, destruction).
  void waitForWorkers();

 private:
  void runWorker(std::shared_ptr<SlotRecord> record, SlotContext context);
  void onProgress(SlotRecord& record, const SlotContext& context, std::int64_t received, std::int64_t total);
  // The worker gives the slot up after a failed request, marking its entry first so that
  // nobody sees the slot idle with the entry still under way; false (and no mark) when
  // it was released meanwhile. `beforeIdle` runs while the slot is still busy: a state
  // posted there reaches the interface before the dispatcher can end the run.
  bool releaseByWorker(const SlotRecord& record, model::UrlQueue& queue, model::UrlStatus mark,
                       const std::function<void()>& beforeIdle = {});
  // The run must stop: the entry stays under way and the dispatcher is told why.
  void stopTheRun(SlotRecord& record, RunStopCause cause, const std::string& message);
  // Whether `bytes` more may be written without passing the run's free-space limit.
  static bool roomFor(const SlotContext& context, std::int64_t bytes);
  // Whether the fast road serves this record: fast mode, a file path (null: none) and no
  // stored file to compare.
  bool takesSingleRequest(const SlotRecord& record, const SlotContext& context, const std::string* filePath) const;
  // The worker's requests with one GET instead of a HEAD and a GET. False, with nothing
  // requested, when the file's folder cannot take it: the two-request road then reports
  // that failure where it always does.
  bool runSingleRequest(SlotRecord& record, const SlotContext& context, const std::string& filePath);
  // The one request's decisions on the response headers, taken as the HEAD would take
  // them; `noRoom` is set when the disk limit refused the body.
  static net::BodyDecision singleRequestDecision(SlotRecord& record, const SlotContext& context, bool& noRoom);
  // The GET into `filePath`, whose folders exist; made once more when another stream
  // took an empty folder away meanwhile.
  net::HttpReply getIntoFolders(SlotRecord& record, const SlotContext& context, const std::string& filePath,
                                const net::BodyDecision& decision);
  // What the ended request means for the record, as on the two-request road.
  void settleSingleRequest(SlotRecord& record, const SlotContext& context, const std::string& filePath,
                           const net::HttpReply& get, bool noRoom);
  // The worker's requests as a HEAD that decides and a GET that fetches. `filePath` is
  // the stored file's path, or why the address has none.
  void runHeadAndGet(SlotRecord& record, const SlotContext& context, const Result<std::string>& filePath);
  // Compares the announced length with the stored file and sets the outcome; true when
  // the stored file is kept (the record is then finished and nothing is fetched).
  bool keepStoredFile(SlotRecord& record, const SlotContext& context, std::int64_t announced);
  // The GET into the mirror file (its folders made first), or the reason there is none.
  net::HttpReply fetchIntoMirror(SlotRecord& record, const SlotContext& context, const Result<std::string>& filePath);
  // True when the run stops because of the ended transfer: the disk limit ended it, or
  // the file could not be written here (then the run is told so).
  bool transferStopsTheRun(SlotRecord& record, const SlotContext& context, const net::HttpReply& reply);
  // An answer that refuses the address (an error or a redirection): the target of a
  // redirection goes to the dispatcher, and the slot is given up with the entry marked.
  // `failedText` is the row's state unless the server went silent.
  void giveUpOnAnswer(const SlotRecord& record, const SlotContext& context, const net::HttpReply& reply,
                      const std::string& failedText);
  // The slot is given up after a failed request: the entry marked timed out or failed,
  // a refused certificate reported, the row's state shown.
  void giveUp(const SlotRecord& record, const SlotContext& context, const Status& status, bool timedOut,
              const std::string& failedText);
  // The size outside the file type's limits: the record is finished as refused.
  void finishRefused(SlotRecord& record, const SlotContext& context);
  // The fetched document is done: its size goes back to the interface thread.
  void finishFetched(SlotRecord& record, const net::HttpReply& reply);
  // Publishes the outcome, after `beforeFinished` (as above); false when the record was
  // detached meanwhile.
  bool finish(SlotRecord& record, const std::function<void()>& beforeFinished = {});
  // The size test of a file type's limits on an announced length (none counts as 0 bytes).
  static bool outsideSizeLimits(std::int64_t announced, const SlotRecord& record);
  // The stored file's folders, made for a document that is fetched.
  static void makeFileFolders(const SlotRecord& record, const SlotContext& context);

  // The slot's stream row, shown through the interface thread.
  void showAddress(const SlotContext& context, const std::string& address) const;
  void showState(const SlotContext& context, const std::string& text) const;
  void showProgress(const SlotContext& context, int percent) const;

  const int m_number;
  net::HttpClient m_client;

  mutable std::mutex m_mutex;  // m_busy, m_record
  bool m_busy = false;
  std::shared_ptr<SlotRecord> m_record;
  // The slot's worker thread, kept from hand-out to hand-out; a hand-out made while a
  // released worker still ends its request waits for it. Last: it ends before the client.
  WorkPool m_runner{1};
};

// The crawl's clients as the main window owns them: the 15 slots and the start page's
// own client, which uses a smaller receive buffer.
class DownloadSlots {
 public:
  DownloadSlots();
  ~DownloadSlots();  // releases every slot and waits for the workers

  // Slot `number`, 1..kSlotCount.
  DownloadSlot& slot(int number) { return *m_slots.at(static_cast<std::size_t>(number - 1)); }
  net::HttpClient& pageClient() { return m_pageClient; }
  // The 16 clients that every start configures: the page client first, then the slots'.
  std::array<net::HttpClient*, kSlotCount + 1> allClients();

  bool anyBusy() const;
  // Stop: every slot becomes idle and its request ends; then waits for all workers.
  void releaseAllAndWait();
  FolderClaims& folderClaims() { return m_folderClaims; }

 private:
  FolderClaims m_folderClaims;  // outlives the workers
  std::array<std::unique_ptr<DownloadSlot>, kSlotCount> m_slots;
  net::HttpClient m_pageClient;
};

}  // namespace korvex::crawl
