// Creating projects of both kinds, opening them, rewriting their options, and the files
// that opening refuses.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <optional>
#include <set>

#include "common/file_io.h"
#include "common/text.h"
#include "model/local_paths.h"
#include "project/crawl_state.h"
#include "project/project_file.h"
#include "project/project_opener.h"
#include "project/project_writer.h"
#include "support/recording_user_interface.h"
#include "support/temp_folder.h"

namespace korvex::project {
namespace {

// Holds the state that OpenProject changes (settings, queue and a recording UI) together with the
// stub answers its hooks give.
class ProjectRoundTrip : public ::testing::Test {
 protected:
  ProjectRoundTrip() : protector(dir.file("secret.key")) {}

  Result<OpenedProject> open(const std::string& path) {
    settings.projectPath = path;
    OpenProjectHooks hooks;
    // Whether a stored file exists is decided by the set existing, which each test fills.
    hooks.storedFileExists = [this](const std::string& a) { return existing.count(a) > 0; };
    hooks.storedFilePath = [](const std::string& a) { return a; };
    hooks.localPathOf = [](const std::string& a, bool) { return a.substr(7); };
    // Setting brokenTypeTable makes the type-table reload fail with ErrorCode::Conversion.
    hooks.reloadFileTypeTable = [this]() -> Status {
      if (brokenTypeTable) return makeError(ErrorCode::Conversion, "bad limit");
      return Status::success();
    };
    // The text lookup returns "section:entry", so a message can be checked as "1:224" without real
    // texts.
    return OpenProject(settings, queue, ui, protector,
                       [](int s, int e) { return std::to_string(s) + ":" + std::to_string(e); }, "Korvex", hooks);
  }

