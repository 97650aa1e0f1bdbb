// The linear and the resumable walk of the dispatcher over the queue.
#include "crawl/candidate_cursor.h"

#include <functional>

#include "common/web_scheme.h"
#include "model/local_paths.h"
#include "model/url_queue.h"

namespace korvex::crawl {
namespace {

// True when the same document under the other web scheme is being fetched right now: the
// entry waits, and is marked done once that download has stored the file they share.
bool twinBeingFetched(const model::UrlQueue& queue, std::string_view address) {
  const std::string other = OtherSchemeForm(address);
  if (other.empty()) return false;
  const auto twin = queue.find(other);
  return twin && queue.mark(*twin) == model::kFetching;
}

// One step of the walk over entry `index`: true when it is the candidate.
bool visit(model::UrlQueue& queue, std::int32_t index, const SelectionTests& tests, std::string& address, model::UrlStatus& mark) {
  address.assign(queue.address(index));
  mark = queue.mark(index);
  if (!tests.updateFiles && model::IsOnDisk(queue, address)) {
    if (mark != model::kDone) queue.setMark(index, model::kDone);
    mark = model::kDone;
    return false;
  }
  return mark == model::kWaiting && !address.empty() && tests.mayDispatch(address) &&
         !twinBeingFetched(queue, address);
}

}  // namespace

std::optional<std::int32_t> selectCandidateLinear(model::UrlQueue& queue, const SelectionTests& tests) {
  std::string address;
  model::UrlStatus mark = model::kNoMark;
  for (std::int32_t i = 0; i < queue.count(); ++i)
    if (visit(queue, i, tests, address, mark)) return i;
  return std::nullopt;
}

std::optional<std::int32_t> CandidateCursor::select(model::UrlQueue& queue, const SelectionTests& tests) {
  std::string address;
  model::UrlStatus mark = model::kNoMark;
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

void CandidateCursor::addressChanged(model::UrlQueue&, std::string_view address, const SelectionTests& tests) {
  if (tests.updateFiles || address.empty()) return;
  // IsOnDisk(a) holds when the list has a, a less a final "/", or a + "/", under either
  // web scheme. The passed entries are looked at when the next walk begins, as the walk
  // from index 0 would.
  const std::string other = OtherSchemeForm(address);
  for (const std::string& text : {std::string(address), other}) {
    if (text.empty()) continue;
    if (text.back() == '/') m_pending.push_back(text.substr(0, text.size() - 1));
    m_pending.push_back(text);
    m_pending.push_back(text + "/");
  }
}

void CandidateCursor::markPassedEntries(model::UrlQueue& queue, std::string_view address) {
  auto [first, last] = m_passed.equal_range(std::hash<std::string_view>{}(address));
  if (first == last || !model::IsOnDisk(queue, address)) return;
  for (auto it = first; it != last; ++it) {
    const std::int32_t index = it->second;
    // The entry may have been emptied by duplicate removal meanwhile.
    if (index < queue.count() && queue.address(index) == address && queue.mark(index) != model::kDone)
      queue.setMark(index, model::kDone);
  }
}

void CandidateCursor::invalidate() {
  m_next = 0;
  m_pending.clear();
  m_passed.clear();
}

}  // namespace korvex::crawl
