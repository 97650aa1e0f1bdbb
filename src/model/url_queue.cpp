/*
 * Stores the crawl's addresses as entries that point into append-only text blocks, with two hash
 * indexes for exact and case-blind lookup. The indexes are filled one entry at a time on append.
 * Edits that could leave them pointing at the wrong entry set a stale flag instead, and the next
 * lookup rebuilds them. Every public method takes the recursive mutex. The private helpers
 * (storeText, appendLocked, indexEntry, rebuildIndexesIfStale, findLocked) expect it to be held
 * already.
 */
#include "model/url_queue.h"

#include <algorithm>
#include <cstring>

#include "common/text.h"

namespace korvex::model {
namespace {

// Size of each text block (1 MiB). An address longer than this gets a block of its own exact size.
constexpr std::size_t kBlockBytes = 1 << 20;

// Lower-cases the ASCII capitals of eight bytes at once; other bytes stay as they are.
inline std::uint64_t lowerWord(std::uint64_t w) {
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
  // Clearing bit 7 first keeps each byte's addition below 0x100, so no carry spills into the next
  // byte. Example 'A' (0x41): 0x41+0x3F sets bit 7 and 0x41+0x25 does not, so the byte counts as a
  // capital. The shift by 2 turns bit 7 into 0x20, and 0x41|0x20 gives 'a'. The `& ~w` term leaves
  // bytes at 0x80 and above unchanged.
  std::uint64_t low7 = w & ~kHigh;
  std::uint64_t atLeastA = low7 + 0x3F3F3F3F3F3F3F3FULL;  // high bit set where byte >= 'A'
  std::uint64_t aboveZ = low7 + 0x2525252525252525ULL;    // high bit set where byte > 'Z'
  std::uint64_t upper = (atLeastA ^ aboveZ) & ~w & kHigh;
  return w | (upper >> 2);
}

template <bool kLowered>
std::uint64_t hashWords(std::string_view text) {
  constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ULL;
  // Seeding with the length makes "a" and "a\0" hash differently even though both zero-padded
  // tails give the same word. Because lowering happens word by word, hashTextLowered(x) equals
  // hashText of x already lower-cased, which containsLowered relies on.
  std::uint64_t h = text.size() * kMul;
  const char* p = text.data();
  std::size_t left = text.size();
  auto mix = [&](std::uint64_t w) {
    if constexpr (kLowered) w = lowerWord(w);
    h = ((h << 5) | (h >> 59)) ^ w;
    h *= kMul;
  };
  for (; left >= 8; p += 8, left -= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    mix(w);
  }
  // The last 1 to 7 bytes are zero-padded into one word.
  if (left > 0) {
    std::uint64_t w = 0;
    std::memcpy(&w, p, left);
    mix(w);
  }
  // Final mixing spreads the high bits into the low ones.
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  return h;
}

}  // namespace

std::uint64_t hashText(std::string_view text) { return hashWords<false>(text); }
std::uint64_t hashTextLowered(std::string_view text) { return hashWords<true>(text); }

UrlQueue::UrlQueue() = default;

std::string_view UrlQueue::storeText(std::string_view text) {
  // An empty text gets a null view, so its entry has length 0 and counts as an empty entry.
  if (text.empty()) return {};
  // When the text does not fit, the rest of the current block is left unused and a new block is
  // started. Example: 100 bytes free and a 200-byte text means a fresh 1 MiB block.
  if (m_blocks.empty() || m_blockUsed + text.size() > m_blockSize) {
    std::size_t size = std::max(kBlockBytes, text.size());
    m_blocks.push_back(std::make_unique_for_overwrite<char[]>(size));  // untouched pages cost no memory
    m_blockSize = size;
    m_blockUsed = 0;
  }
  // Earlier views stay valid because the blocks are never reallocated, only added. Replaced or
  // emptied text stays in its block until reset.
  char* at = m_blocks.back().get() + m_blockUsed;
  std::memcpy(at, text.data(), text.size());
  m_blockUsed += text.size();
  m_textBytes += text.size();
  return {at, text.size()};
}

std::int32_t UrlQueue::count() const {
  std::lock_guard guard(m_mutex);
  return static_cast<std::int32_t>(m_entries.size());
}

std::string_view UrlQueue::address(std::int32_t index) const {
  std::lock_guard guard(m_mutex);
  // An index out of range gives an empty view, the same as an empty entry.
  if (index < 0 || static_cast<std::size_t>(index) >= m_entries.size()) return {};
  return viewOf(m_entries[index]);
}

UrlStatus UrlQueue::mark(std::int32_t index) const {
  std::lock_guard guard(m_mutex);
  if (index < 0 || static_cast<std::size_t>(index) >= m_entries.size()) return kNoMark;
  return m_entries[index].mark;
}

void UrlQueue::setMark(std::int32_t index, UrlStatus mark) {
  std::lock_guard guard(m_mutex);
  if (index < 0 || static_cast<std::size_t>(index) >= m_entries.size()) return;
  m_entries[index].mark = mark;
}

void UrlQueue::setAddress(std::int32_t index, std::string_view address) {
  std::lock_guard guard(m_mutex);
  if (index < 0 || static_cast<std::size_t>(index) >= m_entries.size()) return;
  // Returning early on identical text keeps the indexes from being marked stale for nothing.
  if (viewOf(m_entries[index]) == address) return;
  auto stored = storeText(address);
  m_entries[index].text = stored.data();
  m_entries[index].length = static_cast<std::uint32_t>(stored.size());
  // The indexes may still file this entry under its old text, so they must be rebuilt before the
  // next lookup.
  m_indexesStale = true;
}

bool UrlQueue::appendLocked(std::string_view address, UrlStatus mark) {
  if (m_entries.size() >= static_cast<std::size_t>(kQueueCapacity)) return false;
  auto stored = storeText(address);
  m_entries.push_back(Entry{stored.data(), static_cast<std::uint32_t>(stored.size()), mark});
  // While stale, the new entry is left out here, because the rebuild indexes every entry anyway.
  if (!m_indexesStale) indexEntry(static_cast<std::uint32_t>(m_entries.size() - 1));
  return true;
}

bool UrlQueue::append(std::string_view address, bool wantedType) {
  std::lock_guard guard(m_mutex);
  if (!appendLocked(address, kWaiting)) return false;
  // The to-fetch count rises only when the append succeeded.
  if (wantedType) ++m_counters.toFetchCount;
  return true;
}

void UrlQueue::reserve(std::int32_t entries) {
  std::lock_guard guard(m_mutex);
  if (entries <= 0) return;
  // The request is clamped to kQueueCapacity, since appends beyond it are refused.
  auto wanted = static_cast<std::size_t>(std::min(entries, kQueueCapacity));
  m_entries.reserve(wanted);
  if (!m_indexesStale) {
    m_exactIndex.reserve(wanted);
    m_loweredIndex.reserve(wanted);
  }
}

bool UrlQueue::appendRaw(std::string_view address, UrlStatus mark) {
  std::lock_guard guard(m_mutex);
  return appendLocked(address, mark);
}

void UrlQueue::indexEntry(std::uint32_t index) {
  std::string_view text = viewOf(m_entries[index]);
  // Empty entries are never indexed; the finders scan for them instead.
  if (text.empty()) return;
  // An equal address that is already indexed keeps its slot, so the earlier entry stays the one
  // that is found.
  m_exactIndex.findOrInsert(hashText(text), index, [&](std::uint32_t i) { return viewOf(m_entries[i]) == text; });
  m_loweredIndex.findOrInsert(hashTextLowered(text), index, [&](std::uint32_t i) {
    return equalsIgnoreCaseAscii(viewOf(m_entries[i]), text);
  });
}

void UrlQueue::rebuildIndexesIfStale() const {
  if (!m_indexesStale) return;
  // This runs from const finders while the caller holds the mutex, so changing the mutable indexes
  // here is serialized.
  auto* self = const_cast<UrlQueue*>(this);
  self->m_exactIndex.clear();
  self->m_loweredIndex.clear();
  self->m_indexesStale = false;
  for (std::uint32_t i = 0; i < m_entries.size(); ++i) self->indexEntry(i);
}

std::optional<std::int32_t> UrlQueue::findLocked(std::string_view address) const {
  // Empty addresses are not indexed, so the first empty entry is found by a linear scan.
  if (address.empty()) {
    for (std::size_t i = 0; i < m_entries.size(); ++i)
      if (m_entries[i].length == 0) return static_cast<std::int32_t>(i);
    return std::nullopt;
  }
  rebuildIndexesIfStale();
  auto found = m_exactIndex.find(hashText(address),
                                 [&](std::uint32_t i) { return viewOf(m_entries[i]) == address; });
  if (found == AddressIndex::kNone) return std::nullopt;
  return static_cast<std::int32_t>(found);
}

std::optional<std::int32_t> UrlQueue::find(std::string_view address) const {
  std::lock_guard guard(m_mutex);
  return findLocked(address);
}

bool UrlQueue::containsLowered(std::string_view lowered) const {
  std::lock_guard guard(m_mutex);
  if (lowered.empty()) return std::any_of(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.length == 0; });
  rebuildIndexesIfStale();
  // Looking up with hashText is valid because the argument is already lower-case. An argument like
  // "A" would hash differently and be missed.
  return m_loweredIndex.find(hashText(lowered), [&](std::uint32_t i) {
           return equalsIgnoreCaseAscii(viewOf(m_entries[i]), lowered);
         }) != AddressIndex::kNone;
}

