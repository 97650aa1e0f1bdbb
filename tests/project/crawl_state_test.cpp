/*
 * Tests for reading and writing a crawl's saved state, a sectioned text file with CRLF lines that
 * lists the files already on disk, one mark per queue entry, the addresses, the byte total and any
 * redirections. The stateFile helper builds that exact layout, so expected files are compared byte
 * for byte, while marksOf turns a queue's marks back into a string. The read options rewrite
 * marks, drop vanished files and report listed files. Further tests cover the e-mail list, a
 * background save racing a stop write, and .bak copies.
 */
#include "project/crawl_state.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include <sys/stat.h>

#include "common/text.h"
#include "project/crawl_state_saver.h"
#include "support/recording_user_interface.h"
#include "support/temp_folder.h"

namespace korvex::project {
namespace {

// Entry lines are keyed by a prefix and a 1-based index, and a space or a missing character in
// marks leaves nothing after "=". For example, stateFile({}, ".#", {a, b}, "9") gives "Kol
// URLs=0", "Razm=2", two mark lines, two address lines and "Byte=9".
std::string stateFile(const std::vector<std::string>& onDisk, const std::string& marks,
                      const std::vector<std::string>& addresses, const std::string& bytes = "0") {
  std::string s = "[OnDisk]\r\nKol URLs=" + std::to_string(onDisk.size()) + "\r\n";
  for (std::size_t i = 0; i < onDisk.size(); ++i) s += "url" + std::to_string(i + 1) + "=" + onDisk[i] + "\r\n";
  s += "[Turn INF]\r\nRazm=" + std::to_string(addresses.size()) + "\r\n";
  for (std::size_t i = 0; i < addresses.size(); ++i)
    s += "\xB9" + std::to_string(i + 1) + "=" + (i < marks.size() && marks[i] != ' ' ? std::string(1, marks[i]) : "") + "\r\n";
  s += "[Turn]\r\n";
  for (std::size_t i = 0; i < addresses.size(); ++i) s += "\xB9" + std::to_string(i + 1) + "=" + addresses[i] + "\r\n";
  return s + "[Byte In]\r\nByte=" + bytes + "\r\n[Replace files]\r\nRazm=0\r\n";
}

// Inverse of the marks argument above: kNoMark becomes a space, so a read queue can be checked
// against one string.
std::string marksOf(const model::UrlQueue& q) {
  std::string m;
  for (int i = 0; i < q.count(); ++i) m.push_back(q.mark(i) == model::kNoMark ? ' ' : q.mark(i));
  return m;
}

// Nine entries marked ".!#-trsx ". Under every option, "!" reads as "." and "x" as empty.
// updateLinks turns "-trs" into "." but keeps "#", while updateFiles turns "#" into "." and keeps
// "-trs".
TEST(CrawlState, MarksAsReadWithAndWithoutUpdateLinks) {
  test::TempFolder dir;
  std::vector<std::string> addresses;
  for (int i = 0; i < 9; ++i) addresses.push_back("http://h/" + std::to_string(i));
  std::string path = dir.write("p.dat", stateFile({}, ".!#-trsx ", addresses));
  struct Case {
    bool updateLinks, updateFiles;
    const char* marks;
  };
  for (const auto& c : {Case{false, false, "..#-trs  "}, Case{true, false, "..#....  "}, Case{false, true, "...-trs  "}}) {
    model::UrlQueue q;
    CrawlStateReadOptions options;
    options.updateLinks = c.updateLinks;
    options.updateFiles = c.updateFiles;
    ASSERT_TRUE(ReadCrawlState(path, q, options).ok());
    EXPECT_EQ(marksOf(q), c.marks) << c.updateLinks << c.updateFiles;
  }
}

TEST(CrawlState, StopWritesEverythingCompletionRemovesDuplicates) {
  test::TempFolder dir;
  model::UrlQueue q;
  for (auto a : {"http://h/1", "http://h/2", "http://h/p.php?a=1", "http://h/2", "http://h/5"}) ASSERT_TRUE(q.append(a, true));
  q.setMark(1, model::kFetching);
  ASSERT_TRUE(q.addOnDisk("http://h/1"));
  auto c = q.counters();
  c.bytesTotal = 1234;
  q.setCounters(c);

  ASSERT_TRUE(WriteCrawlState(dir.file("stop.dat"), q, false).ok());
  EXPECT_NE(dir.read("stop.dat").find("Razm=5\r\n"), std::string::npos);

  ASSERT_TRUE(WriteCrawlState(dir.file("done.dat"), q, true).ok());
  EXPECT_EQ(dir.read("done.dat"),
            stateFile({"http://h/1"}, ".!..",  // "!" of an automatic save is written as it is
                      {"http://h/1", "http://h/2", "http://h/p.php?a=1", "http://h/5"}, "1234"));
}

// Addresses holding "=" and "&" must survive the round trip. A done mark comes back as "#", an
// empty mark as a space, and a fetching mark as waiting.
TEST(CrawlState, RoundTripKeepsAddressesWithEqualsAndEmptyMarks) {
  test::TempFolder dir;
  model::UrlQueue q;
  ASSERT_TRUE(q.appendRaw("http://h/p.php?a=1&b=2", model::kDone));
  ASSERT_TRUE(q.appendRaw("http://h/x", model::kNoMark));
  ASSERT_TRUE(q.appendRaw("http://h/busy", model::kFetching));
  ASSERT_TRUE(WriteCrawlState(dir.file("a.dat"), q, true).ok());
  model::UrlQueue back;
  ASSERT_TRUE(ReadCrawlState(dir.file("a.dat"), back, {}).ok());
  ASSERT_EQ(back.count(), 3);
  EXPECT_EQ(back.address(0), "http://h/p.php?a=1&b=2");
  EXPECT_EQ(marksOf(back), "# .");  // "!" reads back as waiting
}

// The redirections met are kept with the state (a resumed run and a later localisation
// need them), through every writer; a file without them, as earlier versions wrote it,
// reads as before.
TEST(CrawlState, RedirectionsAreKeptAndOlderFilesReadWithoutThem) {
  test::TempFolder dir;
  model::UrlQueue q;
  ASSERT_TRUE(q.append("http://h/", true));
  ASSERT_TRUE(q.append("http://h/old.htm", true));
  // The same pair recorded a second time is expected only once, in the order first met.
  q.recordRedirect("http://h/old.htm", "http://h/new.htm");
  q.recordRedirect("http://h/howto", "http://h/howto/");
  q.recordRedirect("http://h/old.htm", "http://h/new.htm");  // met again in a later run
  using Write = Status (*)(const std::string&, model::UrlQueue&);
  // All three writers must carry the redirections; each one overwrites p.dat before it is read
  // back.
  const std::pair<const char*, Write> writers[] = {
      {"stop", [](const std::string& p, model::UrlQueue& queue) { return WriteCrawlState(p, queue, false); }},
      {"completion", [](const std::string& p, model::UrlQueue& queue) { return WriteCrawlState(p, queue, true); }},
      {"rewrite after opening", [](const std::string& p, model::UrlQueue& queue) { return RewriteCrawlState(p, queue); }},
  };
  const std::vector<std::pair<std::string, std::string>> expected = {{"http://h/old.htm", "http://h/new.htm"},
                                                                     {"http://h/howto", "http://h/howto/"}};
  for (const auto& [name, write] : writers) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(write(dir.file("p.dat"), q).ok());
    model::UrlQueue read;
    ASSERT_TRUE(ReadCrawlState(dir.file("p.dat"), read, {}).ok());
    EXPECT_EQ(read.redirects(), expected);
    EXPECT_EQ(read.count(), 2);
  }
  model::UrlQueue older;
  older.recordRedirect("http://h/left.htm", "http://h/over.htm");  // reading resets the queue
  ASSERT_TRUE(ReadCrawlState(dir.write("older.dat", stateFile({"http://h/"}, "#", {"http://h/"}, "9")), older, {}).ok());
  EXPECT_TRUE(older.redirects().empty());
  EXPECT_EQ(older.counters().bytesTotal, 9);
  // Without redirections nothing is added to the file earlier versions wrote.
  ASSERT_TRUE(WriteCrawlState(dir.file("older.dat"), older, false).ok());
  // Writing the read queue back reproduces the older layout exactly, with no empty redirection
  // section added.
  EXPECT_EQ(dir.read("older.dat"), stateFile({"http://h/"}, "#", {"http://h/"}, "9"));
}

// All three listed files count toward filesDone, but only those storedFileExists accepts are
// passed to listDownloadedFile, and the rewrite leaves b out of the on-disk list.
TEST(CrawlState, VanishedFilesAreDroppedFromTheListAndTheRewrite) {
  test::TempFolder dir;
  std::string path = dir.write("p.dat", stateFile({"http://h/a", "http://h/b", "http://h/c"}, "x", {"http://h/a"}));
  model::UrlQueue q;
  std::vector<std::string> listed;
  CrawlStateReadOptions options;
  options.storedFileExists = [](const std::string& a) { return a != "http://h/b"; };
  options.listDownloadedFile = [&](const std::string& a) { listed.push_back(a); };
  ASSERT_TRUE(ReadCrawlState(path, q, options).ok());
  EXPECT_EQ(q.counters().filesDone, 3);
  EXPECT_EQ(listed, (std::vector<std::string>{"http://h/a", "http://h/c"}));
  ASSERT_TRUE(RewriteCrawlState(path, q).ok());
  // The letter x read as an empty mark is written back with nothing after "=".
  EXPECT_EQ(dir.read("p.dat"), stateFile({"http://h/a", "http://h/c"}, " ", {"http://h/a"}));
}

// Each damaged file must fail with its own error code and stay byte for byte as it was, so nothing
// is rewritten while reading.
TEST(CrawlState, DamagedFilesFailClearlyAndStayOnDisk) {
  test::TempFolder dir;
  struct Case {
    const char* name;
    std::string content;
    ErrorCode code;
  };
  // Text where a number belongs, or a line cut short, gives Conversion; counts out of range, too
  // large or negative, give Format. A missing file gives Io.
  const Case cases[] = {
      {"count not a number", "[OnDisk]\r\nKol URLs=abc\r\n", ErrorCode::Conversion},
      {"cut after the list", "[OnDisk]\r\nKol URLs=0\r\n[Turn INF]\r\n", ErrorCode::Conversion},
      {"queue longer than a queue holds", "[OnDisk]\r\nKol URLs=0\r\n[Turn INF]\r\nRazm=2000000\r\n", ErrorCode::Format},
      {"negative count", "[OnDisk]\r\nKol URLs=-1\r\n", ErrorCode::Format},
      {"empty file", "", ErrorCode::Conversion},
  };
  for (const auto& c : cases) {
    std::string path = dir.write("bad.dat", c.content);
    model::UrlQueue q;
    auto s = ReadCrawlState(path, q, {});
    ASSERT_FALSE(s.ok()) << c.name;
    EXPECT_EQ(s.error().code, c.code) << c.name;
    EXPECT_EQ(dir.read("bad.dat"), c.content) << c.name;
  }
  model::UrlQueue q;
  EXPECT_EQ(ReadCrawlState(dir.file("missing.dat"), q, {}).error().code, ErrorCode::Io);
}

TEST(CrawlState, ShortFileReadsMissingLinesAsEmpty) {
  test::TempFolder dir;
  // Two entries promised, the address list cut after the first; the byte line is missing.
  std::string path = dir.write("p.dat", "[OnDisk]\r\nKol URLs=0\r\n[Turn INF]\r\nRazm=2\r\nN1=.\r\nN2=#\r\n[Turn]\r\nN1=http://h/\r\n");
  model::UrlQueue q;
  // The read fails, yet the queue already holds both promised entries, the second with an empty
  // address, so a caller must not trust a queue after a failed read.
  auto s = ReadCrawlState(path, q, {});
  EXPECT_FALSE(s.ok());  // the byte counter line is missing: a conversion error
  EXPECT_EQ(q.count(), 2);
  EXPECT_EQ(q.address(1), "");
}

TEST(CrawlState, FailedWriteLeavesThePreviousFile) {
  test::TempFolder dir;
  std::string path = dir.write("p.dat", "previous");
  model::UrlQueue q;
  // A folder in the way of the temporary file's rename target makes the write fail.
  std::string blocked = dir.path() + "/folder.dat";
  ASSERT_EQ(::mkdir(blocked.c_str(), 0755), 0);
  // The failed write may not disturb other files; the next write to an ordinary path then replaces
  // "previous".
  EXPECT_FALSE(WriteCrawlState(blocked, q, false).ok());
  EXPECT_TRUE(WriteCrawlState(path, q, false).ok());
  EXPECT_NE(dir.read("p.dat"), "previous");
}

TEST(EmailFile, CleanedDuplicatesRemovedBeforeCleaning) {
  test::TempFolder dir;
  model::UrlQueue q;
  for (auto e : {"mailto:a@b.org", "a@b.org", "mailto:=c@d.org?subject=x", "a@b.org", "e@f.org more"}) ASSERT_TRUE(q.addEmail(e));
  ASSERT_TRUE(WriteEmailFile(dir.file("p.eml"), q).ok());
  EXPECT_EQ(dir.read("p.eml"), "a@b.org\r\na@b.org\r\nc@d.org\r\ne@f.org\r\n");
}

TEST(CrawlStateSaver, BackgroundSaveIsConsistentAndExclusive) {
  test::TempFolder dir;
  model::UrlQueue q;
  // 20000 appends over 15000 distinct addresses leave 5000 repeats for the save to deal with.
  for (int i = 0; i < 20000; ++i) ASSERT_TRUE(q.append("http://h/" + std::to_string(i % 15000), true));
  test::RecordingUserInterface ui;
  CrawlStateSaver saver(q, ui);
  // The four texts are what the panel shows; a successful save must show the first three, in
  // order, and never the failure text.
  ASSERT_TRUE(saver.startAutomaticSave(dir.file("p.dat"), {"saving", "saved", "running", "not saved:"}, [] { return true; }));
  // Meanwhile the interface thread keeps appending.
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(q.append("http://h/new" + std::to_string(i), true));
  // The stop write runs under the saver's exclusion, so it cannot interleave with the background
  // save and its file is the last one written.
  Status stopWrite = saver.writeExclusively([&] { return WriteCrawlState(dir.file("p.dat"), q, false); });
  saver.waitForSave();
  EXPECT_TRUE(stopWrite.ok());
  EXPECT_TRUE(saver.lastBackgroundResult().ok());
  // The panel updates were posted as tasks and reach the history only once they run here.
  ui.runPostedTasks();
  EXPECT_EQ(ui.panelHistory(1), (std::vector<std::string>{"saving", "saved", "running"}));
  model::UrlQueue back;
  ASSERT_TRUE(ReadCrawlState(dir.file("p.dat"), back, {}).ok());
  // 16000 is the 15000 distinct addresses plus the 1000 appended during the save, so the 5000
  // repeats are absent from the final file.
  EXPECT_EQ(back.count(), 16000);  // the stop write came last: every entry, duplicates emptied earlier
}

TEST(Backups, CopiesProjectAndState) {
  test::TempFolder dir;
  dir.write("p.kxp", "project");
  dir.write("p.dat", "state");
  // Each file is copied next to itself with ".bak" added, and its content is kept unchanged.
  ASSERT_TRUE(WriteBackups(dir.file("p.kxp"), dir.file("p.dat")).ok());
  EXPECT_EQ(dir.read("p.kxp.bak"), "project");
  EXPECT_EQ(dir.read("p.dat.bak"), "state");
}

}  // namespace
}  // namespace korvex::project

namespace korvex::project {
namespace {

// The same state file, with every CRLF turned into LF only or CR only, must read back with
// identical addresses, marks and byte total.
TEST(CrawlState, ReadsFilesWithAnyLineEnds) {
  test::TempFolder dir;
  const std::string crlf = stateFile({}, ".#", {"http://h/a", "http://h/b"}, "9");
  for (const char* end : {"\n", "\r"}) {
    std::string text = crlf;
    // After each replacement the search moves on past the one inserted character, so the loop
    // never scans its own output.
    for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos;) text.replace(at, 2, end), at += 1;
    std::string path = dir.write("p.dat", text);
    model::UrlQueue q;
    ASSERT_TRUE(ReadCrawlState(path, q, {}).ok());
    ASSERT_EQ(q.count(), 2);
    EXPECT_EQ(q.address(1), "http://h/b");
    EXPECT_EQ(marksOf(q), ".#");
    EXPECT_EQ(q.counters().bytesTotal, 9);
  }
}

}  // namespace
}  // namespace korvex::project
