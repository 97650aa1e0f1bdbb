// Attribute values and script calls read straight from a tag's whole text.
#include "analysis/tag_text_values.h"

#include <cstdint>

#include "analysis/byte_scan.h"

namespace korvex::analysis {
namespace {

constexpr auto npos = std::string_view::npos;

bool isCallSeparator(char c) { return c == ',' || static_cast<unsigned char>(c) == 222; }

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

// The argument holding the first "." of the first call in `rest`, or nothing.
std::optional<std::string_view> callArgument(std::string_view rest) {
  const std::size_t open = rest.find('(');
  const std::size_t close = rest.find(')');
  if (open == npos || close == npos || close <= open + 1) return std::nullopt;
  std::string_view inside = rest.substr(open + 1, close - open - 1);
  const std::size_t dot = inside.find('.');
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
    std::uint32_t mask = TextBlock(tagText, at).anyOf<'"'>();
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
  std::size_t end = from;
  for (;; end += 16) {
    const TextBlock bytes(tagText, end);
    const std::uint32_t stops = bytes.blankOrAnyOf<'"', '\'', ',', '\\', '<', '>'>() | (bytes.inText ^ 0xFFFFu);
    if (stops != 0) {
      end += static_cast<std::size_t>(__builtin_ctz(stops));
      break;
    }
  }
  std::size_t after = end;  // must be a separator
  if (quoted) {
    if (end >= tagText.size() || tagText[end] != '"') return std::nullopt;
    ++after;
  }
  if (after >= tagText.size() || (tagText[after] != ' ' && tagText[after] != '>')) return std::nullopt;
  return tagText.substr(from, end - from);
}

// The script call rule for the "javascript:" whose ":" stands at `colon`, read from the
// tag's text when the call lies inside that word's parameter: the word stands in the
// value part (so its case was kept), no "=" follows it anywhere in the tag (so no
// "onclick=" can), the call's ")" stands in the parameter and a separator outside double
// quotes ends it (so it is kept). The parameter's text after the word, as the parameter
// text holds it (quote characters and tabs taken out, back-slashes turned into "/"), is
// written to `storage`, which the argument views.
PlainScriptCall plainScriptCall(std::string_view tagText, std::size_t colon, std::string& storage) {
  PlainScriptCall unknown;
  unknown.unknown = true;
  if (colon < 10 || colon >= tagText.size()) return unknown;
  for (std::size_t i = colon - 10; i < colon; ++i)
    if (!isAsciiLetter(tagText[i])) return unknown;
  if (findByte(tagText, '=', colon) != npos) return unknown;
  // The parameters are cut as the tokenizer cuts them: at separators outside quotes.
  bool quoted = false, inValue = false;
  for (std::size_t i = 0; i < colon - 10; ++i) {
    const char c = tagText[i];
    if (c == '"')
      quoted = !quoted;
    else if (!quoted && (c == ' ' || c == '<' || c == '>'))
      inValue = false;
    else if (c == '=')
      inValue = true;
  }
  if (!inValue) return unknown;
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
  if (!kept || !closed) return unknown;
  return PlainScriptCall{false, callArgument(std::string_view(out, length))};
}

}  // namespace korvex::analysis
