// The interface texts of the current language: entry L (from 0) of section S (from 1),
// loaded from a language file in which sections are known only by their order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "common/text_lookup.h"
#include "settings/program_paths.h"

namespace korvex::settings {

inline constexpr int kLanguageSections = 20;
inline constexpr int kLanguageEntries = 300;
// clearLanguageTable empties entries below this index only.
inline constexpr int kLanguageClearedEntries = 200;

class LanguageTable {
 public:
  LanguageTable();

  // Fills the table from the file at `path` (8-bit text, lines ended by CR LF, LF or CR):
  // a line containing "[" starts the next section and the line after it is that
  // section's entry 0 whatever it holds; every other line is the next entry; an entry's
  // text is what follows the first "#" of its line, or the whole line without "#".
  // Entries the file does not reach keep their texts. Lines before the first header,
  // sections beyond 20 and entries beyond 299 are ignored. Errors: Io when the file
  // cannot be read; the table is then unchanged.
  Status loadLanguageFile(const std::string& path);

  // Empties entries 0..199 of every section; entries 200..299 keep their texts.
  void clearLanguageTable();

  // Language entry section:index; "" outside the table or where no file put a text.
  const std::string& entry(int section, int index) const;
  const std::string& entry(TextId id) const { return entry(id.section, id.entry); }

  // The first index in [first, last] of `section` whose text equals `text`, else -1.
  int findEntry(int section, std::string_view text, int first, int last) const;

 private:
  std::vector<std::string> m_entries;  // kLanguageSections * kLanguageEntries, row per section
};

// "rus.lng", "eng.lng" or "grm.lng" for "russian", "english" or "german"; the English
// file for any other name.
std::string_view languageFileName(std::string_view languageName);
// <dataDir>/Language/<file name>.
std::string languageFilePath(const ProgramPaths& paths, std::string_view languageName);

}  // namespace korvex::settings
