// An open-addressing hash set of queue indexes. A slot holds 32 bits of the key's hash and
// the entry number, so probing rarely touches the entries and growing needs no rehashing
// of texts: 8 bytes a slot, at most half the slots in use.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace korvex::model {

class AddressIndex {
 public:
  static constexpr std::uint32_t kNone = UINT32_MAX;

  // Returns the stored index whose key matches, or kNone. `matches(index)` compares the
  // stored entry's key with the wanted one; `hash` is the wanted key's hash.
  template <typename Matches>
  std::uint32_t find(std::uint64_t hash, Matches&& matches) const {
    if (m_slots.empty()) return kNone;
    const std::uint32_t tag = tagOf(hash);
    for (std::size_t pos = tag & m_mask;; pos = (pos + 1) & m_mask) {
      std::uint64_t slot = m_slots[pos];
      if (slot == 0) return kNone;
      if (static_cast<std::uint32_t>(slot >> 32) == tag && matches(indexOf(slot))) return indexOf(slot);
    }
  }

  // Returns the stored index whose key matches; when there is none, stores `index` under
  // `hash` and returns kNone. One probe sequence for both.
  template <typename Matches>
  std::uint32_t findOrInsert(std::uint64_t hash, std::uint32_t index, Matches&& matches) {
    if ((m_used + 1) * 2 > m_slots.size()) grow();
    const std::uint32_t tag = tagOf(hash);
    std::size_t pos = tag & m_mask;
    for (;; pos = (pos + 1) & m_mask) {
      std::uint64_t slot = m_slots[pos];
      if (slot == 0) break;
      if (static_cast<std::uint32_t>(slot >> 32) == tag && matches(indexOf(slot))) return indexOf(slot);
    }
    m_slots[pos] = (static_cast<std::uint64_t>(tag) << 32) | (static_cast<std::uint64_t>(index) + 1);
    ++m_used;
    return kNone;
  }

  // Sizes the table for `entries` keys, so filling it needs no growing.
  void reserve(std::size_t entries) {
    std::size_t wanted = 1024;
    while (wanted < entries * 2) wanted *= 2;
    if (wanted > m_slots.size()) {
      std::vector<std::uint64_t> old;
      old.swap(m_slots);
      m_slots.assign(wanted, 0);
      m_mask = m_slots.size() - 1;
      for (std::uint64_t slot : old)
        if (slot != 0) placeSlot(slot);
    }
  }

  void clear() {
    m_slots.clear();
    m_slots.shrink_to_fit();
    m_used = 0;
    m_mask = 0;
  }
  std::size_t size() const { return m_used; }

 private:
  static std::uint32_t tagOf(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }
  static std::uint32_t indexOf(std::uint64_t slot) { return static_cast<std::uint32_t>(slot & 0xFFFFFFFFu) - 1; }

  void grow() {
    std::vector<std::uint64_t> old;
    old.swap(m_slots);
    m_slots.assign(old.empty() ? 1024 : old.size() * 2, 0);
    m_mask = m_slots.size() - 1;
    for (std::uint64_t slot : old)
      if (slot != 0) placeSlot(slot);
  }

  void placeSlot(std::uint64_t slot) {
    std::size_t pos = static_cast<std::uint32_t>(slot >> 32) & m_mask;
    while (m_slots[pos] != 0) pos = (pos + 1) & m_mask;
    m_slots[pos] = slot;
  }

  std::vector<std::uint64_t> m_slots;  // tag << 32 | (entry index + 1); 0 is a free slot
  std::size_t m_used = 0;
  std::size_t m_mask = 0;
};

// A fast 64-bit hash of the bytes; the lowered form hashes as if ASCII letters were
// lower-case, so hashTextLowered(t) == hashText(toLowerAscii(t)).
std::uint64_t hashText(std::string_view text);
std::uint64_t hashTextLowered(std::string_view text);

}  // namespace korvex::model
