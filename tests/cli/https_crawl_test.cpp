// End to end over https: korvex-cli crawls a site served over TLS on 127.0.0.1 (and over
// plain http on the same port), trusting the test authority through the CA file setting.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "support/cli_runner.h"
#include "support/link_checker.h"
#include "support/temp_folder.h"
#include "support/test_http_server.h"
#include "support/tls_layer.h"
#include "settings/program_settings.h"

namespace korvex::test {
namespace {

// A fixture that gives each test its own temporary folder, a test HTTP server and a set of test
// certificates. The TLS front exists only after serve(), so host(), hostFolder() and any use of
// m_front need serve() to have run first, because m_front is null until then.
class HttpsCrawl : public ::testing::Test {
 protected:
  // The certificates folder is created before its path is handed to makeTestCertificates, so the
  // certificate files land inside the test's own temporary folder.
  HttpsCrawl() {
    std::filesystem::create_directories(m_dir.file("certificates"));
    m_certificates = makeTestCertificates(m_dir.file("certificates"));
  }

  // Puts a TLS front on the test server's port and replaces any earlier front. It presents the
  // right host's certificate and key when rightHost is true, otherwise those issued for another
  // host; this lets one fixture test both acceptance and refusal.
  void serve(bool rightHost) {
    m_front = std::make_unique<TlsFront>(
        m_server.port(), rightHost ? m_certificates.serverCertificate : m_certificates.otherHostCertificate,
        rightHost ? m_certificates.serverKey : m_certificates.otherHostKey);
  }
  std::string host() const { return m_front->host(); }
  std::string hostFolder() const { return "127.0.0.1_" + std::to_string(m_front->port()); }

  // The program settings (written by the first command) name the test authority.
  void trustTestAuthority() {
    // The settings file only exists after a first korvex-cli command has run, so this must be
    // called after new-site or new-list; the assertion catches a wrong order.
    settings::ProgramSettings ini(m_dir.file("home/korvex.ini"));
    ASSERT_TRUE(ini.exists());
    ASSERT_TRUE(ini.writeText(settings::kCertificates, settings::kCaFile, m_certificates.authorityFile).ok());
  }

  CliRun cli(const std::string& args) { return runCli(m_dir, args); }

  // Counts only GET requests whose target matches the path exactly; HEAD requests are not counted.
  // The tests use it to prove that a document was fetched once, or never.
  int getsOf(const std::string& path) const {
    auto requests = m_server.requests();
    return static_cast<int>(std::count_if(requests.begin(), requests.end(), [&](const RecordedRequest& r) {
      return r.method == "GET" && r.target == path;
    }));
  }

