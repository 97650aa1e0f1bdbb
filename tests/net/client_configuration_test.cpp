// Start-time set-up of the clients: the proxy as stored in the settings file, and the
// proxy and server credentials as the server sees them.
#include "net/client_configuration.h"

#include <gtest/gtest.h>

#include "crawl/proxy_settings.h"
#include "settings/password_protection.h"
#include "settings/program_settings.h"
#include "support/temp_folder.h"
#include "support/test_http_server.h"

namespace korvex::net {
namespace {

// Each test gets a fresh temporary folder; m_folder is declared before m_ini and m_protector, so
// it exists when their file paths are built from it, and m_proxy is the test server whose port the
// stored proxy setting points at.
class ClientConfigurationTest : public ::testing::Test {
 protected:
  // Writes all five proxy settings in one call and stores the password exactly as given, so
  // callers pass either a protected text or a plain one.
  void storeProxy(bool enabled, const std::string& password) {
    ASSERT_TRUE(m_ini.writeTexts({{settings::kSaveInternetSettings, settings::kProxy, enabled ? "1" : "0"},
                                  {settings::kSaveInternetSettings, settings::kProxyName, "127.0.0.1"},
                                  {settings::kSaveInternetSettings, settings::kProxyPort, std::to_string(m_proxy.port())},
                                  {settings::kSaveInternetSettings, settings::kProxyLogin, "puser"},
                                  {settings::kSaveInternetSettings, settings::kProxyPassword, password}})
                    .ok());
  }

  test::TempFolder m_folder;
  settings::ProgramSettings m_ini{m_folder.file("korvex.ini")};
  settings::PasswordProtector m_protector{m_folder.file("secret.key")};
  test::TestHttpServer m_proxy;
};

TEST_F(ClientConfigurationTest, ProxyIsReadFromTheSettingsFile) {
  auto protectedPassword = m_protector.protect("p:ss");
  ASSERT_TRUE(protectedPassword.ok());
  struct Case {
    const char* name;
    bool enabled;
    std::string stored;
    std::string host, password;
  };
  // Worked cases: a protected password reads back as "p:ss", a plain stored one reads back
  // unchanged, and with the proxy flag at 0 every field reads empty or zero even though name, port
  // and login are still stored.
  const Case cases[] = {
      {"protected password", true, *protectedPassword, "127.0.0.1", "p:ss"},
      {"plain password", true, "plain", "127.0.0.1", "plain"},
      {"proxy off", false, "plain", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    storeProxy(c.enabled, c.stored);
    ProxySettings proxy = crawl::readProxySettings(m_ini, m_protector);
    EXPECT_EQ(proxy.host, c.host);
    EXPECT_EQ(proxy.password, c.password);
    EXPECT_EQ(proxy.port, c.enabled ? m_proxy.port() : 0);
    EXPECT_EQ(proxy.login, c.enabled ? "puser" : "");
  }
  test::TempFolder empty;
  // A settings file that was never written gives no proxy host.
  EXPECT_EQ(crawl::readProxySettings(settings::ProgramSettings(empty.file("none.ini")), m_protector).host, "");
}

TEST_F(ClientConfigurationTest, EveryClientSendsTheProxyAndServerCredentials) {
  m_proxy.actAsProxy("puser", "ppass");
  m_proxy.addRoute({.path = "/doc.htm", .body = "d", .login = "anna", .password = "secret"});
  storeProxy(true, *m_protector.protect("ppass"));

  HttpClient first, second;
  HttpClientSettings page;
  // second carries its own receive buffer and user agent, to show that applying the connection
  // keeps the buffer while applyUserAgent replaces the agent.
  page.receiveBuffer = kPageReceiveBuffer;
  page.userAgent = "kept";
  second.setSettings(page);
  HttpClient* clients[] = {&first, &second};
  applyConnectionToClients(clients, crawl::readProxySettings(m_ini, m_protector), "anna", "secret",
                           loginOriginsOf(std::vector<std::string>{"http://korvex.test/"}));
  applyUserAgent(clients, "Opera 7.54");
  EXPECT_EQ(second.settings().receiveBuffer, kPageReceiveBuffer);

  for (HttpClient* client : clients) {
    HttpReply reply = client->head("http://korvex.test/doc.htm");
    ASSERT_TRUE(reply.ok()) << reply.status.error().describe();
    auto seen = m_proxy.requests().back();
    EXPECT_EQ(seen.target, "http://korvex.test/doc.htm");
    EXPECT_EQ(seen.header("Proxy-Authorization"), test::basicCredentials("puser", "ppass"));
    EXPECT_EQ(seen.header("Authorization"), test::basicCredentials("anna", "secret"));
    EXPECT_EQ(seen.header("User-Agent"), "Opera 7.54");
  }

  // With the proxy switched off in the file, the next start sends requests directly.
  test::TestHttpServer direct;
  direct.addRoute({.path = "/doc.htm", .body = "d"});
  storeProxy(false, "");
  // With an empty log-in and no origins, the request to the direct server carries no
  // Authorization, and the proxy's count staying at four shows the request bypassed it.
  applyConnectionToClients(clients, crawl::readProxySettings(m_ini, m_protector), "", "", {});
  ASSERT_TRUE(first.head(direct.url("/doc.htm")).ok());
  EXPECT_FALSE(direct.requests().back().hasHeader("Authorization"));
  EXPECT_EQ(m_proxy.requests().size(), 4u);  // each client: unasked, then with the log-in
}

}  // namespace
}  // namespace korvex::net
