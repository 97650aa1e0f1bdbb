// End to end: a site served on 127.0.0.1 is crawled with korvex-cli and the offline copy
// is checked link by link: every local link of every stored page names a file that
// exists, and no link still points at the served site.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/file_io.h"
#include "support/cli_runner.h"
#include "support/link_checker.h"
#include "support/mirror_site.h"
#include "support/temp_folder.h"
#include "support/test_http_server.h"
#include "support/test_paths.h"

namespace korvex::test {
namespace {

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
  return text;
}

// Serves `pages` of www.example.org (both host forms) from the test server's address.
void serveAsLocalSite(TestHttpServer& server, const std::vector<SitePage>& pages) {
  const std::string base = server.url("");
  for (const auto& page : pages) {
    auto onServer = [&](std::string text) {
      text = replaceAll(text, "http://www.example.org", base);
      return replaceAll(text, "http://example.org", base);
    };
    std::string path = onServer(page.address).substr(base.size());
    server.addRoute({.path = path.empty() ? "/" : path, .body = onServer(page.content)});
    // A folder asked for without its final "/" is redirected to it, as servers do.
    if (path.size() > 1 && path.back() == '/') {
      const std::string folder = path.substr(0, path.size() - 1);
      server.addRoute({.path = folder, .status = 301, .headers = {{"Location", base + path}}, .headRedirectTo = base + path});
    }
  }
}

std::vector<std::string> storedPages(const std::string& folder) {
  std::vector<std::string> pages;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().string();
    if (entry.is_regular_file() && (name.find(".htm") != std::string::npos) && name.find("_start.htm") == std::string::npos)
      pages.push_back(name);
  }
  return pages;
}

LinkCheckReport crawlAndCheck(const TempFolder& dir, TestHttpServer& server, const std::string& start) {
  auto created = runCli(dir, "new-site " + server.url(start) + " -o site.kxp");
  EXPECT_EQ(created.exitCode, 0) << created.out;
  // Every depth and type, as a user who wants the whole site would set it.
  std::string project = dir.read("site.kxp");
  project = replaceAll(project, "Retri All=0", "Retri All=1");
  auto level = project.find("[Level scan]\r\nLevel=");
  project.replace(level, project.find("\r\n", level + 14) - level, "[Level scan]\r\nLevel=60");
  EXPECT_TRUE(writeFileAtomically(dir.file("site.kxp"), project).ok());
  auto run = runCli(dir, "run site.kxp --fast");
  EXPECT_EQ(run.exitCode, 0) << run.out;
  const std::string host = "127.0.0.1:" + std::to_string(server.port());
  const std::string mirror = dir.file("127.0.0.1_" + std::to_string(server.port()));
  return CheckMirrorLinks(dir.path(), storedPages(mirror), {host});
}

TEST(OfflineCopy, BundledExampleSiteBrowsesOffline) {
  TempFolder dir;
  TestHttpServer server;
  server.serveFolder(std::string(testDataDir()) + "/example-site");
  auto report = crawlAndCheck(dir, server, "/index.html");
  EXPECT_GE(report.pages, 4);
  EXPECT_GT(report.localLinks, 0);
  EXPECT_TRUE(report.clean()) << report.describe();
  std::printf("example site: %s\n", report.describe().c_str());
}

TEST(OfflineCopy, GeneratedSiteWithQueryPagesAndAbsoluteLinksBrowsesOffline) {
  TempFolder dir;
  TestHttpServer server;
  server.keepConnections();  // as most servers do: every stream reuses its connection
  serveAsLocalSite(server, GenerateSite({}));
  auto report = crawlAndCheck(dir, server, "/");
  EXPECT_GE(report.pages, 50);
  EXPECT_TRUE(report.clean()) << report.describe();
  std::printf("generated site: %s\n", report.describe().c_str());
}

}  // namespace
}  // namespace korvex::test
