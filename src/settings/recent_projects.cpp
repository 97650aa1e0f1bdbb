// The recent-project slots of the program settings.
#include "settings/recent_projects.h"

namespace korvex::settings {
namespace {

// absentProjectText can return only these three texts; kAbsentRussianCp1251 below is only ever
// matched by isAbsentProjectText, never written.
constexpr std::string_view kAbsentRussian = "Имя проекта отсутствует";
constexpr std::string_view kAbsentRussianCp1251 =
    "\xC8\xEC\xFF\x20\xEF\xF0\xEE\xE5\xEA\xF2\xE0\x20\xEE\xF2\xF1\xF3\xF2\xF1\xF2\xE2\xF3\xE5\xF2";
constexpr std::string_view kAbsentEnglish = "Name of project is absent";
constexpr std::string_view kAbsentGerman = "Der Name des Projekt fehlt";

// Slot numbers run 1..kRecentProjectSlots, so markAbsent refuses 0 and 6.
bool validSlot(int slot) { return slot >= 1 && slot <= kRecentProjectSlots; }

}  // namespace

// Slot 3 gives "nameproject3". There is no range check here, so callers pass 1..5.
std::string recentProjectSection(int slot) { return "nameproject" + std::to_string(slot); }

std::string_view absentProjectText(std::string_view languageName) {
  if (languageName == kLanguageRussian) return kAbsentRussian;
  if (languageName == kLanguageGerman) return kAbsentGerman;
  return kAbsentEnglish;
}

bool isAbsentProjectText(std::string_view text) {
  return text == kAbsentRussian || text == kAbsentRussianCp1251 || text == kAbsentEnglish || text == kAbsentGerman;
}

std::array<std::string, kRecentProjectSlots> RecentProjects::readSlots() const {
  std::array<std::string, kRecentProjectSlots> slots;
  // Slot i+1 lands at index i, so slots[0] is the most recent project.
  for (int i = 0; i < kRecentProjectSlots; ++i) slots[i] = m_settings.readText(recentProjectSection(i + 1));
  return slots;
}

Status RecentProjects::putInFront(const std::string& path) {
  auto slots = readSlots();
  if (slots[0] == path) return Status::success();
  std::array<std::string, kRecentProjectSlots> sections;
  std::vector<SettingValue> values;
  // The slots shift by one: index 0 takes path and index i takes the old i-1, so the old slot 5
  // falls off. For example, [a,b,c,d,e] with path x is written as [x,a,b,c,d], all five in one
  // writeTexts.
  for (int i = 0; i < kRecentProjectSlots; ++i) {
    sections[i] = recentProjectSection(i + 1);
    values.push_back({sections[i], kParam, i == 0 ? std::string_view(path) : std::string_view(slots[i - 1])});
  }
  return m_settings.writeTexts(values);
}

Status RecentProjects::markAbsent(int slot, std::string_view languageName) {
  if (!validSlot(slot))
    return makeError(ErrorCode::Refused, "No recent-project slot " + std::to_string(slot), m_settings.path());
  return m_settings.writeText(recentProjectSection(slot), kParam, absentProjectText(languageName));
}

Result<std::vector<std::string>> RecentProjects::menuItems(std::string_view languageName) {
  auto slots = readSlots();
  std::string_view absent = absentProjectText(languageName);
  // The predicate catches both "" and " ". slots is changed in place, so the captions below read
  // the new absent texts. If the write fails, its error is returned and there are no items.
  if (auto s = replaceSlots(slots, absent, [](const std::string& v) { return v.empty() || v == " "; }); !s)
    return s.error();
  std::vector<std::string> items;
  for (const auto& value : slots)
    if (value != " ") items.push_back(value);
  return items;
}

Status RecentProjects::translateAbsentTexts(std::string_view languageName) {
  auto slots = readSlots();
  // The predicate matches all four absent texts, including the target language's own. replaceSlots
  // skips slots that already equal the new text, so only another language's text gets rewritten.
  return replaceSlots(slots, absentProjectText(languageName), isAbsentProjectText);
}

Status RecentProjects::replaceSlots(std::array<std::string, kRecentProjectSlots>& slots, std::string_view text,
                                    const std::function<bool(const std::string&)>& replace) {
  std::array<std::string, kRecentProjectSlots> sections;
  std::vector<SettingValue> values;
  for (int i = 0; i < kRecentProjectSlots; ++i) {
    // Slots that already hold text are skipped, so a repeated call with the same text collects
    // nothing.
    if (!replace(slots[i]) || slots[i] == text) continue;
    slots[i] = std::string(text);
    sections[i] = recentProjectSection(i + 1);
    values.push_back({sections[i], kParam, text});
  }
  // With nothing to change, the settings file is not written at all.
  if (values.empty()) return Status::success();
  return m_settings.writeTexts(values);
}

}  // namespace korvex::settings
