// A small HTTP/1.0 server for tests: listens on 127.0.0.1 on a free port, answers from
// a table of routes and a folder, plays scripted misbehaviours and records every request.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/connection_acceptor.h"

namespace korvex::test {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

enum class Stall {
  None,
  BeforeFirstByte,  // nothing at all is sent until the stall ends
  AfterFirstBytes,  // the headers and `stallAfterBytes` body bytes, then a pause
  DuringHead,       // a HEAD request gets nothing at all until the stall ends (GET is served)
};

struct TestRoute {
  std::string path{};  // the request target's path, query included, e.g. "/a/b.htm?x=1"
  int status = 200;
  HeaderList headers{};  // sent as they stand (Location, Set-Cookie, Content-Type ...)
  std::string body{};
  bool omitContentLength = false;
  std::string headRedirectTo{};  // when set, HEAD is answered by a 302 to this Location
  Stall stall = Stall::None;   // applies to GET only; ends on `releaseStalls` or stop
  std::size_t stallAfterBytes = 0;
  std::string login{};  // when set, basic authentication with this log-in is required
  std::string password{};
  // Sent as Content-Length instead of the body's own length when not negative (a body
  // longer or shorter than announced, or a huge announced length).
  long long announcedLength = -1;
  // The body is sent again and again until the client goes away or the server stops.
  bool endlessBody = false;
  // With an endless body: milliseconds between two copies of the body (a trickle).
  int trickleMs = 0;
};

struct RecordedRequest {
  std::string method;
  std::string target;  // as sent: a path, or an absolute address through a proxy
  std::string version;
  HeaderList headers;
  int connection = 0;  // which connection it came on, counted from 1

  // The first header of that name (case-insensitive), or "" when absent.
  std::string header(std::string_view name) const;
  bool hasHeader(std::string_view name) const;
};

// "Basic " followed by the Base64 form of "login:password".
std::string basicCredentials(std::string_view login, std::string_view password);

// Started by its constructor, stopped by its destructor (which also ends every stall).
// Every method may be called from the test's thread while the server runs.
class TestHttpServer {
 public:
  TestHttpServer();
  ~TestHttpServer();
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  int port() const { return m_acceptor.port(); }
  // "http://127.0.0.1:PORT" + path.
  std::string url(std::string_view path) const;

  void addRoute(TestRoute route);
  // Paths without a route are served from this folder (GET and HEAD; ".." is refused).
  void serveFolder(std::string folder);
  // Proxy mode: only absolute request targets ("http://host/path") are served, by their
  // path; with a log-in, a matching Proxy-Authorization is required (else 407).
  void actAsProxy(std::string login = {}, std::string password = {});
  // Keeps a connection open after a response with a known length when the request asked
  // for it ("Connection: keep-alive"), as most servers do; by default every response
  // closes its connection.
  void keepConnections();

  std::vector<RecordedRequest> requests() const;
  // Requests whose target ends with `pathSuffix`.
  std::vector<RecordedRequest> requestsFor(std::string_view pathSuffix) const;

  // Waits until `count` responses are held in a stall; false if that does not happen
  // within a generous bound (a failing test, not a timing measure).
  bool waitForStalls(int count = 1);
  // How many responses are held in a stall right now (does not wait).
  int stalledNow() const;
  // Lets every held response go on, and every later one pass its stall at once.
  void releaseStalls();

 private:
  void serve(int fd);
  // True when the response went out whole with its length and `keep` allowed keeping
  // the connection (the answer then said "Connection: keep-alive").
  bool answer(int fd, const RecordedRequest& request, bool keep);
  bool stallHere();
  // Sends the route's body again and again; false when the client went away.
  void sendEndlessly(int fd, const TestRoute& route);

  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_stopping = false;
  bool m_released = false;
  int m_stalled = 0;
  std::vector<TestRoute> m_routes;
  std::string m_folder;
  bool m_proxy = false;
  bool m_keepConnections = false;
  int m_connections = 0;
  std::string m_proxyLogin;
  std::string m_proxyPassword;
  std::vector<RecordedRequest> m_requests;
  // Last: its threads use everything above, and it stops first.
  ConnectionAcceptor m_acceptor;
};

}  // namespace korvex::test
