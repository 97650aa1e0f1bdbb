// Finding the link values of a stored page: the tokenizer cuts the page into pieces (its
// events come in page order and, but for the line breaks it drops, hold every byte), the
// pieces are found again in the page's bytes, and each tag is read attribute by attribute
// there.
#include "mirror/page_links.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "analysis/html_tokenizer.h"
#include "common/text.h"

namespace korvex::mirror {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }
bool isLineBreak(char c) { return c == '\r' || c == '\n'; }

// Finds the tokenizer's pieces in the page: each one starts where the previous ended, with
// the line breaks it left out skipped.
class PieceFinder {
 public:
  explicit PieceFinder(std::string_view page) : m_page(page) {}

  std::optional<PageLinkSpan> find(std::string_view piece) {
    if (m_lost || piece.empty()) return std::nullopt;
    const char* const begin = m_page.data();
    if (piece.data() >= begin + m_at && piece.data() + piece.size() <= begin + m_page.size()) {
      // A view of the page itself: its place is known.
      const auto start = static_cast<std::size_t>(piece.data() - begin);
      m_at = start + piece.size();
      return PageLinkSpan{start, m_at};
    }
    std::size_t i = m_at;
    while (i < m_page.size() && isLineBreak(m_page[i])) ++i;
    const std::size_t start = i;
    for (char c : piece) {
      while (i < m_page.size() && isLineBreak(m_page[i])) ++i;
      if (i >= m_page.size() || m_page[i] != c) {
        m_lost = true;  // never expected; the rest of the page is then left alone
        return std::nullopt;
      }
      ++i;
    }
    m_at = i;
    return PageLinkSpan{start, i};
  }

 private:
  std::string_view m_page;
  std::size_t m_at = 0;
  bool m_lost = false;
};

std::string lowerName(std::string_view text) { return toLowerAscii(text); }

std::size_t findIgnoreCase(std::string_view text, std::string_view word, std::size_t from) {
  const std::size_t at = findIgnoreCaseAscii(text.substr(std::min(from, text.size())), word);
  return at == std::string_view::npos ? at : at + from;
}

// The candidates of a srcset value: comma-separated, each an address and an optional
// descriptor ("a.png 2x, b.png 3x").
void forEachSrcsetCandidate(std::string_view page, PageLinkSpan value, const std::function<void(PageLinkSpan)>& visit) {
  std::size_t i = value.start;
  while (i < value.end) {
    while (i < value.end && (isBlank(page[i]) || page[i] == ',')) ++i;
    const std::size_t start = i;
    while (i < value.end && !isBlank(page[i])) ++i;
    std::size_t end = i;
    // An address may hold commas, but one ending the address separates candidates.
    while (end > start && page[end - 1] == ',') --end;
    if (end > start) visit({start, end});
    while (i < value.end && page[i] != ',') ++i;  // the descriptor
  }
}

// Reads the attributes of the tag at [start, end) (its "<" at start) and reports the link
// values; `nameOut` gets the element's name in lower case.
void readTag(std::string_view page, std::size_t start, std::size_t end, std::string& nameOut,
             const std::function<void(PageLinkSpan)>& visit) {
  std::size_t i = start + 1;
  const std::size_t nameStart = i;
  while (i < end && !isBlank(page[i]) && page[i] != '>' && page[i] != '/') ++i;
  nameOut = lowerName(page.substr(nameStart, i - nameStart));
  if (nameOut.empty() || nameOut[0] == '!' || nameOut[0] == '?') return;
  while (i < end) {
    while (i < end && (isBlank(page[i]) || page[i] == '/')) ++i;
    if (i >= end || page[i] == '>') return;
    const std::size_t attrStart = i;
    while (i < end && !isBlank(page[i]) && page[i] != '=' && page[i] != '>' && !(page[i] == '/' && i > attrStart))
      ++i;
    const std::string attribute = lowerName(page.substr(attrStart, i - attrStart));
    while (i < end && isBlank(page[i])) ++i;
    if (i >= end || page[i] != '=') continue;  // an attribute without a value
    ++i;
    while (i < end && isBlank(page[i])) ++i;
    if (i >= end) return;
    PageLinkSpan value;
    if (page[i] == '"' || page[i] == '\'') {
      const char quote = page[i];
      const std::size_t close = page.find(quote, i + 1);
      if (close == std::string_view::npos || close >= end) return;  // cut by a ">" inside: left alone
      value = {i + 1, close};
      i = close + 1;
    } else {
      const std::size_t valueStart = i;
      while (i < end && !isBlank(page[i]) && page[i] != '>') ++i;
      value = {valueStart, i};
    }
    // Blanks around a value are no part of the address.
    while (value.start < value.end && isBlank(page[value.start])) ++value.start;
    while (value.end > value.start && isBlank(page[value.end - 1])) --value.end;
    if (value.start == value.end) continue;
    if (attribute == "style") {
      ForEachStyleLink(page.substr(value.start, value.end - value.start), value.start, visit);
    } else if (attribute == "srcset") {
      forEachSrcsetCandidate(page, value, visit);
    } else if (IsLinkAttribute(attribute) && (attribute != "data" || nameOut == "object")) {
      visit(value);
    }
  }
}

}  // namespace