void UrlQueue::markFirst(std::string_view address, UrlStatus mark) {
  std::lock_guard guard(m_mutex);
  // Only the first exact match changes; markEvery changes every copy.
  if (auto index = findLocked(address)) m_entries[*index].mark = mark;
}

void UrlQueue::markEvery(std::string_view address, UrlStatus mark) {
  std::lock_guard guard(m_mutex);
  // A linear scan without the index, so an empty address marks every empty entry.
  for (auto& e : m_entries)
    if (viewOf(e) == address) e.mark = mark;
}

void UrlQueue::removeDuplicates() {
  std::lock_guard guard(m_mutex);
  rebuildIndexesIfStale();
  // The exact index holds the first entry of each address; every other copy is emptied.
  for (std::uint32_t i = 0; i < m_entries.size(); ++i) {
    std::string_view text = viewOf(m_entries[i]);
    if (text.empty()) continue;
    auto first = m_exactIndex.find(hashText(text), [&](std::uint32_t j) { return viewOf(m_entries[j]) == text; });
    // Only later copies are emptied and the indexed entries are first copies, so the indexes stay
    // valid and are not marked stale.
    if (first != i) {
      m_entries[i].text = nullptr;
      m_entries[i].length = 0;
    }
  }
}

void UrlQueue::dropEmptyEntries() {
  std::lock_guard guard(m_mutex);
  auto kept = std::remove_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.length == 0; });
  // When nothing was removed the positions are unchanged, so the indexes stay fresh.
  if (kept == m_entries.end()) return;
  m_entries.erase(kept, m_entries.end());
  // Erasing shifts the positions of later entries, so every index slot after the first gap is
  // wrong.
  m_indexesStale = true;
}

