// Localising a whole mirror: the range of work, which files are pages, the command, the
// end-of-run call; and the check that a localised example site and a generated site
// browse from disk.
#include "mirror/mirror_localizer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

#include "analysis/url_resolution.h"
#include "common/file_io.h"
#include "mirror/link_localizer.h"
#include "model/local_paths.h"
#include "model/url_queue.h"
#include "project/project_settings.h"
#include "support/link_checker.h"
#include "support/mirror_site.h"
#include "support/recording_user_interface.h"
#include "support/temp_folder.h"

namespace korvex::mirror {
namespace {

constexpr const char* kPageTypes = "|htm|html|shtml|php|asp|aspx|cgi|pl";

std::string languageText(int section, int entry) {
  return "text " + std::to_string(section) + ":" + std::to_string(entry);
}

project::ProjectSettings siteProject(const std::string& folder) {
  project::ProjectSettings settings;
  settings.projectPath = folder + "/site.kxp";
  settings.projectFolder = folder;
  settings.kind = project::kKindSite;
  settings.projectState = project::kStateOpen;
  settings.startUrl = "http://www.example.org/";
  settings.localizeLinks = true;
  return settings;
}

// A link to a folder: rewritten by localisation to the folder's stored page when the
// mirror holds it, else to its web address; either way the page changes.
const std::string kFolderLink = "<a href=\"docs\">d</a>";

// Three pages and an image, stored where the crawl stores them.
struct SmallMirror {
  test::TempFolder folder;
  std::vector<std::string> onDisk = {"http://www.example.org/", "http://www.example.org/a.htm",
                                     "http://www.example.org/i.gif", "http://www.example.org/b.php?id=1"};
  SmallMirror() {
    folder.write("www.example.org/autoname.htm", kFolderLink);
    folder.write("www.example.org/a.htm", kFolderLink);
    folder.write("www.example.org/i.gif", kFolderLink);
    folder.write("www.example.org/b.php_id=1.html", kFolderLink);
  }
  bool done(const std::string& file) const { return folder.read("www.example.org/" + file) != kFolderLink; }
};

TEST(IsPageFile, ExtensionAfterLastDotCutBeforeUnderscore) {
  struct Case {
    const char* path;
    bool page;
  };
  const Case cases[] = {
      {"/p/h/a.htm", true},        {"/p/h/A.HTML", true},           {"/p/h/b.php_id=1.html", true},
      {"/p/h/Page.PHP_id=1", true}, {"/p/h/i.gif", false},          {"/p/h/s.css", false},
      {"/p/h/x.jpg_small", false}, {"/p/h/autoname.htm", true},
      // Scripts are no pages, though their extension is a piece of "jsp" or "shtml".
      {"/p/h/jquery.js", false},   {"/p/h/run.sh", false},          {"/p/h/x.c", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsPageFile(c.path, kPageTypes), c.page) << c.path;
}

TEST(FirstLocalizeIndex, CountAtStartOrOne) {
  EXPECT_EQ(FirstLocalizeIndex(0), 1);
  EXPECT_EQ(FirstLocalizeIndex(1), 1);
  EXPECT_EQ(FirstLocalizeIndex(40), 40);
}

TEST(LocalizeMirror, RewritesStoredPagesOfTheRangeOnly) {
  struct Case {
    int firstIndex;
    bool flag;
    std::vector<bool> done;  // autoname.htm, a.htm, b.php_id=1.html
  };
  const Case cases[] = {
      {1, true, {true, true, true}},   {0, true, {true, true, true}},    {2, true, {false, true, true}},
      {4, true, {false, false, true}}, {5, true, {false, false, false}}, {1, false, {false, false, false}},
  };
  for (const auto& c : cases) {
    SmallMirror mirror;
    auto settings = siteProject(mirror.folder.path());
    settings.localizeLinks = c.flag;
    test::RecordingUserInterface ui;
    LocalizeSummary summary = LocalizeMirror(settings, mirror.onDisk, c.firstIndex, kPageTypes, ui, languageText);
    EXPECT_TRUE(summary.status.ok());
    EXPECT_EQ(mirror.done("autoname.htm"), c.done[0]) << "first " << c.firstIndex << " flag " << c.flag;
    EXPECT_EQ(mirror.done("a.htm"), c.done[1]) << "first " << c.firstIndex << " flag " << c.flag;
    EXPECT_EQ(mirror.done("b.php_id=1.html"), c.done[2]) << "first " << c.firstIndex << " flag " << c.flag;
    EXPECT_EQ(mirror.folder.read("www.example.org/i.gif"), kFolderLink);  // not a page
  }
}

TEST(LocalizeMirror, ShowsProgressAndPassesOverMissingAndOutsideFiles) {
  SmallMirror mirror;
  auto settings = siteProject(mirror.folder.path());
  mirror.folder.write("outside.htm", kFolderLink);
  std::vector<std::string> onDisk = {"http://www.example.org/gone.htm", "", "http://../outside.htm",
                                     "http://www.example.org/a.htm"};
  test::RecordingUserInterface ui;
  LocalizeSummary summary = LocalizeMirror(settings, onDisk, 1, kPageTypes, ui, languageText);
  EXPECT_TRUE(summary.status.ok());
  EXPECT_EQ(summary.entriesVisited, 4);
  EXPECT_EQ(summary.pagesLocalized, 1);
  EXPECT_EQ(mirror.folder.read("outside.htm"), kFolderLink);
  std::vector<std::string> expected = {"text 1:130  1/4", "text 1:130  2/4", "text 1:130  3/4", "text 1:130  4/4"};
  EXPECT_EQ(ui.panelHistory(1), expected);
}

TEST(LocalizeMirror, FirstErrorEndsTheWorkKeepingDonePages) {
  SmallMirror mirror;
  auto settings = siteProject(mirror.folder.path());
  // A stored name so long that the temporary file beside it cannot be named.
  const std::string longName = std::string(250, 'n') + ".htm";
  mirror.folder.write("www.example.org/" + longName, kFolderLink);
  std::vector<std::string> onDisk = {"http://www.example.org/a.htm", "http://www.example.org/" + longName,
                                     "http://www.example.org/"};
  test::RecordingUserInterface ui;
  LocalizeSummary summary = LocalizeMirror(settings, onDisk, 1, kPageTypes, ui, languageText);
  ASSERT_FALSE(summary.status.ok());
  EXPECT_EQ(summary.pagesLocalized, 1);
  EXPECT_TRUE(mirror.done("a.htm"));
  EXPECT_FALSE(mirror.done("autoname.htm"));
}

// Pages are worked on ahead of the one being put in place: the outcome must still be
// that of one page after the other, over many pages, a page named twice (a later entry
// sees the earlier one's text) and an error that ends the work half way.
TEST(LocalizeMirror, ManyPagesEndAsWhenDoneOneAfterTheOther) {
  SmallMirror mirror;
  auto settings = siteProject(mirror.folder.path());
  std::vector<std::string> onDisk;
  for (int i = 0; i < 300; ++i) {
    const std::string name = "p" + std::to_string(i) + ".htm";
    mirror.folder.write("www.example.org/" + name, kFolderLink);
    onDisk.push_back("http://www.example.org/" + name);
    if (i % 50 == 7) onDisk.push_back("http://www.example.org/p" + std::to_string(i - 3) + ".htm");
  }
  // Twice in a row: the second entry must find the first one's text, not the old one.
  onDisk.insert(onDisk.begin() + 10, {"http://www.example.org/a.htm", "http://www.example.org/a.htm"});
  const std::string longName = std::string(250, 'n') + ".htm";
  mirror.folder.write("www.example.org/" + longName, kFolderLink);
  const std::size_t failing = 200;
  onDisk.insert(onDisk.begin() + static_cast<std::ptrdiff_t>(failing), "http://www.example.org/" + longName);

  test::RecordingUserInterface ui;
  LocalizeSummary summary = LocalizeMirror(settings, onDisk, 1, kPageTypes, ui, languageText);
  ASSERT_FALSE(summary.status.ok());
  EXPECT_EQ(summary.entriesVisited, static_cast<std::int32_t>(failing) + 1);
  EXPECT_EQ(summary.pagesLocalized, static_cast<std::int32_t>(failing));
  EXPECT_EQ(ui.panelHistory(1).size(), failing);
  EXPECT_TRUE(mirror.done("a.htm"));
  for (std::size_t k = 0; k < onDisk.size(); ++k) {
    const std::string name = onDisk[k].substr(std::string("http://www.example.org/").size());
    if (name == longName) continue;
    // A page named before the error is done even when it is named again after it.
    bool before = false;
    for (std::size_t j = 0; j < failing; ++j) before = before || onDisk[j] == onDisk[k];
    EXPECT_EQ(mirror.done(name), before) << name;
  }
  for (const auto& entry : std::filesystem::directory_iterator(mirror.folder.file("www.example.org")))
    EXPECT_EQ(entry.path().string().find(".kx-rewrite"), std::string::npos) << entry.path();
}

TEST(LocalizeCommand, RefusedWithoutAnOpenSiteProject) {
  struct Case {
    project::ProjectKind kind;
    project::ProjectState state;
  };
  const Case cases[] = {{project::kKindSite, project::ProjectState::Closed},
                        {project::kKindKnownLinks, project::kStateOpen}};
  for (const auto& c : cases) {
    SmallMirror mirror;
    auto settings = siteProject(mirror.folder.path());
    settings.kind = c.kind;
    settings.projectState = c.state;
    model::UrlQueue queue;
    queue.setOnDisk(mirror.onDisk);
    test::RecordingUserInterface ui;
    LocalizeSummary summary = RunLocalizeCommand(settings, queue, kPageTypes, ui, languageText);
    EXPECT_EQ(summary.status.error().code, ErrorCode::Refused);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].kind, MessageKind::Warning);
    EXPECT_EQ(ui.messages()[0].text, "text 1:221");
    EXPECT_EQ(ui.messages()[0].buttons, MessageButtons::Ok);
    EXPECT_FALSE(mirror.done("a.htm"));
  }
}

TEST(LocalizeCommand, LocalizesEverythingWithTheFlagOffAndKeepsItOff) {
  SmallMirror mirror;
  auto settings = siteProject(mirror.folder.path());
  settings.localizeLinks = false;
  settings.projectState = project::kStateNew;
  model::UrlQueue queue;
  queue.setOnDisk(mirror.onDisk);
  test::RecordingUserInterface ui;
  LocalizeSummary summary = RunLocalizeCommand(settings, queue, kPageTypes, ui, languageText);
  EXPECT_TRUE(summary.status.ok());
  EXPECT_EQ(summary.pagesLocalized, 3);
  EXPECT_FALSE(settings.localizeLinks);
  EXPECT_TRUE(mirror.done("autoname.htm"));
  EXPECT_EQ(ui.panel(1), "text 1:35");
  EXPECT_EQ(ui.panelHistory(1).front(), "text 1:130");
}

TEST(LocalizeAfterRun, SiteProjectsFromTheRunsFirstEntryErrorsSilent) {
  for (project::ProjectKind kind : {project::kKindSite, project::kKindKnownLinks}) {
    SmallMirror mirror;
    auto settings = siteProject(mirror.folder.path());
    settings.kind = kind;
    model::UrlQueue queue;
    auto onDisk = mirror.onDisk;
    onDisk.push_back("http://www.example.org/" + std::string(250, 'n') + ".htm");
    mirror.folder.write("www.example.org/" + std::string(250, 'n') + ".htm", kFolderLink);
    queue.setOnDisk(onDisk);
    test::RecordingUserInterface ui;
    LocalizeAfterRun(settings, queue, FirstLocalizeIndex(2), kPageTypes, ui, languageText);
    const bool site = kind == project::kKindSite;
    EXPECT_FALSE(mirror.done("autoname.htm")) << site;
    EXPECT_EQ(mirror.done("a.htm"), site) << site;
    EXPECT_EQ(mirror.done("b.php_id=1.html"), site) << site;
    EXPECT_TRUE(ui.messages().empty());
  }
}

// Every link of a site as the crawl resolves it names a stored file: the fixture is a
// site a finished crawl could have left.
void expectSiteIsComplete(const std::vector<test::SitePage>& pages, const std::string& projectFolder) {
  SiteHosts hosts = SiteHostsOf("http://www.example.org/");
  for (const auto& page : pages) {
    for (std::string link : page.links) {
      if (link.find('#') != std::string::npos || !LeadsIntoMirror(link, hosts)) continue;
      if (link.rfind("http://example.org", 0) == 0) link.insert(7, "www.");
      auto forms = analysis::FormsOfFoundLink(link, page.address, analysis::IsFolderAddress(page.address));
      ASSERT_TRUE(forms.has_value()) << link;
      auto file = model::StoredFilePath(projectFolder, forms->stored);
      ASSERT_TRUE(file.ok()) << link;
      EXPECT_TRUE(fileExists(*file)) << page.address << " links " << link << " stored as " << *file;
    }
  }
}

void expectMirrorBrowsesOffline(const char* name, const std::vector<test::SitePage>& pages) {
  test::TempFolder folder;
  test::StoredSite stored = test::StoreSite(folder.path(), pages);
  expectSiteIsComplete(pages, folder.path());

  const std::vector<std::string> startHosts = {"www.example.org", "example.org"};
  // As the server sent it, the mirror leads back to the web and into folders.
  auto raw = test::CheckMirrorLinks(folder.path(), stored.pageFiles, startHosts);
  EXPECT_GT(raw.startSiteLinks, 0) << name;
  EXPECT_GT(raw.brokenLocal, 0) << name;

  auto settings = siteProject(folder.path());
  test::RecordingUserInterface ui;
  LocalizeSummary summary = LocalizeMirror(settings, stored.onDisk, 1, kPageTypes, ui, languageText);
  ASSERT_TRUE(summary.status.ok()) << summary.status.error().describe();
  EXPECT_EQ(summary.pagesLocalized, static_cast<int>(stored.pageFiles.size()));

  auto localized = test::CheckMirrorLinks(folder.path(), stored.pageFiles, startHosts);
  EXPECT_TRUE(localized.clean()) << name << ":\n" << localized.describe();
  std::cout << "[ mirror   ] " << name << ": " << localized.describe();

  // A second localisation (the next run's overlap, or the user's command) changes nothing.
  std::vector<std::string> first;
  for (const auto& file : stored.pageFiles) first.push_back(*readWholeFile(file));
  summary = LocalizeMirror(settings, stored.onDisk, 1, kPageTypes, ui, languageText);
  ASSERT_TRUE(summary.status.ok());
  for (std::size_t i = 0; i < first.size(); ++i)
    EXPECT_EQ(*readWholeFile(stored.pageFiles[i]), first[i]) << stored.pageFiles[i];
}

TEST(MirrorBrowsesOffline, ExampleSite) { expectMirrorBrowsesOffline("example site", test::ExampleSite()); }

TEST(MirrorBrowsesOffline, GeneratedSiteOfNestedFolders) {
  test::SiteShape shape;
  shape.depth = 4;
  shape.foldersPerFolder = 2;
  shape.pagesPerFolder = 3;
  expectMirrorBrowsesOffline("generated site", test::GenerateSite(shape));
}

}  // namespace
}  // namespace korvex::mirror
