// Attribute values and script calls read straight from a tag's whole text.
#include "analysis/tag_text_values.h"

#include <cstdint>

#include "analysis/byte_scan.h"

namespace korvex::analysis {
namespace {

constexpr auto npos = std::string_view::npos;

bool isCallSeparator(char c) { return c == ',' || static_cast<unsigned char>(c) == 222; }

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Bits `from` to 63, and bits below `end`.
constexpr std::uint64_t bitsFrom(std::size_t from) { return from >= 64 ? 0 : ~std::uint64_t{0} << from; }
constexpr std::uint64_t bitsBelow(std::size_t end) { return ~bitsFrom(end); }

// Bit i set when an odd number of the bits of `marks` stand at or before i.
constexpr std::uint64_t oddPrefix(std::uint64_t marks) {
  for (unsigned shift = 1; shift < 64; shift *= 2) marks ^= marks << shift;
  return marks;
}

// Whether the ten bytes before `end` (10 or more) are all ASCII letters.
bool tenLettersBefore(std::string_view text, std::size_t end) {
#if defined(KORVEX_SCAN_SSE2)
  if (end >= 16) {
    // The 16 bytes before `end`, of which the last ten count.
    const __m128i lowered =
        _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + end - 16)), _mm_set1_epi8(0x20));
    const __m128i letters = _mm_and_si128(_mm_cmpgt_epi8(lowered, _mm_set1_epi8('a' - 1)),
                                          _mm_cmplt_epi8(lowered, _mm_set1_epi8('z' + 1)));
    return (static_cast<unsigned>(_mm_movemask_epi8(letters)) & 0xFFC0u) == 0xFFC0u;
  }
#endif
  for (std::size_t i = end - 10; i < end; ++i)
    if (!isAsciiLetter(text[i])) return false;
  return true;
}

// Texts up to this size are read through marks, one bit a byte (see markBlocks).
constexpr std::size_t kMarkedSize = 64;

#if defined(KORVEX_SCAN_SSE2)
// The bytes [begin, end) of the argument holding the first "." of the first call, worked
// out on the marks of a text's "(", ")", "." and call separators (only the bytes that
// count marked); nothing when there is no such argument.
struct MarkedRange {
  std::size_t begin, end;
};
std::optional<MarkedRange> markedCallArgument(std::uint64_t opens, std::uint64_t closes, std::uint64_t dots,
                                              std::uint64_t separators) {
  if (opens == 0 || closes == 0) return std::nullopt;
  const auto open = static_cast<std::size_t>(__builtin_ctzll(opens));
  const auto close = static_cast<std::size_t>(__builtin_ctzll(closes));
  const std::uint64_t inside = bitsFrom(open + 1) & bitsBelow(close);  // none when close <= open + 1
  if ((dots & inside) == 0) return std::nullopt;
  const auto dot = static_cast<std::size_t>(__builtin_ctzll(dots & inside));
  const std::uint64_t after = separators & inside & bitsFrom(dot + 1);
  const std::uint64_t before = separators & inside & bitsBelow(dot);
  return MarkedRange{before != 0 ? static_cast<std::size_t>(64 - __builtin_clzll(before)) : open + 1,
                     after != 0 ? static_cast<std::size_t>(__builtin_ctzll(after)) : close};
}
#endif

}  // namespace

// The argument holding the first "." of the first call in `rest`, or nothing.
std::optional<std::string_view> callArgument(std::string_view rest) {
#if defined(KORVEX_SCAN_SSE2)
  if (rest.size() <= kMarkedSize) {
    // One pass marks the bytes; the rest is done on the marks.
    std::uint64_t opens = 0, closes = 0, dots = 0, separators = 0;
    markBlocks(rest, [&](__m128i block, unsigned drop, std::size_t at) {
      opens |= blockBits<'('>(block, drop, at);
      closes |= blockBits<')'>(block, drop, at);
      dots |= blockBits<'.'>(block, drop, at);
      separators |= blockBits<',', static_cast<char>(222)>(block, drop, at);
    });
    const auto argument = markedCallArgument(opens, closes, dots, separators);
    if (!argument) return std::nullopt;
    return rest.substr(argument->begin, argument->end - argument->begin);
  }
#endif
  const std::size_t open = findByte(rest, '(');
  const std::size_t close = findByte(rest, ')');
  if (open == npos || close == npos || close <= open + 1) return std::nullopt;
  std::string_view inside = rest.substr(open + 1, close - open - 1);
  const std::size_t dot = findByte(inside, '.');
  if (dot == npos) return std::nullopt;
  std::size_t end = inside.size();
  for (std::size_t i = dot + 1; i < inside.size(); ++i)
    if (isCallSeparator(inside[i])) {
      end = i;
      break;
    }
  std::size_t begin = 0;
  for (std::size_t i = dot; i-- > 0;)
    if (isCallSeparator(inside[i])) {
      begin = i + 1;
      break;
    }
  return inside.substr(begin, end - begin);
}

