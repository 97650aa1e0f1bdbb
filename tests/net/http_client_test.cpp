// The crawl's HTTP client against the local test server: requests, headers, redirects,
// errors, disconnection from another thread, authentication, cookies and the proxy.
#include "net/http_client.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "support/temp_folder.h"
#include "support/test_http_server.h"

namespace korvex::net {
namespace {

namespace fs = std::filesystem;
using test::Stall;
using test::TestHttpServer;
using test::TestRoute;

// Reads a whole file in binary mode so that stored bodies are compared byte for byte.
std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Each test gets its own temporary folder for stored files and its own local server, which has no
// routes until the test adds them.
class HttpClientTest : public ::testing::Test {
 protected:
  std::string file(const std::string& name) const { return m_folder.file(name); }
  void writeText(const std::string& name, const std::string& text) const { m_folder.write(name, text); }
  // Names in the folder other than `keep`: temporary files left behind show up here.
  std::vector<std::string> strayFiles(const std::string& keep) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_folder.path()))
      if (entry.path().filename() != keep) names.push_back(entry.path().filename().string());
    return names;
  }

  test::TempFolder m_folder;
  TestHttpServer m_server;
};

TEST_F(HttpClientTest, HeadReportsStatusAndAnnouncedLengthOverHttp10) {
  // The second route leaves out Content-Length, which the client reports as -1.
  m_server.addRoute({.path = "/page.htm", .body = std::string(3000, 'x')});
  m_server.addRoute({.path = "/open.htm", .body = "abc", .omitContentLength = true});
  HttpClient client;

  HttpReply reply = client.head(m_server.url("/page.htm"));
  ASSERT_TRUE(reply.ok()) << reply.status.error().describe();
  EXPECT_EQ(reply.statusCode, 200);
  EXPECT_EQ(reply.contentLength, 3000);
  EXPECT_FALSE(reply.redirected);
  // A HEAD reply has no body, so no body bytes are counted.
  EXPECT_EQ(reply.bodyBytes, 0);

  HttpReply open = client.head(m_server.url("/open.htm"));
  ASSERT_TRUE(open.ok());
  EXPECT_EQ(open.contentLength, -1);

  auto seen = m_server.requestsFor("/page.htm");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "HEAD");
  // The request goes out as HTTP/1.0 with a fixed Accept header, and without Authorization or
  // Referer when none is set.
  EXPECT_EQ(seen[0].version, "HTTP/1.0");
  EXPECT_EQ(seen[0].header("Accept"), "text/html, */*");
  EXPECT_FALSE(seen[0].hasHeader("Authorization"));
  EXPECT_FALSE(seen[0].hasHeader("Referer"));
}

