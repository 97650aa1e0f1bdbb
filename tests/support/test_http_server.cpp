// The HTTP/1.0 test server: one thread accepts (connection_acceptor.h), one thread per
// connection answers one request and closes, as HTTP/1.0 without keep-alive does.
#include "support/test_http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace korvex::test {
namespace {

// Cap on the bytes gathered while looking for the blank line that ends a request head; serve stops
// reading once this much is held (a read may overshoot it by up to 4095 bytes) and parses what it
// has, so a client that never sends "\r\n\r\n" cannot grow the buffer without end.
constexpr std::size_t kMaxRequestHead = 64 * 1024;
// Used only by waitForStalls, as a stop so that a stall that never comes makes the test fail
// instead of hang.
constexpr auto kStallWaitBound = std::chrono::seconds(20);

// ASCII-only folding: only A to Z are lowered, so other bytes must match exactly, and texts of
// different lengths never match; used for header names and the "keep-alive" token.
bool sameTextIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Drops spaces and tabs at both ends and a trailing carriage return, e.g. " text/html \t" becomes
// "text/html".
std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// send may take only part of the data, so this loops until all is gone; EINTR retries, any other
// error gives false. MSG_NOSIGNAL makes a vanished client fail with EPIPE instead of raising
// SIGPIPE in the test program.
bool sendAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Codes not listed get the generic phrase "Status"; clients read the number, not the phrase.
const char* reasonOf(int status) {
  switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 407: return "Proxy Authentication Required";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

// Status line, the headers in their order, Content-Length only when `withLength` and a body are
// both given, then the blank line; the caller appends the body, so HEAD can send a length without
// the body. E.g. 404 with body "not found" gives "HTTP/1.0 404 Not Found\r\nContent-Length:
// 9\r\n\r\n".
std::string responseHead(int status, const HeaderList& headers, const std::string* body, bool withLength) {
  std::string head = "HTTP/1.0 " + std::to_string(status) + " " + reasonOf(status) + "\r\n";
  for (const auto& [name, value] : headers) head += name + ": " + value + "\r\n";
  if (withLength && body != nullptr) head += "Content-Length: " + std::to_string(body->size()) + "\r\n";
  head += "\r\n";
  return head;
}

// The request line splits at its first two spaces; no CRLF or fewer than two spaces gives nullopt
// (answered with 400). Header lines end at the first empty line or a line without CRLF; lines
// without a colon are skipped. "GET /a HTTP/1.0\r\nHost: x\r\n\r\n" gives GET, "/a", "HTTP/1.0"
// and one header.
std::optional<RecordedRequest> parseRequest(std::string_view text) {
  RecordedRequest request;
  auto lineEnd = text.find("\r\n");
  if (lineEnd == std::string_view::npos) return std::nullopt;
  std::string_view line = text.substr(0, lineEnd);
  auto s1 = line.find(' ');
  // With no first space s2 stays npos, so the single check below rejects both cases.
  auto s2 = s1 == std::string_view::npos ? s1 : line.find(' ', s1 + 1);
  if (s2 == std::string_view::npos) return std::nullopt;
  request.method = std::string(line.substr(0, s1));
  request.target = std::string(line.substr(s1 + 1, s2 - s1 - 1));
  request.version = std::string(line.substr(s2 + 1));
  std::size_t pos = lineEnd + 2;
  while (pos < text.size()) {
    auto end = text.find("\r\n", pos);
    if (end == std::string_view::npos || end == pos) break;
    std::string_view header = text.substr(pos, end - pos);
    auto colon = header.find(':');
    if (colon != std::string_view::npos)
      request.headers.emplace_back(std::string(trim(header.substr(0, colon))), std::string(trim(header.substr(colon + 1))));
    pos = end + 2;
  }
  return request;
}

}  // namespace

// Searched in the order sent, so with repeated names the first wins; an empty result means either
// no such header or an empty value, which hasHeader tells apart.
std::string RecordedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (sameTextIgnoringCase(key, name)) return value;
  return {};
}