  test::TempFolder dir;
  settings::PasswordProtector protector;
  ProjectSettings settings;
  model::UrlQueue queue;
  test::RecordingUserInterface ui;
  std::set<std::string> existing;
  bool brokenTypeTable = false;
};

TEST_F(ProjectRoundTrip, BrokenFileTypeTableAbandonsTheOpening) {
  SiteProjectRequest request;
  request.path = dir.file("site.kxp");
  request.typedAddress = "http://host/";
  ProjectSettings created;
  ASSERT_TRUE(createSiteProject(request, protector, created).ok());
  // The flag is set only after creation, so that only the opening meets the broken table.
  brokenTypeTable = true;
  auto opened = open(request.path);
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error().code, ErrorCode::Conversion);
  // A failed opening must not leave the project open.
  EXPECT_NE(settings.projectState, kStateOpen);
}

TEST_F(ProjectRoundTrip, SiteProjectCreatedThenOpened) {
  SiteProjectRequest request;
  request.path = dir.file("site.kxp");
  request.typedAddress = "www.host.org/docs";
  request.findEmails = true;
  request.login = "anna";
  request.password = "s3cret";
  request.info = {"15.12.2026", "anna", "first line\nsecond line"};
  ProjectSettings created;
  ASSERT_TRUE(createSiteProject(request, protector, created).ok());
  EXPECT_EQ(created.projectState, kStateNew);

  auto lines = splitLines(dir.read("site.kxp"));
  ASSERT_GE(lines.size(), 31u);
  EXPECT_EQ(lines[0], "[Path to project]");
  EXPECT_EQ(lines[2], "[Start URL]");
  EXPECT_EQ(lines[3], "url=http://www.host.org/docs/");
  EXPECT_EQ(lines[4], "Auto sub=1");
  EXPECT_EQ(lines[5], "[Only from site]");
  EXPECT_EQ(lines[12], "Retri All=0");
  EXPECT_EQ(lines[13], "Text=html;htm;shtml;ehtml;css;asp;aspx;jsp;stm;stml;idc;htx;txt;text;xsp;xml;rxml;cfm;wml;php;php3;");
  // [Project autostart] on, then the certificate choice, off, as the last section.
  EXPECT_EQ(lines[lines.size() - 4], "[Project autostart]");
  EXPECT_EQ(lines[lines.size() - 3], "parametr=1");
  EXPECT_EQ(lines[lines.size() - 2], "[Accept bad certificates]");
  EXPECT_EQ(lines.back(), "parametr=0");
  // The password never stands in the file in clear text.
  EXPECT_EQ(dir.read("site.kxp").find("s3cret"), std::string::npos);
  // The new state file holds empty counters and empty lists.
  EXPECT_EQ(dir.read("site.dat"),
            "[OnDisk]\r\nKol URLs=0\r\n[Turn INF]\r\nRazm=0\r\n[Turn]\r\n[Byte In]\r\nByte=0\r\n[Replace files]\r\nRazm=0\r\n");

  auto opened = open(request.path);
  ASSERT_TRUE(opened.ok()) << opened.error().describe();
  EXPECT_EQ(settings.kind, kKindSite);
  EXPECT_EQ(settings.startUrl, "http://www.host.org/docs/");
  EXPECT_TRUE(settings.autoSub);
  // No level, thread count, timeout or agent was given, so 6, 4, 60 and the agent string are the
  // values written by creation.
  EXPECT_EQ(settings.scanLevel, 6);
  EXPECT_EQ(settings.threads, 4);
  EXPECT_EQ(settings.timeoutSec, 60);
  EXPECT_EQ(settings.userAgent, "Microsoft Internet Explorer 6.0");
  EXPECT_TRUE(settings.findEmails);
  EXPECT_TRUE(settings.localizeLinks);
  EXPECT_FALSE(settings.downloadAllFiles);
  EXPECT_EQ(settings.login, "anna");
  // The password comes back from its protected form through the same protector.
  EXPECT_EQ(settings.password, "s3cret");
  EXPECT_EQ(settings.projectState, kStateOpen);
  // The project folder is the folder that holds the .kxp file.
  EXPECT_EQ(settings.projectFolder, dir.path());
  // The caption joins the application name passed to OpenProject with the project path.
  EXPECT_EQ(ui.caption(), "Korvex - " + request.path);
  // Status panel 1 shows lookup entry 1:61.
  EXPECT_EQ(ui.panel(1), "1:61");
  EXPECT_FALSE(opened->showStartPage);  // nothing downloaded yet
  // The rewrite after opening gives the same nine lines, with the numero sign.
  EXPECT_EQ(dir.read("site.dat"), initialSiteCrawlState());
}

TEST_F(ProjectRoundTrip, KnownLinksProjectCreatedThenOpened) {
  KnownLinksProjectRequest request;
  request.path = dir.file("list.kxp");
  // The empty middle address is kept as an entry, so Razm counts 3.
  request.addresses = {"http://h/1.zip", "", "http://h/p.php?a=1"};
  request.referer = "http://ref/";
  ProjectSettings created;
  ASSERT_TRUE(createKnownLinksProject(request, protector, created).ok());
  auto lines = splitLines(dir.read("list.kxp"));
  EXPECT_EQ(lines[2], "[Start URLs]");
  EXPECT_EQ(lines[3], "Razm=3");
  std::string state = dir.read("list.dat");
  // Each address gets the mark '.' in [Turn INF] under keys N1 to N3, and [Turn] lists the
  // addresses, the empty one included.
  EXPECT_NE(state.find("N1=.\r\nN2=.\r\nN3=.\r\n[Turn]\r\nN1=http://h/1.zip\r\nN2=\r\nN3=http://h/p.php?a=1\r\n"),
            std::string::npos);

  ASSERT_TRUE(open(request.path).ok());
  EXPECT_EQ(settings.kind, kKindKnownLinks);
  // The start list comes back with its empty entry.
  EXPECT_EQ(settings.startList, request.addresses);
  EXPECT_EQ(settings.referer, "http://ref/");
  // A known-links project opens with downloadAllFiles on, although the request never set it.
  EXPECT_TRUE(settings.downloadAllFiles);
  EXPECT_FALSE(settings.openStartPage);
  // The empty address also takes a place in the queue, so three entries are expected.
  ASSERT_EQ(queue.count(), 3);
  EXPECT_EQ(queue.address(2), "http://h/p.php?a=1");
  EXPECT_EQ(queue.mark(0), model::kWaiting);
  // A known-links state file is not rewritten on opening: it keeps its letter N.
  EXPECT_EQ(dir.read("list.dat"), state);
}

TEST_F(ProjectRoundTrip, OptionsRewriteKeepsOldTypeLinesWhenEverythingIsDownloaded) {
  SiteProjectRequest request;
  request.path = dir.file("site.kxp");
  request.typedAddress = "http://host/";
  ProjectSettings created;
  ASSERT_TRUE(createSiteProject(request, protector, created).ok());
  // The lines before the rewrite are kept to compare against the lines after it.
  auto before = splitLines(dir.read("site.kxp"));

  ProjectOptions options;
  options.typedStartAddress = "http://host/new";
  options.downloadAllFiles = true;
  options.ignoreList = {"http://host/skip", "http://host/b"};
  options.scanLevel = "9";
  options.userAgent = "Agent";
  options.password = "pw";
  ASSERT_TRUE(rewriteProjectOptions(request.path, kKindSite, options, protector).ok());
  // No "site.kxp$" may be left beside the project after the rewrite.
  EXPECT_FALSE(fileExists(request.path + "$"));

  auto after = splitLines(dir.read("site.kxp"));
  EXPECT_EQ(after[1], before[1]);
  EXPECT_EQ(after[3], "url=http://host/new/");
  // The ignore list is joined with a ';' after every entry, the last one included.
  EXPECT_EQ(after[8], "urls=http://host/skip;http://host/b;");
  EXPECT_EQ(after[12], "Retri All=1");
  for (std::size_t i = 13; i < 31; ++i) EXPECT_EQ(after[i], before[i]) << i;
  int levelSections = 0;
  // Counting the headers makes sure the rewrite replaced the [Level scan] section instead of
  // adding a second one.
  for (const auto& l : after) levelSections += l == "[Level scan]";
  EXPECT_EQ(levelSections, 1);
  EXPECT_EQ(ReadProjectKey(request.path, "Level scan", "Level")->value, "9");
  EXPECT_EQ(ReadProjectKey(request.path, "Max filesize", "parametr")->value, "0");

  ASSERT_TRUE(open(request.path).ok());
  EXPECT_EQ(settings.ignoreList, options.ignoreList);
  // The new password, written protected, reads back in clear.
  EXPECT_EQ(settings.password, "pw");
}

// The downloaded-files list gets each stored file's size from the file system (an empty
// file has 0 bytes, an unknown size would be -1); a named pipe where a page was stored is
// no stored file: it is left out and does not hold the opening up.
TEST_F(ProjectRoundTrip, StoredFilesAreListedWithTheirSizes) {
  SiteProjectRequest request;
  request.path = dir.file("site.kxp");
  request.typedAddress = "http://host/";
  ProjectSettings created;
  ASSERT_TRUE(createSiteProject(request, protector, created).ok());
  const std::string page = "http://host/a.htm", empty = "http://host/b/empty.txt", pipe = "http://host/pipe.htm";
  // Maps an address to its mirror path, or to an empty string when LocalFilePath fails.
  const auto storedPath = [&](const std::string& address) {
    auto path = model::LocalFilePath(dir.path(), address);
    return path.ok() ? *path : std::string();
  };
  // dir.write takes a path relative to the folder, so the folder and its slash are cut off.
  dir.write(storedPath(page).substr(dir.path().size() + 1), std::string(1234, 'x'));
  dir.write(storedPath(empty).substr(dir.path().size() + 1), "");
  // A named pipe takes the place where the page would be stored.
  ASSERT_EQ(::mkfifo(storedPath(pipe).c_str(), 0600), 0);
  model::UrlQueue stored;
  // All three addresses are marked done and recorded on disk, in the order page, pipe, empty.
  for (const auto& address : {page, pipe, empty}) stored.appendRaw(address, model::kDone);
  stored.setOnDisk({page, pipe, empty});
  ASSERT_TRUE(WriteCrawlState(created.crawlStatePath(), stored, false).ok());

  settings.projectPath = request.path;
  // The real mirrorOpenHooks replace the fixture stubs, so the sizes and file kinds come from the
  // file system.
  auto opened = OpenProject(settings, queue, ui, protector, [](int, int) { return std::string(); }, "Korvex",
                            mirrorOpenHooks(request.path));
  ASSERT_TRUE(opened.ok()) << opened.error().describe();
  const auto files = ui.downloadedFiles();
  // The pipe is dropped and the other two keep their order.
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].address, page);
  EXPECT_EQ(files[0].localPath, storedPath(page));
  EXPECT_EQ(files[0].size, 1234);
  EXPECT_EQ(files[1].address, empty);
  EXPECT_EQ(files[1].size, 0);
}

