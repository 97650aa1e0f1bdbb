// How core code asks for a text of the interface language: entry `entry` (from 0) of
// section `section` (from 1), named by the ids of common/language_texts.h. The front
// end binds the lookup to its language table.
#pragma once

#include <concepts>
#include <functional>
#include <string>
#include <utility>

namespace korvex {

// One entry of the language table.
struct TextId {
  int section = 0;
  int entry = 0;
};

class TextLookup {
 public:
  TextLookup() = default;
  // Any callable giving the text of (section, entry).
  template <typename Lookup>
    requires std::is_invocable_r_v<std::string, Lookup, int, int> &&
             (!std::same_as<std::remove_cvref_t<Lookup>, TextLookup>)
  TextLookup(Lookup lookup) : m_lookup(std::move(lookup)) {}

  std::string operator()(TextId id) const { return m_lookup(id.section, id.entry); }
  std::string operator()(int section, int entry) const { return m_lookup(section, entry); }
  explicit operator bool() const { return static_cast<bool>(m_lookup); }

 private:
  std::function<std::string(int section, int entry)> m_lookup;
};

}  // namespace korvex
