// The crawl's HTTP client over libcurl. Each client drives its easy handle through a
// private multi handle so that another thread can wake a waiting transfer at once.
#include "net/http_client.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "common/file_io.h"
#include "common/text.h"

namespace korvex::net {
namespace {

// libcurl's process-wide set-up, done once before the first handle exists.
void ensureCurlInitialised() {
  static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
  (void)initialised;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                           text.back() == '\n'))
    text.remove_suffix(1);
  return text;
}

// Errors of the local disk itself, not of the document's path: the run cannot go on.
bool isDiskFault(int err) { return err == ENOSPC || err == EDQUOT || err == EROFS || err == EIO || err == EFBIG; }

// The folder of a path, for the temporary file that must lie on the same file system.
std::string folderOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The transfer ended because the peer's certificate could not be trusted (or the named
// CA file could not be read): a failure the user can act on, told apart from the rest.
bool certificateRefused(CURLcode result) {
  return result == CURLE_PEER_FAILED_VERIFICATION || result == CURLE_SSL_CACERT_BADFILE ||
         result == CURLE_SSL_ISSUER_ERROR || result == CURLE_SSL_PINNEDPUBKEYNOTMATCH;
}

// libcurl's words for body bytes past the announced length (7.x "Excess found in a read",
// 8.x "Excess found writing body") and past the last chunk. It cuts them off itself and
// reports no error, so its informational text is the only sign of them.
bool tellsOfExcessBody(std::string_view text) {
  return text.find("Excess found") != std::string_view::npos ||
         text.find("Leftovers after chunking") != std::string_view::npos;
}

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

}  // namespace

std::string originOf(const std::string& url) {
  std::unique_ptr<CURLU, UrlDeleter> handle(curl_url());
  if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return {};
  std::string origin;
  for (CURLUPart part : {CURLUPART_SCHEME, CURLUPART_HOST, CURLUPART_PORT}) {
    char* text = nullptr;
    if (curl_url_get(handle.get(), part, &text, CURLU_DEFAULT_PORT) != CURLUE_OK) return {};
    origin += toLowerAscii(text);
    origin += part == CURLUPART_SCHEME ? "://" : part == CURLUPART_HOST ? ":" : "";
    curl_free(text);
  }
  return origin;
}

// State of one request, reached from libcurl's callbacks.
struct HttpClient::Transfer {
  HttpClient* client = nullptr;
  std::stop_token stop;
  ProgressHandler progress;
  int fd = -1;                 // body file of a GET, -1 for a HEAD
  std::string path;            // the target, for error texts
  std::optional<Error> writeError;
  bool badStatus = false;      // the body of a non-2xx response was refused
  bool cancelled = false;      // a callback ended the transfer for a stop or disconnect
  bool excessBody = false;     // the server sent more body than it announced
  bool inRedirection = false;  // the response being read is a 3xx
  bool locationTaken = false;
  std::string location;
  std::string lastUrl;          // the address of the last response
  bool basicChallenge = false;  // the last response asked for basic authentication
  const BodyDecision* decision = nullptr;  // a GET that decides on its headers
  ResponseHead head;            // the response being read, for the decision
  bool bodyAccepted = false;
  bool bodyRefused = false;
  std::int64_t bodyBytes = 0;
  char errorText[CURL_ERROR_SIZE] = {};

  bool stopRequested() const {
    return stop.stop_requested() || client->m_disconnected.load(std::memory_order_acquire);
  }
};