TEST_F(ProjectRoundTrip, BadCertificateChoiceIsWrittenLastReadBackAndOffWhenMissing) {
  SiteProjectRequest site;
  site.path = dir.file("site.kxp");
  site.typedAddress = "https://host/";
  site.acceptBadCertificates = true;
  ProjectSettings created;
  ASSERT_TRUE(createSiteProject(site, protector, created).ok());
  auto lines = splitLines(dir.read("site.kxp"));
  ASSERT_GE(lines.size(), 2u);
  // Written after every other section, so the positions other readers use stay put.
  EXPECT_EQ(lines[lines.size() - 2], "[Accept bad certificates]");
  EXPECT_EQ(lines.back(), "parametr=1");
  // An address typed with https is written as it was.
  EXPECT_EQ(lines[3], "url=https://host/");
  ASSERT_TRUE(open(site.path).ok());
  EXPECT_TRUE(settings.acceptBadCertificates);

  ProjectOptions options;
  options.typedStartAddress = "https://host/";
  options.scanLevel = "5";
  options.acceptBadCertificates = false;
  // Rewriting with the choice off turns the last line to 0.
  ASSERT_TRUE(rewriteProjectOptions(site.path, kKindSite, options, protector).ok());
  EXPECT_EQ(splitLines(dir.read("site.kxp")).back(), "parametr=0");
  ASSERT_TRUE(open(site.path).ok());
  EXPECT_FALSE(settings.acceptBadCertificates);

  KnownLinksProjectRequest list;
  list.path = dir.file("list.kxp");
  list.addresses = {"https://host/a.txt"};
  list.acceptBadCertificates = true;
  ASSERT_TRUE(createKnownLinksProject(list, protector, created).ok());
  ASSERT_TRUE(open(list.path).ok());
  EXPECT_TRUE(settings.acceptBadCertificates);

  // A file of an earlier version has no such section: it opens with the choice off.
  std::string old = dir.read("list.kxp");
  // The section is the last one, so erasing from its header to the end removes it completely.
  old.erase(old.find("[Accept bad certificates]"));
  dir.write("list.kxp", old);
  ASSERT_TRUE(open(list.path).ok());
  EXPECT_FALSE(settings.acceptBadCertificates);
}

