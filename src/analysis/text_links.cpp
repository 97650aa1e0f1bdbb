// The text scanners. Quotes are paired on the fly instead of being collected, and the
// bounds of a run are counters, so no input can make them read or write out of range.
#include "analysis/text_links.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "analysis/url_resolution.h"
#include "common/file_io.h"
#include "common/text.h"

namespace korvex::analysis {
namespace {

bool isLowerLetter(char c) { return c >= 'a' && c <= 'z'; }

// Back-slashes become "/" before the candidate is offered. A copy is made only when the text holds
// a back-slash; otherwise the view itself is offered.
void offerCandidate(std::string_view candidate, std::string_view base, bool baseIsFolder, LinkOfferer& offerer,
                    FoundLinkResolver& resolver) {
  if (candidate.find('\\') == std::string_view::npos) {
    offerFoundLink(offerer, resolver, candidate, base, baseIsFolder);
    return;
  }
  std::string slashed(candidate);
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  offerFoundLink(offerer, resolver, slashed, base, baseIsFolder);
}

// The sheet an "@import" names by a quoted string, or nothing.
std::optional<std::string> importedSheet(std::string_view line, std::string_view lowered) {
  // Offsets found in `lowered` are used on `line`, so the two must have the same length.
  const std::size_t at = lowered.find("@import");
  if (at == std::string_view::npos) return std::nullopt;
  // Seven is the length of "@import". For `@import 'a.css';` the blanks are skipped, i lands on
  // the quote, and the text up to the same quote character, a.css, is returned.
  std::size_t i = at + 7;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  if (i >= line.size() || (line[i] != '"' && line[i] != '\'')) return std::nullopt;
  const std::size_t close = line.find(line[i], i + 1);
  // An unclosed quote or an empty one ("") gives nothing.
  if (close == std::string_view::npos || close == i + 1) return std::nullopt;
  return std::string(line.substr(i + 1, close - i - 1));
}

}  // namespace

bool IsAddressCandidate(std::string_view candidate) {
  if (candidate.empty() || candidate.front() == '+' || candidate.back() == '+') return false;  // "+x+" of a script
  // ".htm" alone is an ending a script joins to a name, not a file's name.
  if (candidate.front() == '.' && candidate.find('/') == std::string_view::npos) return false;
  for (char c : candidate) {
    const auto byte = static_cast<unsigned char>(c);
    // Blanks, control bytes and DEL all reject the candidate.
    if (byte <= 0x20 || byte == 0x7F) return false;
    switch (c) {
      case '<': case '>': case '{': case '}': case '|': case '^': case '`':
        return false;
      default:
        break;
    }
  }
  return true;
}

bool LooksLikeFileName(std::string_view candidate) {
  // Only the first "." counts. For "a.gif", dot is 1 and 5-1-1 = 3 characters follow, the first
  // two letters, so it passes. "a.js" leaves 2 and fails, and "1.5.gif" fails because "5" is no
  // letter.
  const std::size_t dot = candidate.find('.');
  if (dot == std::string_view::npos || candidate.size() - dot - 1 <= 2) return false;
  return isLowerLetter(asciiLower(candidate[dot + 1])) && isLowerLetter(asciiLower(candidate[dot + 2]));
}

void ScanTextForLinks(std::string_view text, std::string_view base, bool baseIsFolder, LinkOfferer& offerer) {
  // This resolver lives for one call; callers that scan many runs pass their own to reuse its
  // storage.
  FoundLinkResolver resolver;
  ScanTextForLinks(text, base, baseIsFolder, offerer, resolver);
}

void ScanTextForLinks(std::string_view text, std::string_view base, bool baseIsFolder, LinkOfferer& offerer,
                      FoundLinkResolver& resolver) {
  const std::string_view scanned = text.substr(0, std::min(text.size(), kTextScanChars));
  // Most runs are short and hold no quote at all (line breaks, words between tags).
  if (scanned.size() < 2) return;
  // A run of at most 32 bytes with fewer than two quotes holds no pair, so the scan is skipped.
  if (scanned.size() <= 32 && std::count(scanned.begin(), scanned.end(), '"') < 2) return;
  const char* const begin = scanned.data();
  const char* const end = begin + scanned.size();
  std::size_t quotes = 0;
  std::size_t candidates = 0;
  const char* at = begin;
  // Both bounds stop the loop after 500 pairs. Every pair counts, whether or not it is offered.
  while (quotes + 2 <= kTextQuoteLimit && candidates < kTextCandidateLimit) {
    const auto* open = static_cast<const char*>(std::memchr(at, '"', static_cast<std::size_t>(end - at)));
    if (!open) return;
    // Quotes pair in order, first with second and third with fourth. For `"a.gif" + x + "b.gif"`
    // the text between the pairs is never a candidate.
    const auto* close = static_cast<const char*>(std::memchr(open + 1, '"', static_cast<std::size_t>(end - open - 1)));
    if (!close) return;  // an unpaired last quote is ignored
    quotes += 2;
    ++candidates;
    const std::string_view candidate(open + 1, static_cast<std::size_t>(close - open - 1));
    if (LooksLikeFileName(candidate) && IsAddressCandidate(candidate)) offerCandidate(candidate, base, baseIsFolder, offerer, resolver);
    at = close + 1;
  }
}

void ScanStyleSheetText(std::string_view sheet, std::string_view base, LinkOfferer& offerer) {
  std::vector<std::string> values;
  for (const std::string& line : splitLines(sheet)) {
    // The limit is checked before each line, so at most kStyleValueLimit values are kept. @import
    // values count toward it too.
    if (values.size() == kStyleValueLimit) break;
    const std::string lowered = toLowerAscii(line);
    const std::size_t url = lowered.find("url");
    if (url == std::string::npos) {
      // @import "sheet.css": an imported sheet named without url(...).
      if (auto imported = importedSheet(line, lowered)) values.push_back(std::move(*imported));
      continue;
    }
    // Only the first "url" of a line is read, at the same offset in `line` as in `lowered`.
    const std::string_view rest = std::string_view(line).substr(url + 3);
    const std::size_t open = rest.find('(');
    const std::size_t close = rest.find(')');
    // Both searches start at "url", so a ")" before the "(" drops the line.
    if (open == std::string_view::npos || close == std::string_view::npos || close <= open) continue;
    std::string value(rest.substr(open + 1, close - open - 1));
    // Values without "." are dropped, then quotes are stripped: url('a.gif') gives a.gif. @import
    // values skip this "." check.
    if (value.find('.') == std::string::npos) continue;
    value.erase(std::remove_if(value.begin(), value.end(), [](char c) { return c == '\'' || c == '"'; }), value.end());
    values.push_back(std::move(value));
  }
  // The folder decision is made once, from the sheet's address, for all values.
  const bool baseIsFolder = IsFolderAddress(base);
  FoundLinkResolver resolver;
  for (const std::string& value : values) offerCandidate(value, base, baseIsFolder, offerer, resolver);
}

Status ScanStyleSheet(const std::string& path, std::string_view base, LinkOfferer& offerer) {
  auto sheet = readWholeFile(path);
  // When the file cannot be read, its error is returned and nothing is offered.
  if (!sheet) return sheet.error();
  ScanStyleSheetText(*sheet, base, offerer);
  return Status::success();
}

}  // namespace korvex::analysis
