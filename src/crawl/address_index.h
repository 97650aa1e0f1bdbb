// An open-addressing hash set of queue indexes. It stores only 32-bit entry numbers and
// asks its owner for the key text, so it costs a few bytes per entry.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace korvex::crawl {

class AddressIndex {
 public:
  static constexpr std::uint32_t kNone = UINT32_MAX;

  // Returns the stored index whose key matches, or kNone. `matches(index)` compares the
  // stored entry's key with the wanted one; `hash` is the wanted key's hash.
  template <typename Matches>
  std::uint32_t find(std::uint64_t hash, Matches&& matches) const {
    if (m_slots.empty()) return kNone;
    std::size_t mask = m_slots.size() - 1;
    for (std::size_t pos = hash & mask;; pos = (pos + 1) & mask) {
      std::uint32_t slot = m_slots[pos];
      if (slot == 0) return kNone;
      if (matches(slot - 1)) return slot - 1;
    }
  }

  // Adds `index` under `hash`; the caller has checked that no equal key is present.
  // `hashOf(index)` recomputes the hash of a stored entry when the table grows.
  template <typename HashOf>
  void insert(std::uint64_t hash, std::uint32_t index, HashOf&& hashOf) {
    if ((m_used + 1) * 2 > m_slots.size()) grow(hashOf);
    place(hash, index);
    ++m_used;
  }

  void clear() {
    m_slots.clear();
    m_slots.shrink_to_fit();
    m_used = 0;
  }
  std::size_t size() const { return m_used; }

 private:
  void place(std::uint64_t hash, std::uint32_t index) {
    std::size_t mask = m_slots.size() - 1;
    std::size_t pos = hash & mask;
    while (m_slots[pos] != 0) pos = (pos + 1) & mask;
    m_slots[pos] = index + 1;
  }
  template <typename HashOf>
  void grow(HashOf&& hashOf) {
    std::vector<std::uint32_t> old;
    old.swap(m_slots);
    m_slots.assign(old.empty() ? 1024 : old.size() * 2, 0);
    for (std::uint32_t slot : old)
      if (slot != 0) place(hashOf(slot - 1), slot - 1);
  }

  std::vector<std::uint32_t> m_slots;  // entry index + 1; 0 is a free slot
  std::size_t m_used = 0;
};

// FNV-1a over the bytes, optionally lower-cased (ASCII).
std::uint64_t hashText(std::string_view text);
std::uint64_t hashTextLowered(std::string_view text);

}  // namespace korvex::crawl