HttpClient::HttpClient() {
  ensureCurlInitialised();
  m_easy.reset(curl_easy_init());
  m_multi.reset(curl_multi_init());
  std::string accept = std::string("Accept: ") + kAcceptHeader;
  m_headers.reset(curl_slist_append(nullptr, accept.c_str()));
  // HTTP/1.0 closes the connection after every response unless both sides agree to keep
  // it: with it kept, a document's HEAD and GET and the stream's next hand-outs share one
  // connection to the server instead of opening one each.
  if (m_headers && !curl_slist_append(m_headers.get(), "Connection: keep-alive")) m_headers.reset();
  if (!m_easy || !m_multi || !m_headers) throw std::runtime_error("libcurl could not create a handle");

  CURL* easy = m_easy.get();
  // Fixed for the client's life.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");  // cookie engine on, cookies in memory
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, m_headers.get());
  curl_easy_setopt(easy, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
  curl_easy_setopt(easy, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
  curl_easy_setopt(easy, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC));
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HttpClient::onHeader);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpClient::onBody);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &HttpClient::onProgress);
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  // The informational texts come to `onDebug` (never to stderr): the only road by which
  // libcurl tells of a body longer than its announced length.
  curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, &HttpClient::onDebug);
  curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);
  char* defaultStore = nullptr;
  if (curl_easy_getinfo(easy, CURLINFO_CAINFO, &defaultStore) == CURLE_OK && defaultStore != nullptr)
    m_defaultCaFile = defaultStore;
  defaultStore = nullptr;
  if (curl_easy_getinfo(easy, CURLINFO_CAPATH, &defaultStore) == CURLE_OK && defaultStore != nullptr)
    m_defaultCaPath = defaultStore;
}

HttpClient::~HttpClient() = default;

void HttpClient::setSettings(const HttpClientSettings& settings) {
  std::lock_guard guard(m_settingsMutex);
  if (settings.login != m_settings.login || settings.password != m_settings.password ||
      settings.loginOrigins != m_settings.loginOrigins)
    m_loginChanged = true;
  m_settings = settings;
}

HttpClientSettings HttpClient::settings() const {
  std::lock_guard guard(m_settingsMutex);
  return m_settings;
}

void HttpClient::setUserAgent(const std::string& userAgent) {
  std::lock_guard guard(m_settingsMutex);
  m_settings.userAgent = userAgent;
}

void HttpClient::setReferrer(const std::string& referrer) {
  std::lock_guard guard(m_settingsMutex);
  m_settings.referrer = referrer;
}

void HttpClient::setProgressHandler(ProgressHandler handler) {
  std::lock_guard guard(m_settingsMutex);
  m_progress = std::move(handler);
}

Status HttpClient::applySettings(const HttpClientSettings& s, bool sendLogin) {
  CURL* easy = m_easy.get();
  auto text = [](const std::string& value) { return value.empty() ? nullptr : value.c_str(); };
  CURLcode rc = CURLE_OK;
  auto set = [&](CURLoption option, auto value) {
    if (rc == CURLE_OK) rc = curl_easy_setopt(easy, option, value);
  };
  set(CURLOPT_USERAGENT, text(s.userAgent));
  set(CURLOPT_REFERER, text(s.referrer));
  // An empty proxy text also keeps libcurl from taking a proxy from the environment.
  set(CURLOPT_PROXY, s.proxyHost.c_str());
  set(CURLOPT_PROXYPORT, s.proxyHost.empty() ? 0L : s.proxyPort);
  set(CURLOPT_PROXYUSERNAME, s.proxyHost.empty() ? nullptr : text(s.proxyLogin));
  set(CURLOPT_PROXYPASSWORD, s.proxyHost.empty() || s.proxyLogin.empty() ? nullptr : s.proxyPassword.c_str());
  set(CURLOPT_USERNAME, sendLogin ? text(s.login) : nullptr);
  set(CURLOPT_PASSWORD, sendLogin && !s.login.empty() ? s.password.c_str() : nullptr);
  // libcurl 7.88 refuses a new receive buffer once a transfer has left its buffer behind
  // (a malformed address does): the size is set only when it changes, and a refusal keeps
  // the size in force, which only costs speed. No option may fail every later request.
  if (s.receiveBuffer != m_appliedReceiveBuffer &&
      curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, s.receiveBuffer) == CURLE_OK)
    m_appliedReceiveBuffer = s.receiveBuffer;
  set(CURLOPT_LOW_SPEED_LIMIT, s.stallLimitSeconds > 0 ? kMinimumTransferRate : 0L);
  set(CURLOPT_LOW_SPEED_TIME, s.stallLimitSeconds > 0 ? s.stallLimitSeconds : 0L);
  const long connectMs = s.connectTimeoutMs > 0 ? s.connectTimeoutMs : std::max(s.stallLimitSeconds, 0L) * 1000;
  set(CURLOPT_CONNECTTIMEOUT_MS, connectMs);
  set(CURLOPT_CAINFO, s.caFile.empty() ? text(m_defaultCaFile) : s.caFile.c_str());
  set(CURLOPT_CAPATH, s.caFile.empty() ? text(m_defaultCaPath) : nullptr);
  set(CURLOPT_SSL_VERIFYPEER, s.acceptBadCertificates ? 0L : 1L);
  set(CURLOPT_SSL_VERIFYHOST, s.acceptBadCertificates ? 0L : 2L);
  if (rc != CURLE_OK)
    return makeError(ErrorCode::Unsupported, std::string("HTTP client setting refused: ") + curl_easy_strerror(rc));
  return Status::success();
}

