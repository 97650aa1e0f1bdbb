// Link extraction from tags. Searches for attribute names run on a lower-cased copy of
// the parameter text; positions found there are used on the original text. A tag whose
// link is written plainly is read straight from its text instead (tag_text_values.h).
#include "analysis/tag_links.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

#include "analysis/byte_scan.h"
#include "analysis/html_tokenizer.h"
#include "analysis/tag_text_values.h"
#include "analysis/text_links.h"
#include "analysis/url_resolution.h"
#include "common/text.h"
#include "project/project_settings.h"

namespace korvex::analysis {
namespace {

constexpr auto npos = std::string_view::npos;

bool needsQuotes(std::string_view item) {
  for (char c : item) {
    const auto b = static_cast<unsigned char>(c);
    if (b <= 0x20 || c == '"' || c == ',') return true;
  }
  return false;
}

std::string slashed(std::string_view text) {
  std::string out(text);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}


// The words the tag rules look for. Each ends in "=" or ":", so a parameter list can be
// searched for them item by item: the commas and quotes of the parameter text can never
// be part of one. Only removed tabs could join two halves, so a tab sends the tag down
// the full road.
enum Needle : unsigned { kHref = 1, kSrc = 2, kBackground = 4, kMailto = 8, kJavascript = 16, kAllNeedles = 31 };

bool endsWithLowered(std::string_view text, std::size_t end, std::string_view loweredWord) {
  if (end < loweredWord.size()) return false;
  for (std::size_t i = 0; i < loweredWord.size(); ++i)
    if (asciiLower(text[end - loweredWord.size() + i]) != loweredWord[i]) return false;
  return true;
}

unsigned needlesIn(std::span<const std::string_view> params) {
  unsigned found = 0;
  for (std::string_view p : params) {
    for (std::size_t i = 0; i < p.size(); ++i) {
      const char c = p[i];
      if (c > '=') continue;  // most bytes are letters: none of the three below
      if (c == '=') {
        if (endsWithLowered(p, i, "href")) found |= kHref;
        if (endsWithLowered(p, i, "src")) found |= kSrc;
        if (endsWithLowered(p, i, "background")) found |= kBackground;
      } else if (c == ':') {
        if (endsWithLowered(p, i, "mailto")) found |= kMailto;
        if (endsWithLowered(p, i, "javascript")) found |= kJavascript;
      } else if (c == '\t') {
        return kAllNeedles;
      }
    }
  }
  return found;
}

// needlesIn for a tag's whole text. A word of the parameter text stands in the tag's text
// with quote characters (removed from parameters), tabs (removed from the parameter text)
// or nothing between its letters, so the words are matched backwards from each "=" and
// ":" skipping those bytes. Finds at least every word of the parameter text.
bool endsWithLoweredSkipping(std::string_view text, std::size_t end, std::string_view loweredWord) {
  // Mostly the letters stand side by side. Setting bit 5 of a byte gives a lower-case
  // letter only when it is that letter in either case.
  if (end >= loweredWord.size()) {
    const char* letters = text.data() + end - loweredWord.size();
    std::size_t i = 0;
    while (i < loweredWord.size() && (letters[i] | 0x20) == loweredWord[i]) ++i;
    if (i == loweredWord.size()) return true;
  }
  std::size_t k = loweredWord.size();
  while (k > 0) {
    if (end == 0) return false;
    const char c = text[--end];
    if (c == '"' || c == '\'' || c == '\t') continue;
    if (asciiLower(c) != loweredWord[--k]) return false;
  }
  return true;
}

// The rule words a byte right before an "=" or ":" may end, as indices into kRuleWords.
enum RuleWord : std::uint8_t {
  kNoWord,
  kHrefWord,
  kSrcWord,
  kBackgroundWord,
  kMailtoWord,
  kJavascriptWord,
  kRuleWordCount
};

// Each rule word with its bit, and its letters as they stand in the 16 bytes that end
// right before its "=" or ":" (lower case, bytes before the word zero), with a mask of
// the bytes it takes up. kNoWord takes up none, so it matches with no bit.
struct RuleWordPattern {
  std::string_view letters;
  unsigned bit;
  alignas(16) char last16[16];
  std::uint32_t bytesTaken;
};
constexpr RuleWordPattern patternOf(std::string_view letters, unsigned bit) {
  RuleWordPattern p{letters, bit, {}, 0};
  for (std::size_t i = 0; i < letters.size(); ++i) {
    const std::size_t at = 16 - letters.size() + i;
    p.last16[at] = letters[i];
    p.bytesTaken |= 1u << at;
  }
  return p;
}
constexpr std::array<RuleWordPattern, kRuleWordCount> kRuleWords = {
    patternOf("", 0),
    patternOf("href", kHref),
    patternOf("src", kSrc),
    patternOf("background", kBackground),
    patternOf("mailto", kMailto),
    patternOf("javascript", kJavascript),
};

// What the byte right before an "=" (row 0) or a ":" (row 1) tells: the rule word whose
// last letter it is (hre"f", sr"c", backgroun"d"; mailt"o", javascrip"t"), or
// kMaybeSkipped for a quote character or tab, which may stand between a word's letters
// and the "=" or ":". Most bytes tell nothing.
constexpr std::uint8_t kMaybeSkipped = kRuleWordCount;
constexpr std::array<std::array<std::uint8_t, 256>, 2> kWordEndingWith = [] {
  std::array<std::array<std::uint8_t, 256>, 2> table{};
  const auto set = [&table](int row, char c, std::uint8_t word) {
    table[static_cast<std::size_t>(row)][static_cast<unsigned char>(c)] = word;
  };
  for (int row = 0; row < 2; ++row)
    for (const char c : {'"', '\'', '\t'}) set(row, c, kMaybeSkipped);
  for (const char c : {'f', 'F'}) set(0, c, kHrefWord);
  for (const char c : {'c', 'C'}) set(0, c, kSrcWord);
  for (const char c : {'d', 'D'}) set(0, c, kBackgroundWord);
  for (const char c : {'o', 'O'}) set(1, c, kMailtoWord);
  for (const char c : {'t', 'T'}) set(1, c, kJavascriptWord);
  return table;
}();

// The bit of the rule word that ends right before the "=" or ":" at `at`, or 0, byte by
// byte. Out of the common road: for a quote character or tab before the "=" or ":", and
// for tags too near the page's start for the block compare below.
[[gnu::noinline]] unsigned needleEndingAtByBytes(std::string_view tagText, std::size_t at) {
  if (at == 0) return 0;
  const auto& row = kWordEndingWith[tagText[at] == ':'];
  std::size_t last = at - 1;
  std::uint8_t word = row[static_cast<unsigned char>(tagText[last])];
  while (word == kMaybeSkipped) {
    if (last == 0) return 0;
    word = row[static_cast<unsigned char>(tagText[--last])];
  }
  const RuleWordPattern& pattern = kRuleWords[word];
  return word != kNoWord && endsWithLoweredSkipping(tagText, at, pattern.letters) ? pattern.bit : 0u;
}

// The same, where the 16 bytes before `at` may be read (some before the text, in the
// page it is a view of): one compare of those bytes with the word the byte before tells
// of, without a branch on which word that is. Only letters apart (quote characters or
// tabs among them) send it back to the bytes.
inline unsigned needleEndingAt(std::string_view tagText, std::size_t at, std::size_t readableBefore) {
#if defined(KORVEX_SCAN_SSE2)
  if (at + readableBefore >= 16) {
    // The byte before `at`: the page's byte before the text when `at` is 0.
    const char* const end = tagText.data() + at;
    const std::uint8_t word = kWordEndingWith[*end == ':'][static_cast<unsigned char>(end[-1])];
    if (word != kMaybeSkipped) {
      const RuleWordPattern& pattern = kRuleWords[word];
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16));
      const __m128i letters = _mm_load_si128(reinterpret_cast<const __m128i*>(pattern.last16));
      const auto same = static_cast<std::uint32_t>(
          _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(bytes, _mm_set1_epi8(0x20)), letters)));
      // A word longer than `at` would reach out of the text.
      if ((same & pattern.bytesTaken) == pattern.bytesTaken && at >= pattern.letters.size()) return pattern.bit;
      if ((blockBits<'"', '\'', '\t'>(bytes, 0, 0) & pattern.bytesTaken) == 0) return 0;
    }
  }
