// korvex-cli as its users meet it: help for every command, the setting options written
// through the options rewrite, mirror in one command, the summary and the exit codes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

#include <filesystem>
#include <map>
#include <set>

#include "common/file_io.h"
#include "common/text.h"
#include "settings/password_protection.h"
#include "project/project_file.h"
#include "support/cli_runner.h"
#include "support/temp_folder.h"
#include "support/test_http_server.h"
#include "support/test_paths.h"

namespace korvex::test {
namespace {

// Reads one key through project::ReadProjectKey and returns "<missing>" when the read fails or the
// key is absent. This keeps a missing key apart from a key whose stored value is really empty,
// which the --types case expects for Video.
std::string key(const TempFolder& dir, const std::string& project, const char* section, const char* name) {
  auto found = project::ReadProjectKey(dir.file(project), section, name);
  return found && found->found() ? found->value : "<missing>";
}

// Every (section, key) of a project file with its first value.
std::map<std::string, std::string> allKeys(const std::string& text) {
  // Keys are the whole section header line followed by the key name. For example, "[Threads]" and
  // "Kol=8" give "[Threads]Kol" mapped to "8". This is the form the test at 104 builds for the
  // changed setting.
  std::map<std::string, std::string> keys;
  std::string section;
  // Lines before the first header get an empty prefix. Only the first '=' splits a line, so
  // "urls=a=b" yields the value "a=b".
  for (const auto& line : korvex::splitLines(text)) {
    if (!line.empty() && line.front() == '[') {
      section = line;
    } else if (auto eq = line.find('='); eq != std::string::npos) {
      // emplace does not overwrite an existing entry, so a repeated key keeps the value it had
      // first.
      keys.emplace(section + line.substr(0, eq), line.substr(eq + 1));
    }
  }
  return keys;
}

// Each command must print its own usage line and an "Exit codes:" section and exit with 0.
// SCOPED_TRACE names the command whose help failed.
TEST(CommandLine, EveryCommandHasItsHelpAndTheProgramItsVersion) {
  TempFolder dir;
  for (const char* command : {"mirror", "new-site", "new-list", "set", "run", "status", "zip", "export", "links",
                              "chm", "schedule", "localize", "check", "recode", "codepages"}) {
    SCOPED_TRACE(command);
    auto help = runCli(dir, std::string(command) + " --help");
    EXPECT_EQ(help.exitCode, 0) << help.out;
    EXPECT_NE(help.out.find(std::string("Usage: korvex-cli ") + command), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("Exit codes:"), std::string::npos) << help.out;
  }
  auto siteHelp = runCli(dir, "new-site --help").out;
  // Each setting option must appear in new-site help together with its placeholder word. The
  // placeholder is checked as well, so a renamed argument is caught.
  for (const char* option : {"--depth N", "--streams N", "--all-types", "--types LIST", "--timeout S", "--only-site",
                             "--below-start", "--user-agent TEXT", "--ignore URL", "--require URL"})
    EXPECT_NE(siteHelp.find(option), std::string::npos) << option;
  EXPECT_NE(runCli(dir, "new-list --help").out.find("--referer URL"), std::string::npos);
  auto version = runCli(dir, "--version");
  EXPECT_EQ(version.exitCode, 0);
  // rfind from position 0 can only match at the start, so a result of 0 means the output begins
  // with "korvex-cli ".
  EXPECT_EQ(version.out.rfind("korvex-cli ", 0), 0u) << version.out;
}

TEST(CommandLine, SetWritesTheNamedSettingAndKeepsEveryOther) {
  // One case per option: the arguments given to set, and the section, key and value expected in
  // the file afterwards. An empty name marks the --types case, whose result spans several keys and
  // is checked on its own.
  struct Case {
    std::string options;
    const char* section;
    const char* name;
    std::string value;
  };
  const Case cases[] = {
      {"--depth 0", "Level scan", "Level", "65535"},
      {"--depth 1", "Level scan", "Level", "4"},  // http://h/docs/: one folder below docs/
      {"--streams 8", "Threads", "Kol", "8"},
      {"--timeout 30", "Time out", "Time", "30"},
      {"--all-types", "Retri files", "Retri All", "1"},
      {"--types html,.SVG,png", "Text", "", ""},  // checked below
      {"--only-site 0", "Only from site", "parametr", "0"},
      {"--below-start", "Scan on deep", "Parametr", "1"},
      {"--user-agent 'Mozilla/5.0 (X11)'", "Program identify", "Program", "Mozilla/5.0 (X11)"},
      {"--ignore http://h/a.htm --ignore http://h/b.htm", "Ignore URLs", "urls", "http://h/a.htm;http://h/b.htm;"},
      {"--require h/c.htm", "Required URLs", "urls", "http://h/c.htm;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    // Each case starts from a fresh folder and a fresh project, so an earlier case's change can
    // never show up in a later one.
    TempFolder dir;
    // The log-in and the password "secret" on stdin give the project an Authentication section.
    // This lets the test check that set re-protects the password without altering it.
    ASSERT_EQ(runCli(dir, "new-site http://h/docs/ -o site.kxp --login bob --password-stdin", "secret").exitCode, 0);
    const auto before = allKeys(dir.read("site.kxp"));
    auto set = runCli(dir, "set site.kxp " + c.options);
    ASSERT_EQ(set.exitCode, 0) << set.out;
    // A successful set prints nothing.
    EXPECT_EQ(set.out, "");
    const auto after = allKeys(dir.read("site.kxp"));
    // The --types list is sorted into categories. "html" goes to Text and "png" to Graph, while
    // ".SVG" loses its dot, keeps its case and lands in Other. Video becomes empty and Retri All
    // drops to 0. The keep-every-other check is skipped because several keys change.
    if (c.name[0] == '\0') {
      EXPECT_EQ(key(dir, "site.kxp", "Retri files", "Retri All"), "0");
      EXPECT_EQ(key(dir, "site.kxp", "Retri files", "Text"), "html;");
      EXPECT_EQ(key(dir, "site.kxp", "Retri files", "Graph"), "png;");
      EXPECT_EQ(key(dir, "site.kxp", "Retri files", "Other"), "SVG;");
      EXPECT_EQ(key(dir, "site.kxp", "Retri files", "Video"), "");
      continue;
    }
    EXPECT_EQ(key(dir, "site.kxp", c.section, c.name), c.value);
    // Every other setting reads as it did (the rewrite adds the two file-size sections);
    // the password is protected afresh, so its stored form changes but not what it says.
    const std::string changed = std::string("[") + c.section + "]" + c.name;
    // The key file in the test's home folder must decode the rewritten password back to "secret".
    settings::PasswordProtector protector(dir.file("home/secret.key"));
    auto password = protector.unprotect(key(dir, "site.kxp", "Authentication", "Password"));
    ASSERT_TRUE(password.ok()) << password.error().describe();
    EXPECT_EQ(*password, "secret");
    // Only keys present before the set are compared. Sections the rewrite adds therefore pass, but
    // any old key that vanished shows as "<missing>".
    for (const auto& [name, value] : before) {
      if (name != changed && name != "[Authentication]Password") {
        EXPECT_EQ(after.count(name) ? after.at(name) : "<missing>", value) << name;
      }
    }
  }
}

// Each refused command must exit with 2 and leave the files untouched. The refusals cover bad or
// out-of-range numbers and options meant for the other project kind (--referer on a site, --depth
// on a list). They also cover an empty type list, --all-types with --types, set without an option,
// an option without its value, an unknown option, and mirror or run without arguments.
TEST(CommandLine, SettingOptionsThatDoNotFitAreUsageErrors) {
  TempFolder dir;
  ASSERT_EQ(runCli(dir, "new-site http://h/ -o site.kxp").exitCode, 0);
  ASSERT_EQ(runCli(dir, "new-list -o list.kxp http://h/1.htm").exitCode, 0);
  const std::string site = dir.read("site.kxp");
  const char* refused[] = {"set site.kxp --streams 16",  "set site.kxp --streams x",   "set site.kxp --depth -1",
                           "set site.kxp --referer http://r/", "set list.kxp --depth 2", "set site.kxp --types ','",
                           "set site.kxp --all-types --types html", "set site.kxp", "set site.kxp --timeout",
                           "set site.kxp --frobnicate 1", "new-site http://h/ -o other.kxp --referer http://r/",
                           "mirror", "run"};
  for (const char* args : refused) {
    auto run = runCli(dir, args);
    EXPECT_EQ(run.exitCode, 2) << args << "\n" << run.out;
  }
  // A byte-for-byte comparison proves that none of the refused set commands rewrote the project.
  EXPECT_EQ(dir.read("site.kxp"), site);  // nothing was written
  EXPECT_FALSE(fileExists(dir.file("other.kxp")));
  // A project file that does not exist gives 6, not the usage code 2.
  EXPECT_EQ(runCli(dir, "set missing.kxp --streams 2").exitCode, 6);
  EXPECT_EQ(runCli(dir, "run missing.kxp").exitCode, 6);
}

// Options given to new-site and new-list are stored exactly as set would store them.
TEST(CommandLine, NewProjectsTakeTheSettingOptions) {
  TempFolder dir;
  ASSERT_EQ(runCli(dir, "new-site http://h/ -o site.kxp --streams 9 --only-site 0 --all-types").exitCode, 0);
  EXPECT_EQ(key(dir, "site.kxp", "Threads", "Kol"), "9");
  EXPECT_EQ(key(dir, "site.kxp", "Only from site", "parametr"), "0");
  EXPECT_EQ(key(dir, "site.kxp", "Retri files", "Retri All"), "1");
  // The file must begin with the project's own path and then the Start URL section, with CRLF line
  // ends. rfind at 0 serves as a prefix test.
  EXPECT_EQ(dir.read("site.kxp").rfind("[Path to project]\r\npath=" + dir.file("site.kxp") + "\r\n[Start URL]", 0), 0u);
  ASSERT_EQ(runCli(dir, "new-list -o list.kxp http://h/1.htm --referer http://r/ --timeout 9").exitCode, 0);
  EXPECT_EQ(key(dir, "list.kxp", "Referer", "Url"), "http://r/");
  EXPECT_EQ(key(dir, "list.kxp", "Time out", "Time"), "9");
  // A set on a list project must keep its start address list and referer while changing streams
  // and user agent.
  ASSERT_EQ(runCli(dir, "set list.kxp --streams 2 --user-agent Lynx").exitCode, 0);
  EXPECT_EQ(key(dir, "list.kxp", "Start URLs", "Razm"), "1");
  EXPECT_EQ(key(dir, "list.kxp", "Start URLs", "url1"), "http://h/1.htm");
  EXPECT_EQ(key(dir, "list.kxp", "Referer", "Url"), "http://r/");
  EXPECT_EQ(key(dir, "list.kxp", "Threads", "Kol"), "2");
  EXPECT_EQ(key(dir, "list.kxp", "Program identify", "Program"), "Lynx");
}

// A small site: pages four folders deep (past the new-site default of three), a picture
// type the default lists lack, and one link that does not work.
void serveSite(TestHttpServer& server, bool withBrokenLink) {
  // The root links a page four folders deep and an .svg picture. The gone.html link is added only
  // when withBrokenLink is true, although the 404 route for it is always served.
  server.addRoute({.path = "/", .body = "<a href=\"a/b/c/d/deep.html\">deep</a><img src=\"logo.svg\">" +
                                        std::string(withBrokenLink ? "<a href=\"gone.html\">gone</a>" : "")});
  server.addRoute({.path = "/a/b/c/d/deep.html", .body = "<a href=\"../../../../page.html\">up</a>"});
  server.addRoute({.path = "/page.html", .body = "<p>page</p>"});
  server.addRoute({.path = "/logo.svg", .body = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>"});
  server.addRoute({.path = "/gone.html", .status = 404, .body = "gone"});
}

// mirror needs no project: the test checks that it creates one itself.
TEST(CommandLine, MirrorCopiesTheWholeSiteInOneCommand) {
  TempFolder dir;
  TestHttpServer server;
  serveSite(server, false);
  auto run = runCli(dir, "mirror " + server.url("/"));
  ASSERT_EQ(run.exitCode, 0) << run.out;
  const std::string host = "127.0.0.1_" + std::to_string(server.port());
  // The project and its mirror are in a folder named after the host.
  EXPECT_TRUE(fileExists(dir.file(host + "/" + host + ".kxp")));
  // The root is stored as autoname.htm. The four-deep page and the .svg being present shows that
  // mirror does not keep new-site's default depth and type lists, which gives the 4 stored in the
  // summary.
  for (const char* path : {"/autoname.htm", "/a/b/c/d/deep.html", "/page.html", "/logo.svg"})
    EXPECT_TRUE(fileExists(dir.file(host + "/" + host + path))) << path;
  EXPECT_NE(run.out.find("Download finished: 4 stored, 0 failed"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Offline copy: "), std::string::npos) << run.out;
  // runCli output is not a terminal, so the progress must not use '\r' to rewrite its line.
  EXPECT_EQ(run.out.find('\r'), std::string::npos) << "not a terminal: no self-rewriting line";
  // Every request on this road is a GET; no HEAD request is sent.
  for (const auto& request : server.requests()) EXPECT_EQ(request.method, "GET") << request.target;
}

TEST(CommandLine, RunThatLostDocumentsSaysSoInItsSummaryAndExitCode) {
  TempFolder dir;
  TestHttpServer server;
  serveSite(server, true);
  auto run = runCli(dir, "mirror " + server.url("/") + " -o copy --verbose");
  // One lost document, the 404 page, is enough for exit code 8.
  EXPECT_EQ(run.exitCode, 8) << run.out;
  EXPECT_NE(run.out.find("Download finished: 4 stored, 1 failed"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("0 timed out, 1 link does not work, 0 size out of range, 0 aborted"), std::string::npos)
      << run.out;
  // --verbose: a line for every document with its outcome, and the tick's time.
  EXPECT_NE(run.out.find("Link does not work  " + server.url("/gone.html")), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Downloaded  " + server.url("/page.html")), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("dispatcher tick:"), std::string::npos) << run.out;
  // A required address joins the recorded queue as a waiting entry, once.
  const std::string project = "copy/127.0.0.1_" + std::to_string(server.port()) + ".kxp";
  // Requiring the same address twice must not queue it twice.
  ASSERT_EQ(runCli(dir, "set " + project + " --require " + server.url("/extra.txt")).exitCode, 0);
  ASSERT_EQ(runCli(dir, "set " + project + " --require " + server.url("/extra.txt")).exitCode, 0);
  const std::string state = dir.read("copy/127.0.0.1_" + std::to_string(server.port()) + ".dat");
  // The address is looked for as "=address" followed by CRLF, which is how it appears as an entry
  // in the state file. The second search starts after the first match, so finding nothing there
  // proves there is a single entry.
  const auto queued = state.find("=" + server.url("/extra.txt") + "\r\n");
  ASSERT_NE(queued, std::string::npos) << state;
  EXPECT_EQ(state.find("=" + server.url("/extra.txt") + "\r\n", queued + 1), std::string::npos) << state;
  // The project's own list of required addresses is also free of duplicates: one address followed
  // by ';'.
  EXPECT_EQ(key(dir, project, "Required URLs", "urls"), server.url("/extra.txt") + ";");
  // The route is added only now, so the first mirror could not have fetched extra.txt; only the
  // rerun can store it.
  server.addRoute({.path = "/extra.txt", .body = "extra"});
  // --quiet: the summary alone.
  auto again = runCli(dir, "run " + project + " --quiet --retry-failed");
  EXPECT_EQ(again.exitCode, 8) << again.out;
  EXPECT_EQ(again.out.rfind("Download finished: 1 stored, 1 failed", 0), 0u) << again.out;
  EXPECT_EQ(dir.read("copy/127.0.0.1_" + std::to_string(server.port()) + "/extra.txt"), "extra");
}

// Addresses required before the project ever ran are fetched by its first run, after the
// start page, though no page links them.
TEST(CommandLine, AddressesRequiredBeforeTheFirstRunAreFetchedByIt) {
  TempFolder dir;
  TestHttpServer server;
  server.addRoute({.path = "/", .body = "<html><body><a href=\"a.htm\">a</a></body></html>"});
  server.addRoute({.path = "/a.htm", .body = "<html><body>a</body></html>"});
  server.addRoute({.path = "/lone.htm", .body = "<html><body>lone</body></html>"});
  server.addRoute({.path = "/other.htm", .body = "<html><body>other</body></html>"});
  // One address is required at creation and another is added by set, both before any run has taken
  // place.
  ASSERT_EQ(runCli(dir, "new-site " + server.url("/") + " -o site.kxp --require " + server.url("/lone.htm")).exitCode,
            0);
  ASSERT_EQ(runCli(dir, "set site.kxp --require " + server.url("/other.htm")).exitCode, 0);
  auto run = runCli(dir, "run site.kxp");
  EXPECT_EQ(run.exitCode, 0) << run.out;
  const std::string host = "127.0.0.1_" + std::to_string(server.port());
  for (const char* name : {"/autoname.htm", "/a.htm", "/lone.htm", "/other.htm"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(fileExists(dir.file(host + name))) << run.out;
  }
  // lone.htm, which no page links, must be requested as many times as a.htm, which the start page
  // links.
  EXPECT_EQ(server.requestsFor("/lone.htm").size(), server.requestsFor("/a.htm").size());
}

// On a terminal (a pseudo-terminal made by script(1)) the progress is one line that
// rewrites itself: nothing before the summary ends a line.
TEST(CommandLine, OnATerminalTheProgressIsOneLineThatRewritesItself) {
  TempFolder dir;
  TestHttpServer server;
  serveSite(server, false);
  // The command moves into the temp folder and points KORVEX_HOME at its home subfolder. It runs
  // korvex-cli under script with /dev/null as the typescript, so korvex-cli's output goes to a
  // pseudo-terminal. stdin comes from /dev/null so script does not wait for input.
  const std::string command = "cd '" + dir.path() + "' && export KORVEX_HOME='" + dir.path() +
                              "/home' && script -qec '" + std::string(testBinDir()) + "/korvex-cli mirror " +
                              server.url("/") + "' /dev/null </dev/null";
  CliRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.out.append(buffer, n);
  const int status = ::pclose(pipe);
  // pclose returns a wait status. A child that did not exit normally, such as one killed by a
  // signal, is recorded as -1.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  ASSERT_EQ(run.exitCode, 0) << run.out;
  const auto summary = run.out.find("Download finished: 4 stored");
  ASSERT_NE(summary, std::string::npos) << run.out;
  // Everything before the summary is the progress output.
  const std::string before = run.out.substr(0, summary);
  EXPECT_EQ(before.find('\n'), std::string::npos) << before;
  // "\r\033[K" is a carriage return followed by the ANSI erase-to-end-of-line sequence, which is
  // how the single progress line is rewritten.
  EXPECT_NE(before.find("\r\033[K"), std::string::npos) << before;
}

// The same site through both roads of the streams: fast dispatch with one request per
// document, and the HEAD + GET road. The marks and the stored files are the same.
TEST(CommandLine, FastRoadGivesTheMarksAndFilesOfTheTwoRequestRoad) {
  TestHttpServer server;
  serveSite(server, true);
  // 5000 bytes is above the 4 KB archive limit set inside crawl, so this file must be refused for
  // its size.
  server.addRoute({.path = "/big.zip", .body = std::string(5000, 'z')});
  // A 301 redirect to page.html, which the run must follow without counting it as a lost document.
  server.addRoute({.path = "/moved.html", .status = 301, .headers = {{"Location", server.url("/page.html")}}});
  server.addRoute({.path = "/list.html",
                   .body = "<a href=\"big.zip\">z</a><a href=\"moved.html\">m</a><a href=\"page.html\">p</a>"});
  // Creates a project at list.html that accepts html, svg and zip, and tightens the archive size
  // limit. It runs the project with the given options and returns the state file text together
  // with the set of stored files.
  auto crawl = [&](const TempFolder& dir, const char* runOptions) {
    EXPECT_EQ(runCli(dir, "new-site " + server.url("/list.html") + " -o site.kxp --types html,svg,zip").exitCode, 0);
    // The archive category refuses documents over 4 KB.
    std::string project = dir.read("site.kxp");
    // "Max_arch=0" is 10 characters long. If the text is absent, find returns npos and replace
    // throws std::out_of_range, which fails the test.
    project.replace(project.find("Max_arch=0"), 10, "Max_arch=4");
    EXPECT_TRUE(writeFileAtomically(dir.file("site.kxp"), project).ok());
    auto run = runCli(dir, std::string("run site.kxp ") + runOptions);
    // A redirection followed to its target and a size refused are no lost documents.
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("0 link does not work, 1 size out of range"), std::string::npos) << run.out;
    std::set<std::string> files;
    // Every regular file outside home/ is recorded as its relative path plus its size. The sizes
    // of .dat and .kxp files are recorded as 0. The .kxp holds its own folder's path, so its size
    // differs between the two folders, and the .dat is compared as text.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
      if (entry.is_regular_file() && entry.path().string().find("/home/") == std::string::npos)
        files.insert(entry.path().lexically_relative(dir.path()).string() + " " +
                     std::to_string(entry.path().extension() == ".dat" || entry.path().extension() == ".kxp" ? 0 : entry.file_size()));
    return std::make_pair(dir.read("site.dat"), files);
  };
  TempFolder slow, fast;
  const auto [slowState, slowFiles] = crawl(slow, "");
  // Taking the request count here means the loop at 294 checks only the requests made by the
  // --fast crawl.
  const std::size_t before = server.requests().size();
  const auto [fastState, fastFiles] = crawl(fast, "--fast");
  EXPECT_EQ(fastState, slowState);
  EXPECT_EQ(fastFiles, slowFiles);
  EXPECT_NE(slowState.find("=r"), std::string::npos) << slowState;  // the archive was refused
  EXPECT_NE(slowState.find("=-"), std::string::npos) << slowState;
  auto requests = server.requests();
  // The fast road sends only GET requests, one per document, with no HEAD.
  for (std::size_t i = before; i < requests.size(); ++i) EXPECT_EQ(requests[i].method, "GET") << requests[i].target;
}

}  // namespace
}  // namespace korvex::test