TEST_F(ProjectRoundTrip, DamagedProjectFilesFailClearlyAndStayAsTheyWere) {
  struct Case {
    const char* name;
    std::string content;
    ErrorCode code;
  };
  const std::string head = "[Path to project]\r\npath=x\r\n[Start URL]\r\nurl=http://h/\r\n";
  // A missing section fails with Format, while a thread count that is non-numeric or missing fails
  // with Conversion, as does a known-links file without Razm.
  const Case cases[] = {
      {"no Ignore URLs section", head + "[Threads]\r\nKol=4\r\n", ErrorCode::Format},
      {"non-numeric thread count", head + "[Ignore URLs]\r\nurls=\r\n[Level scan]\r\nLevel=5\r\n[Time out]\r\nTime=60\r\n[Threads]\r\nKol=four\r\n", ErrorCode::Conversion},
      {"missing thread count", head + "[Ignore URLs]\r\nurls=\r\n[Level scan]\r\nLevel=5\r\n[Time out]\r\nTime=60\r\n", ErrorCode::Conversion},
      {"known-links without Razm", "[Path to project]\r\npath=x\r\n[Start URLs]\r\n", ErrorCode::Conversion},
  };
  for (const auto& c : cases) {
    std::string path = dir.write("bad.kxp", c.content);
    // A valid state file is written, so any failure comes from the .kxp.
    dir.write("bad.dat", initialSiteCrawlState());
    // The state is set to Closed first, so that a failed opening can be checked for leaving it
    // unchanged.
    settings.projectState = ProjectState::Closed;
    auto opened = open(path);
    ASSERT_FALSE(opened.ok()) << c.name;
    EXPECT_EQ(opened.error().code, c.code) << c.name;
    EXPECT_FALSE(opened.error().message.empty()) << c.name;
    EXPECT_EQ(settings.projectState, ProjectState::Closed) << c.name;
    // The damaged file must not be rewritten by the failed opening.
    EXPECT_EQ(dir.read("bad.kxp"), c.content) << c.name;
  }
  ASSERT_FALSE(ui.messages().empty());
  // The first message shown is lookup entry 1:224.
  EXPECT_EQ(ui.messages().front().text, "1:224");
}

