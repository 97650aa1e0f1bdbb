// Code page names, the iconv names behind the numbers, and the offered choice.
#include "mirror/code_page_table.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <utility>

#include "common/file_io.h"
#include "common/text.h"

namespace korvex::mirror {

namespace {

// Pairs a Windows code page number with the encoding name passed to iconv_open; iconvNameOf finds
// an entry by scanning the table from the start.
struct CodePageName {
  int number;
  const char* iconvName;
};

// The Windows code page numbers this system can offer, with their iconv names. Numbers
// missing here fall back to "CP<number>".
constexpr std::array kConversionTable = {
    CodePageName{437, "CP437"},          CodePageName{720, "CP720"},
    CodePageName{737, "CP737"},          CodePageName{775, "CP775"},
    CodePageName{850, "CP850"},          CodePageName{852, "CP852"},
    CodePageName{855, "CP855"},          CodePageName{857, "CP857"},
    CodePageName{858, "CP858"},          CodePageName{860, "CP860"},
    CodePageName{861, "CP861"},          CodePageName{862, "CP862"},
    CodePageName{863, "CP863"},          CodePageName{864, "CP864"},
    CodePageName{865, "CP865"},          CodePageName{866, "CP866"},
    CodePageName{869, "CP869"},          CodePageName{874, "CP874"},
    CodePageName{932, "CP932"},          CodePageName{936, "CP936"},
    CodePageName{949, "CP949"},          CodePageName{950, "CP950"},
    CodePageName{1250, "CP1250"},        CodePageName{1251, "CP1251"},
    CodePageName{1252, "CP1252"},        CodePageName{1253, "CP1253"},
    CodePageName{1254, "CP1254"},        CodePageName{1255, "CP1255"},
    CodePageName{1256, "CP1256"},        CodePageName{1257, "CP1257"},
    CodePageName{1258, "CP1258"},        CodePageName{10000, "MACINTOSH"},
    CodePageName{10007, "MAC-CYRILLIC"}, CodePageName{10029, "MAC-CENTRALEUROPE"},
    CodePageName{20127, "US-ASCII"},     CodePageName{20866, "KOI8-R"},
    CodePageName{21866, "KOI8-U"},       CodePageName{28591, "ISO-8859-1"},
    CodePageName{28592, "ISO-8859-2"},   CodePageName{28593, "ISO-8859-3"},
    CodePageName{28594, "ISO-8859-4"},   CodePageName{28595, "ISO-8859-5"},
    CodePageName{28596, "ISO-8859-6"},   CodePageName{28597, "ISO-8859-7"},
    CodePageName{28598, "ISO-8859-8"},   CodePageName{28599, "ISO-8859-9"},
    CodePageName{28603, "ISO-8859-13"},  CodePageName{28605, "ISO-8859-15"},
    CodePageName{51932, "EUC-JP"},       CodePageName{51949, "EUC-KR"},
    CodePageName{54936, "GB18030"},      CodePageName{65001, "UTF-8"},
};

// Only plain decimal text from 1 to 65535 gives a number. "0", "70000" and a leading "+" (as in
// "+850") give nothing, so CodePageOfChoice returns nothing for them.
std::optional<int> codePageNumber(std::string_view text) {
  auto value = parseDecimal(text);
  if (!value || *value <= 0 || *value > 65535 || text[0] == '+') return std::nullopt;
  return static_cast<int>(*value);
}

}  // namespace

// Each line is split at its first space only, so "1251 Cyrillic (Windows)" gives the number "1251"
// and the name "Cyrillic (Windows)". An empty line also becomes a pair, with an empty number and
// an empty name, and it counts toward the capacity.
CodePageTable CodePageTable::parse(std::string_view text) {
  CodePageTable table;
  for (auto& line : splitLines(text)) {
    // The check comes before the push, so the table never grows past kCodePageTableCapacity pairs
    // and later lines are not read at all.
    if (table.m_pairs.size() >= kCodePageTableCapacity) break;
    auto space = line.find(' ');
    if (space == std::string::npos)
      table.m_pairs.push_back({std::string(), std::move(line)});
    else
      table.m_pairs.push_back({line.substr(0, space), line.substr(space + 1)});
  }
  return table;
}

Result<CodePageTable> CodePageTable::load(const std::string& path) {
  auto text = readWholeFile(path);
  // The message names the path it was given, so the user sees which data file is absent.
  if (!text)
    return makeError(ErrorCode::Io, "File not found: " + path + ". Please reinstall the program.");
  return parse(*text);
}

// A linear scan of the table: 10000 gives "MACINTOSH", while 1361, which has no entry, gives
// "CP1361" whether or not iconv knows that name.
std::string iconvNameOf(int codePage) {
  for (const auto& entry : kConversionTable)
    if (entry.number == codePage) return entry.iconvName;
  return "CP" + std::to_string(codePage);
}

// Both directions are opened because a converter needs a decoder into UTF-32LE and an encoder out
// of it. Each handle is closed at once, since this only tests whether iconv can open it.
bool canConvertCodePage(int codePage) {
  std::string name = iconvNameOf(codePage);
  iconv_t toUnicode = ::iconv_open("UTF-32LE", name.c_str());
  if (toUnicode == reinterpret_cast<iconv_t>(-1)) return false;
  ::iconv_close(toUnicode);
  iconv_t fromUnicode = ::iconv_open(name.c_str(), "UTF-32LE");
  if (fromUnicode == reinterpret_cast<iconv_t>(-1)) return false;
  ::iconv_close(fromUnicode);
  return true;
}

// Every candidate costs two iconv_open calls. The order of the result follows the table, so
// callers get the numbers in ascending order.
std::vector<std::string> InstalledCodePages() {
  std::vector<std::string> installed;
  for (const auto& entry : kConversionTable)  // the table is in ascending order
    if (canConvertCodePage(entry.number)) installed.push_back(std::to_string(entry.number));
  return installed;
}

// Numbers are compared as text, so a file line "01251 ..." never matches the installed "1251".
// Every matching pair adds its name, so two lines with "866" offer two entries for that number.
std::vector<std::string> CodePageChoices(const CodePageTable& table,
                                         const std::vector<std::string>& installed) {
  std::vector<std::string> choices;
  for (const auto& number : installed) {
    bool named = false;
    for (const auto& pair : table.pairs()) {
      if (pair.number == number) {
        choices.push_back(pair.name);
        named = true;
      }
    }
    if (!named) choices.push_back(number);
  }
  return choices;
}

// The first pair with an equal name decides the result, even when its number is invalid; in that
// case nothing is returned and the entry text itself is not tried. An entry such as "1251" that
// names no pair is read as a number.
std::optional<int> CodePageOfChoice(const CodePageTable& table, std::string_view entry) {
  for (const auto& pair : table.pairs())
    if (pair.name == entry) return codePageNumber(pair.number);
  return codePageNumber(entry);
}

}  // namespace korvex::mirror
