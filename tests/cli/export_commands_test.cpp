#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>

#include "common/process_runner.h"
#include "export/zip_mirror.h"
#include "scheduler/clock.h"
#include "support/temp_folder.h"
#include "support/zip_reader.h"
#include "support/test_paths.h"

namespace korvex {
namespace {

namespace fs = std::filesystem;

const std::string kCli = std::string(testBinDir()) + "/korvex-cli";

class ExportCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    project = folder.file("Download/site.kxp");
    const std::string base = "file://" + folder.file("Download/www.a.org");
    ASSERT_EQ(cli({"new-site", "http://www.a.org/", "-o", project}), 0);
    // The state lists two addresses as stored on disk, while the queue holds three. c.htm is
    // queued but has no file.
    folder.write("Download/site.dat",
                 "[OnDisk]\r\nKol URLs=2\r\nurl1=http://www.a.org/\r\nurl2=http://www.a.org/d/b.htm\r\n"
                 "[Turn INF]\r\nRazm=3\r\nN1=#\r\nN2=#\r\nN3=.\r\n"
                 "[Turn]\r\nN1=http://www.a.org/\r\nN2=http://www.a.org/d/b.htm\r\nN3=http://www.a.org/c.htm\r\n"
                 "[Byte In]\r\nByte=0\r\n[Replace files]\r\nRazm=0\r\n");
    folder.write("Download/www.a.org/autoname.htm", "<html><body><a href=\"" + base + "/d/b.htm\">b</a></body></html>\r\n");
    folder.write("Download/www.a.org/d/b.htm", "<html><body><a href=\"" + base + "/autoname.htm\">a</a></body></html>\r\n");
  }
  // Prepends env, the home variable and the binary path to the words. A process that could not be
  // run is reported as a failure and returns -1.
  int cli(std::vector<std::string> words) {
    words.insert(words.begin(), {"env", "KORVEX_HOME=" + folder.file("home"), kCli});
    auto code = runAndWait(words);
    EXPECT_TRUE(code) << code.error().describe();
    return code ? *code : -1;
  }
  test::TempFolder folder;
  std::string project;
};

TEST_F(ExportCommandsTest, ZipAsksForForceBeforeReplacingAnArchive) {
  EXPECT_EQ(cli({"zip", project}), 0);
  // The archive holds the mirror under its host folder, but not the project file.
  auto archive = test::readArchive(folder.file("Download/site.zip"));
  EXPECT_EQ(archive.files.count("www.a.org/d/b.htm"), 1u);
  EXPECT_EQ(archive.files.count("site.kxp"), 0u);

  folder.write("Download/site.zip", "old");
  // An existing archive is not replaced without --force: exit 1 and the old content stays.
  EXPECT_EQ(cli({"zip", project}), 1);
  EXPECT_EQ(folder.read("Download/site.zip"), "old");
  EXPECT_EQ(cli({"zip", project, "--force"}), 0);
  EXPECT_TRUE(test::readArchive(folder.file("Download/site.zip")).opened);
}

TEST_F(ExportCommandsTest, ExportWritesARebasedCopyIntoTheExportFolder) {
  EXPECT_EQ(cli({"export", project}), 0);
  EXPECT_EQ(folder.read("home/Export/www.a.org/d/b.htm"), "<html><body><a href=\"../autoname.htm\">a</a></body></html>\r\n");
  EXPECT_EQ(folder.read("home/Export/www.a.org/autoname.htm"), "<html><body><a href=\"d/b.htm\">b</a></body></html>\r\n");
  auto archive = test::readArchive(folder.file("home/Export/www.a.org.zip"));
  EXPECT_EQ(archive.files.at("www.a.org/d/b.htm"), folder.read("home/Export/www.a.org/d/b.htm"));
  // A second export finds its earlier output and is refused unless --force is given.
  EXPECT_EQ(cli({"export", project}), 1);
  EXPECT_EQ(cli({"export", project, "--force"}), 0);
}

TEST_F(ExportCommandsTest, LinksListsTheWholeQueue) {
  EXPECT_EQ(cli({"links", project}), 0);
  // Every queued address is listed, including c.htm, which was never stored, each followed by
  // CRLF.
  EXPECT_EQ(folder.read("Download/site.txt"), "http://www.a.org/\r\nhttp://www.a.org/d/b.htm\r\nhttp://www.a.org/c.htm\r\n");
}

TEST_F(ExportCommandsTest, ChmCompilesAPage) {
  // Skipped when chmcmd cannot be found on PATH.
  if (findExecutable("chmcmd").empty()) GTEST_SKIP() << "chmcmd not installed";
  folder.write("Download/www.a.org/index.htm", "<html><body><a href=\"d/b.htm\">b</a></body></html>");
  EXPECT_EQ(cli({"chm", folder.file("Download/www.a.org/index.htm")}), 0);
  EXPECT_TRUE(fs::exists(folder.file("Download/www.a.org/www.a.org.chm")));
}

TEST_F(ExportCommandsTest, ScheduleWritesTheSchedulerFile) {
  EXPECT_EQ(cli({"schedule", project, "--date", "2030-01-31", "--start", "01:00", "--stop", "02:30", "--power-off"}), 0);
  // Switches LC_TIME to the environment's locale before formatting the expected date with
  // formatShortDate.
  std::setlocale(LC_TIME, "");
  const std::string date = scheduler::formatShortDate({2030, 1, 31, 0, 0, 0});
  EXPECT_EQ(folder.read("Download/site.sch"),
            "[Data]\r\n" + date + "\r\n[Time]\r\n01:00\r\n[Time stop]\r\n02:30\r\nPower off\r\n");
  EXPECT_EQ(cli({"schedule", project, "--date", "2030-01-31", "--start", "01:00", "--stop", "02:30"}), 0);
  // Without --power-off, the last line of the file is a single space followed by CRLF.
  EXPECT_EQ(folder.read("Download/site.sch").substr(folder.read("Download/site.sch").size() - 3), " \r\n");
}

TEST_F(ExportCommandsTest, BadWordsAreRefused) {
  const struct {
    std::vector<std::string> words;
    int code;
  } cases[] = {
      {{"schedule", project, "--date", "2030-02-30", "--start", "01:00", "--stop", "02:00"}, 1},
      {{"schedule", project, "--date", "31.01.2030", "--start", "01:00", "--stop", "02:00"}, 1},
      {{"schedule", project, "--start", "01:00", "--stop", "02:00"}, 2},  // usage
      {{"schedule", project, "--date"}, 2},
      {{"zip", project, "--yes"}, 2},
      {{"zip"}, 2},
      {{"zip", folder.file("absent.kxp")}, 1},
      {{"links", folder.file("absent.kxp")}, 1},
      {{"chm", folder.file("absent.htm")}, 1},
  };
  // An impossible date (30 February) or a dotted date gives 1. A missing --date, a missing date
  // value, an unknown option or a missing project argument gives usage code 2. An absent project
  // or page gives 1.
  for (const auto& c : cases) EXPECT_EQ(cli(c.words), c.code) << c.words[0] << " " << c.words.back();
  // None of the refused schedule commands created the scheduler file.
  EXPECT_FALSE(fs::exists(folder.file("Download/site.sch")));
}

}  // namespace
}  // namespace korvex