#else
  (void)readableBefore;
#endif
  return needleEndingAtByBytes(tagText, at);
}

// Notes the rule word that ends at the "=" or ":" at `at`, if any.
inline void noteNeedleAt(std::string_view tagText, std::size_t at, std::size_t readableBefore, TagWords& words) {
  const unsigned word = needleEndingAt(tagText, at, readableBefore);
  if (word == kHref && words.firstHref == npos) words.firstHref = at;
  if (word == kSrc && words.firstSrc == npos) words.firstSrc = at;
  if (word == kJavascript && words.firstJavascript == npos) words.firstJavascript = at;
  words.found |= word;
}

TagWords needlesInTag(std::string_view tagText) {
  TagWords words;
  for (std::size_t block = 0; block < tagText.size(); block += 16) {
    for (std::uint32_t mask = anyOfMask<'=', ':'>(tagText, block); mask != 0; mask &= mask - 1)
      noteNeedleAt(tagText, block + static_cast<std::size_t>(__builtin_ctz(mask)), 0, words);
  }
  return words;
}

// The same where the tokenizer says where the tag's trigger bytes stand: they are "=" and
// ":", at least those right after a byte a rule word may end with (kBytesBeforeRuleTriggers).
TagWords needlesInTag(std::string_view tagText, const TriggerBits& triggers) {
  TagWords words;
  const std::size_t readableBefore = triggers.pageBytesBefore();
  for (std::size_t block = 0; block < tagText.size(); block += 64) {
    std::uint64_t mask = triggers.at(block);
    if (tagText.size() - block < 64) mask &= (std::uint64_t{1} << (tagText.size() - block)) - 1;
    for (; mask != 0; mask &= mask - 1)
      noteNeedleAt(tagText, block + static_cast<std::size_t>(__builtin_ctzll(mask)), readableBefore, words);
  }
  return words;
}