TEST_F(HttpClientTest, GetStoresTheBodyReadableAndNeverExecutable) {
  const std::string body = "<html>" + std::string(20000, 'b') + "</html>";
  m_server.addRoute({.path = "/doc.htm", .body = body});
  m_server.addRoute({.path = "/open.htm", .body = "no length here", .omitContentLength = true});
  HttpClient client;
  std::int64_t lastReceived = 0, lastTotal = 0;
  // The handler keeps only the last call's values, which must equal the full body size once the
  // transfer ends.
  client.setProgressHandler([&](std::int64_t received, std::int64_t total) {
    lastReceived = received;
    lastTotal = total;
  });

  writeText("doc.htm", "old");
  ::chmod(file("doc.htm").c_str(), 0755);
  mode_t oldMask = ::umask(077);
  HttpReply reply = client.getToFile(m_server.url("/doc.htm"), file("doc.htm"));
  ::umask(oldMask);
  ASSERT_TRUE(reply.ok()) << reply.status.error().describe();
  EXPECT_EQ(readText(file("doc.htm")), body);
  EXPECT_EQ(reply.bodyBytes, static_cast<std::int64_t>(body.size()));
  EXPECT_EQ(lastReceived, static_cast<std::int64_t>(body.size()));
  EXPECT_EQ(lastTotal, static_cast<std::int64_t>(body.size()));
  struct stat st{};
  ASSERT_EQ(::stat(file("doc.htm").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);

  // With no Content-Length, both the reply and the progress total report -1, and the whole body is
  // still stored.
  HttpReply open = client.getToFile(m_server.url("/open.htm"), file("open.htm"));
  ASSERT_TRUE(open.ok());
  EXPECT_EQ(open.contentLength, -1);
  EXPECT_EQ(lastTotal, -1);
  EXPECT_EQ(readText(file("open.htm")), "no length here");
  EXPECT_EQ(m_server.requestsFor("/doc.htm").at(0).method, "GET");
}

TEST_F(HttpClientTest, AServerThatKeepsConnectionsServesHeadAndGetOnOne) {
  // The server keeps connections open, and each request records the connection it arrived on.
  m_server.keepConnections();
  m_server.addRoute({.path = "/a.htm", .body = "first page"});
  m_server.addRoute({.path = "/b.htm", .body = "second page"});
  m_server.addRoute({.path = "/open.htm", .body = "no length here", .omitContentLength = true});
  m_server.addRoute({.path = "/gone.htm", .status = 404, .body = "not here"});
  HttpClient client;

  ASSERT_TRUE(client.head(m_server.url("/a.htm")).ok());
  ASSERT_TRUE(client.getToFile(m_server.url("/a.htm"), file("a.htm")).ok());
  ASSERT_TRUE(client.getToFile(m_server.url("/b.htm"), file("b.htm")).ok());
  // A body that ends with the connection, and a refused one, close it; later requests
  // open a new one.
  ASSERT_TRUE(client.getToFile(m_server.url("/open.htm"), file("open.htm")).ok());
  EXPECT_FALSE(client.getToFile(m_server.url("/gone.htm"), file("gone.htm")).ok());
  ASSERT_TRUE(client.getToFile(m_server.url("/b.htm"), file("b2.htm")).ok());

  EXPECT_EQ(readText(file("a.htm")), "first page");
  EXPECT_EQ(readText(file("b.htm")), "second page");
  EXPECT_EQ(readText(file("open.htm")), "no length here");
  EXPECT_EQ(readText(file("b2.htm")), "second page");
  std::vector<int> connections;
  for (const auto& request : m_server.requests()) {
    // Even over HTTP/1.0, every request asks to keep the connection.
    EXPECT_EQ(request.header("Connection"), "keep-alive") << request.target;
    connections.push_back(request.connection);
  }
  // The six requests in order are HEAD a, GET a, GET b, GET open, GET gone and GET b; indexes 1 to
  // 3 must reuse the HEAD's connection and index 5 must not.
  ASSERT_EQ(connections.size(), 6u);
  EXPECT_EQ(connections[1], connections[0]);
  EXPECT_EQ(connections[2], connections[0]);
  EXPECT_EQ(connections[3], connections[0]);
  EXPECT_NE(connections[5], connections[0]);
}

TEST_F(HttpClientTest, PathsWithoutARouteComeFromTheServedFolder) {
  test::TempFolder site;
  site.write("sub/page.htm", "from the folder");
  site.write("secret.txt", "outside");
  // Only the sub folder is served; secret.txt lies beside it.
  m_server.serveFolder(site.path() + "/sub");
  HttpClient client;
  ASSERT_TRUE(client.getToFile(m_server.url("/page.htm"), file("page.htm")).ok());
  EXPECT_EQ(readText(file("page.htm")), "from the folder");
  // Whether the client or the server resolves the '..', the file outside the served folder is not
  // reached.
  EXPECT_EQ(client.head(m_server.url("/../secret.txt")).statusCode, 404);
  EXPECT_EQ(client.head(m_server.url("/absent.htm")).statusCode, 404);
}

TEST_F(HttpClientTest, RedirectionsAreFollowedAndReported) {
  m_server.addRoute({.path = "/target.htm", .body = "target"});
  m_server.addRoute({.path = "/moved.htm", .status = 301, .headers = {{"Location", "target.htm"}}});
  m_server.addRoute({.path = "/twice.htm", .status = 302, .headers = {{"Location", "/moved.htm"}}});
  m_server.addRoute({.path = "/headonly.htm", .body = "direct", .headRedirectTo = "/target.htm"});
  m_server.addRoute({.path = "/loop.htm", .status = 302, .headers = {{"Location", "/loop.htm"}}});
  m_server.addRoute({.path = "/broken.htm", .status = 302, .headers = {{"Location", "/missing.htm"}}});

  struct Case {
    const char* path;
    bool head;
    bool ok;
    const char* location;  // the first redirection's Location as sent
    const char* stored;    // body stored by a GET
  };
  // location holds the first Location exactly as the server sent it, relative or not; an empty one
  // means no redirection, as for the GET of /headonly.htm, which redirects only HEAD requests.
  const Case cases[] = {
      {"/moved.htm", true, true, "target.htm", nullptr},
      {"/moved.htm", false, true, "target.htm", "target"},
      {"/twice.htm", false, true, "/moved.htm", "target"},
      {"/headonly.htm", true, true, "/target.htm", nullptr},
      {"/headonly.htm", false, true, "", "direct"},
      {"/loop.htm", true, false, "/loop.htm", nullptr},
      {"/broken.htm", true, false, "/missing.htm", nullptr},
  };
  HttpClient client;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.head ? "HEAD " : "GET ") + c.path);
    HttpReply reply = c.head ? client.head(m_server.url(c.path)) : client.getToFile(m_server.url(c.path), file("out"));
    EXPECT_EQ(reply.ok(), c.ok);
    EXPECT_EQ(reply.redirected, std::string(c.location) != "");
    EXPECT_EQ(reply.location, c.location);
    if (c.stored) {
      EXPECT_EQ(readText(file("out")), c.stored);
    }
  }
  // The loop ends at the bound instead of running for ever.
  EXPECT_EQ(m_server.requestsFor("/loop.htm").size(), static_cast<std::size_t>(kMaxRedirects) + 1);
}

