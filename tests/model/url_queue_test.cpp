/*
 * Exercises UrlQueue as a list of addresses, each with one mark character, alongside an e-mail
 * list, an on-disk list and a set of counters. The tests fill it with append or appendRaw and
 * change marks one at a time, by address or in bulk. They tidy it with removeDuplicates and
 * dropEmptyEntries and check that find and containsLowered follow each change. Capacities, reset
 * and the case-insensitive hash are checked as well.
 */
#include "model/url_queue.h"

#include <gtest/gtest.h>

#include "common/text.h"

namespace korvex::model {
namespace {

// The second argument only decides whether the entry adds to toFetchCount: the unwanted .exe is
// still queued, counted by count() and marked waiting.
TEST(UrlQueue, AppendCountsWantedTypesOnly) {
  UrlQueue q;
  ASSERT_TRUE(q.append("http://h/a.htm", true));
  ASSERT_TRUE(q.append("http://h/b.exe", false));
  EXPECT_EQ(q.count(), 2);
  EXPECT_EQ(q.mark(1), kWaiting);
  EXPECT_EQ(q.counters().toFetchCount, 1);
}

TEST(UrlQueue, MarkFirstChangesOnlyTheFirstCopyMarkEveryAll) {
  UrlQueue q;
  // Indexes 3 and 9 share one address, so marking only the first copy can be told apart from
  // marking every copy.
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(q.append(i == 3 || i == 9 ? "http://h/x" : "http://h/" + std::to_string(i), true));
  q.markFirst("http://h/x", kFailed);
  EXPECT_EQ(q.mark(3), kFailed);
  EXPECT_EQ(q.mark(9), kWaiting);
  q.markEvery("http://h/x", kStopped);
  EXPECT_EQ(q.mark(3), kStopped);
  EXPECT_EQ(q.mark(9), kStopped);
  q.markFirst("http://h/absent", kDone);  // nothing found, nothing changes
  EXPECT_EQ(q.mark(0), kWaiting);
}

TEST(UrlQueue, RemoveDuplicatesEmptiesLaterCopiesKeepingMarks) {
  UrlQueue q;
  for (auto a : {"http://h/1", "http://h/2", "http://h/3", "http://h/2", "http://h/5"}) ASSERT_TRUE(q.append(a, true));
  // Index 3 repeats index 1, and its mark is set first so the test can show that removal empties
  // the later address but keeps its mark, while find still gives the first copy.
  q.setMark(3, kDone);
  q.removeDuplicates();
  EXPECT_EQ(q.address(1), "http://h/2");
  EXPECT_EQ(q.address(3), "");
  EXPECT_EQ(q.mark(3), kDone);
  EXPECT_EQ(q.find("http://h/2"), 1);
}

TEST(UrlQueue, DropEmptyEntriesKeepsOrderMarksAndLookups) {
  UrlQueue q;
  for (auto a : {"http://h/1", "http://h/2", "http://h/3", "http://h/4"}) ASSERT_TRUE(q.append(a, true));
  // Dropping the emptied entries 0 and 1 moves old index 2, with its kFailed mark, to 0 and old
  // index 3 to 1, and find reports the new index.
  q.setMark(2, kFailed);
  q.setAddress(0, "");
  q.setAddress(1, "");
  q.dropEmptyEntries();
  ASSERT_EQ(q.count(), 2);
  EXPECT_EQ(q.address(0), "http://h/3");
  EXPECT_EQ(q.mark(0), kFailed);
  EXPECT_EQ(q.address(1), "http://h/4");
  EXPECT_EQ(q.find("http://h/4"), 1);
  EXPECT_FALSE(q.find("http://h/1"));
}

TEST(UrlQueue, FindIsExactContainsLoweredIgnoresCase) {
  UrlQueue q;
  ASSERT_TRUE(q.append("http://Host/Page.HTM", true));
  EXPECT_FALSE(q.find("http://host/page.htm"));
  EXPECT_TRUE(q.containsLowered("http://host/page.htm"));
  EXPECT_FALSE(q.containsLowered("http://host/other.htm"));
  // Once the address is replaced, the lowered lookup no longer finds the old text, so it follows
  // setAddress.
  q.setAddress(0, "http://other/");
  EXPECT_FALSE(q.containsLowered("http://host/page.htm"));
  EXPECT_EQ(q.find("http://other/"), 0);
}

TEST(UrlQueue, BulkMarkChanges) {
  struct Case { const char* name; void (UrlQueue::*op)(); const char* before; const char* after; };
  // Each string has one mark character per entry: resetFailed turns each of the last four marks
  // into '.', while resetFailedAndTimedOut changes only '-' and 't'.
  const Case cases[] = {
      {"resetFailed", &UrlQueue::resetFailed, ".!#-trs", ".!#...."},
      {"resetInProgress", &UrlQueue::resetInProgress, ".!#-trs", "..#-trs"},
      {"resetDone", &UrlQueue::resetDone, ".!#-trs", ".!.-trs"},
      {"resume", &UrlQueue::resetFailedAndTimedOut, ".!#-trs", ".!#..rs"},
  };
  for (const auto& c : cases) {
    UrlQueue q;
    std::string before = c.before;
    for (std::size_t i = 0; i < before.size(); ++i) ASSERT_TRUE(q.appendRaw("http://h/" + std::to_string(i), before[i]));
    // A trailing entry with kNoMark checks that no bulk change gives an unmarked entry a mark.
    ASSERT_TRUE(q.appendRaw("http://h/empty-mark", kNoMark));
    (q.*c.op)();
    std::string after;
    for (int i = 0; i < static_cast<int>(before.size()); ++i) after.push_back(q.mark(i));
    EXPECT_EQ(after, c.after) << c.name;
    EXPECT_EQ(q.mark(static_cast<int>(before.size())), kNoMark) << c.name;
  }
}

TEST(UrlQueue, ListsRefuseEntriesPastTheirCapacity) {
  UrlQueue q;
  // The same address is accepted every time, so only the list's size causes a refusal; each
  // addOnDisk also raises filesDone.
  for (int i = 0; i < kEmailCapacity; ++i) ASSERT_TRUE(q.addEmail("a@b"));
  EXPECT_FALSE(q.addEmail("one@too.many"));
  EXPECT_EQ(q.emails().size(), static_cast<std::size_t>(kEmailCapacity));
  for (int i = 0; i < kOnDiskCapacity; ++i) ASSERT_TRUE(q.addOnDisk("http://h/" + std::to_string(i)));
  EXPECT_FALSE(q.addOnDisk("http://h/over"));
  EXPECT_EQ(q.counters().filesDone, kOnDiskCapacity);
  EXPECT_TRUE(q.onDiskContains("http://h/7"));
  EXPECT_FALSE(q.onDiskContains("http://h/over"));
}

TEST(UrlQueue, QueueRefusesEntryPastOneMillion) {
  UrlQueue q;
  // appendRaw leaves toFetchCount alone, so the final zero shows that the refused append counted
  // nothing either.
  for (int i = 0; i < kQueueCapacity; ++i) ASSERT_TRUE(q.appendRaw("x", kWaiting));
  EXPECT_FALSE(q.append("http://h/over", true));
  EXPECT_EQ(q.count(), kQueueCapacity);
  EXPECT_EQ(q.counters().toFetchCount, 0);
}

TEST(UrlQueue, ResetEmptiesQueueListsAndCounters) {
  UrlQueue q;
  ASSERT_TRUE(q.append("http://h/", true));
  ASSERT_TRUE(q.addOnDisk("http://h/"));
  auto c = q.counters();
  c.bytesTotal = 10;
  c.bytesRun = 5;
  q.setCounters(c);
  q.reset();
  EXPECT_EQ(q.count(), 0);
  EXPECT_TRUE(q.onDiskList().empty());
  EXPECT_EQ(q.counters().filesDone, 0);
  EXPECT_EQ(q.counters().bytesTotal, 0);
  EXPECT_FALSE(q.find("http://h/"));
}

}  // namespace
}  // namespace korvex::model

namespace korvex::model {
namespace {

TEST(AddressHash, LoweredHashEqualsHashOfLowerCasedText) {
  std::string sample = "HTTP://WWW.Example.ORG/Path/To/Page?Q=AZaz@[`{\xC0\xDF\xFF";
  // Every prefix is hashed, the empty one included; the sample mixes cases with the characters
  // next to the A–Z and a–z ranges and with high bytes, so any byte the two functions lower
  // differently shows up.
  for (std::size_t length = 0; length <= sample.size(); ++length) {
    std::string_view text(sample.data(), length);
    std::string lowered = toLowerAscii(text);
    EXPECT_EQ(hashTextLowered(text), hashText(lowered)) << length;
    EXPECT_EQ(hashTextLowered(lowered), hashText(lowered)) << length;
  }
}

}  // namespace
}  // namespace korvex::model