bool IsLinkAttribute(std::string_view name) {
  for (std::string_view known : {"href", "src", "background", "data", "poster", "srcset"})
    if (equalsIgnoreCaseAscii(name, known)) return true;
  return false;
}

void ForEachStyleLink(std::string_view style, std::size_t base, const std::function<void(PageLinkSpan)>& visit) {
  std::vector<PageLinkSpan> found;
  for (std::size_t at = findIgnoreCase(style, "url(", 0); at != std::string_view::npos;
       at = findIgnoreCase(style, "url(", at + 4)) {
    std::size_t first = at + 4;
    const std::size_t close = style.find(')', first);
    if (close == std::string_view::npos) break;
    std::size_t last = close;
    while (first < last && isBlank(style[first])) ++first;
    while (last > first && isBlank(style[last - 1])) --last;
    if (last - first >= 2 && (style[first] == '"' || style[first] == '\'') && style[last - 1] == style[first]) {
      ++first;
      --last;
    }
    if (last > first) found.push_back({base + first, base + last});
  }
  // @import "sheet.css" (the url(...) form is found above).
  for (std::size_t at = findIgnoreCase(style, "@import", 0); at != std::string_view::npos;
       at = findIgnoreCase(style, "@import", at + 7)) {
    std::size_t i = at + 7;
    while (i < style.size() && isBlank(style[i])) ++i;
    if (i >= style.size() || (style[i] != '"' && style[i] != '\'')) continue;
    const std::size_t close = style.find(style[i], i + 1);
    if (close == std::string_view::npos) break;
    if (close > i + 1) found.push_back({base + i + 1, base + close});
  }
  std::sort(found.begin(), found.end(), [](PageLinkSpan a, PageLinkSpan b) { return a.start < b.start; });
  for (PageLinkSpan span : found) visit(span);
}

void ForEachPageLink(std::string_view page, const std::function<void(PageLinkSpan)>& visit) {
  // The tags as the tokenizer cuts them, found again in the page.
  std::vector<PageLinkSpan> tags;
  PieceFinder finder(page);
  analysis::TCDSParser parser;
  parser.OnText = [&](analysis::TCDSParser&, std::string_view text) { (void)finder.find(text); };
  parser.OnTagText = [&](analysis::TCDSParser&, std::string_view, std::string_view tagText) {
    if (auto span = finder.find(tagText)) tags.push_back(*span);
  };
  parser.Parse(page);

  std::size_t skipUntil = 0;  // the end of a script or style body
  std::string name;
  for (PageLinkSpan tag : tags) {
    if (tag.start < skipUntil) continue;
    std::size_t open = tag.start;
    // A piece that does not start a tag (a double quote in the text before kept the
    // tokenizer from cutting there) may still end with one.
    if (page[open] != '<') {
      open = page.rfind('<', tag.end - 1);
      if (open == std::string_view::npos || open < tag.start || open + 1 >= tag.end) continue;
    }
    readTag(page, open, tag.end, name, visit);
    if (name == "script" || name == "style") {
      if (tag.end >= 2 && page[tag.end - 2] == '/') continue;  // <script ... />
      const std::string closing = "</" + name;
      std::size_t bodyEnd = findIgnoreCase(page, closing, tag.end);
      if (bodyEnd == std::string_view::npos) bodyEnd = page.size();
      if (name == "style") ForEachStyleLink(page.substr(tag.end, bodyEnd - tag.end), tag.end, visit);
      skipUntil = bodyEnd;
    }
  }
}

}  // namespace korvex::mirror
