// The code pages offered for re-encoding: the numbered names of "Data/code_pages.db", the
// code pages this system can convert (those iconv opens), and the choice built of both.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace korvex::mirror {

inline constexpr std::size_t kCodePageTableCapacity = 1000;
inline constexpr std::string_view kCodePageFileName = "code_pages.db";

// One line of the data file: the text before its first space and the text after it.
struct CodePagePair {
  std::string number;  // decimal text; may be empty or not a number in a damaged file
  std::string name;
};

// `CodePageTable`: up to 1,000 pairs in file order.
class CodePageTable {
 public:
  // Reads the data file. A missing or unreadable file is an Io error whose message is
  // "File not found: <path>. Please reinstall the program."
  static Result<CodePageTable> load(const std::string& path);
  // The pairs of a data file's text: one pair a line, the first space separates; a line
  // without a space is a pair with an empty number. Lines beyond the capacity are dropped.
  static CodePageTable parse(std::string_view text);

  const std::vector<CodePagePair>& pairs() const { return m_pairs; }

 private:
  std::vector<CodePagePair> m_pairs;
};

// The iconv name for a Windows code page number ("CP1251", "KOI8-R", "UTF-8", ...).
// Numbers without a name of their own get "CP<number>", which iconv knows for many.
std::string iconvNameOf(int codePage);

// Whether iconv can convert between `codePage` and Unicode on this system.
bool canConvertCodePage(int codePage);

// The code pages "installed" on this system: the candidates of the conversion table that
// iconv opens, as decimal text in ascending order. Code pages whose text cannot be cut
// into lines by its line-end bytes (UTF-16, UTF-32) are not candidates.
std::vector<std::string> InstalledCodePages();

// The entries of the source and target lists: for each installed code page in order, the
// names of every pair whose number equals it, or the number itself when no pair does.
// A pair whose number is not a number is thereby never offered.
std::vector<std::string> CodePageChoices(const CodePageTable& table,
                                         const std::vector<std::string>& installed);

// The code page of a chosen entry: the number of the first pair whose name equals it, or
// the entry itself when it is a number. Nothing when neither gives a number (a pair whose
// number is empty or not a number, or an unknown entry).
std::optional<int> CodePageOfChoice(const CodePageTable& table, std::string_view entry);

}  // namespace korvex::mirror
