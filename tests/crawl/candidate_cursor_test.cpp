// The resumable walk chooses what the walk from the first entry chooses, and leaves the
// same marks, on a generated crawl: hand-outs, stored and failed documents, found links,
// duplicates, addresses with and without a final "/", and duplicate removal.
#include "crawl/candidate_cursor.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "model/url_queue.h"

namespace korvex::crawl {
namespace {

// One character per entry in queue order, so comparing two strings compares every mark of both
// queues.
std::string marksOf(const model::UrlQueue& queue) {
  std::string marks;
  queue.forEachEntry([&](std::int32_t, std::string_view, model::UrlStatus mark) { marks.push_back(mark); });
  return marks;
}

// Applies every change to both queues alike.
struct Pair {
  // The queue walked from its first entry by selectCandidateLinear; indexed is the one the cursor
  // walks.
  model::UrlQueue linear;
  model::UrlQueue indexed;
  template <typename Change>
  void both(Change change) {
    change(linear);
    change(indexed);
  }
};

// A fixed seed makes each run repeatable: 300 entries with random marks, waiting three times in
// eight, 40 on-disk addresses, then 1500 steps. Addresses come from 400 paths and 30% get a final
// "/", so duplicates and slash twins are common.
void runGeneratedCrawl(bool updateFiles, unsigned seed) {
  std::mt19937 random(seed);
  auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
  auto address = [&] {
    std::string a = "http://h/p" + std::to_string(random() % 400);
    if (chance(30)) a += "/";
    return a;
  };
  // The address test refuses every address containing "7", so some waiting entries are never
  // chosen.
  SelectionTests tests{updateFiles, [](std::string_view a) { return a.find('7') == std::string_view::npos; }};
  const model::UrlStatus marks[] = {model::kWaiting, model::kWaiting, model::kWaiting, model::kDone, model::kFailed, model::kTimedOut, model::kRefused, model::kStopped};

  Pair queues;
  for (int i = 0; i < 300; ++i) {
    const std::string a = address();
    const model::UrlStatus mark = marks[random() % std::size(marks)];
    queues.both([&](model::UrlQueue& q) { q.appendRaw(a, mark); });
  }
  for (int i = 0; i < 40; ++i) {
    const std::string a = address();
    queues.both([&](model::UrlQueue& q) { q.addOnDisk(a); });
  }

  CandidateCursor cursor;
  std::vector<std::string> fetching;
  for (int step = 0; step < 1500; ++step) {
    const auto expected = selectCandidateLinear(queues.linear, tests);
    const auto chosen = cursor.select(queues.indexed, tests);
    // Both walks must pick the same entry and then leave the same marks; at the first differing
    // entry the step, address and cursor position are reported and the run ends.
    ASSERT_EQ(expected, chosen) << "step " << step;
    const std::string a = marksOf(queues.linear), b = marksOf(queues.indexed);
    if (a != b) {
      std::size_t i = 0;
      while (a[i] == b[i]) ++i;
      ADD_FAILURE() << "step " << step << " entry " << i << " of " << a.size() << " " << queues.linear.address(static_cast<std::int32_t>(i))
                    << " linear " << a[i] << " indexed " << b[i] << " cursor " << cursor.position() << " chosen "
                    << (chosen ? *chosen : -1) << " updateFiles " << updateFiles;
      return;
    }
    // 70% of the chosen entries are handed out; the others stay waiting and are offered again.
    if (chosen && chance(70)) {
      fetching.emplace_back(queues.linear.address(*chosen));
      queues.both([&](model::UrlQueue& q) { q.setMark(*chosen, model::kFetching); });
    }
    if (!fetching.empty() && chance(60)) {
      const std::size_t pick = random() % fetching.size();
      const std::string done = fetching[pick];
      fetching.erase(fetching.begin() + static_cast<std::ptrdiff_t>(pick));
      if (chance(80)) {
        queues.both([&](model::UrlQueue& q) {
          q.markFirst(done, model::kDone);
          q.addOnDisk(done);
        });
      } else {
        queues.both([&](model::UrlQueue& q) { q.markFirst(done, model::kFailed); });
      }
      // Only the cursor hears of the address whose marks changed; the linear walk needs no notice.
      cursor.addressChanged(queues.indexed, done, tests);
    }
    if (chance(40)) {
      const std::string found = address();
      queues.both([&](model::UrlQueue& q) { q.append(found, true); });
    }
    if (chance(2)) {  // a stream aborted: every entry of its address
      const std::string aborted = address();
      queues.both([&](model::UrlQueue& q) { q.markEvery(aborted, model::kStopped); });
      cursor.addressChanged(queues.indexed, aborted, tests);
    }
    // Rarely, duplicates are removed from both queues alike.
    if (chance(1)) queues.both([](model::UrlQueue& q) { q.removeDuplicates(); });
  }
}

TEST(CandidateCursor, ChoosesAsTheWalkFromTheFirstEntry) {
  for (unsigned seed : {1u, 2u}) {
    SCOPED_TRACE(seed);
    runGeneratedCrawl(false, seed);
    runGeneratedCrawl(true, seed);
  }
}

// The cursor passes the failed entry 0 and picks 1; resetFailed makes 0 wait again, and after
// invalidate the next select walks from the first entry and picks 0.
TEST(CandidateCursor, StartsOverWhenInvalidated) {
  model::UrlQueue queue;
  queue.appendRaw("http://h/a", model::kFailed);
  queue.appendRaw("http://h/b", model::kWaiting);
  SelectionTests tests{false, [](std::string_view) { return true; }};
  CandidateCursor cursor;
  EXPECT_EQ(cursor.select(queue, tests), 1);
  queue.setMark(1, model::kFetching);
  EXPECT_EQ(cursor.select(queue, tests), std::nullopt);
  queue.resetFailed();  // a retry: "-" waits again
  cursor.invalidate();
  EXPECT_EQ(cursor.select(queue, tests), 0);
}

}  // namespace
}  // namespace korvex::crawl