// The argument holding the first "." of the first call after "javascript:" (and after an
// "onclick=" that follows it), or nothing.
std::optional<std::string_view> scriptCallArgument(std::string_view text, std::string_view lowered) {
  const std::size_t script = findWord(lowered, "javascript:");
  if (script == npos) return std::nullopt;
  std::string_view rest = text.substr(script + 11);
  const std::size_t onclick = findWord(lowered.substr(script + 11), "onclick=");
  if (onclick != npos) rest = rest.substr(onclick + 7);  // from the "=" on
  return callArgument(rest);
}

// Bytes that end an unquoted attribute value: for href a ",", space, NUL, ">" or double
// quote; for src a ",", space or NUL. Where the first of them stands from `from` on.
std::size_t hrefStop(std::string_view text, std::size_t from) { return findAnyOf<',', ' ', '\0', '>', '"'>(text, from); }
std::size_t srcStop(std::string_view text, std::size_t from) { return findAnyOf<',', ' ', '\0'>(text, from); }
using StopFinder = std::size_t (*)(std::string_view, std::size_t);

// The value after `name` (found in `lowered`): up to the closing quote when it starts
// with one, else up to the first stop byte.
std::optional<std::string_view> attributeValue(std::string_view text, std::string_view lowered, std::string_view name,
                                               StopFinder stops) {
  const std::size_t at = findWord(lowered, name);
  if (at == npos) return std::nullopt;
  const std::size_t start = at + name.size();
  if (start < text.size() && text[start] == '"') {
    const std::size_t close = text.find('"', start + 1);
    return text.substr(start + 1, close == npos ? npos : close - start - 1);
  }
  const std::size_t end = stops(text, start);
  return text.substr(start, end == npos ? npos : end - start);
}

}  // namespace

void BuildParameterText(std::span<const std::string_view> params, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (i) out.push_back(',');
    const std::string_view item = params[i];
    if (!needsQuotes(item)) {
      out.append(item);
      continue;
    }
    out.push_back('"');
    for (char c : item) {
      if (c == '"') out.push_back('"');
      out.push_back(c);
    }
    out.push_back('"');
  }
  out.erase(std::remove(out.begin(), out.end(), '\t'), out.end());
}

namespace {

// Bytes a tag's text may hold that the parameter text does not copy as they stand:
// quote characters, separators, control bytes and commas, and the "=" that ends a name.
// Everything else is copied, lower-cased inside names, in runs of up to 16 bytes.
struct PlainRun {
  std::uint32_t stops;  // bit i: byte i is no plain byte (or lies beyond the text)
#if defined(KORVEX_SCAN_SSE2)
  __m128i bytes;
#else
  char bytes[16];
#endif
};

bool isStopByte(char c, bool inName) {
  return inName ? isBlankOrAnyOf<'"', '\'', '<', '>', ',', '='>(c) : isBlankOrAnyOf<'"', '\'', '<', '>', ','>(c);
}

#if defined(KORVEX_SCAN_SSE2)
// The 16 bytes at `source`.
inline PlainRun loadRun(const char* source, bool inName) {
  PlainRun run;
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
  run.stops = inName ? blankOrAnyOfMask<'"', '\'', '<', '>', ',', '='>(v) : blankOrAnyOfMask<'"', '\'', '<', '>', ','>(v);
  run.bytes = v;
  return run;
}
#endif

// The next 16 bytes of the tag from `at` (fewer at its end: the rest counts as stops).
inline PlainRun plainRunAt(std::string_view tagText, std::size_t at, bool inName) {
  PlainRun run;
  const std::size_t available = tagText.size() - at;
  const char* source = tagText.data() + at;
#if defined(KORVEX_SCAN_SSE2)
  if (available >= 16) return loadRun(source, inName);
  // The end of the tag: its last 16 bytes shifted to start at `at` (the rest of the run
  // counts as stops), or the bytes one by one in a tag shorter than that.
  alignas(16) char padded[32] = {};
  if (tagText.size() >= 16) {
    const std::size_t base = tagText.size() - 16;
    const PlainRun last = loadRun(tagText.data() + base, inName);
    _mm_store_si128(reinterpret_cast<__m128i*>(padded), last.bytes);
    run.bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(padded + (at - base)));
    run.stops = (last.stops >> (at - base)) | (0xFFFFu << available);
    return run;
  }
  run.stops = 0xFFFFu << available;
  for (std::size_t i = 0; i < available; ++i) {
    padded[i] = source[i];
    if (isStopByte(source[i], inName)) run.stops |= 1u << i;
  }
  run.bytes = _mm_load_si128(reinterpret_cast<const __m128i*>(padded));
#else
  run.stops = available < 16 ? 0xFFFFu << available : 0;
  for (std::size_t i = 0; i < 16; ++i) {
    run.bytes[i] = i < available ? source[i] : '\0';
    if (i < available && isStopByte(source[i], inName)) run.stops |= 1u << i;
  }
#endif
  return run;
}