TEST_F(HttpClientTest, ErrorStatusFailsAndLeavesTheStoredFileAlone) {
  m_server.addRoute({.path = "/gone.htm", .status = 404, .body = "error page"});
  m_server.addRoute({.path = "/broken.htm", .status = 500, .body = "oops", .omitContentLength = true});
  HttpClient client;
  for (const char* path : {"/gone.htm", "/broken.htm"}) {
    SCOPED_TRACE(path);
    HttpReply head = client.head(m_server.url(path));
    EXPECT_FALSE(head.ok());
    // An error status is reported with the Network error code, the same code a refused connection
    // gets below.
    EXPECT_EQ(head.status.error().code, ErrorCode::Network);

    writeText("kept.htm", "stored before");
    HttpReply get = client.getToFile(m_server.url(path), file("kept.htm"));
    EXPECT_FALSE(get.ok());
    // The GET keeps the status code, and the error body neither replaces kept.htm nor leaves
    // another file beside it.
    EXPECT_EQ(get.statusCode, std::string(path) == "/gone.htm" ? 404 : 500);
    EXPECT_EQ(readText(file("kept.htm")), "stored before");
    EXPECT_TRUE(strayFiles("kept.htm").empty());
  }
}

TEST_F(HttpClientTest, FailuresBeforeAnyResponse) {
  HttpClient client;
  // Nothing listens on the port of a server that has gone.
  std::string deadUrl;
  {
    // The server is destroyed at the end of this block, so its address then refuses connections.
    TestHttpServer gone;
    deadUrl = gone.url("/x.htm");
  }
  HttpReply refused = client.head(deadUrl);
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(refused.status.error().code, ErrorCode::Network);
  // No response came, so the status code stays 0.
  EXPECT_EQ(refused.statusCode, 0);

  m_server.addRoute({.path = "/doc.htm", .body = "abc"});
  HttpReply noFolder = client.getToFile(m_server.url("/doc.htm"), file("missing/doc.htm"));
  EXPECT_FALSE(noFolder.ok());
  // A missing folder for the stored file fails the GET with the Io error code.
  EXPECT_EQ(noFolder.status.error().code, ErrorCode::Io);

  // A request stopped before it began sends nothing and reports nothing of the one before.
  m_server.addRoute({.path = "/moved.htm", .status = 302, .headers = {{"Location", "/doc.htm"}}});
  // The redirected HEAD first gives the client a reply with redirected, status and length set.
  ASSERT_TRUE(client.head(m_server.url("/moved.htm")).redirected);
  std::size_t sent = m_server.requests().size();
  std::stop_source stopped;
  stopped.request_stop();
  HttpReply cancelled = client.head(m_server.url("/doc.htm"), stopped.get_token());
  EXPECT_TRUE(cancelled.cancelled());
  EXPECT_FALSE(cancelled.redirected);
  EXPECT_EQ(cancelled.statusCode, 0);
  EXPECT_EQ(cancelled.contentLength, -1);
  EXPECT_EQ(m_server.requests().size(), sent);
}