void HttpClient::wake() { curl_multi_wakeup(m_multi.get()); }

void HttpClient::disconnect() {
  std::lock_guard guard(m_runningMutex);
  if (!m_running) return;
  m_disconnected.store(true, std::memory_order_release);
  wake();
}

void HttpClient::clearCookies() {
  std::lock_guard guard(m_requestMutex);
  curl_easy_setopt(m_easy.get(), CURLOPT_COOKIELIST, "ALL");
}

HttpReply HttpClient::head(const std::string& url, std::stop_token stop) {
  std::lock_guard guard(m_requestMutex);
  return execute(url, -1, {}, std::move(stop));
}

HttpReply HttpClient::getToFile(const std::string& url, const std::string& path, std::stop_token stop) {
  return getToFile(url, path, BodyDecision{}, std::move(stop));
}

HttpReply HttpClient::getToFile(const std::string& url, const std::string& path, const BodyDecision& decision,
                                std::stop_token stop) {
  std::lock_guard guard(m_requestMutex);
  HttpReply reply;
  if (stop.stop_requested()) {
    reply.status = makeError(ErrorCode::Cancelled, "The transfer was disconnected", url);
    return reply;
  }

  // A hidden name in the target's folder keeps the rename on one file system and stays
  // short whatever the target's own name is.
  // The process id lets a later opening tell a partial file of a killed run from one
  // still being written.
  std::string temp = folderOf(path) + "/.kx-part-" + std::to_string(::getpid()) + "-XXXXXX";
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    reply.status = ioError("Cannot create file", path, err);
    reply.localWriteError = isDiskFault(err);
    return reply;
  }
  // Downloaded documents are plain data: readable by all, never executable.
  ::fchmod(fd, 0644);

  m_bodyDecision = &decision;
  if (!decision.followRedirects) curl_easy_setopt(m_easy.get(), CURLOPT_FOLLOWLOCATION, 0L);
  if (decision.acceptEncoding) curl_easy_setopt(m_easy.get(), CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
  reply = execute(url, fd, path, std::move(stop));
  m_bodyDecision = nullptr;
  curl_easy_setopt(m_easy.get(), CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(m_easy.get(), CURLOPT_ACCEPT_ENCODING, nullptr);

  bool closed = ::close(fd) == 0;
  if (reply.ok() && !closed) {
    const int err = errno;
    reply.status = ioError("Cannot write file", path, err);
    reply.localWriteError = isDiskFault(err);
  }
  if (reply.ok() && ::rename(temp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    reply.status = ioError("Cannot replace file", path, err);
    reply.localWriteError = isDiskFault(err);
  }
  if (!reply.ok()) ::unlink(temp.c_str());
  return reply;
}

HttpReply HttpClient::execute(const std::string& url, int fd, const std::string& path, std::stop_token stop) {
  HttpClientSettings settings;
  ProgressHandler progress;
  {
    std::lock_guard guard(m_settingsMutex);
    settings = m_settings;
    progress = m_progress;
    if (m_loginChanged) m_loginOrigins.clear();
    m_loginChanged = false;
  }
  // The project's log-in goes only to the project's own servers, and to them only once
  // they asked for it: a crawl visits many, and any of them may ask.
  const std::string origin = originOf(url);
  const bool hasLogin = !settings.login.empty() && settings.loginOrigins.count(origin) > 0;
  bool sendLogin = hasLogin && m_loginOrigins.count(origin) > 0;
  for (int attempt = 0;; ++attempt) {
    Transfer transfer;
    transfer.fd = fd;
    transfer.path = path;
    transfer.progress = progress;
    transfer.decision = m_bodyDecision;
    if (fd >= 0 && attempt > 0 && (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0)) {
      HttpReply failed;
      failed.status = ioError("Cannot write file", path, errno);
      return failed;
    }
    HttpReply reply = perform(url, settings, sendLogin, transfer, stop);
    if (attempt == 0 && hasLogin && !sendLogin && reply.statusCode == 401 && transfer.basicChallenge &&
        !reply.cancelled()) {
      std::string challenger = originOf(transfer.lastUrl.empty() ? url : transfer.lastUrl);
      if (!challenger.empty() && settings.loginOrigins.count(challenger) > 0) m_loginOrigins.insert(challenger);
      if (challenger == origin) {
        sendLogin = true;
        continue;
      }
    }
    return reply;
  }
}

// How libcurl's part of a request ended.
struct HttpClient::TransferEnd {
  CURLcode result = CURLE_OK;
  bool finished = false;  // libcurl said the transfer is done, or it could not begin
  bool started = false;   // libcurl resets the handle's transfer facts on the first perform
};

HttpReply HttpClient::perform(const std::string& url, const HttpClientSettings& settings, bool sendLogin,
                              Transfer& transfer, std::stop_token stop) {
  HttpReply reply;
  reply.status = applySettings(settings, sendLogin);
  if (!reply.ok()) return reply;
  attachTransfer(url, transfer, stop);
  setRunning(true, transfer);
  const TransferEnd end = driveTransfer(transfer, stop);
  setRunning(false, transfer);
  if (stop.stop_requested()) transfer.cancelled = true;
  const long redirects = end.started ? readResponseFacts(reply, transfer) : 0;
  detachTransfer();
  completeReply(url, transfer, end, redirects, reply);
  return reply;
}

void HttpClient::attachTransfer(const std::string& url, Transfer& transfer, std::stop_token stop) {
  CURL* easy = m_easy.get();
  if (transfer.fd >= 0)
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  else
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  transfer.client = this;
  transfer.stop = std::move(stop);
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);
  curl_easy_setopt(easy, CURLOPT_DEBUGDATA, &transfer);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.errorText);
}