// Writes the run's 16 bytes (only the first `count` are kept by the caller): to `text`
// as they are or lower-cased inside a name, to `lowered` lower-cased.
void writeRun(const PlainRun& run, bool inName, char* text, char* lowered, std::size_t count) {
#if defined(KORVEX_SCAN_SSE2)
  (void)count;
  const __m128i v = run.bytes;
  const __m128i upper = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('A' - 1)), _mm_cmplt_epi8(v, _mm_set1_epi8('Z' + 1)));
  const __m128i low = _mm_add_epi8(v, _mm_and_si128(upper, _mm_set1_epi8(0x20)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(text), inName ? low : v);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(lowered), low);
#else
  for (std::size_t i = 0; i < count; ++i) {
    lowered[i] = asciiLower(run.bytes[i]);
    text[i] = inName ? lowered[i] : run.bytes[i];
  }
#endif
}

// Writes a parameter text and its lower-cased copy side by side, item by item, from a
// tag's bytes: a run of bytes that need no look of their own at once, the others one by
// one. The strings are left longer than the text, so that they need not be cleared again
// for the next tag.
class ParameterTextWriter {
 public:
  ParameterTextWriter(std::string& text, std::string& lowered, std::size_t tagSize) {
    // An item is at most its parameter plus two quotes and a comma, and a run may write 16
    // bytes past its end (which also leaves the rules their kPadding bytes).
    const std::size_t bound = 3 * tagSize + 3 + 16;
    if (text.size() < bound) text.resize(bound);
    if (lowered.size() < bound) lowered.resize(bound);
    m_text = text.data();
    m_lowered = lowered.data();
  }

  // Takes the tag's bytes from `at` up to the next one that needs a look of its own, 16 at
  // most; returns how many it took.
  std::size_t takeRun(std::string_view tagText, std::size_t at) {
    const PlainRun run = plainRunAt(tagText, at, m_inName);
    const std::size_t count = run.stops ? static_cast<std::size_t>(__builtin_ctz(run.stops)) : 16;
    if (count > 0) {
      if (!m_inItem) startItem();
      writeRun(run, m_inName, m_text + m_out, m_lowered + m_out, count);
      m_out += count;
    }
    return count;
  }

  // Takes a byte that stopped a run: a separator outside double quotes ends the item, the
  // quote characters are removed (only double quotes quote), a tab or a byte the comma
  // text must quote makes the item quoted, the first "=" ends the name.
  void takeByte(char c) {
    if ((c == ' ' || c == '<' || c == '>') && !m_quoted) {
      if (m_inItem) finishItem();
      return;
    }
    if (!m_inItem) startItem();
    if (c == '"') {
      m_quoted = !m_quoted;
    } else if (c == '\'') {
      // removed, but neither quotes nor separates
    } else if (c == '\t') {
      m_needsQuotes = true;
    } else if (c == '=') {
      m_inName = false;
      put(c);
    } else {
      m_needsQuotes = m_needsQuotes || static_cast<unsigned char>(c) <= 0x20 || c == ',';
      put(c);
    }
  }

  // The text's length: an item that no separator ended is lost, with its comma.
  std::size_t finish() const { return m_inItem ? m_itemComma : m_out; }