TEST_F(HttpClientTest, DisconnectFromAnotherThreadEndsAStalledTransfer) {
  const std::string body(50000, 'z');
  m_server.addRoute({.path = "/before.htm", .body = body, .stall = Stall::BeforeFirstByte});
  m_server.addRoute({.path = "/after.htm", .body = body, .stall = Stall::AfterFirstBytes, .stallAfterBytes = 1000});

  struct Case {
    const char* path;
    std::int64_t received;  // body bytes the client has when the server stalls
  };
  int stalls = 0;  // the stalls of earlier rounds are still held by the server
  // /before.htm stalls before any body byte, while /after.htm sends 1000 bytes and then stalls, so
  // the client is disconnected mid-body.
  for (const Case& c : {Case{"/before.htm", 0}, Case{"/after.htm", 1000}}) {
    SCOPED_TRACE(c.path);
    HttpClient client;
    std::promise<void> dataArrived;
    std::atomic<std::int64_t> received{0};
    client.setProgressHandler([&](std::int64_t count, std::int64_t) {
      // exchange stores each count and returns the previous one, so the promise is set only on the
      // call that first reaches the stall point; a second set_value would throw.
      if (received.exchange(count) < c.received && count >= c.received) dataArrived.set_value();
    });
    writeText("doc.htm", "stored before");
    HttpReply reply;
    // reply is written on the worker thread and read only after join, which orders the two.
    std::thread worker([&] { reply = client.getToFile(m_server.url(c.path), file("doc.htm")); });
    // The server counts stalls over its whole life, so the wait target grows by one each round.
    bool stalled = m_server.waitForStalls(++stalls);
    // For /before.htm no body byte arrives, so only the stall is awaited; for /after.htm the wait
    // is capped at 20 seconds, so a missing byte fails the test instead of hanging it.
    if (c.received > 0) stalled = stalled && dataArrived.get_future().wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    client.disconnect();
    worker.join();  // the server still holds its stall: only the disconnect ends the wait
    // This is checked only after join, so that a failed wait still ends the worker through the
    // disconnect.
    ASSERT_TRUE(stalled);
    EXPECT_TRUE(reply.cancelled());
    EXPECT_EQ(readText(file("doc.htm")), "stored before");
    EXPECT_TRUE(strayFiles("doc.htm").empty());
    // The progress count stops exactly at the bytes sent before the stall: 0 or 1000.
    EXPECT_EQ(received.load(), c.received);
  }
}

TEST_F(HttpClientTest, StopTokenEndsARunningTransfer) {
  m_server.addRoute({.path = "/slow.htm", .body = "late", .stall = Stall::BeforeFirstByte});
  HttpClient client;
  std::stop_source stop;
  HttpReply reply;
  // The token is passed into the call and stopped from this thread once the server holds the
  // request.
  std::thread worker([&] { reply = client.getToFile(m_server.url("/slow.htm"), file("slow.htm"), stop.get_token()); });
  ASSERT_TRUE(m_server.waitForStalls(1));
  stop.request_stop();
  worker.join();
  EXPECT_TRUE(reply.cancelled());
  // The file did not exist before, so the cancelled GET leaves none behind.
  EXPECT_FALSE(fs::exists(file("slow.htm")));

  // The client serves the next request normally.
  m_server.releaseStalls();
  // After releaseStalls the same route answers, so this GET stores the body.
  HttpReply next = client.getToFile(m_server.url("/slow.htm"), file("slow.htm"));
  ASSERT_TRUE(next.ok()) << next.status.error().describe();
  EXPECT_EQ(readText(file("slow.htm")), "late");
}

TEST_F(HttpClientTest, ServerBasicAuthenticationGoesOnlyToServersThatAskForIt) {
  m_server.addRoute({.path = "/private.htm", .body = "secret", .login = "anna", .password = "pa:ss"});
  m_server.addRoute({.path = "/public.htm", .body = "open"});
  TestHttpServer other;
  other.addRoute({.path = "/elsewhere.htm", .body = "other site"});
  const std::string credentials = test::basicCredentials("anna", "pa:ss");

  HttpClient anonymous;
  // Without a log-in, the challenge ends the request with 401.
  HttpReply refused = anonymous.head(m_server.url("/private.htm"));
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(refused.statusCode, 401);

  HttpClient client;
  HttpClientSettings settings;
  settings.login = "anna";
  settings.password = "pa:ss";
  // The log-in is allowed only for this server's origin.
  settings.loginOrigins = {originOf(m_server.url("/"))};
  client.setSettings(settings);
  // The first request goes to the other server, whose route asks for no log-in.
  ASSERT_TRUE(client.getToFile(other.url("/elsewhere.htm"), file("e.htm")).ok());
  HttpReply reply = client.getToFile(m_server.url("/private.htm"), file("p.htm"));
  ASSERT_TRUE(reply.ok()) << reply.status.error().describe();
  EXPECT_EQ(readText(file("p.htm")), "secret");
  ASSERT_TRUE(client.head(m_server.url("/public.htm")).ok());
  ASSERT_TRUE(client.head(other.url("/elsewhere.htm")).ok());

  // Sent in answer to the challenge, then unasked to the server that asked; never to
  // another server.
  auto asked = m_server.requestsFor("/private.htm");
  // The three requests for /private.htm are the anonymous client's, this client's first one
  // without credentials, and its repeat after the 401 with them.
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_FALSE(asked[1].hasHeader("Authorization"));
  EXPECT_EQ(asked[2].header("Authorization"), credentials);
  // After the challenge, the client sends the credentials unasked to the same server, even for a
  // public page.
  EXPECT_EQ(m_server.requestsFor("/public.htm").at(0).header("Authorization"), credentials);
  for (const auto& request : other.requests()) EXPECT_FALSE(request.hasHeader("Authorization"));

  // A new log-in is not sent unasked to a server that asked for the old one.
  settings.login = "boris";
  client.setSettings(settings);
  ASSERT_TRUE(client.head(m_server.url("/public.htm")).ok());
  EXPECT_FALSE(m_server.requests().back().hasHeader("Authorization"));
}