// The handle keeps no pointer into a transfer that has ended.
void HttpClient::detachTransfer() {
  CURL* easy = m_easy.get();
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, nullptr);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, nullptr);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, nullptr);
  curl_easy_setopt(easy, CURLOPT_DEBUGDATA, nullptr);
}

// While running, `disconnect` may end the transfer; a disconnect that came while it ran
// cancels it even when libcurl had finished by then.
void HttpClient::setRunning(bool running, Transfer& transfer) {
  std::lock_guard guard(m_runningMutex);
  m_running = running;
  if (running)
    m_disconnected.store(false, std::memory_order_release);
  else if (m_disconnected.load(std::memory_order_acquire))
    transfer.cancelled = true;
}

HttpClient::TransferEnd HttpClient::driveTransfer(Transfer& transfer, const std::stop_token& stop) {
  CURL* easy = m_easy.get();
  CURLM* multi = m_multi.get();
  TransferEnd end;
  if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
    end.result = CURLE_FAILED_INIT;
    end.finished = true;
  }
  std::stop_callback onStop(stop, [this] { wake(); });
  while (!end.finished) {
    if (transfer.stopRequested()) {
      transfer.cancelled = true;
      break;
    }
    int running = 0;
    end.started = true;
    if (curl_multi_perform(multi, &running) != CURLM_OK) {
      end.result = CURLE_FAILED_INIT;
      break;
    }
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
      if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) {
        end.result = msg->data.result;
        end.finished = true;
      }
    }
    if (end.finished || running == 0) {
      end.finished = true;
      break;
    }
    // The wait ends on network activity, on libcurl's own timers or on a wake-up
    // from `disconnect` or the stop token.
    curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
  }
  curl_multi_remove_handle(multi, easy);
  return end;
}

