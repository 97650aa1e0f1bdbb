// One HTTP client of the crawl (a download slot's or the start page's): a libcurl easy
// handle configured as the crawl needs it, with HEAD, GET into a file, and a disconnect
// that other threads may call while a request runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <stop_token>
#include <string>

#include <curl/curl.h>

#include "common/result.h"

namespace korvex::net {

// Redirections a client follows for one request before it gives up.
inline constexpr long kMaxRedirects = 15;
// Receive buffers: the slots' clients and the start page's client.
inline constexpr long kSlotReceiveBuffer = 10240;
inline constexpr long kPageReceiveBuffer = 1024;
inline constexpr const char* kAcceptHeader = "text/html, */*";
// Bytes a second below which a request counts as stalled once the stall limit has passed
// at that pace: a server that trickles a byte now and then to keep the connection open
// holds a stream no longer than one that sends nothing. 1 KiB/s is far below any link in
// use (a dial-up modem gives 5 KiB/s), so no real download is cut by it.
inline constexpr long kMinimumTransferRate = 1024;

// What one request ended with. Every field is filled whether or not the request
// succeeded: a redirect followed by an error status still reports the redirect.
struct HttpReply {
  Status status;                    // success, or why the request failed
  long statusCode = 0;              // status of the last response, 0 when none arrived
  std::int64_t contentLength = -1;  // announced length of the last response, -1 when none
  bool timedOut = false;            // nothing arrived for the stall limit (or the connection took that long)
  bool localWriteError = false;     // the body could not be written to the local file
  bool redirected = false;          // the client followed (or tried to follow) a redirection, or
                                    // was answered by one it was told not to follow
  std::string location;             // Location header of the first redirection, as sent
  std::int64_t bodyBytes = 0;       // body bytes received (and, for a GET, written)
  // A GET with a body decision (`BodyDecision`): the decision let the body in, or turned
  // it away (the transfer then ended at once and nothing was stored).
  bool bodyAccepted = false;
  bool bodyRefused = false;

  bool ok() const { return status.ok(); }
  bool cancelled() const { return !status.ok() && status.error().code == ErrorCode::Cancelled; }
};

// The origins ("scheme://host:port", as `originOf` gives them) that may receive the
// project's log-in.
using LoginOrigins = std::set<std::string>;

// "scheme://host:port" of an address, lower-case, with the scheme's port when none is
// given; "" when the address cannot be read.
std::string originOf(const std::string& url);

// Settings of a client. The values the crawl sets at each start and at each hand-out.
struct HttpClientSettings {
  std::string userAgent;       // empty: no User-Agent header
  std::string referrer;        // empty: no Referer header
  std::string proxyHost;       // empty: no proxy (the environment's proxy is never used)
  long proxyPort = 0;          // 0: the proxy's default port
  std::string proxyLogin;      // sent with basic proxy authentication when not empty
  std::string proxyPassword;
  // Server basic authentication, sent only in answer to a challenge (401) from one of
  // `loginOrigins`, and never to another server: a crawl visits many servers, and the
  // project's log-in belongs to the project's own.
  std::string login;
  std::string password;
  LoginOrigins loginOrigins;
  long receiveBuffer = kSlotReceiveBuffer;
  // Seconds without any received byte (or slower than `kMinimumTransferRate` all along)
  // after which a request fails as timed out, in every phase (connecting, waiting for the
  // headers or the first byte, between bytes); 0 for no limit. The crawl sets its
  // [Time out] here.
  long stallLimitSeconds = 0;
  // Milliseconds allowed for making the connection; 0: the stall limit, else libcurl's default.
  long connectTimeoutMs = 0;
  // HTTPS: the peer's certificate is verified against the system's certificate store, or
  // against the certificates of this PEM file when it is named (a company proxy's own
  // authority, a test's). `acceptBadCertificates` turns the verification off: the
  // project's explicit choice for a site whose certificate fails.
  std::string caFile;
  bool acceptBadCertificates = false;
};

// What the headers of a GET's final 2xx response announced, before any body byte.
struct ResponseHead {
  long statusCode = 0;
  std::int64_t contentLength = -1;  // -1 when none was announced
  bool encoded = false;             // a Content-Encoding other than identity: the length is the encoded one
};

// A GET that decides on its response's headers whether the body is wanted, so that one
// request does what a HEAD and a GET do. A response that is not 2xx (a redirection too,
// when redirections are not followed) fails the request as before, without a decision.
struct BodyDecision {
  // Called once on the requesting thread with the final 2xx response's headers; false
  // turns the body away: the transfer ends at once and nothing is stored.
  std::function<bool(const ResponseHead&)> acceptBody;
  bool followRedirects = true;
  // Sends "Accept-Encoding: gzip, deflate"; the body is stored decoded.
  bool acceptEncoding = false;
};

// Called on the requesting thread whenever body data has arrived: bytes received so far
// in this response and the announced length (-1 when none was announced).
using ProgressHandler = std::function<void(std::int64_t received, std::int64_t total)>;

// Threads: requests (`head`, `getToFile`) run on the caller's thread and are serialised:
// a request waits for one still running on another thread to end. Settings may be
// changed from any thread at any time; a request uses the settings in force when it
// begins. `disconnect` may be called from any thread.
class HttpClient {
 public:
  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  void setSettings(const HttpClientSettings& settings);
  HttpClientSettings settings() const;
  void setUserAgent(const std::string& userAgent);
  void setReferrer(const std::string& referrer);
  // Handler for body progress; replaces the previous one from the next request on (a
  // request under way keeps the handler it began with).
  void setProgressHandler(ProgressHandler handler);