TEST_F(HttpClientTest, CookiesAreKeptPerClient) {
  // The cookie comes with Path=/ on a HEAD response, so it applies to every path on the server.
  m_server.addRoute({.path = "/login.htm", .headers = {{"Set-Cookie", "session=abc123; Path=/"}}, .body = "hi"});
  m_server.addRoute({.path = "/next.htm", .body = "next"});
  HttpClient first;
  HttpClient second;
  ASSERT_TRUE(first.head(m_server.url("/login.htm")).ok());
  ASSERT_TRUE(first.getToFile(m_server.url("/next.htm"), file("a")).ok());
  ASSERT_TRUE(second.getToFile(m_server.url("/next.htm"), file("b")).ok());
  auto seen = m_server.requestsFor("/next.htm");
  ASSERT_EQ(seen.size(), 2u);
  // Only name=value is sent back, without the Path attribute, and the second client, which shares
  // no cookies, sends none.
  EXPECT_EQ(seen[0].header("Cookie"), "session=abc123");
  EXPECT_FALSE(seen[1].hasHeader("Cookie"));

  first.clearCookies();
  ASSERT_TRUE(first.head(m_server.url("/next.htm")).ok());
  EXPECT_FALSE(m_server.requests().back().hasHeader("Cookie"));
}

TEST_F(HttpClientTest, UserAgentAndReferrerAsTheServerSeesThem) {
  m_server.addRoute({.path = "/doc.htm", .body = "d"});
  HttpClient client;
  client.setUserAgent("Opera 7.54");
  client.setReferrer("http://example.org/list.htm");
  ASSERT_TRUE(client.head(m_server.url("/doc.htm")).ok());
  // Empty values leave the headers out altogether rather than sending them empty.
  client.setUserAgent("");
  client.setReferrer("");
  ASSERT_TRUE(client.head(m_server.url("/doc.htm")).ok());

  auto seen = m_server.requestsFor("/doc.htm");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].header("User-Agent"), "Opera 7.54");
  EXPECT_EQ(seen[0].header("Referer"), "http://example.org/list.htm");
  EXPECT_FALSE(seen[1].hasHeader("User-Agent"));
  EXPECT_FALSE(seen[1].hasHeader("Referer"));
}

TEST_F(HttpClientTest, TheEnvironmentsProxyIsNeverUsed) {
  m_server.addRoute({.path = "/doc.htm", .body = "direct"});
  std::string deadProxy;
  {
    TestHttpServer gone;
    deadProxy = gone.url("");
  }
  ::setenv("http_proxy", deadProxy.c_str(), 1);
  HttpClient client;
  HttpReply reply = client.head(m_server.url("/doc.htm"));
  ::unsetenv("http_proxy");
  EXPECT_TRUE(reply.ok());
  // Exactly one request reached the server, so the request went there directly.
  EXPECT_EQ(m_server.requestsFor("/doc.htm").size(), 1u);
}

TEST_F(HttpClientTest, RequestsGoThroughTheProxyWithBasicAuthentication) {
  TestHttpServer proxy;
  proxy.actAsProxy("puser", "ppass");
  proxy.addRoute({.path = "/doc.htm", .body = "via proxy"});

  HttpClientSettings settings;
  settings.proxyHost = "127.0.0.1";
  settings.proxyPort = proxy.port();
  settings.proxyLogin = "puser";
  settings.proxyPassword = "wrong";
  HttpClient client;
  client.setSettings(settings);
  // The host exists only for the proxy: the client never resolves it itself.
  const std::string address = "http://korvex.test/doc.htm";
  HttpReply refused = client.head(address);
  EXPECT_FALSE(refused.ok());
  // The proxy refuses the wrong proxy password with 407.
  EXPECT_EQ(refused.statusCode, 407);

  settings.proxyPassword = "ppass";
  client.setSettings(settings);
  HttpReply reply = client.getToFile(address, file("doc.htm"));
  ASSERT_TRUE(reply.ok()) << reply.status.error().describe();
  EXPECT_EQ(readText(file("doc.htm")), "via proxy");
  auto seen = proxy.requests().back();
  // Through a proxy, the request line carries the whole address, not just the path.
  EXPECT_EQ(seen.target, address);
  EXPECT_EQ(seen.header("Proxy-Authorization"), test::basicCredentials("puser", "ppass"));
  // The proxy serves the route itself, so the test server gets nothing.
  EXPECT_TRUE(m_server.requests().empty());
}