 private:
  void startItem() {
    m_itemComma = m_out;
    if (!m_firstItem) put(',');
    m_firstItem = false;
    m_itemStart = m_out;
    m_inItem = true;
    m_inName = true;
    m_needsQuotes = false;
  }

  // Encloses the item in double quotes when it needs them (no inner quotes are left:
  // they were removed).
  void finishItem() {
    if (m_needsQuotes) {
      const std::size_t size = m_out - m_itemStart;
      std::memmove(m_text + m_itemStart + 1, m_text + m_itemStart, size);
      std::memmove(m_lowered + m_itemStart + 1, m_lowered + m_itemStart, size);
      m_text[m_itemStart] = m_lowered[m_itemStart] = '"';
      ++m_out;  // the item moved on by its opening quote
      put('"');
    }
    m_inItem = false;
    m_inName = true;
  }

  void put(char c) {
    m_text[m_out] = c;
    m_lowered[m_out] = c;
    ++m_out;
  }

  char* m_text;
  char* m_lowered;
  std::size_t m_out = 0;
  std::size_t m_itemStart = 0;  // where the current item's text begins
  std::size_t m_itemComma = 0;  // where it began with its comma: a lost item is cut there
  // True between items too: the next item starts with its name.
  bool m_inName = true;
  bool m_inItem = false, m_needsQuotes = false, m_quoted = false, m_firstItem = true;
};

// The parameter text of a tag's whole text and its lower-cased copy, in one pass: the
// tokenizer's cut into parameters (at separators outside double quotes; a parameter that
// no separator follows is lost), each finished (name lower-cased, quote characters
// removed) and written as a comma text item, tabs removed. Returns its length: the
// strings are left longer.
std::size_t buildParameterTexts(std::string_view tagText, std::string& text, std::string& lowered) {
  ParameterTextWriter writer(text, lowered, tagText.size());
  std::size_t i = 0;
  while (i < tagText.size()) {
    const std::size_t count = writer.takeRun(tagText, i);
    i += count;
    if (count == 16) continue;
    if (i >= tagText.size()) break;
    writer.takeByte(tagText[i++]);
  }
  return writer.finish();
}

// The "/" of a self-closing tag after a quoted last value (<link href="a.css"/>) is no
// part of the value, though the parameter text, without the quotes, would glue it on: the
// tag's text with it read as the blank it stands for, copied to `storage` when there is
// one. The text keeps its length, so the places of its words hold.
std::string_view withSelfClosingSlashBlank(std::string_view tagText, std::string& storage) {
  const std::size_t slash = selfClosingSlashAfterQuote(tagText);
  if (slash == npos) return tagText;
  storage.assign(tagText);
  storage[slash] = ' ';
  return storage;
}

}  // namespace

void BuildParameterTextOfTag(std::string_view tagText, std::string& out) {
  std::string lowered, selfClosed;
  out.resize(buildParameterTexts(withSelfClosingSlashBlank(tagText, selfClosed), out, lowered));
}

namespace {

// A value of the parameter text and the same stretch of its lower-cased copy, searched
// in the copy (whose storage goes on for kPadding bytes) and cut together. Bytes other
// than letters stand in both alike. The link is a view of `text`: every rule below only
// shortens the value.
struct CasedValue {
  std::string_view text;
  std::string_view lowered;

  CasedValue(std::string_view value, std::string_view valueLowered) : text(value), lowered(valueLowered) {}
  CasedValue(std::string_view value, std::string_view whole, std::string_view wholeLowered)
      : text(value), lowered(wholeLowered.substr(static_cast<std::size_t>(value.data() - whole.data()), value.size())) {}
  template <char... Cs>
  bool hasAnyOf() const {
    return paddedHasAnyOf<Cs...>(lowered);
  }
  void cutAt(std::size_t at) {
    text = text.substr(0, at);
    lowered = lowered.substr(0, at);
  }
  void cutBefore(std::string_view loweredWord) {
    const std::size_t at = paddedFindWord(lowered, loweredWord);
    if (at != npos) cutAt(at);
  }
  void cutAtLast(char c) {
    const std::size_t at = paddedFindLast(lowered, c);
    if (at != npos) cutAt(at);
  }
  std::size_t findColon(std::size_t from) const { return findByte(lowered, ':', from); }
  // Whether `loweredWord` stands at `at` (which leaves room for it).
  bool wordAt(std::size_t at, std::string_view loweredWord) const {
    return lowered.substr(at, loweredWord.size()) == loweredWord;
  }
};

// A value read straight from a tag's text (tag_text_values.h). It holds no control byte
// or space, so the rules' words are found in it in place, ignoring the letters' case,
// without a lower-cased copy (findFoldedWord). No byte the rules look for is a letter.
struct FoldedValue {
  std::string_view text;