long HttpClient::readResponseFacts(HttpReply& reply, Transfer& transfer) {
  CURL* easy = m_easy.get();
  long redirects = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &reply.statusCode);
  curl_easy_getinfo(easy, CURLINFO_REDIRECT_COUNT, &redirects);
  char* last = nullptr;
  if (curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &last) == CURLE_OK && last != nullptr) transfer.lastUrl = last;
  curl_off_t length = -1;
  if (curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK) reply.contentLength = length;
  return redirects;
}

void HttpClient::completeReply(const std::string& url, const Transfer& transfer, const TransferEnd& end, long redirects,
                               HttpReply& reply) {
  // A GET that does not follow redirections ends on the 3xx itself.
  const bool unfollowed = reply.statusCode >= 300 && reply.statusCode <= 399 && transfer.locationTaken;
  reply.redirected = redirects > 0 || end.result == CURLE_TOO_MANY_REDIRECTS || unfollowed;
  if (reply.redirected) reply.location = transfer.location;
  reply.bodyBytes = transfer.bodyBytes;
  reply.timedOut = !transfer.cancelled && end.result == CURLE_OPERATION_TIMEDOUT;
  reply.localWriteError = !transfer.cancelled && transfer.writeError.has_value();
  reply.bodyAccepted = transfer.bodyAccepted;
  reply.bodyRefused = transfer.bodyRefused;
  reply.status = replyStatus(url, transfer, end, reply.statusCode);
}

// The first reason, in order of weight, why the request did not deliver what it asked.
Status HttpClient::replyStatus(const std::string& url, const Transfer& transfer, const TransferEnd& end,
                               long statusCode) {
  if (transfer.cancelled) return makeError(ErrorCode::Cancelled, "The transfer was disconnected", url);
  if (transfer.bodyRefused) return makeError(ErrorCode::Refused, "The response's body was turned away", url);
  if (transfer.writeError) return *transfer.writeError;
  if (!end.finished && end.result == CURLE_OK)
    return makeError(ErrorCode::Network, "The transfer could not be run", url);
  if (end.result != CURLE_OK && !transfer.badStatus) {
    std::string text = curl_easy_strerror(end.result);
    std::string_view detail = trimmed(transfer.errorText);
    if (!detail.empty()) text += " (" + std::string(detail) + ")";
    // A refused certificate carries libcurl's reason alone: the crawl puts it into the
    // sentence of the user's language that says what happened.
    return certificateRefused(end.result) ? makeError(ErrorCode::Certificate, text, url)
                                          : makeError(ErrorCode::Network, text, url);
  }
  if (statusCode < 200 || statusCode > 299)
    return makeError(ErrorCode::Network, "The server answered with status " + std::to_string(statusCode), url);
  // The announced length was a lie: what was cut off at it is no whole document.
  if (transfer.excessBody && transfer.fd >= 0)
    return makeError(ErrorCode::Network, "The server sent more than the length it announced", url);
  return Status::success();
}