// A GET that decides on its response's headers: the decision sees the final 2xx
// response's status, length and encoding before any body byte, and a refusal stores
// nothing; a redirection it is told not to follow fails the request with its Location.
TEST_F(HttpClientTest, GetDecidesOnItsHeadersBeforeTheBody) {
  m_server.addRoute({.path = "/page.htm", .body = std::string(3000, 'p')});
  m_server.addRoute({.path = "/open.htm", .body = "open", .omitContentLength = true});
  m_server.addRoute({.path = "/big.htm", .body = std::string(500000, 'b')});
  m_server.addRoute({.path = "/moved.htm", .status = 302, .headers = {{"Location", "/page.htm"}}, .body = "m"});
  m_server.addRoute({.path = "/gone.htm", .status = 404, .body = "gone"});
  struct Case {
    const char* path;
    bool accept;
    bool ok, called, refused, redirected;
    std::int64_t announced;  // as the decision saw it
    const char* stored;      // "" when nothing is stored
  };
  // /page.htm and /open.htm are accepted and stored, and /big.htm is refused on its announced
  // 500000 bytes; /moved.htm and /gone.htm never reach the decision, failing on the unfollowed
  // redirection and on the 404.
  const Case cases[] = {
      {"/page.htm", true, true, true, false, false, 3000, "3000"},
      {"/open.htm", true, true, true, false, false, -1, "open"},
      {"/big.htm", false, false, true, true, false, 500000, ""},
      {"/moved.htm", true, false, false, false, true, 0, ""},
      {"/gone.htm", true, false, false, false, false, 0, ""},
  };
  HttpClient client;
  // The targets sit in their own folder, so the check at the end can list every file the cases
  // left there.
  fs::create_directories(file("out"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string target = file(std::string("out") + c.path);
    bool called = false;
    ResponseHead seen;
    BodyDecision decision;
    decision.followRedirects = false;
    // The callback records that it ran and the head it saw, and answers with the case's accept
    // flag.
    decision.acceptBody = [&](const ResponseHead& head) {
      called = true;
      seen = head;
      return c.accept;
    };
    HttpReply reply = client.getToFile(m_server.url(c.path), target, decision);
    EXPECT_EQ(reply.ok(), c.ok);
    EXPECT_EQ(called, c.called);
    EXPECT_EQ(reply.bodyRefused, c.refused);
    EXPECT_EQ(reply.bodyAccepted, c.called && c.accept);
    EXPECT_EQ(reply.redirected, c.redirected);
    if (c.called) {
      EXPECT_EQ(seen.statusCode, 200);
      EXPECT_EQ(seen.contentLength, c.announced);
    }
    if (c.redirected) {
      EXPECT_EQ(reply.location, "/page.htm");
    }
    // A stored value of "3000" is compared with the 3000-character body of /page.htm.
    const std::string stored = std::string(c.stored) == "3000" ? std::string(3000, 'p') : c.stored;
    EXPECT_EQ(fs::exists(target) ? readText(target) : "", stored);
    if (c.refused) {
      // A refused body ends the transfer early, so fewer than the announced 500000 bytes are read.
      EXPECT_LT(reply.bodyBytes, 500000);
    }
  }
  for (const auto& entry : fs::directory_iterator(file("out")))  // no temporary file is left
    EXPECT_TRUE(entry.path().filename() == "page.htm" || entry.path().filename() == "open.htm") << entry.path();
  // The client follows redirections again on its next request.
  HttpReply followed = client.getToFile(m_server.url("/moved.htm"), file("followed.htm"));
  EXPECT_TRUE(followed.ok());
  EXPECT_EQ(readText(file("followed.htm")), std::string(3000, 'p'));
}

}  // namespace
}  // namespace korvex::net

