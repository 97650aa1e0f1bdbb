// The linear and the resumable walk of the dispatcher over the queue.
#include "crawl/candidate_cursor.h"

#include <functional>

#include "crawl/url_queue.h"
#include "mirror/local_paths.h"

namespace korvex::crawl {
namespace {

// One step of the walk over entry `index`: true when it is the candidate.
bool visit(UrlQueue& queue, std::int32_t index, const SelectionTests& tests, std::string& address, UrlStatus& mark) {
  address.assign(queue.address(index));
  mark = queue.mark(index);
  if (!tests.updateFiles && mirror::IsOnDisk(queue, address)) {
    if (mark != kDone) queue.setMark(index, kDone);
    mark = kDone;
    return false;
  }
  return mark == kWaiting && !address.empty() && tests.mayDispatch(address);
}

}  // namespace

std::optional<std::int32_t> selectCandidateLinear(UrlQueue& queue, const SelectionTests& tests) {
  std::string address;
  UrlStatus mark = kNoMark;
  for (std::int32_t i = 0; i < queue.count(); ++i)
    if (visit(queue, i, tests, address, mark)) return i;
  return std::nullopt;
}

std::optional<std::int32_t> CandidateCursor::select(UrlQueue& queue, const SelectionTests& tests) {
  std::string address;
  UrlStatus mark = kNoMark;
  if (m_next > queue.count()) invalidate();  // the queue shrank: start over
  if (!tests.updateFiles)
    for (const auto& address : m_pending) markPassedEntries(queue, address);
  m_pending.clear();
  for (; m_next < queue.count(); ++m_next) {
    if (visit(queue, m_next, tests, address, mark)) return m_next;
    if (!address.empty()) m_passed.emplace(std::hash<std::string_view>{}(address), m_next);
  }
  return std::nullopt;
}

void CandidateCursor::addressChanged(UrlQueue&, std::string_view address, const SelectionTests& tests) {
  if (tests.updateFiles || address.empty()) return;
  // IsOnDisk(a) holds when the list has a, a less a final "/", or a + "/". The passed
  // entries are looked at when the next walk begins, as the walk from index 0 would.
  std::string text(address);
  if (text.back() == '/') m_pending.push_back(text.substr(0, text.size() - 1));
  m_pending.push_back(text);
  m_pending.push_back(text + "/");
}

void CandidateCursor::markPassedEntries(UrlQueue& queue, std::string_view address) {
  auto [first, last] = m_passed.equal_range(std::hash<std::string_view>{}(address));
  if (first == last || !mirror::IsOnDisk(queue, address)) return;
  for (auto it = first; it != last; ++it) {
    const std::int32_t index = it->second;
    // The entry may have been emptied by duplicate removal meanwhile.
    if (index < queue.count() && queue.address(index) == address && queue.mark(index) != kDone)
      queue.setMark(index, kDone);
  }
}

void CandidateCursor::invalidate() {
  m_next = 0;
  m_pending.clear();
  m_passed.clear();
}

}  // namespace korvex::crawl