  // Sends a HEAD request (HTTP/1.0, redirections followed). Fails when the final status
  // is not 2xx, on any transfer error, or when stopped or disconnected (Cancelled).
  HttpReply head(const std::string& url, std::stop_token stop = {});

  // Sends a GET request and stores the body at `path`. The body goes to a temporary file
  // beside `path` that replaces `path` (mode 0644) only when the whole transfer
  // succeeded; on any failure the temporary file is removed and `path` is left as it
  // was. A response whose status is not 2xx stores nothing, nor one whose body is longer
  // or shorter than its announced length.
  HttpReply getToFile(const std::string& url, const std::string& path, std::stop_token stop = {});
  // The same with a decision on the response's headers before the body is stored.
  HttpReply getToFile(const std::string& url, const std::string& path, const BodyDecision& decision,
                      std::stop_token stop = {});

  // Ends the request under way, if any, promptly: it returns with a Cancelled status.
  // To cancel a request that may not have begun yet, pass a stop token instead.
  void disconnect();

  // Forgets every cookie received so far.
  void clearCookies();

 private:
  struct Transfer;
  struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
  };
  struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
  };
  struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
  };

  // Runs a request, once more with the log-in when its server asks for it.
  HttpReply execute(const std::string& url, int fd, const std::string& path, std::stop_token stop);
  // One request on the handle: settings, the libcurl transfer, the reply.
  HttpReply perform(const std::string& url, const HttpClientSettings& settings, bool sendLogin,
                    Transfer& transfer, std::stop_token stop);
  // The steps of `perform`.
  struct TransferEnd;
  void attachTransfer(const std::string& url, Transfer& transfer, std::stop_token stop);
  void detachTransfer();
  void setRunning(bool running, Transfer& transfer);
  TransferEnd driveTransfer(Transfer& transfer, const std::stop_token& stop);
  long readResponseFacts(HttpReply& reply, Transfer& transfer);
  static void completeReply(const std::string& url, const Transfer& transfer, const TransferEnd& end, long redirects,
                            HttpReply& reply);
  static Status replyStatus(const std::string& url, const Transfer& transfer, const TransferEnd& end, long statusCode);
  Status applySettings(const HttpClientSettings& settings, bool sendLogin);
  void wake();

  static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user);
  static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user);
  static int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
  static int onDebug(CURL* easy, curl_infotype type, char* data, std::size_t size, void* user);

  std::unique_ptr<CURL, EasyDeleter> m_easy;
  std::unique_ptr<CURLM, MultiDeleter> m_multi;
  std::unique_ptr<curl_slist, ListDeleter> m_headers;
  // libcurl's built-in certificate store, put back when no CA file is named.
  std::string m_defaultCaFile;
  std::string m_defaultCaPath;

  mutable std::mutex m_settingsMutex;
  HttpClientSettings m_settings;
  ProgressHandler m_progress;

  std::mutex m_requestMutex;   // one request at a time on the handle
  long m_appliedReceiveBuffer = 0;  // the receive buffer the handle has; guarded by m_requestMutex
  const BodyDecision* m_bodyDecision = nullptr;  // of the GET under way; guarded by m_requestMutex
  // Servers ("scheme://host:port") that asked for the log-in; it is sent to them unasked
  // from then on. Guarded by m_requestMutex; emptied when the log-in changes.
  std::set<std::string> m_loginOrigins;
  bool m_loginChanged = false;  // guarded by m_settingsMutex
  std::mutex m_runningMutex;   // guards m_running against disconnect
  bool m_running = false;
  std::atomic<bool> m_disconnected{false};
};

}  // namespace korvex::net
