/*
 * Checks makeChmArchive, which runs a compiler wrapper on a stored page to build an archive of
 * that page and the files it links. Each test gets a fresh per-process tree holding an index page,
 * two linked pages, a picture and an unlinked page. Archive contents are read back with chmls
 * through listChm. The tests cover naming, replacement, a missing compiler, a failing compiler
 * that keeps the old archive, a stop that kills the compiler, and a missing page.
 */
#include "export/chm_archive.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "common/file_io.h"
#include "common/process_runner.h"
#include "support/test_paths.h"

namespace korvex::exports {
namespace {

namespace fs = std::filesystem;

const std::string kCompiler = std::string(testBinDir()) + "/hhc";

// The file names that chmls lists in an archive, without its own inner files.
std::set<std::string> listChm(const std::string& archive, const fs::path& scratch) {
  const std::string out = (scratch / "listing.txt").string();
  // chmls prints to standard output; runAndWait discards it, so a tiny sh redirect keeps it.
  auto code = runAndWait({"sh", "-c", "chmls list \"$1\" > \"$2\"", "sh", archive, out});
  std::set<std::string> names;
  // A failed listing yields an empty set, which then fails the comparison with the expected names.
  if (!code || *code != 0) return names;
  std::ifstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    auto slash = line.find(" /");
    if (slash == std::string::npos) continue;
    std::string name = line.substr(slash + 1);
    // Skips names whose second character is "#" or "$", folder entries, and root names starting
    // with "_". What is left is the pages and pictures the archive was built from.
    if (name.find_first_of("#$") == 1 || name.back() == '/' || name.rfind("/_", 0) == 0) continue;
    names.insert(name);
  }
  return names;
}

class ChmArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps parallel test processes from sharing one tree.
    root = fs::temp_directory_path() / ("korvex-chm-" + std::to_string(::getpid()));
    host = root / "host.example";
    fs::create_directories(host / "docs");
    put("index.htm",
        "<html><head><title>Start</title></head><body><a href=\"a.htm\">A</a> "
        "<a href=\"docs/b.htm\">B</a> <img src=\"pic.png\"></body></html>");
    put("a.htm", "<html><body>A <a href=\"index.htm\">back</a></body></html>");
    put("docs/b.htm", "<html><body>B</body></html>");
    // Only the eight-byte PNG signature, enough for a linked picture file.
    put("pic.png", std::string("\x89PNG\r\n\x1a\n", 8));
    put("unrelated.htm", "<html><body>not linked</body></html>");
  }
  void TearDown() override { fs::remove_all(root); }
  void put(const std::string& name, const std::string& text) {
    ASSERT_TRUE(writeFileAtomically((host / name).string(), text));
  }
  ChmRequest request() const { return {(host / "index.htm").string(), kCompiler, std::chrono::minutes(2), {}, {}}; }
  fs::path root;
  fs::path host;
};

TEST_F(ChmArchiveTest, PageWithTwoLinkedPagesAndAPictureGivesAnArchiveNamedAfterItsFolder) {
  // The test is skipped when the tools behind the wrapper or the listing are not installed.
  if (findExecutable("chmcmd").empty() || findExecutable("chmls").empty()) GTEST_SKIP() << "chmcmd not installed";
  auto outcome = makeChmArchive(request());
  ASSERT_TRUE(outcome) << outcome.error().describe();
  ASSERT_TRUE(outcome->made) << outcome->failure;
  EXPECT_EQ(outcome->archivePath, (host / "host.example.chm").string());
  EXPECT_EQ(outcome->pageFolder, host.string());
  // The compiler's output file must be gone once the archive is in place.
  EXPECT_FALSE(fs::exists(host / kCompilerOutput));
  // unrelated.htm must not appear, because only pages reached by links are packed.
  EXPECT_EQ(listChm(outcome->archivePath, root),
            (std::set<std::string>{"/index.htm", "/a.htm", "/docs/b.htm", "/pic.png"}));

  // Twice for the same page: the new archive replaces the old one.
  put("docs/b.htm", "<html><body>B <a href=\"c.htm\">C</a></body></html>");
  put("docs/c.htm", "<html><body>C</body></html>");
  auto again = makeChmArchive(request());
  ASSERT_TRUE(again && again->made);
  EXPECT_TRUE(listChm(again->archivePath, root).count("/docs/c.htm"));
}