namespace {
template <typename Entries>
void replaceMarks(Entries& entries, std::string_view from, UrlStatus to) {
  for (auto& e : entries)
    if (e.mark != kNoMark && from.find(e.mark) != std::string_view::npos) e.mark = to;
}
}  // namespace

void UrlQueue::resetFailed() {
  std::lock_guard guard(m_mutex);
  replaceMarks(m_entries, "-trs", kWaiting);
}
void UrlQueue::resetInProgress() {
  std::lock_guard guard(m_mutex);
  replaceMarks(m_entries, "!", kWaiting);
}
void UrlQueue::resetDone() {
  std::lock_guard guard(m_mutex);
  replaceMarks(m_entries, "#", kWaiting);
}
void UrlQueue::resetFailedAndTimedOut() {
  std::lock_guard guard(m_mutex);
  replaceMarks(m_entries, "-t", kWaiting);
}

void UrlQueue::addNewRedirect(std::string_view address, std::string_view location) {
  std::lock_guard guard(m_mutex);
  m_newRedirects.emplace_back(address, location);
}

std::vector<std::pair<std::string, std::string>> UrlQueue::takeNewRedirects() {
  std::lock_guard guard(m_mutex);
  // Each pending redirect is handed out once; the list is left empty.
  return std::exchange(m_newRedirects, {});
}

void UrlQueue::recordRedirect(std::string_view address, std::string_view target) {
  std::lock_guard guard(m_mutex);
  m_redirects.emplace_back(address, target);
}

std::vector<std::pair<std::string, std::string>> UrlQueue::redirects() const {
  std::lock_guard guard(m_mutex);
  return m_redirects;
}