  // Members are destroyed in reverse order, so the TLS front (last) goes away before the server it
  // forwards to.
  TempFolder m_dir;
  TestCertificates m_certificates;
  TestHttpServer m_server;
  std::unique_ptr<TlsFront> m_front;
};

// Counts occurrences, overlapping ones included, because each search resumes one character after
// the last hit. For example, "aa" in "aaa" counts 2. The tests use it to require a warning printed
// exactly once.
std::size_t countOf(const std::string& text, const std::string& word) {
  std::size_t n = 0;
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

// The same documents are linked under https, http and an upper-case "HTTPS" scheme, all on one
// host and port. They must still map to a single file each and be requested once. The outside
// https link must stay untouched.
TEST_F(HttpsCrawl, SiteLinkedUnderBothSchemesIsStoredOnceAndBrowsesOffline) {
  serve(true);
  const std::string s = "https://" + host(), p = "http://" + host();
  m_server.addRoute({.path = "/",
                     .body = "<a href=\"" + s + "/a.htm\">a</a> <a href=\"" + p + "/a.htm\">a again</a>\r\n"
                             "<a href=\"b.htm\">b</a> <a href=\"https://elsewhere.invalid/x.htm\">out</a>\r\n"});
  m_server.addRoute({.path = "/a.htm",
                     .body = "<a href=\"" + p + "/b.htm\">b</a> <a href=\"" + s + "/\">home</a>\r\n"
                             "<img src=\"/img/c.gif\">\r\n"});
  m_server.addRoute({.path = "/b.htm",
                     .body = "<a href=\"HTTPS://" + host() + "/a.htm\">a</a> <img src=\"" + p + "/img/c.gif\">\r\n"});
  m_server.addRoute({.path = "/img/c.gif", .body = "GIF89a"});

  // new-site writes the program settings, so the test authority can only be trusted after it.
  ASSERT_EQ(cli("new-site " + s + "/ -o site.kxp").exitCode, 0);
  trustTestAuthority();
  CliRun run = cli("run site.kxp --fast");
  ASSERT_EQ(run.exitCode, 0) << run.out;

  // One file per document in the one host folder, each fetched once.
  for (const char* path : {"/", "/a.htm", "/b.htm", "/img/c.gif"}) EXPECT_EQ(getsOf(path), 1) << path << "\n" << run.out;
  // The start address "/" is stored under the name autoname.htm, so that is the page checked in
  // its place.
  const std::string folder = m_dir.file(hostFolder());
  std::vector<std::string> pages;
  for (const char* name : {"autoname.htm", "a.htm", "b.htm"}) pages.push_back(folder + "/" + name);
  EXPECT_EQ(m_dir.read(hostFolder() + "/img/c.gif"), "GIF89a");

  // Every local link resolves; no link is left on the start site under either scheme;
  // the other https site stays on the web.
  LinkCheckReport report = CheckMirrorLinks(m_dir.path(), pages, {host()});
  EXPECT_TRUE(report.clean()) << report.describe();
  EXPECT_GT(report.localLinks, 5) << report.describe();
  EXPECT_NE(m_dir.read(hostFolder() + "/autoname.htm").find("href=\"https://elsewhere.invalid/x.htm\""),
            std::string::npos);
}

// The start address is plain http and is answered with a 301 to an https page on the same host and
// port. Only the trusted TLS path lets the run reach index.htm and next.htm.
TEST_F(HttpsCrawl, HttpStartAddressRedirectedToHttpsIsFollowed) {
  serve(true);
  m_server.addRoute({.path = "/", .status = 301, .headers = {{"Location", "https://" + host() + "/index.htm"}}});
  m_server.addRoute({.path = "/index.htm", .body = "<a href=\"next.htm\">next</a>\r\n"});
  m_server.addRoute({.path = "/next.htm", .body = "<p>next</p>\r\n"});

  ASSERT_EQ(cli("new-site http://" + host() + "/ -o site.kxp").exitCode, 0);
  trustTestAuthority();
  CliRun run = cli("run site.kxp --fast");
  ASSERT_EQ(run.exitCode, 0) << run.out;

  const std::string project = m_dir.read("site.kxp");
  // The run must write the redirection's https target back into the project as its start address,
  // followed directly by "Auto sub=0".
  EXPECT_NE(project.find("url=https://" + host() + "/index.htm\r\nAuto sub=0\r\n"), std::string::npos) << project;
  EXPECT_EQ(m_dir.read(hostFolder() + "/next.htm"), "<p>next</p>\r\n");
  EXPECT_EQ(getsOf("/next.htm"), 1);
}

// The front presents another host's certificate. The handshake fails, so no GET reaches the server
// and the acceptance warning is absent. Acceptance comes either from --insecure for one run or
// from the project's setting.
TEST_F(HttpsCrawl, CertificateForAnotherHostIsRefusedUntilTheProjectAcceptsIt) {
  serve(false);
  m_server.addRoute({.path = "/", .body = "<a href=\"a.htm\">a</a>\r\n"});
  m_server.addRoute({.path = "/a.htm", .body = "<p>a</p>\r\n"});
  const std::string start = "https://" + host() + "/";
  const std::string warning = "certificates that fail verification are accepted";

  ASSERT_EQ(cli("new-site " + start + " -o site.kxp").exitCode, 0);
  trustTestAuthority();
  CliRun refused = cli("run site.kxp --fast");
  EXPECT_NE(refused.exitCode, 0) << refused.out;
  EXPECT_NE(refused.out.find("certificate failed verification"), std::string::npos) << refused.out;
  EXPECT_EQ(refused.out.find(warning), std::string::npos) << refused.out;
  EXPECT_EQ(getsOf("/"), 0);

  // For one run only, from the command line.
  CliRun insecure = cli("run site.kxp --fast --insecure");
  ASSERT_EQ(insecure.exitCode, 0) << insecure.out;
  EXPECT_EQ(countOf(insecure.out, warning), 1u) << insecure.out;
  EXPECT_EQ(m_dir.read(hostFolder() + "/a.htm"), "<p>a</p>\r\n");
  // --insecure must leave the project without the acceptance setting.
  EXPECT_EQ(m_dir.read("site.kxp").find("[Accept bad certificates]\r\nparametr=1"), std::string::npos);

  // Or by the project's own setting.
  ASSERT_EQ(cli("new-site " + start + " -o accepting.kxp --accept-bad-certificates 1").exitCode, 0);
  EXPECT_NE(m_dir.read("accepting.kxp").find("[Accept bad certificates]\r\nparametr=1\r\n"), std::string::npos);
  // Changing another setting keeps the choice.
  ASSERT_EQ(cli("set accepting.kxp --timeout 30").exitCode, 0);
  EXPECT_NE(m_dir.read("accepting.kxp").find("[Accept bad certificates]\r\nparametr=1\r\n"), std::string::npos);
  CliRun accepted = cli("run accepting.kxp --fast");
  ASSERT_EQ(accepted.exitCode, 0) << accepted.out;
  EXPECT_EQ(countOf(accepted.out, warning), 1u) << accepted.out;
}

// Two fronts on one server port: a trusted one with the right certificate, and m_front with
// another host's. A list project then holds one good and one refused address.
TEST_F(HttpsCrawl, RefusedDocumentIsMarkedFailedWithItsReason) {
  serve(false);
  TlsFront trusted(m_server.port(), m_certificates.serverCertificate, m_certificates.serverKey);
  m_server.addRoute({.path = "/good.txt", .body = "good"});
  m_server.addRoute({.path = "/bad.txt", .body = "bad"});
  const std::string bad = m_front->httpsUrl("/bad.txt");
  for (const char* project : {"list.kxp", "fast-list.kxp"})
    ASSERT_EQ(cli(std::string("new-list -o ") + project + " " + trusted.httpsUrl("/good.txt") + " " + bad).exitCode, 0);
  trustTestAuthority();
  // Both roads: a HEAD and a GET per document, and one GET alone (--fast).
  for (const std::string road : {"", " --fast"}) {
    SCOPED_TRACE(road);
    // The trusted host's folder is emptied between roads, so each road must store good.txt by
    // itself.
    std::filesystem::remove_all(m_dir.file("127.0.0.1_" + std::to_string(trusted.port())));
    const std::string project = road.empty() ? "list.kxp" : "fast-list.kxp";
    // --verbose: the state lines, the reason among them, are printed in a log too.
    CliRun run = cli("run " + project + " --verbose" + road);
    // Completed with a document failed: the exit code says so.
    ASSERT_EQ(run.exitCode, 8) << run.out;
    EXPECT_EQ(m_dir.read("127.0.0.1_" + std::to_string(trusted.port()) + "/good.txt"), "good");
    EXPECT_FALSE(std::filesystem::exists(m_dir.file(hostFolder() + "/bad.txt")));
    // The reason names the address and what accepts it.
    const std::size_t reason = run.out.find("certificate failed verification");
    ASSERT_NE(reason, std::string::npos) << run.out;
    // rfind gives npos when the reason is on the first line, and npos + 1 wraps to 0, so begin is
    // still the line's start. If no newline follows, the length runs past the end and substr takes
    // the rest.
    const std::size_t begin = run.out.rfind('\n', reason) + 1;
    const std::string line = run.out.substr(begin, run.out.find('\n', reason) - begin);
    // The reason's line must name both the refused address and the --insecure option that would
    // accept it.
    EXPECT_NE(line.find(bad), std::string::npos) << line;
    EXPECT_NE(line.find("--insecure"), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace korvex::test