  template <char... Cs>
  bool hasAnyOf() const {
    return findAnyOf<Cs...>(text) != npos;
  }
  void cutBefore(std::string_view loweredWord) {
    const std::size_t at = findFoldedWord(text, loweredWord);
    if (at != npos) text = text.substr(0, at);
  }
  void cutAtLast(char c) {
    const std::size_t at = findLastByte(text, c);
    if (at != npos) text = text.substr(0, at);
  }
  std::size_t findColon(std::size_t from) const { return findByte(text, ':', from); }
  bool wordAt(std::size_t at, std::string_view loweredWord) const {
    for (std::size_t i = 0; i < loweredWord.size(); ++i)
      if ((text[at + i] | 0x20) != loweredWord[i]) return false;
    return true;
  }
};

// Whether the value holds "file:/" or "mailto:", or "javascript:" too when asked. Each
// holds a ":", and most values hold one ":" or none, so the words are looked for around
// each ":" instead of along the whole value once for each word.
template <class Value>
bool holdsScheme(const Value& value, bool javascriptToo) {
  const std::size_t size = value.text.size();
  for (std::size_t colon = value.findColon(0); colon != npos; colon = value.findColon(colon + 1)) {
    if (colon >= 4 && colon + 1 < size && value.wordAt(colon - 4, "file:/")) return true;
    if (colon >= 6 && value.wordAt(colon - 6, "mailto")) return true;
    if (javascriptToo && colon >= 10 && value.wordAt(colon - 10, "javascript")) return true;
  }
  return false;
}

// What the href rules keep of an attribute's value.
template <class Value>
std::string_view hrefLinkOf(Value value) {
  // Every word the rules look for but "onmouse" ends in "=" or holds a ":"; most values
  // hold none of those bytes, nor "#", braces or ";".
  if (!value.template hasAnyOf<'#', ':', '{', '}', ';', '='>()) {
    value.cutBefore("onmouse");
    return value.text;
  }
  value.cutAtLast('#');
  if (holdsScheme(value, /*javascriptToo=*/true)) return {};
  value.cutBefore("onmouse");
  if (value.template hasAnyOf<'{', '}', ';'>()) return {};
  value.cutBefore("target=");
  return value.text;
}

// What the src rules keep of an attribute's value.
template <class Value>
std::string_view srcLinkOf(Value value) {
  if (!value.template hasAnyOf<'#', ':', '{', '}', ';', '='>()) {
    value.cutBefore("onmouse");
    return value.text;
  }
  if (holdsScheme(value, /*javascriptToo=*/false) || value.template hasAnyOf<'{', '}', ';'>()) return {};
  value.cutBefore("onmouse");
  if (value.template hasAnyOf<'='>())  // the other glued attributes all end in "="
    for (std::string_view glued : {"width=", "height=", "alt="}) value.cutBefore(glued);
  return value.text;
}

// hrefOf and srcOf read the parameter text: `text` has its back-slashes turned into "/"
// already, `lowered` is its lower-cased copy (its storage kPadding bytes longer), and
// `needles` says which of the rule words occur (all of them when unknown).
std::string_view hrefOf(std::string_view text, std::string_view lowered, unsigned needles = kAllNeedles) {
  if (needles & kJavascript)
    if (auto argument = scriptCallArgument(text, lowered)) return *argument;
  if (!(needles & kHref)) return {};
  auto found = attributeValue(text, lowered, "href=", hrefStop);
  if (!found) return {};
  return hrefLinkOf(CasedValue(*found, text, lowered));
}

// As hrefOf; `text` has no tabs either.
std::string_view srcOf(std::string_view text, std::string_view lowered, unsigned needles = kAllNeedles) {
  if (!(needles & kSrc)) return {};
  auto found = attributeValue(text, lowered, "src=", srcStop);
  if (!found) return {};
  return srcLinkOf(CasedValue(*found, text, lowered));
}

}  // namespace

std::string ExtractHref(std::string_view parameterText) {
  const std::string text = slashed(parameterText);
  const std::string lowered = toLowerAscii(text) + std::string(kPadding, '\0');
  return std::string(hrefOf(text, std::string_view(lowered).substr(0, text.size())));
}

std::string ExtractSrc(std::string_view parameterText) {
  std::string text = slashed(parameterText);
  text.erase(std::remove(text.begin(), text.end(), '\t'), text.end());
  const std::string lowered = toLowerAscii(text) + std::string(kPadding, '\0');
  return std::string(srcOf(text, std::string_view(lowered).substr(0, text.size())));
}

PageLinkHandler::PageLinkHandler(const project::ProjectSettings& settings, LinkOfferer& offerer)
    : m_settings(settings), m_offerer(offerer) {}