std::size_t HttpClient::onHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  std::size_t bytes = size * count;
  if (transfer == nullptr) return bytes;
  std::string_view line(data, bytes);
  if (line.size() >= 5 && line.substr(0, 5) == "HTTP/") {
    // A status line begins the next response of the request (after a redirection).
    auto space = line.find(' ');
    transfer->inRedirection = space != std::string_view::npos && space + 1 < line.size() && line[space + 1] == '3';
    transfer->basicChallenge = false;
    transfer->head = ResponseHead{};
    if (space != std::string_view::npos) {
      std::string_view code = line.substr(space + 1, 3);
      std::from_chars(code.data(), code.data() + code.size(), transfer->head.statusCode);
    }
    return bytes;
  }
  if (trimmed(line).empty()) {
    // The end of a response's headers: a GET that decides does so now, before its body.
    const long status = transfer->head.statusCode;
    if (transfer->decision && transfer->decision->acceptBody && status >= 200 && status <= 299 && !transfer->bodyAccepted) {
      if (!transfer->decision->acceptBody(transfer->head)) {
        transfer->bodyRefused = true;
        return 0;  // ends the transfer at once (CURLE_WRITE_ERROR)
      }
      transfer->bodyAccepted = true;
    }
    return bytes;
  }
  auto colon = line.find(':');
  if (colon == std::string_view::npos) return bytes;
  std::string_view name = trimmed(line.substr(0, colon));
  std::string_view value = trimmed(line.substr(colon + 1));
  if (equalsIgnoreCaseAscii(name, "www-authenticate") && value.size() >= 5 &&
      equalsIgnoreCaseAscii(value.substr(0, 5), "basic"))
    transfer->basicChallenge = true;
  if (equalsIgnoreCaseAscii(name, "content-length")) {
    std::int64_t length = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), length);
    if (ec == std::errc() && end == value.data() + value.size() && length >= 0) transfer->head.contentLength = length;
  }
  if (equalsIgnoreCaseAscii(name, "content-encoding") && !equalsIgnoreCaseAscii(value, "identity"))
    transfer->head.encoded = true;
  if (transfer->inRedirection && !transfer->locationTaken && equalsIgnoreCaseAscii(name, "location")) {
    transfer->location = std::string(value);
    transfer->locationTaken = true;
  }
  return bytes;
}

std::size_t HttpClient::onBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  std::size_t bytes = size * count;
  if (transfer == nullptr || transfer->fd < 0) return bytes;
  if (transfer->stopRequested()) {
    transfer->cancelled = true;
    return CURL_WRITEFUNC_ERROR;
  }
  CURL* easy = transfer->client->m_easy.get();
  if (transfer->bodyBytes == 0) {
    // The body of an error response is never stored.
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299) {
      transfer->badStatus = true;
      return CURL_WRITEFUNC_ERROR;
    }
  }
  if (!writeAll(transfer->fd, std::string_view(data, bytes))) {
    transfer->writeError = ioError("Cannot write file", transfer->path, errno);
    return CURL_WRITEFUNC_ERROR;
  }
  transfer->bodyBytes += static_cast<std::int64_t>(bytes);
  if (transfer->progress) {
    curl_off_t total = -1;
    // An encoded body's announced length is not that of the decoded bytes counted here.
    const bool decoded = transfer->decision && transfer->decision->acceptEncoding && transfer->head.encoded;
    if (!decoded) curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
    transfer->progress(transfer->bodyBytes, total);
  }
  return bytes;
}

int HttpClient::onDebug(CURL*, curl_infotype type, char* data, std::size_t size, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  if (transfer != nullptr && type == CURLINFO_TEXT && tellsOfExcessBody(std::string_view(data, size)))
    transfer->excessBody = true;
  return 0;
}

int HttpClient::onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* transfer = static_cast<Transfer*>(user);
  if (transfer != nullptr && transfer->stopRequested()) {
    transfer->cancelled = true;
    return 1;  // ends the transfer with CURLE_ABORTED_BY_CALLBACK
  }
  return 0;
}

}  // namespace korvex::net