// The value of the attribute whose name of `nameLength` letters ends at the "=" at
// `equals`, read from the tag's text, when the parameter text holds it as those bytes:
// the name stands outside double quotes right after a space (so it starts its parameter
// and nothing was taken out of it), and the value, bare or in double quotes, holds no
// byte the parameter text would rewrite or stop at and is followed by a separator (so
// its parameter is kept and not quoted). Nothing otherwise.
std::optional<std::string_view> plainAttributeValue(std::string_view tagText, std::size_t equals,
                                                    std::size_t nameLength) {
  if (equals < nameLength + 1) return std::nullopt;
  const std::size_t nameStart = equals - nameLength;
  if (tagText[nameStart - 1] != ' ') return std::nullopt;
  for (std::size_t i = nameStart; i < equals; ++i)
    if (!isAsciiLetter(tagText[i])) return std::nullopt;
  std::uint32_t quotesBefore = 0;  // the exclusive or of the quote masks: their parity
  for (std::size_t at = 0; at < nameStart; at += 16) {
    std::uint32_t mask = byteMask(tagText, at, '"');
    if (nameStart - at < 16) mask &= (1u << (nameStart - at)) - 1;
    quotesBefore ^= mask;
  }
  if (__builtin_parity(quotesBefore)) return std::nullopt;  // the space is inside a quoted value

  const std::size_t valueStart = equals + 1;
  if (valueStart >= tagText.size()) return std::nullopt;
  const bool quoted = tagText[valueStart] == '"';
  const std::size_t from = quoted ? valueStart + 1 : valueStart;
  // Where the first byte from `from` on stands that the parameter text may rewrite,
  // quote or stop a value at: a separator, control byte, quote character, comma or
  // back-slash; the tag's end at the latest.
  std::size_t end = findBlankOrAnyOf<'"', '\'', ',', '\\', '<', '>'>(tagText, from);
  if (end == npos) end = tagText.size();
  std::size_t after = end;  // must be a separator
  if (quoted) {
    if (end >= tagText.size() || tagText[end] != '"') return std::nullopt;
    ++after;
  }
  if (after >= tagText.size() || (tagText[after] != ' ' && tagText[after] != '>')) return std::nullopt;
  return tagText.substr(from, end - from);
}

