// The browser-name rotation and the client settings made at each hand-out.
#include "crawl/user_agent_rotation.h"

#include <gtest/gtest.h>

#include "net/http_client.h"
#include "project/project_settings.h"
#include "support/test_http_server.h"

namespace korvex::crawl {
namespace {

// After the eighth name, the sequence starts again at the first name handed out.
TEST(UserAgentRotation, SkipsTheFirstNameAfterTheLast) {
  UserAgentRotation rotation;
  const char* expected[] = {"Microsoft Internet Explorer 5.0", "Microsoft Internet Explorer 6.0",
                            "Netscape Navigator 3.0",          "Netscape Navigator 4.0",
                            "Netscape Navigator 5.0",          "Opera 5.0",
                            "Opera 6.0",                       "Opera 7.54",
                            "Microsoft Internet Explorer 5.0", "Microsoft Internet Explorer 6.0"};
  for (std::size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(rotation.next(), expected[i]) << "use " << i + 1;
}

// The client starts with a stale agent and referrer, so each case shows what
// configureClientForHandOut overwrites.
TEST(UserAgentRotation, HandOutSetsUserAgentAndReferrer) {
  test::TestHttpServer server;
  server.addRoute({.path = "/doc.htm", .body = "d"});
  struct Case {
    const char* name;
    project::ProjectKind kind;
    bool morphing;
    const char* referer;
    const char* sentAgent;
    const char* sentReferer;
  };
  // A referrer is sent only for a known-links project with a non-empty referer, and otherwise the
  // stale one is cleared. The agent stays "Own" unless morphing is on, in which case the first
  // rotation name is used.
  const Case cases[] = {
      {"known links with referrer", project::kKindKnownLinks, false, "http://from/", "Own", "http://from/"},
      {"known links without referrer", project::kKindKnownLinks, false, "", "Own", ""},
      {"site project", project::kKindSite, false, "http://from/", "Own", ""},
      {"morphing", project::kKindSite, true, "", "Microsoft Internet Explorer 5.0", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    project::ProjectSettings settings;
    settings.kind = c.kind;
    settings.morphing = c.morphing;
    settings.referer = c.referer;
    UserAgentRotation rotation;
    net::HttpClient client;
    client.setUserAgent("Own");
    client.setReferrer("http://stale/");
    configureClientForHandOut(client, settings, rotation);
    ASSERT_TRUE(client.head(server.url("/doc.htm")).ok());
    // The server records requests, and the last one is the HEAD just made.
    auto seen = server.requests().back();
    EXPECT_EQ(seen.header("User-Agent"), c.sentAgent);
    EXPECT_EQ(seen.header("Referer"), c.sentReferer);
  }
}

}  // namespace
}  // namespace korvex::crawl
