// The crawl's HTTP client over TLS: certificates verified against the named CA file,
// refused ones told apart as certificate failures, and the project's acceptance of them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "net/http_client.h"
#include "support/temp_folder.h"
#include "support/test_http_server.h"
#include "support/tls_layer.h"

namespace korvex::net {
namespace {

// Fixture shared by every test below; the members are built in declaration order, which the
// constructor depends on.
class HttpsClientTest : public ::testing::Test {
 protected:
  // The test certificates are written into m_folder, which works only because m_folder is declared
  // before m_certificates and so is built first. Reordering the members would read the path of a
  // folder that is not yet made.
  HttpsClientTest() : m_certificates(test::makeTestCertificates(m_folder.path())) {
    // The body registered here is the exact text the successful tests later read back from the
    // downloaded file.
    m_server.addRoute({.path = "/page.htm", .body = "<p>secure</p>"});
  }

  // A GET of /page.htm through a front serving `certificate`, with the trust given.
  HttpReply fetch(const std::string& certificate, const std::string& key, const std::string& caFile,
                  bool acceptBad) {
    // The front forwards to m_server's port, and it is local like the client, so each call builds
    // a fresh front and client. One fetch's trust settings therefore cannot reach the next.
    test::TlsFront front(m_server.port(), certificate, key);
    HttpClient client;
    // Starts from the client's own settings so that only the CA file and the acceptance flag
    // differ from the defaults.
    HttpClientSettings settings = client.settings();
    settings.caFile = caFile;
    settings.acceptBadCertificates = acceptBad;
    client.setSettings(settings);
    // The reply always lands in page.htm inside the shared folder; the refusal test relies on that
    // name to check that nothing was written.
    return client.getToFile(front.httpsUrl("/page.htm"), m_folder.file("page.htm"));
  }

  test::TempFolder m_folder;
  test::TestCertificates m_certificates;
  test::TestHttpServer m_server;
};

// The server certificate is issued by the authority in authorityFile, so verification must pass
// and the body must reach the file unchanged.
TEST_F(HttpsClientTest, TrustedCertificateFetchesTheDocument) {
  HttpReply reply = fetch(m_certificates.serverCertificate, m_certificates.serverKey, m_certificates.authorityFile, false);
  ASSERT_TRUE(reply.ok()) << reply.status.error().describe();
  EXPECT_EQ(m_folder.read("page.htm"), "<p>secure</p>");
}

// Each case fails verification in a different way, yet all must report ErrorCode::Certificate,
// name "certificate" in the message and leave no page.htm behind.
TEST_F(HttpsClientTest, CertificatesThatFailVerificationAreRefusedAsSuch) {
  struct Case {
    const char* what;
    std::string certificate;
    std::string key;
    std::string caFile;
  };
  // An empty caFile leaves only the system's own authorities, which do not include the test
  // authority; the missing-file case names a path never written.
  const Case cases[] = {
      {"an authority the system does not know", m_certificates.serverCertificate, m_certificates.serverKey, ""},
      {"a certificate for another host name", m_certificates.otherHostCertificate, m_certificates.otherHostKey,
       m_certificates.authorityFile},
      {"a CA file that does not exist", m_certificates.serverCertificate, m_certificates.serverKey,
       m_folder.file("missing.pem")},
  };
  for (const auto& c : cases) {
    HttpReply reply = fetch(c.certificate, c.key, c.caFile, false);
    ASSERT_FALSE(reply.ok()) << c.what;
    EXPECT_EQ(reply.status.error().code, ErrorCode::Certificate) << c.what << ": " << reply.status.error().describe();
    EXPECT_NE(reply.status.error().message.find("certificate"), std::string::npos) << reply.status.error().message;
    // All cases share one folder, so a page.htm left by any case would also make every later case
    // fail here.
    EXPECT_FALSE(std::ifstream(m_folder.file("page.htm")).good()) << c.what;
  }
}

// The certificate names another host and no CA file is given, so it fails twice over, yet
// acceptBad alone lets the download through.
TEST_F(HttpsClientTest, AcceptingBadCertificatesFetchesDespiteTheFailure) {
  HttpReply reply = fetch(m_certificates.otherHostCertificate, m_certificates.otherHostKey, "", true);
  ASSERT_TRUE(reply.ok()) << reply.status.error().describe();
  EXPECT_EQ(m_folder.read("page.htm"), "<p>secure</p>");
}

// One client is reused across both requests. After acceptance is turned off and the right CA file
// is named, the other-host certificate must still be refused, so the first request's acceptance is
// not carried forward.
TEST_F(HttpsClientTest, TheTrustOfOneRequestIsNotKeptForTheNext) {
  test::TlsFront front(m_server.port(), m_certificates.otherHostCertificate, m_certificates.otherHostKey);
  HttpClient client;
  HttpClientSettings settings = client.settings();
  settings.acceptBadCertificates = true;
  client.setSettings(settings);
  ASSERT_TRUE(client.head(front.httpsUrl("/page.htm")).ok());
  settings.acceptBadCertificates = false;
  settings.caFile = m_certificates.authorityFile;
  client.setSettings(settings);
  HttpReply refused = client.head(front.httpsUrl("/page.htm"));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.status.error().code, ErrorCode::Certificate);
}

// With the server keeping its connections, both requests must arrive on one backend connection.
// Since the front pairs backend and client connections, this shows that the client reused its TLS
// connection.
TEST_F(HttpsClientTest, KeptConnectionCarriesTheNextRequestWithoutANewHandshake) {
  m_server.keepConnections();
  test::TlsFront front(m_server.port(), m_certificates.serverCertificate, m_certificates.serverKey);
  HttpClient client;
  HttpClientSettings settings = client.settings();
  settings.caFile = m_certificates.authorityFile;
  client.setSettings(settings);
  ASSERT_TRUE(client.head(front.httpsUrl("/page.htm")).ok());
  ASSERT_TRUE(client.getToFile(front.httpsUrl("/page.htm"), m_folder.file("page.htm")).ok());
  auto requests = m_server.requests();
  ASSERT_EQ(requests.size(), 2u);
  // The front opens one backend connection per client connection.
  EXPECT_EQ(requests[0].connection, requests[1].connection);
}

// The front also answers plain HTTP on the same port; a client left at its default settings
// fetches without any certificate check.
TEST_F(HttpsClientTest, PlainHttpOnTheSamePortStillWorks) {
  test::TlsFront front(m_server.port(), m_certificates.serverCertificate, m_certificates.serverKey);
  HttpClient client;
  HttpReply reply = client.getToFile(front.httpUrl("/page.htm"), m_folder.file("plain.htm"));
  ASSERT_TRUE(reply.ok()) << reply.status.error().describe();
  EXPECT_EQ(m_folder.read("plain.htm"), "<p>secure</p>");
}

}  // namespace
}  // namespace korvex::net
