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

// The folders of a file that do not exist yet, the deepest first, up to the project folder.
std::vector<std::string> missingFolders(const std::string& filePath, const std::string& projectFolder) {
  std::vector<std::string> missing;
  struct stat info {};
  for (std::string folder = FileFolder(filePath);
       folder.size() > projectFolder.size() && ::stat(folder.c_str(), &info) != 0; folder = FileFolder(folder))
    missing.push_back(folder);
  return missing;
}

// Whether the file's folder exists and a file may be made in it.
bool folderTakesFile(const std::string& filePath) {
  struct stat folder {};
  const std::string fileFolder = FileFolder(filePath);
  return ::stat(fileFolder.c_str(), &folder) == 0 && S_ISDIR(folder.st_mode) &&
         ::access(fileFolder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

bool DownloadSlot::takesSingleRequest(const SlotRecord& record, const SlotContext& context,
                                      const std::string* filePath) const {
  if (!context.singleRequest || filePath == nullptr) return false;
  return model::StoredFileSize(context.projectFolder, *context.queue, record.address) == 0;
}

bool DownloadSlot::runSingleRequest(SlotRecord& record, const SlotContext& context, const std::string& filePath) {
  // The file's folders are made before the request, and those made for it are taken
  // away again when it stores nothing: a failed request leaves no empty folder behind
  // (a folder another stream has filled meanwhile stays, as rmdir refuses it, and so
  // does one another stream has claimed for the file it waits to store).
  const FolderClaim claim(context.folderClaims, FileFolder(filePath));
  const std::vector<std::string> made = missingFolders(filePath, context.projectFolder);
  makeFileFolders(record, context);
  if (!folderTakesFile(filePath)) {
    claim.removeMade(made);
    return false;
  }

  bool noRoom = false;
  const net::BodyDecision decision = singleRequestDecision(record, context, noRoom);
  const net::HttpReply get = getIntoFolders(record, context, filePath, decision);
  if (!get.ok()) claim.removeMade(made);
  // A released slot's result is discarded.
  if (record.detached()) return true;
  record.getStartSec = -1.0;
  settleSingleRequest(record, context, filePath, get, noRoom);
  return true;
}

net::BodyDecision DownloadSlot::singleRequestDecision(SlotRecord& record, const SlotContext& context, bool& noRoom) {
  net::BodyDecision decision;
  // The HEAD of the other road follows a redirection only to mark the address failed;
  // here the redirection itself is the failing answer.
  decision.followRedirects = false;
  // Size limits are judged on the announced length, which compression would change:
  // compressed bodies are asked for only when the file type has no limit.
  decision.acceptEncoding = record.minKB == 0 && record.maxKB == 0;
  // A document whose announced length would take the disk below the run's limit is not
  // fetched: the run stops with the entry still waiting.
  decision.acceptBody = [&record, &context, &noRoom](const net::ResponseHead& head) {
    if (outsideSizeLimits(head.encoded ? -1 : head.contentLength, record)) {
      record.sizeRejected = true;
      return false;
    }
    noRoom = !roomFor(context, std::max<std::int64_t>(head.contentLength, 0));
    return !noRoom;
  };
  return decision;
}

net::HttpReply DownloadSlot::getIntoFolders(SlotRecord& record, const SlotContext& context, const std::string& filePath,
                                            const net::BodyDecision& decision) {
  // The crawl's time-out covers the wait for the answer as it covers a GET's first data.
  record.getStartSec = static_cast<double>(context.queue->counters().elapsedSec);
  net::HttpReply get = m_client.getToFile(record.address, filePath, decision, record.detach.get_token());
  if (!get.ok() && get.statusCode == 0 && get.status.error().code == ErrorCode::Io && !record.detached()) {
    // Another stream's failed request took an empty folder away between our making it
    // and our file: make it again, once.
    makeFileFolders(record, context);
    get = m_client.getToFile(record.address, filePath, decision, record.detach.get_token());
  }
  return get;
}

void DownloadSlot::settleSingleRequest(SlotRecord& record, const SlotContext& context, const std::string& filePath,
                                       const net::HttpReply& get, bool noRoom) {
  // As on the other road, the document counts as new once its size has passed, and the
  // transfer of its body has ended.
  if (get.bodyAccepted) {
    record.outcome = SlotOutcome::OutcomeNew;
    record.filePath = filePath;
    showProgress(context, 0);
  }
  if (get.bodyRefused && noRoom) {
    stopTheRun(record, RunStopCause::DiskLimit, context.texts.diskLimit);
    return;
  }
  if (get.bodyRefused) {
    finishRefused(record, context);
    return;
  }
  if (transferStopsTheRun(record, context, get)) return;
  if (!get.ok()) {
    // Before the body was let in, the failure is the HEAD's; after it, the GET's.
    giveUpOnAnswer(record, context, get, get.bodyAccepted ? context.texts.getFailed : context.texts.failed);
    return;
  }
  finishFetched(record, get);
}

}  // namespace korvex::crawl