void UrlQueue::reset() {
  std::lock_guard guard(m_mutex);
  m_entries.clear();
  m_entries.shrink_to_fit();
  // Dropping the blocks invalidates every address view handed out before; snapshot copies are not
  // affected.
  m_blocks.clear();
  m_blockUsed = m_blockSize = m_textBytes = 0;
  m_exactIndex.clear();
  m_loweredIndex.clear();
  m_indexesStale = false;
  m_onDisk.clear();
  m_onDiskSet.clear();
  m_newRedirects.clear();
  m_redirects.clear();
  m_counters.filesDone = 0;
  m_counters.bytesTotal = 0;
  m_counters.bytesRun = 0;
}

std::vector<std::string> UrlQueue::onDiskList() const {
  std::lock_guard guard(m_mutex);
  return m_onDisk;
}

bool UrlQueue::addOnDisk(std::string_view address) {
  std::lock_guard guard(m_mutex);
  if (m_onDisk.size() >= static_cast<std::size_t>(kOnDiskCapacity)) return false;
  m_onDisk.emplace_back(address);
  // An empty address counts toward filesDone but is kept out of the set, so onDiskContains never
  // matches it.
  if (!address.empty()) m_onDiskSet.emplace(address);
  m_counters.filesDone = static_cast<std::int32_t>(m_onDisk.size());
  return true;
}

void UrlQueue::setOnDisk(std::vector<std::string> entries) {
  std::lock_guard guard(m_mutex);
  // Entries beyond kOnDiskCapacity are dropped, so filesDone never exceeds the capacity.
  if (entries.size() > static_cast<std::size_t>(kOnDiskCapacity)) entries.resize(kOnDiskCapacity);
  m_onDisk = std::move(entries);
  m_onDiskSet.clear();
  for (const auto& e : m_onDisk)
    if (!e.empty()) m_onDiskSet.insert(e);
  m_counters.filesDone = static_cast<std::int32_t>(m_onDisk.size());
}

bool UrlQueue::onDiskContains(std::string_view address) const {
  std::lock_guard guard(m_mutex);
  // A std::string is built because the set is keyed by std::string.
  return !address.empty() && m_onDiskSet.count(std::string(address)) > 0;
}

bool UrlQueue::addEmail(std::string_view email) {
  std::lock_guard guard(m_mutex);
  if (m_emails.size() >= static_cast<std::size_t>(kEmailCapacity)) return false;
  m_emails.emplace_back(email);
  return true;
}

std::vector<std::string> UrlQueue::emails() const {
  std::lock_guard guard(m_mutex);
  return m_emails;
}

void UrlQueue::setEmails(std::vector<std::string> emails) {
  std::lock_guard guard(m_mutex);
  if (emails.size() > static_cast<std::size_t>(kEmailCapacity)) emails.resize(kEmailCapacity);
  m_emails = std::move(emails);
}

bool UrlQueue::addParsedPage(std::string_view path) {
  std::lock_guard guard(m_mutex);
  if (m_parsedPages.size() >= static_cast<std::size_t>(kParsedPageCapacity)) return false;
  m_parsedPages.emplace_back(path);
  return true;
}

std::vector<std::string> UrlQueue::parsedPages() const {
  std::lock_guard guard(m_mutex);
  return m_parsedPages;
}

void UrlQueue::clearParsedPages() {
  std::lock_guard guard(m_mutex);
  m_parsedPages.clear();
}

CrawlCounters UrlQueue::counters() const {
  std::lock_guard guard(m_mutex);
  return m_counters;
}

void UrlQueue::setCounters(const CrawlCounters& counters) {
  std::lock_guard guard(m_mutex);
  m_counters = counters;
}

void UrlQueue::addBytesReceived(std::int64_t bytes) {
  std::lock_guard guard(m_mutex);
  m_counters.bytesReceived += bytes;
}

void UrlQueue::decrementToFetch() {
  std::lock_guard guard(m_mutex);
  --m_counters.toFetchCount;
}

QueueSnapshot UrlQueue::snapshot() const {
  std::lock_guard guard(m_mutex);
  QueueSnapshot s;
  s.addresses.reserve(m_entries.size());
  s.marks.reserve(m_entries.size());
  for (const auto& e : m_entries) {
    // Addresses are copied into owned strings, so the snapshot survives a later reset.
    s.addresses.emplace_back(viewOf(e));
    s.marks.push_back(e.mark);
  }
  s.onDisk = m_onDisk;
  s.filesDone = m_counters.filesDone;
  s.bytesTotal = m_counters.bytesTotal;
  return s;
}

}  // namespace korvex::model