namespace korvex::net {
namespace {

// --- hostile servers ------------------------------------------------------------------

TEST_F(HttpClientTest, TheLogInNeverGoesToAServerOutsideItsOrigins) {
  m_server.addRoute({.path = "/private.htm", .body = "secret", .login = "anna", .password = "pw"});
  TestHttpServer stranger;  // linked from the site, and asks for the log-in too
  stranger.addRoute({.path = "/trap.htm", .body = "gotcha", .login = "anna", .password = "pw"});
  HttpClient client;
  HttpClientSettings settings;
  settings.login = "anna";
  settings.password = "pw";
  // Only m_server's origin may receive the log-in, even though the stranger asks for it with the
  // same challenge.
  settings.loginOrigins = {originOf(m_server.url("/"))};
  client.setSettings(settings);

  HttpReply trap = client.getToFile(stranger.url("/trap.htm"), file("trap.htm"));
  EXPECT_FALSE(trap.ok());
  // The stranger's challenge goes unanswered, so the request ends with 401.
  EXPECT_EQ(trap.statusCode, 401);
  ASSERT_TRUE(client.getToFile(m_server.url("/private.htm"), file("p.htm")).ok());
  for (const auto& request : stranger.requests()) EXPECT_FALSE(request.hasHeader("Authorization"));

  // Without any origin of its own, the log-in goes nowhere.
  settings.loginOrigins.clear();
  client.setSettings(settings);
  // With no origins, even the site's own challenge goes unanswered.
  EXPECT_EQ(client.head(m_server.url("/private.htm")).statusCode, 401);
  EXPECT_FALSE(m_server.requests().back().hasHeader("Authorization"));
}

TEST_F(HttpClientTest, OriginsAreSchemeHostAndPort) {
  // The host is lower-cased and the default port 80 is written out; an explicit port is kept, and
  // text that is no address gives an empty origin.
  EXPECT_EQ(originOf("http://Example.ORG/a/b.htm"), "http://example.org:80");
  EXPECT_EQ(originOf("https://example.org:8443/"), "https://example.org:8443");
  EXPECT_EQ(originOf("not an address"), "");
}

// Each kind of failure, followed by an ordinary request on the same client: the request
// must reach the server and succeed.
TEST_F(HttpClientTest, NoFailedRequestLeavesTheClientUnusable) {
  m_server.addRoute({.path = "/ok.htm", .body = "fine"});
  m_server.addRoute({.path = "/gone.htm", .status = 404, .body = "no"});
  m_server.addRoute({.path = "/loop.htm", .status = 302, .headers = {{"Location", "/loop.htm"}}});
  m_server.addRoute({.path = "/stall.htm", .body = "x", .stall = Stall::BeforeFirstByte});
  m_server.addRoute({.path = "/short.htm", .body = "ab", .announcedLength = 100});
  std::string deadUrl;
  {
    TestHttpServer gone;
    deadUrl = gone.url("/x.htm");
  }
  // Head and Get use the client's ordinary calls, GetNoFolder stores into a missing folder, and
  // Stopped passes a token that is stopped before the call.
  enum class Kind { Head, Get, GetNoFolder, Stopped };
  struct Case {
    const char* name;
    std::string url;
    Kind kind;
  };
  // The two malformed addresses fail before any connection is made; the stall route times out
  // under the one-second limit set below, and /short.htm announces 100 bytes but sends 2.
  const Case cases[] = {
      {"malformed address", "http://[bad/x.htm", Kind::Head},
      {"malformed address, GET", "http://exa mple.org:99999/x.htm", Kind::Get},
      {"connection refused", deadUrl, Kind::Head},
      {"error status", m_server.url("/gone.htm"), Kind::Get},
      {"redirection loop", m_server.url("/loop.htm"), Kind::Head},
      {"time-out", m_server.url("/stall.htm"), Kind::Get},
      {"body cut short", m_server.url("/short.htm"), Kind::Get},
      {"local file cannot be made", m_server.url("/ok.htm"), Kind::GetNoFolder},
      {"stopped", m_server.url("/ok.htm"), Kind::Stopped},
  };
  HttpClient client;
  HttpClientSettings settings;
  settings.stallLimitSeconds = 1;
  client.setSettings(settings);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::stop_source stop;
    if (c.kind == Kind::Stopped) stop.request_stop();
    HttpReply failed = c.kind == Kind::Head ? client.head(c.url)
                       : c.kind == Kind::GetNoFolder ? client.getToFile(c.url, file("none/f.htm"))
                                                     : client.getToFile(c.url, file("f.htm"), stop.get_token());
    EXPECT_FALSE(failed.ok());
    // The count is taken per case, so each failure must be followed by exactly one HEAD and one
    // GET reaching the server.
    const std::size_t before = m_server.requestsFor("/ok.htm").size();
    HttpReply head = client.head(m_server.url("/ok.htm"));
    EXPECT_TRUE(head.ok()) << head.status.error().describe();
    HttpReply get = client.getToFile(m_server.url("/ok.htm"), file("ok.htm"));
    EXPECT_TRUE(get.ok()) << get.status.error().describe();
    EXPECT_EQ(m_server.requestsFor("/ok.htm").size(), before + 2);
    EXPECT_EQ(readText(file("ok.htm")), "fine");
  }
}

// A server that stops sending in any phase of a request is given up after the stall
// limit: the request fails as timed out and the stored file stays as it was.
TEST_F(HttpClientTest, TheStallLimitEndsEveryPhaseAsATimeOut) {
  const std::string body(20000, 'b');
  // The routes stall in each phase: in the response head, before the first body byte, and after
  // 5000 body bytes; the trickle route announces 10 GiB (10 << 30 bytes) and sends a byte every
  // 4000 ms, four times the one-second limit.
  m_server.addRoute({.path = "/head.htm", .body = body, .stall = Stall::DuringHead});
  m_server.addRoute({.path = "/first.htm", .body = body, .stall = Stall::BeforeFirstByte});
  m_server.addRoute({.path = "/middle.htm", .body = body, .stall = Stall::AfterFirstBytes, .stallAfterBytes = 5000});
  m_server.addRoute({.path = "/trickle.htm", .body = "t", .announcedLength = 10LL << 30, .endlessBody = true,
                     .trickleMs = 4000});
  struct Case {
    const char* path;
    bool head;
  };
  HttpClient client;
  HttpClientSettings settings;
  settings.stallLimitSeconds = 1;
  client.setSettings(settings);
  for (const Case& c : {Case{"/head.htm", true}, Case{"/first.htm", false}, Case{"/middle.htm", false},
                        Case{"/trickle.htm", false}}) {
    SCOPED_TRACE(c.path);
    writeText("doc.htm", "stored before");
    HttpReply reply = c.head ? client.head(m_server.url(c.path)) : client.getToFile(m_server.url(c.path), file("doc.htm"));
    EXPECT_FALSE(reply.ok());
    // A time-out is reported through timedOut and is not taken for a cancellation.
    EXPECT_TRUE(reply.timedOut);
    EXPECT_FALSE(reply.cancelled());
    EXPECT_EQ(readText(file("doc.htm")), "stored before");
    EXPECT_TRUE(strayFiles("doc.htm").empty());
  }
}

// A body that does not match its announced length is no whole document: the request
// fails and the stored file stays as it was, whichever way the length is wrong.
TEST_F(HttpClientTest, ABodyOfAnotherLengthThanAnnouncedFailsAndStoresNothing) {
  // /more.htm sends 10 bytes where 4 are announced, /less.htm sends 2 where 10 are announced, and
  // /exact.htm sends 4 of 4, so only /exact.htm is stored.
  m_server.addRoute({.path = "/more.htm", .body = "0123456789", .announcedLength = 4});
  m_server.addRoute({.path = "/less.htm", .body = "01", .announcedLength = 10});
  m_server.addRoute({.path = "/exact.htm", .body = "0123", .announcedLength = 4});
  struct Case {
    const char* path;
    bool stored;
  };
  HttpClient client;
  for (const Case& c : {Case{"/more.htm", false}, Case{"/less.htm", false}, Case{"/exact.htm", true}}) {
    SCOPED_TRACE(c.path);
    writeText("doc.htm", "kept");
    HttpReply reply = client.getToFile(m_server.url(c.path), file("doc.htm"));
    EXPECT_EQ(reply.ok(), c.stored);
    // A wrong length is a failure of its own, not a time-out.
    EXPECT_FALSE(reply.timedOut);
    EXPECT_EQ(readText(file("doc.htm")), c.stored ? "0123" : "kept");
    EXPECT_TRUE(strayFiles("doc.htm").empty());
  }
}

// A server that trickles a few bytes now and then, each within the stall limit, holds
// the request no longer than one that sends nothing: too slow for the whole limit is a
// time-out too.
TEST_F(HttpClientTest, ATrickleWithinTheStallLimitEndsAsATimeOut) {
  // A byte every 200 ms never leaves a gap near the two-second limit, and the announced 10 GiB
  // never arrives, so the request can end only through the time-out.
  m_server.addRoute({.path = "/drip.htm", .body = "d", .announcedLength = 10LL << 30, .endlessBody = true,
                     .trickleMs = 200});
  HttpClient client;
  HttpClientSettings settings;
  settings.stallLimitSeconds = 2;
  client.setSettings(settings);
  writeText("drip.htm", "stored before");
  HttpReply reply = client.getToFile(m_server.url("/drip.htm"), file("drip.htm"));
  EXPECT_FALSE(reply.ok());
  EXPECT_TRUE(reply.timedOut);
  EXPECT_GT(reply.bodyBytes, 0);  // bytes did come, each well within the limit
  EXPECT_EQ(readText(file("drip.htm")), "stored before");
}

}  // namespace
}  // namespace korvex::net