// A project is open and the next one fails to open: the one before is forgotten with
// its queue, so no project may stay open (its commands would save an empty queue beside
// the file that failed).
TEST_F(ProjectRoundTrip, AFailedOpeningLeavesNoProjectOpen) {
  SiteProjectRequest good;
  good.path = dir.file("good.kxp");
  good.typedAddress = "http://host/";
  ProjectSettings created;
  ASSERT_TRUE(createSiteProject(good, protector, created).ok());
  good.path = dir.file("broken.kxp");
  // The same request creates a second, identical project, which each case then damages.
  ASSERT_TRUE(createSiteProject(good, protector, created).ok());
  const std::string text = dir.read("broken.kxp");
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string changed = text;
    changed.replace(changed.find(from), from.size(), to);
    return changed;
  };
  struct Case {
    const char* name;
    std::string content;
    bool brokenTypeTable;
    std::optional<std::string> crawlState;
    ErrorCode code;
  };
  // Each case damages one thing: the project file, the type table or the crawl state.
  const Case cases[] = {
      {"no [Ignore URLs]", replaced("[Ignore URLs]", "[Ignored]"), false, std::nullopt, ErrorCode::Format},
      {"a number that does not convert", replaced("[Threads]\r\nKol=4", "[Threads]\r\nKol=x"), false, std::nullopt,
       ErrorCode::Conversion},
      {"a broken file-type table", text, true, std::nullopt, ErrorCode::Conversion},
      {"a damaged crawl state", text, false, "[OnDisk]\r\nKol URLs=x\r\n", ErrorCode::Conversion},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    brokenTypeTable = false;
    // The good project is opened again before each case, so a project is always open when the
    // failure happens.
    ASSERT_TRUE(open(dir.file("good.kxp")).ok());
    ASSERT_EQ(settings.projectState, kStateOpen);
    dir.write("broken.kxp", c.content);
    // Cases without a state of their own use the valid initial state.
    dir.write("broken.dat", c.crawlState.value_or(initialSiteCrawlState()));
    brokenTypeTable = c.brokenTypeTable;
    auto opened = open(dir.file("broken.kxp"));
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error().code, c.code) << opened.error().describe();
    EXPECT_EQ(settings.projectState, ProjectState::Closed);
  }
}

TEST_F(ProjectRoundTrip, StartPageShownOnlyWhenAFileWasDownloaded) {
  SiteProjectRequest request;
  request.path = dir.file("site.kxp");
  request.typedAddress = "http://host/dir/";
  ProjectSettings created;
  ASSERT_TRUE(createSiteProject(request, protector, created).ok());
  // One address is done and on disk, and 42 bytes have been received.
  dir.write("site.dat",
            "[OnDisk]\r\nKol URLs=1\r\nurl1=http://host/dir/\r\n[Turn INF]\r\nRazm=1\r\nN1=#\r\n[Turn]\r\n"
            "N1=http://host/dir/\r\n[Byte In]\r\nByte=42\r\n[Replace files]\r\nRazm=0\r\n");
  // The stub then reports the start address as a stored file.
  existing = {"http://host/dir/"};
  auto opened = open(request.path);
  ASSERT_TRUE(opened.ok());
  EXPECT_TRUE(opened->showStartPage);
  // The folder comes from the localPathOf stub without its trailing slash, and an address ending
  // in '/' gives "autoname.htm".
  EXPECT_EQ(opened->startPageFolder, "host/dir");
  EXPECT_EQ(opened->startPageFile, "autoname.htm");
  // The byte total comes from the "Byte=42" line in [Byte In].
  EXPECT_EQ(queue.counters().bytesTotal, 42);
}