namespace {

PlainScriptCall unknownScriptCall() {
  PlainScriptCall unknown;
  unknown.unknown = true;
  return unknown;
}

#if defined(KORVEX_SCAN_SSE2)
// The bytes of a short tag's text that the script call rule looks at, one bit a byte.
struct ScriptCallMarks {
  std::uint64_t quotes = 0, separators = 0, equals = 0, opens = 0, closes = 0, dots = 0, callSeparators = 0,
                dropped = 0, backSlashes = 0;
};

ScriptCallMarks scriptCallMarksOf(std::string_view tagText) {
  ScriptCallMarks marks;
  markBlocks(tagText, [&marks](__m128i block, unsigned drop, std::size_t at) {
    marks.quotes |= blockBits<'"'>(block, drop, at);
    marks.separators |= blockBits<' ', '<', '>'>(block, drop, at);
    marks.equals |= blockBits<'='>(block, drop, at);
    marks.opens |= blockBits<'('>(block, drop, at);
    marks.closes |= blockBits<')'>(block, drop, at);
    marks.dots |= blockBits<'.'>(block, drop, at);
    marks.callSeparators |= blockBits<',', static_cast<char>(222)>(block, drop, at);
    marks.dropped |= blockBits<'\'', '\t'>(block, drop, at);
    marks.backSlashes |= blockBits<'\\'>(block, drop, at);
  });
  return marks;
}

// The tag's bytes marked in `bytes` copied to `storage` side by side, back-slashes turned
// into "/"; the copy is returned. The text's first byte is never marked (the bytes follow
// a colon), so each run of marks ends inside the 64 bits.
std::string_view copyMarkedBytes(std::string_view tagText, std::uint64_t bytes, bool hasBackSlash,
                                 std::string& storage) {
  if (storage.size() < tagText.size()) storage.resize(tagText.size());
  char* const out = storage.data();
  std::size_t length = 0;
  if (hasBackSlash) {
    for (; bytes != 0; bytes &= bytes - 1) {
      const char c = tagText[static_cast<std::size_t>(__builtin_ctzll(bytes))];
      out[length++] = c == '\\' ? '/' : c;
    }
  }
  // Runs of marked bytes.
  while (bytes != 0) {
    const auto first = static_cast<std::size_t>(__builtin_ctzll(bytes));
    const auto run = static_cast<std::size_t>(__builtin_ctzll(~(bytes >> first)));
    copyShortText(out + length, tagText.substr(first, run));
    length += run;
    bytes &= bitsFrom(first + run);
  }
  return std::string_view(out, length);
}

// The rules of the byte by byte road (byteScriptCall), worked out on marks from one pass
// over a tag of at most kMarkedSize bytes. A byte that is no quote stands inside quotes
// when an odd number of quotes comes before it.
PlainScriptCall markedScriptCall(std::string_view tagText, std::size_t colon, std::string& storage) {
  const ScriptCallMarks marks = scriptCallMarksOf(tagText);
  const std::size_t wordStart = colon - 10;
  if (!tenLettersBefore(tagText, colon) || (marks.equals & bitsFrom(colon)) != 0) return unknownScriptCall();
  const std::uint64_t openSeparators = marks.separators & ~oddPrefix(marks.quotes);
  // In a value part: the last "=" or open separator before the word is an "=".
  const std::uint64_t events = (openSeparators | marks.equals) & bitsBelow(wordStart);
  if (events == 0 || ((marks.equals >> (63 - __builtin_clzll(events))) & 1) == 0) return unknownScriptCall();
  // Kept: an open separator ends the parameter, and a ")" stands before it.
  const std::uint64_t ends = openSeparators & bitsFrom(colon + 1);
  if (ends == 0) return unknownScriptCall();
  const std::uint64_t parameter = bitsFrom(colon + 1) & bitsBelow(static_cast<std::size_t>(__builtin_ctzll(ends)));
  if ((marks.closes & parameter) == 0) return unknownScriptCall();

  // callArgument of the parameter's text, worked out on the tag's bytes that text holds.
  const std::uint64_t copied = parameter & ~(marks.quotes | marks.dropped);
  const auto range = markedCallArgument(marks.opens & copied, marks.closes & copied, marks.dots & copied,
                                        marks.callSeparators & copied);
  if (!range) return PlainScriptCall{};
  const std::uint64_t argument = copied & bitsFrom(range->begin) & bitsBelow(range->end);
  return PlainScriptCall{false, copyMarkedBytes(tagText, argument, (marks.backSlashes & argument) != 0, storage)};
}
#endif

// Whether the byte at `end` of a tag's text stands in a value part (after a parameter's
// "=", cut as the tokenizer cuts parameters: at separators outside double quotes), and
// whether inside double quotes.
struct ValuePlace {
  bool inValue = false;
  bool quoted = false;
};
ValuePlace valuePlaceAt(std::string_view tagText, std::size_t end) {
  ValuePlace place;
  for (std::size_t i = 0; i < end; ++i) {
    const char c = tagText[i];
    if (c == '"')
      place.quoted = !place.quoted;
    else if (!place.quoted && (c == ' ' || c == '<' || c == '>'))
      place.inValue = false;
    else if (c == '=')
      place.inValue = true;
  }
  return place;
}

PlainScriptCall byteScriptCall(std::string_view tagText, std::size_t colon, std::string& storage) {
  if (!tenLettersBefore(tagText, colon)) return unknownScriptCall();
  if (findByte(tagText, '=', colon) != npos) return unknownScriptCall();
  // The ten letters of the word change no quotes.
  const ValuePlace place = valuePlaceAt(tagText, colon - 10);
  if (!place.inValue) return unknownScriptCall();
  bool quoted = place.quoted;
  if (storage.size() < tagText.size()) storage.resize(tagText.size());
  char* const out = storage.data();
  std::size_t length = 0;
  bool kept = false, closed = false;
  for (std::size_t i = colon + 1; i < tagText.size(); ++i) {
    const char c = tagText[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && (c == ' ' || c == '<' || c == '>')) {
      kept = true;
      break;
    } else if (c != '\'' && c != '\t') {
      closed = closed || c == ')';
      out[length++] = c == '\\' ? '/' : c;
    }
  }
  // The parameter text goes on after this parameter, so the first "(" and ")" of what
  // follows the word are known only when a ")" stands here: with no "(" before it the
  // call is none, else it lies here.
  if (!kept || !closed) return unknownScriptCall();
  return PlainScriptCall{false, callArgument(std::string_view(out, length))};
}

}  // namespace

// The script call rule for the "javascript:" whose ":" stands at `colon`, read from the
// tag's text when the call lies inside that word's parameter: the word stands in the
// value part (so its case was kept), no "=" follows it anywhere in the tag (so no
// "onclick=" can), the call's ")" stands in the parameter and a separator outside double
// quotes ends it (so it is kept). The call argument is that of the parameter's text
// after the word as the parameter text holds it (quote characters and tabs taken out,
// back-slashes turned into "/"); it is written to `storage`, which the argument views.
PlainScriptCall plainScriptCall(std::string_view tagText, std::size_t colon, std::string& storage) {
  if (colon < 10 || colon >= tagText.size()) return unknownScriptCall();
#if defined(KORVEX_SCAN_SSE2)
  if (tagText.size() <= kMarkedSize) return markedScriptCall(tagText, colon, storage);
#endif
  return byteScriptCall(tagText, colon, storage);
}

}  // namespace korvex::analysis