void PageLinkHandler::beginPage(std::string_view baseAddress, PageOrigin origin) {
  m_base.assign(baseAddress);
  m_origin = origin;
  m_textBaseIsFolder = IsFolderAddress(m_base);
  m_tagBaseIsFolder = origin == PageOrigin::StartPage ? m_settings.autoSub : m_textBaseIsFolder;
  updateTagTriggers();
}

void PageLinkHandler::updateTagTriggers() {
  if (m_parser == nullptr) return;
  // The start page's hook wants every tag.
  if (m_origin == PageOrigin::StartPage) {
    m_parser->clearTagTextTriggers();
  } else {
    m_parser->setTagTextTriggers(kRuleTriggers[0], kRuleTriggers[1]);
    m_parser->setTriggerPrecedingBytes(kBytesBeforeRuleTriggers);
  }
}

bool PageLinkHandler::mayHoldLink(unsigned needles) const {
  return (needles & (kHref | kSrc | kJavascript)) || (m_settings.findEmails && (needles & kMailto)) ||
         (m_settings.backgroundImages && (needles & kBackground));
}

void PageLinkHandler::onTag(std::span<const std::string_view> params) {
  // Most tags hold none of the words the rules below look for: they need no parameter
  // text at all.
  const unsigned needles = needlesIn(params);
  if (!mayHoldLink(needles)) {
    if (m_origin == PageOrigin::StartPage && m_startPageTagHook) m_startPageTagHook();
    return;
  }
  BuildParameterText(params, m_text);
  lowerIntoStorage(m_text, m_lowered);
  takeLink(needles, m_text.size());
}

namespace {

bool isTagBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The value of the attribute `name` (lower case, "=" included) of a tag's text, when it
// stands as an attribute of its own; nothing otherwise.
std::optional<std::string_view> attributeValue(std::string_view tagText, std::string_view nameWithEquals) {
  for (std::size_t at = findIgnoreCaseAscii(tagText, nameWithEquals); at != npos;
       at = findIgnoreCaseAscii(tagText, nameWithEquals, at + 1)) {
    if (at == 0 || !isTagBlank(tagText[at - 1])) continue;
    std::size_t start = at + nameWithEquals.size();
    if (start >= tagText.size()) return std::nullopt;
    if (tagText[start] == '"' || tagText[start] == '\'') {
      const std::size_t close = tagText.find(tagText[start], start + 1);
      if (close == npos) return std::nullopt;
      return tagText.substr(start + 1, close - start - 1);
    }
    std::size_t end = start;
    while (end < tagText.size() && !isTagBlank(tagText[end]) && tagText[end] != '>') ++end;
    return tagText.substr(start, end - start);
  }
  return std::nullopt;
}

// Whether the tag's text holds "srcset=" in any case. Looked for from each "=", which is
// far rarer in a tag than the "s" the word starts with: this runs for every tag.
bool holdsSrcset(std::string_view tagText) {
  constexpr std::string_view kName = "srcset";
  for (std::size_t equals = tagText.find('=', kName.size()); equals != npos; equals = tagText.find('=', equals + 1))
    if (equalsIgnoreCaseAscii(tagText.substr(equals - kName.size(), kName.size()), kName)) return true;
  return false;
}

}  // namespace

void PageLinkHandler::offerFurtherLinks(std::string_view tagText) {
  const bool startPage = m_origin == PageOrigin::StartPage;
  const auto offer = [&](std::string_view link) {
    while (!link.empty() && isTagBlank(link.front())) link.remove_prefix(1);
    while (!link.empty() && isTagBlank(link.back())) link.remove_suffix(1);
    if (!link.empty() && link.front() != '#')
      offerFoundLink(m_offerer, m_resolver, link, m_base, m_tagBaseIsFolder, /*resolveRootedStored=*/!startPage);
  };
  if (tagText.size() > 8 && startsWithIgnoreCaseAscii(tagText, "<object")) {
    if (auto data = attributeValue(tagText, "data=")) offer(*data);
  }
  if (!holdsSrcset(tagText)) return;
  if (auto candidates = attributeValue(tagText, "srcset=")) {
    // "a.png 1x, b.png 2x": each candidate's address, before its descriptor.
    std::string_view rest = *candidates;
    while (!rest.empty()) {
      const std::size_t comma = rest.find(',');
      std::string_view candidate = rest.substr(0, comma);
      while (!candidate.empty() && isTagBlank(candidate.front())) candidate.remove_prefix(1);
      offer(candidate.substr(0, std::min(candidate.size(), candidate.find_first_of(" \t\r\n"))));
      if (comma == npos) break;
      rest.remove_prefix(comma + 1);
    }
  }
}