// The reading of the file alone, without the opening around it: the settings of both
// kinds, and the faults it reports for the opening to show.
TEST_F(ProjectRoundTrip, ReadingTheFileAloneGivesTheSettingsAndTheFaults) {
  SiteProjectRequest site;
  site.path = dir.file("site.kxp");
  site.typedAddress = "http://host/dir/";
  site.login = "anna";
  site.password = "secret";
  ProjectSettings created;
  ASSERT_TRUE(createSiteProject(site, protector, created).ok());
  const std::string siteText = dir.read("site.kxp");
  KnownLinksProjectRequest list;
  list.path = dir.file("list.kxp");
  list.addresses = {"http://h/1.zip", "http://h/2.zip"};
  ASSERT_TRUE(createKnownLinksProject(list, protector, created).ok());

  auto replaced = [](std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  };
  struct Case {
    const char* name;
    std::string path;
    std::optional<ErrorCode> error;
    ProjectKind kind;
  };
  // Two files that read cleanly, and two damaged copies of the site file written to a.kxp and
  // b.kxp.
  const Case cases[] = {
      {"site", site.path, std::nullopt, kKindSite},
      {"known links", list.path, std::nullopt, kKindKnownLinks},
      {"no ignore list", dir.write("a.kxp", replaced(siteText, "[Ignore URLs]", "[Ignored]")), ErrorCode::Format,
       kKindSite},
      {"bad number", dir.write("b.kxp", replaced(siteText, "[Threads]\r\nKol=", "[Threads]\r\nKol=x")),
       ErrorCode::Conversion, kKindSite},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto file = ProjectFileReader::bind(c.path);
    ASSERT_TRUE(file.ok());
    ProjectSettings read;
    read.projectPath = c.path;
    auto notes = ReadProjectSettings(*file, protector, read);
    // The kind is expected to be set even when the reading then fails.
    EXPECT_EQ(read.kind, c.kind);
    if (c.error) {
      ASSERT_FALSE(notes.ok());
      EXPECT_EQ(notes.error().code, *c.error);
      continue;
    }
    ASSERT_TRUE(notes.ok());
    EXPECT_TRUE(notes->passwordProblem.empty());
  }

  ProjectSettings read;
  read.projectPath = site.path;
  ASSERT_TRUE(ReadProjectSettings(*ProjectFileReader::bind(site.path), protector, read).ok());
  EXPECT_EQ(read.startUrl, "http://host/dir/");
  EXPECT_EQ(read.login, "anna");
  EXPECT_EQ(read.password, "secret");
  // Reading alone shows no message on the fixture's UI.
  EXPECT_TRUE(ui.messages().empty());

  // A password protected for another user: the reading goes on without it and says why.
  settings::PasswordProtector otherUser(dir.file("other/secret.key"));
  // read already holds "secret" from the reading above, so the empty password proves that the
  // failed unprotect cleared it.
  auto notes = ReadProjectSettings(*ProjectFileReader::bind(site.path), otherUser, read);
  ASSERT_TRUE(notes.ok());
  EXPECT_FALSE(notes->passwordProblem.empty());
  EXPECT_EQ(read.password, "");
}

TEST(PasswordProtection, ProtectedValuesRoundTripAndPlainValuesStillRead) {
  test::TempFolder dir;
  settings::PasswordProtector protector(dir.file("conf/secret.key"));
  auto stored = protector.protect("pa=ss;word");
  ASSERT_TRUE(stored.ok());
  // rfind at position 0 checks that the stored value starts with kProtectedMarker.
  EXPECT_EQ(stored->rfind(settings::kProtectedMarker, 0), 0u);
  EXPECT_EQ(*protector.unprotect(*stored), "pa=ss;word");
  // A value without the marker is returned as it stands.
  EXPECT_EQ(*protector.unprotect("plain"), "plain");
  EXPECT_EQ(*protector.protect(""), "");

  settings::PasswordProtector otherUser(dir.file("other/secret.key"));
  // The first protect call under the other path creates its key.
  ASSERT_TRUE(otherUser.protect("x").ok());  // creates another key
  // A value protected with one key does not unprotect with another.
  EXPECT_FALSE(otherUser.unprotect(*stored).ok());
}

}  // namespace
}  // namespace korvex::project
