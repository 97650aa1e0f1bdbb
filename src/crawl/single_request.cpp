// The download slot's fast road: one GET per document instead of a HEAD and a GET. The
// GET's own response headers take the HEAD's decisions (error or redirection, size
// limits, abandoning a refused body at once), so the marks, texts and files are those of
// the two-request road. A stored file to compare keeps the two-request road: its HEAD
// decides whether anything is fetched at all.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "crawl/download_slot.h"
#include "model/url_queue.h"
#include "model/local_paths.h"

namespace korvex::crawl {
namespace {

// The size test of the two-request road on an announced length (none counts as 0).
bool outsideLimits(std::int64_t announced, std::int32_t minKB, std::int32_t maxKB) {
  announced = std::max<std::int64_t>(announced, 0);
  return (maxKB > 0 && announced > static_cast<std::int64_t>(maxKB) * 1024) ||
         announced < static_cast<std::int64_t>(minKB) * 1024;
}

std::string folderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, std::max<std::size_t>(slash, 1));
}

// The folders of a file that do not exist yet, the deepest first, up to the project folder.
std::vector<std::string> missingFolders(const std::string& filePath, const std::string& projectFolder) {
  std::vector<std::string> missing;
  struct stat info {};
  for (std::string folder = folderOf(filePath);
       folder.size() > projectFolder.size() && ::stat(folder.c_str(), &info) != 0; folder = folderOf(folder))
    missing.push_back(folder);
  return missing;
}

}  // namespace

bool DownloadSlot::takesSingleRequest(const SlotRecord& record, const SlotContext& context,
                                      const std::string* filePath) const {
  if (!context.singleRequest || filePath == nullptr) return false;
  return model::StoredFileSize(context.projectFolder, *context.queue, record.address) == 0;
}

bool DownloadSlot::runSingleRequest(SlotRecord& record, const SlotContext& context, const std::string& filePath) {
  const int row = m_number - 1;
  model::UrlQueue& queue = *context.queue;

  // The file's folders are made before the request, and those made for it are taken
  // away again when it stores nothing: a failed request leaves no empty folder behind
  // (a folder another stream has filled meanwhile stays, as rmdir refuses it).
  const std::vector<std::string> made = missingFolders(filePath, context.projectFolder);
  (void)model::EnsureLocalFolders(context.projectFolder, model::ToLocalPath(record.fileAddress, false));
  auto removeMadeFolders = [&made] {
    for (const auto& folder : made) ::rmdir(folder.c_str());
  };
  struct stat folder {};
  const std::string fileFolder = folderOf(filePath);
  if (::stat(fileFolder.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode) ||
      ::access(fileFolder.c_str(), W_OK | X_OK) != 0) {
    removeMadeFolders();
    return false;
  }

  net::BodyDecision decision;
  // The HEAD of the other road follows a redirection only to mark the address failed;
  // here the redirection itself is the failing answer.
  decision.followRedirects = false;
  // Size limits are judged on the announced length, which compression would change:
  // compressed bodies are asked for only when the file type has no limit.
  decision.acceptEncoding = record.minKB == 0 && record.maxKB == 0;
  // A document whose announced length would take the disk below the run's limit is not
  // fetched: the run stops with the entry still waiting.
  bool noRoom = false;
  decision.acceptBody = [&record, &context, &noRoom](const net::ResponseHead& head) {
    if (outsideLimits(head.encoded ? -1 : head.contentLength, record.minKB, record.maxKB)) {
      record.sizeRejected = true;
      return false;
    }
    noRoom = !roomFor(context, std::max<std::int64_t>(head.contentLength, 0));
    return !noRoom;
  };

  // The crawl's time-out covers the wait for the answer as it covers a GET's first data.
  record.getStartSec = static_cast<double>(queue.counters().elapsedSec);
  net::HttpReply get = m_client.getToFile(record.address, filePath, decision, record.detach.get_token());
  if (!get.ok() && get.statusCode == 0 && get.status.error().code == ErrorCode::Io && !record.detached()) {
    // Another stream's failed request took an empty folder away between our making it
    // and our file: make it again, once.
    (void)model::EnsureLocalFolders(context.projectFolder, model::ToLocalPath(record.fileAddress, false));
    get = m_client.getToFile(record.address, filePath, decision, record.detach.get_token());
  }

  if (!get.ok()) removeMadeFolders();
  // A released slot's result is discarded.
  if (record.detached()) return true;
  record.getStartSec = -1.0;
  // As on the other road, the document counts as new once its size has passed, and the
  // transfer of its body has ended.
  if (get.bodyAccepted) {
    record.outcome = SlotOutcome::OutcomeNew;
    record.filePath = filePath;
    UserInterface* ui = context.ui;
    ui->postToInterfaceThread([ui, row] { ui->setStreamProgress(row, 0); });
  }
  if (get.bodyRefused && noRoom) {
    stopTheRun(record, RunStopCause::DiskLimit, context.texts.diskLimit);
    return true;
  }
  if (get.bodyRefused) {
    finish(record, [&] { showState(context, context.texts.refused); });
    return true;
  }
  if (record.stopRun.load(std::memory_order_acquire)) return true;  // the disk limit ended it
  // A local write error is not the server's fault: the run stops, the entry waits.
  if (get.localWriteError) {
    stopTheRun(record, RunStopCause::LocalWriteError, context.texts.writeFailed + " " + get.status.error().describe());
    return true;
  }
  if (!get.ok()) {
    // Before the body was let in, the failure is the HEAD's; after it, the GET's. The
    // target of a redirection is offered as the HEAD road offers it.
    const bool timedOut = get.timedOut && !get.redirected;
    if (get.redirected && !get.location.empty()) queue.addNewRedirect(record.address, get.location);
    releaseByWorker(record, queue, timedOut ? model::kTimedOut : model::kFailed, [&] {
      ReportCertificateFailure(context, get.status);
      showState(context, timedOut           ? context.texts.timedOut
                         : get.bodyAccepted ? context.texts.getFailed
                                            : context.texts.failed);
    });
    return true;
  }
  record.storedSize = static_cast<std::int32_t>(static_cast<std::uint32_t>(get.bodyBytes));
  finish(record);
  return true;
}

}  // namespace korvex::crawl