bool RecordedRequest::hasHeader(std::string_view name) const {
  return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return sameTextIgnoringCase(h.first, name); });
}

// Base64 without line breaks: each full three-byte group gives four characters, then a one-byte
// tail gets "==" and a two-byte tail gets "=". E.g. "ab" and "cd" make "ab:cd", five bytes: one
// group, then a two-byte tail, eight characters ending in one "=".
std::string basicCredentials(std::string_view login, std::string_view password) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string plain = std::string(login) + ":" + std::string(password);
  std::string out;
  std::size_t i = 0;
  // `i + 2 < size` keeps all three bytes in range; 0, 1 or 2 bytes are left after the loop.
  for (; i + 2 < plain.size(); i += 3) {
    unsigned v = (static_cast<unsigned char>(plain[i]) << 16) | (static_cast<unsigned char>(plain[i + 1]) << 8) |
                 static_cast<unsigned char>(plain[i + 2]);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  if (i + 1 == plain.size()) {
    unsigned v = static_cast<unsigned char>(plain[i]) << 16;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (i + 2 == plain.size()) {
    unsigned v = (static_cast<unsigned char>(plain[i]) << 16) | (static_cast<unsigned char>(plain[i + 1]) << 8);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
  return "Basic " + out;
}

// The acceptor calls serve on its own thread for each accepted connection; being the last member,
// it starts only after every member it uses is built.
TestHttpServer::TestHttpServer() : m_acceptor("test server", [this](int fd) { serve(fd); }) {}

// Sets the stop flag and wakes every waiter before stopping the acceptor, so no connection thread
// stays blocked in stallHere, sendEndlessly or waitForStalls while it is stopped.
TestHttpServer::~TestHttpServer() {
  {
    std::lock_guard guard(m_mutex);
    m_stopping = true;
  }
  m_changed.notify_all();
  m_acceptor.stop();
}

std::string TestHttpServer::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(m_acceptor.port()) + std::string(path);
}

// answer keeps the last route whose path matches, so adding a route for the same path again
// replaces the earlier one.
void TestHttpServer::addRoute(TestRoute route) {
  std::lock_guard guard(m_mutex);
  m_routes.push_back(std::move(route));
}

// answer copies the folder under the lock for each request, so a change applies to later requests
// only.
void TestHttpServer::serveFolder(std::string folder) {
  std::lock_guard guard(m_mutex);
  m_folder = std::move(folder);
}

// With an empty login, proxy mode is on but Proxy-Authorization is not checked.
void TestHttpServer::actAsProxy(std::string login, std::string password) {
  std::lock_guard guard(m_mutex);
  m_proxy = true;
  m_proxyLogin = std::move(login);
  m_proxyPassword = std::move(password);
}

void TestHttpServer::keepConnections() {
  std::lock_guard guard(m_mutex);
  m_keepConnections = true;
}

// A copy taken under the lock, so the test can walk it while connection threads keep recording.
std::vector<RecordedRequest> TestHttpServer::requests() const {
  std::lock_guard guard(m_mutex);
  return m_requests;
}

// Compares against the raw target, which in proxy mode is the absolute address; an empty suffix
// matches every request.
std::vector<RecordedRequest> TestHttpServer::requestsFor(std::string_view pathSuffix) const {
  std::vector<RecordedRequest> found;
  for (auto& r : requests())
    if (r.target.size() >= pathSuffix.size() && r.target.compare(r.target.size() - pathSuffix.size(), pathSuffix.size(), pathSuffix) == 0)
      found.push_back(r);
  return found;
}

// The predicate also turns true on stop, but `&& !m_stopping` then gives false; a timeout with
// fewer stalls gives false too.
bool TestHttpServer::waitForStalls(int count) {
  std::unique_lock lock(m_mutex);
  return m_changed.wait_for(lock, kStallWaitBound, [&] { return m_stalled >= count || m_stopping; }) && !m_stopping;
}

// Only a snapshot: stalls may begin or end right after the lock is released.
int TestHttpServer::stalledNow() const {
  std::lock_guard guard(m_mutex);
  return m_stalled;
}

// m_released is never reset, so from here on every stallHere returns at once.
void TestHttpServer::releaseStalls() {
  {
    std::lock_guard guard(m_mutex);
    m_released = true;
  }
  m_changed.notify_all();
}

// Counts itself and wakes waitForStalls before waiting, then uncounts; false on stop tells the
// caller to drop the connection without sending more.
bool TestHttpServer::stallHere() {
  std::unique_lock lock(m_mutex);
  ++m_stalled;
  m_changed.notify_all();
  m_changed.wait(lock, [&] { return m_released || m_stopping; });
  --m_stalled;
  return !m_stopping;
}

// An empty body is replaced by 4096 'e' bytes, so each round sends something. The trickle pause
// waits on the condition variable, so stopping cuts it short; the loop ends on stop or when a send
// fails.
void TestHttpServer::sendEndlessly(int fd, const TestRoute& route) {
  const std::string chunk = route.body.empty() ? std::string(4096, 'e') : route.body;
  for (;;) {
    {
      std::unique_lock lock(m_mutex);
      if (route.trickleMs > 0)
        m_changed.wait_for(lock, std::chrono::milliseconds(route.trickleMs), [&] { return m_stopping; });
      if (m_stopping) return;
    }
    if (!sendAll(fd, chunk)) return;
  }
}

// Numbered under the lock from 1; every request read on this connection carries the same number.
void TestHttpServer::serve(int fd) {
  int connection = 0;
  {
    std::lock_guard guard(m_mutex);
    connection = ++m_connections;
  }
  std::string pending;
  char buffer[4096];
  for (;;) {
    // Reads until a blank line or the cap; a closed socket or an error (n <= 0) ends reading with
    // what was gathered.
    while (pending.find("\r\n\r\n") == std::string::npos && pending.size() < kMaxRequestHead) {
      ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      pending.append(buffer, static_cast<std::size_t>(n));
    }
    // Bytes after one head stay in `pending` for the next round, so only a read that brought
    // nothing at all ends here.
    if (pending.empty()) break;  // the client closed a kept connection
    const std::size_t end = pending.find("\r\n\r\n");
    // Without a blank line the whole buffer is parsed as the head.
    const std::string head = end == std::string::npos ? pending : pending.substr(0, end + 4);
    pending.erase(0, head.size());
    auto request = parseRequest(head);
    if (!request) {
      sendAll(fd, responseHead(400, {}, nullptr, false));
      break;
    }
    request->connection = connection;
    bool keep = false;
    {
      std::lock_guard guard(m_mutex);
      m_requests.push_back(*request);
      // Kept only when keepConnections was called and the client asked; "Keep-Alive" in any case
      // counts.
      keep = m_keepConnections && sameTextIgnoringCase(request->header("Connection"), "keep-alive");
    }
    // answer returns false whenever the connection must close.
    if (!answer(fd, *request, keep)) break;
  }
  // The untrack call comes before close, while the descriptor number still belongs to this
  // connection.
  m_acceptor.untrack(fd);
  ::shutdown(fd, SHUT_RDWR);
  ::close(fd);
}

// Picks a route or the folder under the lock, then answers outside it so stalls and slow sends do
// not block other connections or the test thread.
bool TestHttpServer::answer(int fd, const RecordedRequest& request, bool keep) {
  const HeaderList kept = keep ? HeaderList{{"Connection", "keep-alive"}} : HeaderList{};
  std::string path = request.target;
  std::optional<TestRoute> route;
  std::string folder;
  {
    std::lock_guard guard(m_mutex);
    if (m_proxy) {
      // A proxy is asked with the absolute address; the path after the host names the route.
      if (path.rfind("http://", 0) != 0) {
        sendAll(fd, responseHead(400, {}, nullptr, false));
        return false;
      }
      auto slash = path.find('/', 7);
      path = slash == std::string::npos ? "/" : path.substr(slash);
      // Compared as the exact header text, "Basic " included; the route lookup below is not
      // reached without it.
      if (!m_proxyLogin.empty() &&
          request.header("Proxy-Authorization") != basicCredentials(m_proxyLogin, m_proxyPassword)) {
        std::string body = "proxy authentication required";
        sendAll(fd, responseHead(407, {{"Proxy-Authenticate", "Basic realm=\"proxy\""}}, &body, true) + body);
        return false;
      }
    }
    // Exact match, query included; the last equal route wins.
    for (const auto& r : m_routes)
      if (r.path == path) route = r;
    folder = m_folder;
  }
  const bool isHead = request.method == "HEAD";

  if (!route) {
    std::string body;
    int status = 404;
    // Any "..", even inside a name like "/a..b", is refused, as is a path not starting with '/';
    // the leading '/' joins it to the folder.
    bool safe = path.find("..") == std::string::npos && !path.empty() && path[0] == '/';
    if (!folder.empty() && safe) {
      std::ifstream in(folder + path, std::ios::binary);
      if (in) {
        std::ostringstream content;
        content << in.rdbuf();
        body = content.str();
        status = 200;
      }
    }
    // Both a missing folder and an unopenable file give the same 404 body.
    if (status == 404) body = "not found";
    std::string response = responseHead(status, kept, &body, true);
    if (!isHead) response += body;
    // Folder answers always carry a length, so they keep the connection whenever `keep` was
    // granted.
    return sendAll(fd, response) && keep;
  }

  // An empty route login means no check; the 401 always closes the connection.
  if (!route->login.empty() && request.header("Authorization") != basicCredentials(route->login, route->password)) {
    std::string body = "authentication required";
    std::string response = responseHead(401, {{"WWW-Authenticate", "Basic realm=\"test\""}}, &body, true);
    if (!isHead) response += body;
    sendAll(fd, response);
    return false;
  }
  // Checked after authentication and for HEAD only: a 302 with neither body nor length, then
  // close.
  if (isHead && !route->headRedirectTo.empty()) {
    sendAll(fd, responseHead(302, {{"Location", route->headRedirectTo}}, nullptr, false));
    return false;
  }

  // Nothing has been sent yet; a stop during the stall closes without an answer.
  if (isHead && route->stall == Stall::DuringHead && !stallHere()) return false;
  const bool announced = route->announcedLength >= 0;
  // Keeping is refused whenever the client cannot find the end by a true length: none sent, an
  // announced length, an endless body, or any stall.
  keep = keep && !route->omitContentLength && route->stall == Stall::None && !announced && !route->endlessBody;
  HeaderList headers = route->headers;
  if (keep) headers.insert(headers.end(), kept.begin(), kept.end());
  // The announced length replaces the body's own, and omitContentLength suppresses both.
  if (announced && !route->omitContentLength)
    headers.emplace_back("Content-Length", std::to_string(route->announcedLength));
  std::string response =
      responseHead(route->status, headers, &route->body, !route->omitContentLength && !announced);
  // HEAD gets the route's head with its length but no body; stalls other than DuringHead do not
  // touch it.
  if (isHead) return sendAll(fd, response) && keep;
  if (route->endlessBody) {
    if (sendAll(fd, response)) sendEndlessly(fd, *route);
    return false;
  }
  if (route->stall == Stall::BeforeFirstByte && !stallHere()) return false;
  if (route->stall == Stall::AfterFirstBytes) {
    // Clamped to the body: a 10-byte body with stallAfterBytes 4 sends the head and 4 bytes,
    // stalls, then the other 6; with 0 only the head goes before the stall.
    std::size_t first = std::min(route->stallAfterBytes, route->body.size());
    if (!sendAll(fd, response + route->body.substr(0, first)) || !stallHere()) return false;
    // Its result is not needed, since the connection closes either way.
    sendAll(fd, std::string_view(route->body).substr(first));
    return false;
  }
  return sendAll(fd, response + route->body) && keep;
}

}  // namespace korvex::test
