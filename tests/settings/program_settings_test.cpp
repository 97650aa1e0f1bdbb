// The settings file: case-insensitive lookups, edits that keep the rest of the file,
// the first-start file, the folders of the program and the recent-project slots.
#include "settings/program_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "common/file_io.h"
#include "settings/ini_document.h"
#include "settings/recent_projects.h"
#include "support/temp_folder.h"

namespace korvex::settings {
namespace {

namespace fs = std::filesystem;

using test::TempFolder;

// A missing file yields "<unreadable>", so an exact-text compare fails with a clear message.
std::string contents(const std::string& path) {
  auto text = readWholeFile(path);
  return text ? *text : std::string("<unreadable>");
}

TEST(IniDocument, LookupsIgnoreCaseAndBlanks) {
  // The escaped bytes before the first header must not hide "[Delimites]". Names match without
  // regard to case and surrounding blanks, and values are trimmed, so " Disk Space = 100 " reads
  // "100".
  auto doc = IniDocument::parse("\xEF\xBB\xBF[Delimites]\r\n Disk Space = 100 \r\n;files more=5\r\n[other]\r\nfiles more=7\r\n");
  struct Case {
    const char* section;
    const char* key;
    std::optional<std::string> expected;
  } cases[] = {
      {"delimites", "disk space", "100"},
      {"DELIMITES", "DISK SPACE", "100"},
      {"delimites", "files more", std::nullopt},  // commented out; the other section's key does not count
      {"other", "files more", "7"},
      {"missing", "param", std::nullopt},
  };
  // A key is found only in its own section, and a line starting with ';' is a comment, not a key.
  for (const auto& c : cases) EXPECT_EQ(doc.value(c.section, c.key), c.expected) << c.section << " / " << c.key;
}

TEST(IniDocument, EditsKeepOtherLinesAndOrder) {
  // The source uses LF, yet the rebuilt text uses CRLF throughout, while comments, blank lines and
  // the spelling of existing names stay.
  auto doc = IniDocument::parse("; note\n[a]\nx=1\n\n[B]\nY=2\n");
  doc.setValue("b", "y", "3");        // existing key, spelling kept
  doc.setValue("A", "z", "4");        // new key after the section's last key, before the blank line
  doc.setValue("c", "param", "5");    // new section at the end
  EXPECT_EQ(doc.text(), "; note\r\n[a]\r\nx=1\r\nz=4\r\n\r\n[B]\r\nY=3\r\n[c]\r\nparam=5\r\n");
}

// Reading a missing file gives "", false or the fallback, and creates nothing.
TEST(ProgramSettings, MissingFileReadsAsEmptyFalseAndFallback) {
  TempFolder dir;
  ProgramSettings settings(dir.file("korvex.ini"));
  EXPECT_FALSE(settings.exists());
  EXPECT_EQ(settings.readText("language"), "");
  EXPECT_FALSE(settings.readFlag("show stat"));
  EXPECT_EQ(settings.readNumber("delimites", "disk space", 42), 42);
}

// No cache: each read opens the file again. Case differences in both section and key still match.
TEST(ProgramSettings, ReadsEveryTimeFromTheFile) {
  TempFolder dir;
  ProgramSettings settings(dir.file("korvex.ini"));
  ASSERT_TRUE(settings.writeFlag("Minimize In Tray", "param", true));
  EXPECT_TRUE(settings.readFlag("minimize in tray"));
  // Another writer (the other front end, or a hand edit) changes the file: the next read sees it.
  ASSERT_TRUE(writeFileAtomically(settings.path(), "[MINIMIZE IN TRAY]\r\nPARAM=0\r\n"));
  EXPECT_FALSE(settings.readFlag("minimize in tray"));
}

// writeNumber in different case updates the existing "files more" line without respelling it. A
// new section is added at the end of the file.
TEST(ProgramSettings, WritesKeepTheRestOfTheFile) {
  TempFolder dir;
  ProgramSettings settings(dir.file("korvex.ini"));
  ASSERT_TRUE(writeFileAtomically(settings.path(), "[Language]\r\nparam=german\r\n[delimites]\r\ndisk space=100\r\nfiles more=1000\r\n"));
  ASSERT_TRUE(settings.writeNumber("Delimites", "Files More", 25));
  ASSERT_TRUE(settings.writeText("exepath", "param", "/opt/korvex/korvex"));
  EXPECT_EQ(contents(settings.path()),
            "[Language]\r\nparam=german\r\n[delimites]\r\ndisk space=100\r\nfiles more=25\r\n"
            "[exepath]\r\nparam=/opt/korvex/korvex\r\n");
  EXPECT_EQ(settings.readNumber("delimites", "files more"), 25);
  EXPECT_EQ(settings.readText("LANGUAGE"), "german");
}

// Only a whole number parses: "12x" and "" give the fallback 7. A flag reads set for 2 and unset
// for text that is not a number.
TEST(ProgramSettings, NumbersAndFlagsFromOddText) {
  TempFolder dir;
  ProgramSettings settings(dir.file("korvex.ini"));
  ASSERT_TRUE(writeFileAtomically(settings.path(), "[n]\r\na=-12\r\nb=12x\r\nc=\r\nd=2\r\n"));
  EXPECT_EQ(settings.readNumber("n", "a", 7), -12);
  EXPECT_EQ(settings.readNumber("n", "b", 7), 7);
  EXPECT_EQ(settings.readNumber("n", "c", 7), 7);
  EXPECT_TRUE(settings.readFlag("n", "d"));
  EXPECT_FALSE(settings.readFlag("n", "b"));
}

// A line break in a value, ']' in a section, '=' in a key or an empty section would change the
// file's structure. Each such write is refused, and the file is never created.
TEST(ProgramSettings, RefusesTextThatWouldBreakTheFile) {
  TempFolder dir;
  ProgramSettings settings(dir.file("korvex.ini"));
  EXPECT_FALSE(settings.writeText("path to projects", "param", "/a\r\n[language]"));
  EXPECT_FALSE(settings.writeText("a]b", "param", "x"));
  EXPECT_FALSE(settings.writeText("s", "k=v", "x"));
  EXPECT_FALSE(settings.writeText("", "param", "x"));
  EXPECT_FALSE(settings.exists());
}

// Missing parent folders are created. The file gets owner read and write only, with no group or
// other bits.
TEST(ProgramSettings, CreatesTheFolderOfTheFile) {
  TempFolder dir;
  ProgramSettings settings(dir.file("config/korvex/korvex.ini"));
  ASSERT_TRUE(settings.writeFlag("show stat", "param", true));
  EXPECT_TRUE(settings.readFlag("show stat"));
  EXPECT_EQ(fs::status(settings.path()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

ProgramPaths samplePaths() {
  ProgramPaths paths;
  paths.executablePath = "/opt/korvex/korvex";
  paths.executableDir = "/opt/korvex";
  paths.downloadDir = "/opt/korvex/Download";
  return paths;
}

// The exact text pins both the order and the defaults. The projects folder and exepath come from
// the paths given, and the language is english when the Russian flag is false.
TEST(ProgramSettings, FirstStartWritesEveryValueInOrder) {
  TempFolder dir;
  ProgramSettings settings(dir.file("korvex.ini"));
  ASSERT_TRUE(settings.writeFirstStartValues(samplePaths(), false));
  const std::string absent = "Name of project is absent";
  EXPECT_EQ(contents(settings.path()),
            "[nostart two copy]\r\nparam=1\r\n"
            "[save position and size]\r\nparam=0\r\nform_left=0\r\nform_top=0\r\nform_width=0\r\nform_height=0\r\n"
            "[minimize in tray]\r\nparam=1\r\n[show buffer]\r\nparam=1\r\n[form stay on top]\r\nparam=0\r\n"
            "[start window]\r\nparam=1\r\n[make project backup]\r\nparam=1\r\n[show stat]\r\nparam=1\r\n"
            "[show info after power]\r\nparam=1\r\n[open folder with zip]\r\nparam=1\r\n[autoupdate]\r\nparam=1\r\n"
            "[save internet settings]\r\nparam=1\r\nactive connect=#\r\nold connect=\r\nperebor=0\r\nrazm_perebor=0\r\n"
            "dial between=5\r\ndial kol=10\r\ncancel autoping=0\r\nproxy=0\r\nproxy name=\r\nproxy port=0\r\n"
            "proxy login=\r\nproxy password=\r\n"
            "[view int browser]\r\nparam=1\r\n[delimites]\r\ndisk space=100\r\nfiles more=1000\r\n"
            "[path to projects]\r\nparam=/opt/korvex/Download\r\n[exepath]\r\nparam=/opt/korvex/korvex\r\n"
            "[language]\r\nparam=english\r\n[fast dispatch]\r\nparam=0\r\n"
            "[nameproject1]\r\nparam=" + absent + "\r\n[nameproject2]\r\nparam=" + absent + "\r\n"
            "[nameproject3]\r\nparam=" + absent + "\r\n[nameproject4]\r\nparam=" + absent + "\r\n"
            "[nameproject5]\r\nparam=" + absent + "\r\n");
}

// The Russian flag picks the Russian language and absent text. A second first-start call returns
// true but leaves the existing file alone, so "german" survives.
TEST(ProgramSettings, FirstStartOnRussianLocaleAndNeverOverAnExistingFile) {
  TempFolder dir;
  ProgramSettings settings(dir.file("korvex.ini"));
  ASSERT_TRUE(settings.writeFirstStartValues(samplePaths(), true));
  EXPECT_EQ(settings.readText("language"), "russian");
  EXPECT_EQ(settings.readText("nameproject3"), "Имя проекта отсутствует");
  ASSERT_TRUE(settings.writeText("language", "param", "german"));
  ASSERT_TRUE(settings.writeFirstStartValues(samplePaths(), false));
  EXPECT_EQ(settings.readText("language"), "german");
}

// A non-empty LC_ALL decides alone, so German beats a Russian LANG. An empty LC_ALL passes on to
// LC_MESSAGES. Only the language part counts, so "ru_UA" is Russian. With nothing set, the result
// is not Russian.
TEST(ProgramSettings, RussianLocaleFromTheEnvironment) {
  struct Case {
    std::map<std::string, std::string> env;
    bool russian;
  } cases[] = {
      {{{"LANG", "ru_RU.UTF-8"}}, true},
      {{{"LANG", "en_US.UTF-8"}}, false},
      {{{"LC_ALL", "de_DE.UTF-8"}, {"LANG", "ru_RU.UTF-8"}}, false},
      {{{"LC_ALL", ""}, {"LC_MESSAGES", "ru_UA"}}, true},
      {{}, false},
  };
  for (const auto& c : cases) {
    // An unset variable returns nullopt, which is distinct from the empty string in the fourth
    // case.
    EnvironmentLookup env = [&c](const std::string& name) -> std::optional<std::string> {
      auto it = c.env.find(name);
      if (it == c.env.end()) return std::nullopt;
      return it->second;
    };
    EXPECT_EQ(isRussianLocale(env), c.russian) << (c.env.empty() ? "" : c.env.begin()->second);
  }
}

// Precedence: KORVEX_HOME first. Next comes a writable executable folder that already holds
// korvex.ini. Otherwise the settings file goes under HOME/.config/korvex and the data under
// XDG_DATA_HOME/korvex.
TEST(ProgramPaths, HomeOverrideWritableExecutableFolderOrXdg) {
  TempFolder dir;
  fs::create_directories(dir.file("bin"));
  std::map<std::string, std::string> env = {{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/data"}};
  EnvironmentLookup lookup = [&env](const std::string& name) -> std::optional<std::string> {
    auto it = env.find(name);
    if (it == env.end()) return std::nullopt;
    return it->second;
  };

  // A writable executable folder without korvex.ini (a build folder) is not used.
  ProgramPaths build = resolveProgramPaths(dir.file("bin/korvex"), lookup);
  EXPECT_EQ(build.executableDir, dir.file("bin"));
  EXPECT_EQ(build.iniPath, "/home/u/.config/korvex/korvex.ini");
  EXPECT_EQ(build.downloadDir, "/data/korvex/Download");

  // A copy set up beside its executable on purpose keeps its files there.
  std::ofstream(dir.file("bin/korvex.ini")) << "[language]\r\nparam=english\r\n";
  ProgramPaths beside = resolveProgramPaths(dir.file("bin/korvex"), lookup);
  EXPECT_EQ(beside.executableDir, dir.file("bin"));
  EXPECT_EQ(beside.iniPath, dir.file("bin/korvex.ini"));
  EXPECT_EQ(beside.downloadDir, dir.file("bin/Download"));
  EXPECT_EQ(beside.exportDir, dir.file("bin/Export"));

  // A folder that cannot be written (here: one that does not exist, which holds for root too).
  const std::string readOnlyExe = dir.file("missing/korvex");
  ProgramPaths xdg = resolveProgramPaths(readOnlyExe, lookup);
  EXPECT_EQ(xdg.iniPath, "/home/u/.config/korvex/korvex.ini");
  EXPECT_EQ(xdg.downloadDir, "/data/korvex/Download");
  EXPECT_EQ(xdg.exportDir, "/data/korvex/Export");

  // The lambda captures env by reference, so adding the key here changes what the next resolve
  // sees.
  env["KORVEX_HOME"] = "/srv/kx";
  ProgramPaths home = resolveProgramPaths(readOnlyExe, lookup);
  EXPECT_EQ(home.iniPath, "/srv/kx/korvex.ini");
  EXPECT_EQ(home.downloadDir, "/srv/kx/Download");
  EXPECT_EQ(home.exportDir, "/srv/kx/Export");
  EXPECT_EQ(home.executablePath, readOnlyExe);
}

TEST(ProgramPaths, DataFolderBesideTheExecutableOrInstalledShare) {
  TempFolder dir;
  fs::create_directories(dir.file("build/Language"));
  fs::create_directories(dir.file("usr/bin"));
  fs::create_directories(dir.file("usr/share/korvex/Language"));
  // Data comes from beside the executable when a Language folder is there. Otherwise it comes from
  // share/korvex next to the bin folder.
  EXPECT_EQ(resolveProgramPaths(dir.file("build/korvex")).dataDir, dir.file("build"));
  EXPECT_EQ(resolveProgramPaths(dir.file("usr/bin/korvex")).dataDir, dir.file("usr/share/korvex"));
}

// settings is declared before recent, so it is built before recent is constructed from it.
class RecentProjectsTest : public ::testing::Test {
 protected:
  // Writes the values to slots 1, 2, 3 and so on. An ASSERT inside this void helper returns only
  // from the helper, not from the test.
  void fill(std::initializer_list<const char*> values) {
    int slot = 1;
    for (const char* v : values) ASSERT_TRUE(settings.writeText(recentProjectSection(slot++), "param", v));
  }
  std::vector<std::string> slots() {
    auto s = recent.readSlots();
    return {s.begin(), s.end()};
  }
  TempFolder dir;
  ProgramSettings settings{dir.file("korvex.ini")};
  RecentProjects recent{settings};
};

// A path already first leaves the slots unchanged. Any other path goes in front, the rest shift
// down one and slot 5 is dropped. An older copy of the same path is not removed, so "/p/3.kxp"
// ends up twice.
TEST_F(RecentProjectsTest, PutInFrontShiftsDropsTheFifthAndKeepsCopies) {
  fill({"/p/1.kxp", "/p/2.kxp", "/p/3.kxp", "/p/4.kxp", "/p/5.kxp"});
  ASSERT_TRUE(recent.putInFront("/p/1.kxp"));  // already first: nothing changes
  EXPECT_EQ(slots(), (std::vector<std::string>{"/p/1.kxp", "/p/2.kxp", "/p/3.kxp", "/p/4.kxp", "/p/5.kxp"}));
  ASSERT_TRUE(recent.putInFront("/p/3.kxp"));  // from slot 3: in front, and a second copy in slot 4
  EXPECT_EQ(slots(), (std::vector<std::string>{"/p/3.kxp", "/p/1.kxp", "/p/2.kxp", "/p/3.kxp", "/p/4.kxp"}));
  ASSERT_TRUE(recent.putInFront("/p/new.kxp"));
  EXPECT_EQ(slots(), (std::vector<std::string>{"/p/new.kxp", "/p/3.kxp", "/p/1.kxp", "/p/2.kxp", "/p/3.kxp"}));
}

// Blank, empty and missing slots show the absent text in the language asked for. The missing fifth
// slot is also written back to the file.
TEST_F(RecentProjectsTest, MenuFillsEmptySlotsWithTheAbsentText) {
  fill({"/p/a.kxp", " ", "", "/p/b.kxp"});
  auto items = recent.menuItems("german");
  ASSERT_TRUE(items);
  const std::string absent = "Der Name des Projekt fehlt";
  EXPECT_EQ(*items, (std::vector<std::string>{"/p/a.kxp", absent, absent, "/p/b.kxp", absent}));
  EXPECT_EQ(settings.readText("nameproject5"), absent);
}

// markAbsent accepts slots 1 to 5 only. translateAbsentTexts rewrites any slot holding an absent
// text in any language, and leaves real paths as they are.
TEST_F(RecentProjectsTest, MarkAbsentAndLanguageSwitchRewriteOnlyAbsentSlots) {
  fill({"/p/a.kxp", "/p/b.kxp", "Name of project is absent", "Der Name des Projekt fehlt", "/p/e.kxp"});
  ASSERT_TRUE(recent.markAbsent(2, "english"));
  EXPECT_FALSE(recent.markAbsent(6, "english"));
  ASSERT_TRUE(recent.translateAbsentTexts("russian"));
  const std::string absent = "Имя проекта отсутствует";
  EXPECT_EQ(slots(), (std::vector<std::string>{"/p/a.kxp", absent, absent, absent, "/p/e.kxp"}));
  for (auto language : {"russian", "english", "german"}) EXPECT_TRUE(isAbsentProjectText(absentProjectText(language)));
  EXPECT_FALSE(isAbsentProjectText("/p/a.kxp"));
}

}  // namespace
}  // namespace korvex::settings