void PageLinkHandler::onTagText(std::string_view tagText, const TriggerBits& triggers) {
  offerFurtherLinks(tagText);
  const TagWords words = triggers.known() ? needlesInTag(tagText, triggers) : needlesInTag(tagText);
  if (!mayHoldLink(words.found)) {
    if (m_origin == PageOrigin::StartPage && m_startPageTagHook) m_startPageTagHook();
    return;
  }
  const std::string_view text = withSelfClosingSlashBlank(tagText, m_selfClosed);
  if (takePlainLink(text, words)) return;
  takeLink(words.found, buildParameterTexts(text, m_text, m_lowered));
}

// Taken into onTagText, its one caller, on the hottest road of the page analysis: a call
// of its own cost more than it saved.
[[gnu::always_inline]] inline bool PageLinkHandler::takePlainLink(std::string_view tagText, const TagWords& words) {
  const unsigned needles = words.found;
  // E-mail texts and background images read the whole parameter text.
  if ((m_settings.findEmails && (needles & kMailto)) || (m_settings.backgroundImages && (needles & kBackground)))
    return false;
  // The first "javascript:", "href=" and "src=" of the parameter text are those of the
  // words found first in the tag's text: every word of the parameter text stands there.
  std::string_view link;
  bool scriptCall = false;
  if (needles & kJavascript) {
    const PlainScriptCall call = plainScriptCall(tagText, words.firstJavascript, m_scriptText);
    if (call.unknown) return false;
    if (call.argument) {
      link = *call.argument;
      scriptCall = true;
    }
  }
  if (!scriptCall && (needles & kHref)) {
    const auto value = plainAttributeValue(tagText, words.firstHref, 4);
    if (!value) return false;
    link = hrefLinkOf(FoldedValue{*value});
  }
  if (link.empty() && (needles & kSrc)) {
    const auto value = plainAttributeValue(tagText, words.firstSrc, 3);
    if (!value) return false;
    link = srcLinkOf(FoldedValue{*value});
  }
  const bool startPage = m_origin == PageOrigin::StartPage;
  if (startPage && m_startPageTagHook) m_startPageTagHook();
  if (!link.empty())
    offerFoundLink(m_offerer, m_resolver, link, m_base, m_tagBaseIsFolder, /*resolveRootedStored=*/!startPage);
  return true;
}

void PageLinkHandler::takeLink(unsigned needles, std::size_t length) {
  const bool startPage = m_origin == PageOrigin::StartPage;
  const std::string_view text(m_text.data(), length);
  const std::string_view lowered(m_lowered.data(), length);

  if (m_settings.findEmails && (needles & kMailto) && findWord(lowered, "mailto:") != npos) {
    m_offerer.OfferEmail(text.size() > 7 ? text.substr(7) : std::string_view{});
    return;
  }
  if (startPage && m_startPageTagHook) m_startPageTagHook();

  std::string_view link;
  const std::size_t background =
      m_settings.backgroundImages && (needles & kBackground) ? findWord(lowered, "background=") : npos;
  if (background != npos) {
    const std::size_t start = background + 11;
    const std::size_t comma = text.find(',', start);
    link = text.substr(start, comma == npos ? npos : comma - start);
    if (startPage && link.find('#') != npos) return;
  } else {
    // The parameter text has no tabs (BuildParameterText removed them); with its
    // back-slashes turned into "/" it is what ExtractHref and ExtractSrc read.
    for (std::size_t at = findByte(text, '\\'); at != npos; at = findByte(text, '\\', at + 1)) {
      m_text[at] = '/';
      m_lowered[at] = '/';
    }
    link = hrefOf(text, lowered, needles);
    if (link.empty()) link = srcOf(text, lowered, needles);
  }
  if (link.empty()) return;
  offerFoundLink(m_offerer, m_resolver, link, m_base, m_tagBaseIsFolder, /*resolveRootedStored=*/!startPage);
}

void PageLinkHandler::onText(std::string_view text) {
  ScanTextForLinks(text, m_base, m_textBaseIsFolder, m_offerer, m_resolver);
}

void PageLinkHandler::attachTo(TCDSParser& parser) {
  parser.OnTag = nullptr;
  parser.OnTagText = nullptr;
  parser.setTagTextReceiver(this);
  // ScanTextForLinks finds nothing in a text without a pair of double quotes.
  parser.setQuotedTextsOnly(true);
  m_parser = &parser;
  updateTagTriggers();
  parser.OnText = [this](TCDSParser&, std::string_view text) { onText(text); };
}

}  // namespace korvex::analysis
