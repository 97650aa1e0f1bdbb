// The linear and the resumable walk of the dispatcher over the queue.
#include "crawl/candidate_cursor.h"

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
  for (; m_next < queue.count(); ++m_next) {
    if (visit(queue, m_next, tests, address, mark)) return m_next;
    if (mark != kDone && !address.empty()) m_passed.emplace(address, m_next);
  }
  return std::nullopt;
}

void CandidateCursor::addressStored(UrlQueue& queue, std::string_view address, const SelectionTests& tests) {
  if (tests.updateFiles || address.empty() || m_passed.empty()) return;
  // IsOnDisk(a) holds when the list has a, a less a final "/", or a + "/".
  std::string text(address);
  markPassedEntries(queue, text);
  markPassedEntries(queue, text + "/");
  if (text.back() == '/') markPassedEntries(queue, text.substr(0, text.size() - 1));
}

void CandidateCursor::markPassedEntries(UrlQueue& queue, const std::string& address) {
  auto [first, last] = m_passed.equal_range(address);
  for (auto it = first; it != last; ++it) {
    // The entry may have been emptied by duplicate removal meanwhile.
    if (it->second < queue.count() && queue.address(it->second) == address) queue.setMark(it->second, kDone);
  }
  m_passed.erase(first, last);
}

void CandidateCursor::invalidate() {
  m_next = 0;
  m_passed.clear();
}

}  // namespace korvex::crawl
