// An open-addressing hash set of queue indexes. It stores 32-bit entry numbers with the
// low bits of their hash and asks its owner for the key text, so it costs a few bytes per
// entry and growing it never reads the texts again.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace korvex::crawl {

class AddressIndex {
 public:
  static constexpr std::uint32_t kNone = UINT32_MAX;

  // Returns the stored index whose key matches, or kNone. `matches(index)` compares the
  // stored entry's key with the wanted one; `hash` is the wanted key's hash. Slots keep
  // the low hash bits, so `matches` runs only for entries whose bits agree.
  template <typename Matches>
  std::uint32_t find(std::uint64_t hash, Matches&& matches) const {
    if (m_slots.empty()) return kNone;
    std::size_t mask = m_slots.size() - 1;
    auto bits = static_cast<std::uint32_t>(hash);
    for (std::size_t pos = bits & mask;; pos = (pos + 1) & mask) {
      const Slot& slot = m_slots[pos];
      if (slot.entry == 0) return kNone;
      if (slot.hashBits == bits && matches(slot.entry - 1)) return slot.entry - 1;
    }
  }

  // Adds `index` under `hash`; the caller has checked that no equal key is present.
  void insert(std::uint64_t hash, std::uint32_t index) {
    if ((m_used + 1) * 2 > m_slots.size()) grow();
    place(Slot{index + 1, static_cast<std::uint32_t>(hash)});
    ++m_used;
  }

  void clear() {
    m_slots.clear();
    m_slots.shrink_to_fit();
    m_used = 0;
  }
  std::size_t size() const { return m_used; }

 private:
  struct Slot {
    std::uint32_t entry = 0;     // entry index + 1; 0 is a free slot
    std::uint32_t hashBits = 0;  // low 32 bits of the key's hash: enough to place it again
  };
  void place(Slot slot) {
    std::size_t mask = m_slots.size() - 1;
    std::size_t pos = slot.hashBits & mask;
    while (m_slots[pos].entry != 0) pos = (pos + 1) & mask;
    m_slots[pos] = slot;
  }
  void grow() {
    std::vector<Slot> old;
    old.swap(m_slots);
    m_slots.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
    for (const Slot& slot : old)
      if (slot.entry != 0) place(slot);
  }

  std::vector<Slot> m_slots;
  std::size_t m_used = 0;
};

// FNV-1a over the bytes, optionally lower-cased (ASCII).
std::uint64_t hashText(std::string_view text);
std::uint64_t hashTextLowered(std::string_view text);

}  // namespace korvex::crawl
