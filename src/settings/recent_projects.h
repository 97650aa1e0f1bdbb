// The five recent projects kept in the program settings ("nameproject1" is the most
// recent) and the "absent" texts that mark an empty slot.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "settings/program_settings.h"

namespace korvex::settings {

inline constexpr int kRecentProjectSlots = 5;

// "nameproject1" .. "nameproject5".
std::string recentProjectSection(int slot);

// The absent text of a language name ("russian", "german", anything else English).
// The Russian text is UTF-8, the text encoding of the settings file.
std::string_view absentProjectText(std::string_view languageName);
// True for any of the three absent texts (the Russian one also in Windows-1251).
bool isAbsentProjectText(std::string_view text);

class RecentProjects {
 public:
  explicit RecentProjects(ProgramSettings& settings) : m_settings(settings) {}

  // The five slot values, slot 1 first; missing slots read as "".
  std::array<std::string, kRecentProjectSlots> readSlots() const;

  // Puts `path` at the front: unless slot 1 already equals it (exact comparison), the
  // slots become path, old 1, old 2, old 3, old 4. A path standing in a later slot is
  // not removed from it.
  Status putInFront(const std::string& path);

  // Writes the absent text of `languageName` into slot `slot` (1..5).
  Status markAbsent(int slot, std::string_view languageName);

  // Prepares the recent-projects menu: every slot that is empty or a single space gets
  // the absent text of `languageName`; then returns the captions of the slots that are
  // not a single space, in slot order.
  Result<std::vector<std::string>> menuItems(std::string_view languageName);

  // After a language switch: slots holding the absent text of another language take the
  // absent text of `languageName`.
  Status translateAbsentTexts(std::string_view languageName);

 private:
  // Writes `text` into every slot for which `replace` holds, in one write of the file.
  Status replaceSlots(std::array<std::string, kRecentProjectSlots>& slots, std::string_view text,
                      const std::function<bool(const std::string&)>& replace);

  ProgramSettings& m_settings;
};

}  // namespace korvex::settings