TEST_F(ChmArchiveTest, MissingCompilerIsReportedAndAFailingOneKeepsTheOldArchive) {
  ChmRequest missing = request();
  // A compiler path that does not exist is reported as NotFound instead of as a failed run.
  missing.compilerPath = (root / "hhc").string();
  auto none = makeChmArchive(missing);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().code, ErrorCode::NotFound);

  // The wrapper without chmcmd on its PATH reports the missing compiler with its own code.
  auto code = runAndWait({"env", "PATH=/nonexistent", "/bin/bash", kCompiler, (host / "index.htm").string()});
  ASSERT_TRUE(code);
  EXPECT_EQ(*code, kCompilerMissingExit);

  put("host.example.chm", "old archive");
  put(kCompilerOutput, "stale output of an earlier run");
  ChmRequest failing = request();
  // "false" runs and exits non-zero. This gives an outcome with made false and a failure text,
  // while the old archive stays and stale output is removed.
  failing.compilerPath = findExecutable("false");
  auto outcome = makeChmArchive(failing);
  ASSERT_TRUE(outcome);
  EXPECT_FALSE(outcome->made);
  EXPECT_FALSE(outcome->failure.empty());
  EXPECT_EQ(*readWholeFile((host / "host.example.chm").string()), "old archive");
  EXPECT_FALSE(fs::exists(host / kCompilerOutput));
}

TEST_F(ChmArchiveTest, AStopKillsTheCompilerAndRemovesItsPartialOutput) {
  put("host.example.chm", "old archive");
  // A compiler that writes part of its output, notes its process id and then hangs.
  const fs::path fake = root / "slow-hhc";
  // The script renames its output into place, so the stop check sees the file only when it is
  // complete.
  ASSERT_TRUE(writeFileAtomically(fake.string(),
                                  "#!/bin/sh\necho $$ > compiler.pid\necho partial > hhctest.chm.part\n"
                                  "mv hhctest.chm.part hhctest.chm\nexec sleep 600\n"));
  fs::permissions(fake, fs::perms::owner_all);
  ChmRequest stopped = request();
  stopped.compilerPath = fake.string();
  // Stopped once the partial output is there; the bound only keeps a broken stop from
  // hanging the test.
  stopped.stop = [&] { return fs::exists(host / kCompilerOutput); };
  auto outcome = makeChmArchive(stopped);
  ASSERT_FALSE(outcome) << outcome->failure;
  EXPECT_EQ(outcome.error().code, ErrorCode::Cancelled);
  EXPECT_FALSE(fs::exists(host / kCompilerOutput));
  EXPECT_EQ(*readWholeFile((host / "host.example.chm").string()), "old archive");
  auto pid = readWholeFile((host / "compiler.pid").string());
  ASSERT_TRUE(pid);
  // Signal 0 only probes whether the process exists. A non-zero result means it was killed and
  // reaped, because an unreaped process would still answer.
  EXPECT_NE(::kill(std::stoi(*pid), 0), 0);  // reaped and gone
}

TEST_F(ChmArchiveTest, AMissingPageIsAnError) {
  ChmRequest absent = request();
  absent.pagePath = (host / "nothing.htm").string();
  auto outcome = makeChmArchive(absent);
  ASSERT_FALSE(outcome);
  // A page that does not exist is reported as Io.
  EXPECT_EQ(outcome.error().code, ErrorCode::Io);
}

}  // namespace
}  // namespace korvex::exports
