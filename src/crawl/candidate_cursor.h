// The dispatcher's search for the next entry to hand out: the reference walk from the
// queue's first entry, and an incremental form that remembers where the walk may resume,
// so that a tick costs little once most entries are done, with the same choices.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace korvex::model {
class UrlQueue;
}

namespace korvex::crawl {

// The tests of one walk.
struct SelectionTests {
  // [Update Files]: when off, an entry whose address is on the on-disk list is marked "#"
  // as the walk passes it.
  bool updateFiles = false;
  // Whether a waiting entry may be handed out (wanted type, within the level, below the
  // start folder).
  std::function<bool(std::string_view address)> mayDispatch;
};

// The walk from index 0: marks passed entries that are on disk "#" (unless files are
// updated) and returns the first waiting entry with an address that may be dispatched.
std::optional<std::int32_t> selectCandidateLinear(model::UrlQueue& queue, const SelectionTests& tests);

// The same walk, resumed where the previous one stopped. Every entry before the cursor is
// settled: it was no candidate when the walk passed it, and only these changes can make
// the walk treat it differently, which the cursor follows:
//  - its address (or the address with or without a final "/") reaching the on-disk list,
//    or a mark change of an entry of its address (a duplicate's "-" or "s" landing on it
//    while the address is on disk): the walk would mark it "#" again, and after
//    `addressChanged` the next `select` does (passed entries are remembered by address);
//  - its mark becoming "." again (start, retry, queue manager) or the dispatch tests
//    changing (options): the owner calls `invalidate` and the next walk starts at 0.
// Interface thread only.
class CandidateCursor {
 public:
  std::optional<std::int32_t> select(model::UrlQueue& queue, const SelectionTests& tests);
  // An address joined the on-disk list, or entries of it were marked.
  void addressChanged(model::UrlQueue& queue, std::string_view address, const SelectionTests& tests);
  void invalidate();
  std::int32_t position() const { return m_next; }

 private:
  void markPassedEntries(model::UrlQueue& queue, std::string_view address);

  std::int32_t m_next = 0;
  // Every entry before the cursor with an address, by the hash of its address.
  std::unordered_multimap<std::size_t, std::int32_t> m_passed;
  std::vector<std::string> m_pending;  // addresses to look at when the next walk begins
};

}  // namespace korvex::crawl
