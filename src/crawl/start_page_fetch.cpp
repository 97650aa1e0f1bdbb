// FetchStartPage: the start document fetched with the page client, made the queue's first
// entry, "_start.htm" written, and the page tokenized (its first tag switches the
// dispatcher on); a redirected start address rewrites the project and starts again.
#include <chrono>
#include <future>
#include <thread>

#include "analysis/document_analysis.h"
#include "analysis/url_resolution.h"
#include "common/file_io.h"
#include "common/language_texts.h"
#include "crawl/crawl_engine_impl.h"
#include "crawl/start_page.h"
#include "model/local_paths.h"

namespace korvex::crawl {

void CrawlEngine::Impl::fetchStartPage() {
  project::ProjectSettings& project = env.project;

  // The start page's path and folders.
  const std::string relative = model::ToLocalPath(project.startUrl, project.autoSub);
  const bool contained = model::IsContainedPath(relative);
  const std::string path = project.projectFolder + "/" + relative;
  if (contained) (void)model::EnsureLocalFolders(project.projectFolder, relative);
  const net::HttpReply reply = requestStartPage(path, contained);
  const auto size = static_cast<std::int32_t>(static_cast<std::uint32_t>(reply.bodyBytes));

  // Stopped by the user while the request ran: a plain Stop, without the failure warning.
  if (startPageStopped) {
    startPageStopped = false;
    redirectsInARow = 0;
    stop();
    return;
  }

  // A redirection restarts the run with the new address.
  if (reply.redirected && !reply.location.empty()) {
    startPageRedirect = true;
    followStartPageRedirect(reply.location);
    return;
  }
  if (!reply.ok()) {
    reportStartPageFailure(reply.status);
    return;
  }

  redirectsInARow = 0;
  startPageSuccess = true;
  env.ui.setStatusPanel(1, text(texts::kDownloading));
  makeStartEntry();
  env.ui.addDownloadedFile(project.startUrl, path, size);
  countStoredBytes(size);
  env.queue.addOnDisk(project.startUrl);
  // The index page that points at the stored start page.
  writeStartPageIndex(path);
  analyseStartPage(path, relative);
}

net::HttpReply CrawlEngine::Impl::requestStartPage(const std::string& path, bool contained) {
  // The download, with the next user agent when they rotate.
  if (env.project.morphing) slots.pageClient().setUserAgent(std::string(rotation.next()));
  if (contained) return fetchStartDocument(path);
  net::HttpReply refused;
  refused.status = makeError(ErrorCode::Refused, "The start page would lie outside the project folder", path);
  return refused;
}

void CrawlEngine::Impl::reportStartPageFailure(const Status& status) {
  startPageSuccess = false;
  startPageFailed = true;
  redirectsInARow = 0;
  stop();
  lastRunMessage = text(texts::kTheStartPageCouldNotBe);
  // A refused certificate says so: the general text alone would send the user looking
  // for a network fault.
  if (status.error().code == ErrorCode::Certificate)
    lastRunMessage += "\r\n" + CertificateFailureText(status.error(), workerTexts);
  env.ui.showMessage(MessageKind::Warning, lastRunMessage, MessageButtons::Ok);
}

void CrawlEngine::Impl::makeStartEntry() {
  // The queue becomes the start entry, done.
  model::UrlQueue& queue = env.queue;
  const std::string entry = analysis::ResolveDotSegments(env.project.startUrl);
  if (queue.count() == 0) {
    queue.appendRaw(entry, model::kDone);
  } else {
    queue.setAddress(0, entry);
    queue.setMark(0, model::kDone);
  }
  // The required addresses of a project that never ran (they were set before there was
  // a queue to add them to) wait behind the start entry.
  for (const std::string& address : env.project.requiredList)
    if (!address.empty() && !queue.find(address)) queue.appendRaw(address, model::kWaiting);
  cursor.invalidate();
}

void CrawlEngine::Impl::analyseStartPage(const std::string& path, const std::string& relative) {
  // A page is tokenized; its first tag switches the dispatcher on.
  project::ProjectSettings& project = env.project;
  analysis::StoredDocument document{path, relative, project.startUrl, analysis::PageOrigin::StartPage};
  if (pageTypes.contains(analysis::AnalysisExtension(relative))) {
    auto outcome = analysis::AnalyseStoredDocument(document, pageTypes.text(), project, startParser,
                                                   startHandler, offerer);
    if (!outcome.status) env.ui.showMessage(MessageKind::Error, outcome.status.error().describe(), MessageButtons::Ok);
    // A page without any tag still gives the dispatcher its chance to end the crawl.
    if (running && !dispatcherOn) setDispatcher(true);
    return;
  }

  // Not a page: nothing else will be found.
  env.ui.setStatusPanel(1, text(texts::kDownloadFinished));
  stalled = true;
  lastRunMessage = text(texts::kDownloadFinished);
  env.ui.showMessage(MessageKind::Information, text(texts::kDownloadFinished), MessageButtons::Ok);
}

net::HttpReply CrawlEngine::Impl::fetchStartDocument(const std::string& path) {
  net::HttpClient& client = slots.pageClient();
  startPageStop = std::stop_source();
  startPageStopped = false;
  fetchingStartPage = true;
  std::promise<net::HttpReply> promise;
  std::future<net::HttpReply> done = promise.get_future();
  std::thread request([&client, &promise, url = env.project.startUrl, path, stop = startPageStop.get_token()] {
    promise.set_value(client.getToFile(url, path, stop));
  });
  // The interface thread stays responsive: the front end handles its events (a Stop
  // ends the request through the stop source) until the request returns.
  while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) env.ui.processPendingMessages();
  request.join();
  fetchingStartPage = false;
  return done.get();
}

void CrawlEngine::Impl::followStartPageRedirect(const std::string& target) {
  project::ProjectSettings& project = env.project;
  if (++redirectsInARow > kMaxStartPageRedirects) {
    redirectsInARow = 0;
    startPageFailed = true;
    const std::string message = "The start address " + project.startUrl + " was redirected " +
                                std::to_string(kMaxStartPageRedirects) +
                                " times in a row; the run was stopped. Last target: " + target;
    stopWithMessage(message);
    return;
  }
  const StartAddress address = RedirectedStartAddress(project.startUrl, target);
  project.startUrl = address.url;
  project.autoSub = address.autoSub;
  if (auto s = RewriteStartAddress(project.projectPath, address); !s) {
    stop();
    lastRunMessage = s.error().describe();
    env.ui.showMessage(MessageKind::Error, s.error().describe(), MessageButtons::Ok);
    return;
  }
  stop();
  if (env.reopenProject && !env.reopenProject()) {
    lastRunMessage = "The project could not be opened again after its start address changed";
    return;
  }
  (void)start(false);
}

void CrawlEngine::Impl::writeStartPageIndex(const std::string& storedPage) {
  const std::string indexPath = StartPageIndexPath(env.project.projectFolder, storedPage);
  if (auto s = writeFileAtomically(indexPath, StartPageIndexText(env.project.projectPath, storedPage)); !s)
    env.ui.showMessage(MessageKind::Error, s.error().describe(), MessageButtons::Ok);
}

}  // namespace korvex::crawl
