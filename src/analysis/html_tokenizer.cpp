// TCDSParser: cuts a page into tags and text runs. The page is held in memory and every
// piece is handed out as a view of it; a copy is made only when a piece spans a line
// break (CR and LF never belong to a piece) or a parameter needs rewriting.
#include "analysis/html_tokenizer.h"

#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "analysis/byte_scan.h"
#include "common/file_io.h"

namespace korvex::analysis {
namespace {

// The bytes that cut a tag's text into parameters. Tags are scanned 16 bytes at a time
// for them, with a table for the last few bytes.
bool isParameterByte(unsigned char c) { return c == '"' || c == '\'' || c == ' ' || c == '<' || c == '>'; }

template <bool (*Special)(unsigned char)>
std::uint32_t tailMask(const unsigned char* bytes, std::size_t count) {
  std::uint32_t mask = 0;
  for (std::size_t i = 0; i < count; ++i)
    if (Special(bytes[i])) mask |= 1u << i;
  return mask;
}

// One 16-byte block of the page (fewer at its end): bit i of `events` is set when byte
// i is "<", ">", CR or LF, of `quotes` when it is a double quote, of `triggers` when it is
// one of the trigger bytes (only when asked for).
struct BlockMasks {
  std::uint32_t events = 0;
  std::uint32_t quotes = 0;
  std::uint32_t triggers = 0;
};

class BlockReader {
 public:
  explicit BlockReader(const char* triggers) : m_triggers(triggers) {
#if defined(__SSE2__)
    if (triggers != nullptr) {
      m_first = _mm_set1_epi8(triggers[0]);
      m_second = _mm_set1_epi8(triggers[1]);
    }
#endif
  }

  BlockMasks read(const unsigned char* bytes, std::size_t count) const {
    BlockMasks m;
#if defined(__SSE2__)
    if (count >= 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
      __m128i e = _mm_cmpeq_epi8(v, _mm_set1_epi8('<'));
      e = _mm_or_si128(e, _mm_cmpeq_epi8(v, _mm_set1_epi8('>')));
      e = _mm_or_si128(e, _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')));
      e = _mm_or_si128(e, _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')));
      m.events = static_cast<std::uint32_t>(_mm_movemask_epi8(e));
      m.quotes = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('"'))));
      if (m_triggers != nullptr)
        m.triggers = static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, m_first), _mm_cmpeq_epi8(v, m_second))));
      return m;
    }
#endif
    const std::size_t n = count < 16 ? count : 16;
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint32_t bit = 1u << i;
      const unsigned char c = bytes[i];
      if (c == '<' || c == '>' || c == '\r' || c == '\n') m.events |= bit;
      if (c == '"') m.quotes |= bit;
      if (m_triggers != nullptr && (c == static_cast<unsigned char>(m_triggers[0]) ||
                                    c == static_cast<unsigned char>(m_triggers[1])))
        m.triggers |= bit;
    }
    return m;
  }

 private:
  const char* m_triggers;
#if defined(__SSE2__)
  __m128i m_first = _mm_setzero_si128();
  __m128i m_second = _mm_setzero_si128();
#endif
};

// Bit i set when bytes[i] is a quote character or a parameter separator.
std::uint32_t parameterMask(const unsigned char* bytes, std::size_t count) {
#if defined(__SSE2__)
  if (count >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    __m128i m = _mm_cmpeq_epi8(v, _mm_set1_epi8('"'));
    m = _mm_or_si128(m, _mm_cmpeq_epi8(v, _mm_set1_epi8('\'')));
    m = _mm_or_si128(m, _mm_cmpeq_epi8(v, _mm_set1_epi8(' ')));
    m = _mm_or_si128(m, _mm_cmpeq_epi8(v, _mm_set1_epi8('<')));
    m = _mm_or_si128(m, _mm_cmpeq_epi8(v, _mm_set1_epi8('>')));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(m));
  }
#endif
  return tailMask<isParameterByte>(bytes, count < 16 ? count : 16);
}

int lowestBit(std::uint32_t mask) { return __builtin_ctz(mask); }

// Working storage of one parse, reused from piece to piece so that a page costs a few
// allocations, not one per tag.
class PieceCutter {
 public:
  PieceCutter(TCDSParser& parser, std::string_view page) : m_parser(parser), m_page(page) {}

  // The double quotes matter only where a "<" may cut: they are counted by their parity
  // between the other special bytes instead of one by one.
  void run() {
    const auto* bytes = reinterpret_cast<const unsigned char*>(m_page.data());
    const std::size_t size = m_page.size();
    m_skipsUntriggered = m_parser.OnTagText && m_parser.hasTagTextTriggers();
    const BlockReader reader(m_skipsUntriggered ? m_parser.tagTextTriggers() : nullptr);
    for (std::size_t block = 0; block < size; block += 16) {
      const BlockMasks masks = reader.read(bytes + block, size - block);
      std::uint32_t quotes = masks.quotes;
      m_triggersPending = masks.triggers;
      for (std::uint32_t events = masks.events; events != 0; events &= events - 1) {
        const int bit = lowestBit(events);
        const std::uint32_t before = quotes & ((1u << bit) - 1);
        if (before != 0) {
          m_quoted = m_quoted != static_cast<bool>(__builtin_parity(before));
          m_quoteSeen = true;
          quotes &= ~before;
        }
        const std::size_t i = block + static_cast<std::size_t>(bit);
        step(bytes[i], i, bit);
      }
      if (quotes != 0) {
        m_quoted = m_quoted != static_cast<bool>(__builtin_parity(quotes));
        m_quoteSeen = true;
      }
      m_triggerSeen = m_triggerSeen || m_triggersPending != 0;
    }
    // Text after the last ">" is never reported.
  }

 private:
  // "<", ">", CR or LF at position i (bit `bit` of its block); all other bytes only
  // lengthen the buffer, which is [m_start, i) less its CR and LF bytes.
  void step(unsigned char c, std::size_t i, int bit) {
    switch (c) {
      case '\r':
      case '\n':
        ++m_dropped;
        break;
      case '<':
        if (!m_quoted) {
          if (i - m_start > m_dropped && (m_quoteSeen || !m_parser.quotedTextsOnly()))
            emitText(piece(m_start, i, m_dropped));
          m_start = i;
          m_quoteSeen = false;
          m_dropped = 0;
          m_triggersPending &= ~((1u << bit) - 1);  // they belong to the text
          m_triggerSeen = false;
        }
        break;
      default: {  // '>': always closes, also inside quotes
        m_quoted = false;
        const std::uint32_t upToHere = (2u << bit) - 1;
        const bool triggered = m_triggerSeen || (m_triggersPending & upToHere) != 0;
        m_triggersPending &= ~upToHere;
        m_triggerSeen = false;
        if (triggered || !m_skipsUntriggered || isDeclaration(m_start, i + 1))
          endTag(piece(m_start, i + 1, m_dropped));
        m_start = i + 1;
        m_quoteSeen = false;
        m_dropped = 0;
        break;
      }
    }
  }

  // Whether the buffer [begin, end) less its CR and LF bytes has "!" as its second byte:
  // a comment or a declaration, which OnText reports.
  bool isDeclaration(std::size_t begin, std::size_t end) const {
    int kept = 0;
    for (std::size_t i = begin; i < end; ++i) {
      const char c = m_page[i];
      if (c == '\r' || c == '\n') continue;
      if (++kept == 2) return c == '!';
    }
    return false;
  }

  // The buffer as the byte-at-a-time reading would have built it: the page's bytes from
  // `begin` to `end` without CR and LF.
  std::string_view piece(std::size_t begin, std::size_t end, std::size_t dropped) {
    std::string_view span = m_page.substr(begin, end - begin);
    if (dropped == 0) return span;
    m_joined.clear();
    m_joined.reserve(span.size());
    std::size_t from = 0;
    for (std::size_t i = 0; i < span.size(); ++i) {
      if (span[i] == '\r' || span[i] == '\n') {
        m_joined.append(span.data() + from, i - from);
        from = i + 1;
      }
    }
    m_joined.append(span.data() + from, span.size() - from);
    return m_joined;
  }

  // The events are raised out of line: the scanning loop stays small enough to keep
  // more of its state in registers.
  [[gnu::noinline]] void emitText(std::string_view text) {
    if (m_parser.OnText) m_parser.OnText(m_parser, text);
  }

  // `buffer` ends with the ">" that closed it.
  [[gnu::noinline]] void endTag(std::string_view buffer) {
    std::size_t nameEnd = findByte(buffer, ' ');
    if (nameEnd == std::string_view::npos) nameEnd = buffer.size() - 1;
    std::string_view name = nameEnd >= 1 ? buffer.substr(1, nameEnd - 1) : std::string_view{};
    if (!name.empty() && name.front() == '!') {
      if (m_quoteSeen || !m_parser.quotedTextsOnly()) emitText(buffer);
      return;
    }
    if (m_parser.OnTagText) {
      m_parser.OnTagText(m_parser, name, buffer);
      return;
    }
    if (!m_parser.OnTag) return;
    splitParameters(buffer);
    m_parser.OnTag(m_parser, name, std::span<const std::string_view>(m_params));
  }

  // Parameters are cut at spaces, "<" and ">" outside double quotes. A parameter is only
  // taken when such a separator follows it, so text after an unclosed quote is lost.
  void splitParameters(std::string_view buffer) {
    m_params.clear();
    m_rewritten.clear();
    // Every rewritten parameter is no longer than its source, so this one reservation
    // keeps the views handed out below valid.
    m_rewritten.reserve(buffer.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.data());
    bool quoted = false;
    bool hasQuote = false;  // the current parameter holds a quote character to remove
    std::size_t paramStart = 0;
    for (std::size_t block = 0; block < buffer.size(); block += 16) {
      std::uint32_t mask = parameterMask(bytes + block, buffer.size() - block);
      while (mask != 0) {
        const std::size_t i = block + static_cast<std::size_t>(lowestBit(mask));
        mask &= mask - 1;
        if (bytes[i] == '"') {
          quoted = !quoted;
          hasQuote = true;
        } else if (bytes[i] == '\'') {
          hasQuote = true;  // removed, but neither quotes nor separates
        } else if (!quoted) {
          if (i > paramStart)
            m_params.push_back(finishParameter(buffer.substr(paramStart, i - paramStart), hasQuote));
          paramStart = i + 1;
          hasQuote = false;
        }
      }
    }
  }

  // Lower-cases the part before the first "=" and removes every double quote and
  // apostrophe. Parameters that need neither are handed out as they stand.
  std::string_view finishParameter(std::string_view param, bool hasQuote) {
    std::size_t nameLength = param.size();
    bool needsRewrite = hasQuote;
    for (std::size_t i = 0; i < param.size(); ++i) {
      const char c = param[i];
      if (c == '=') {
        nameLength = i;
        break;
      }
      needsRewrite = needsRewrite || (c >= 'A' && c <= 'Z');
    }
    if (!needsRewrite) return param;
    const std::size_t begin = m_rewritten.size();
    for (std::size_t i = 0; i < nameLength; ++i) {
      char c = param[i];
      if (c == '"' || c == '\'') continue;
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
      m_rewritten.push_back(c);
    }
    std::size_t from = nameLength;
    for (std::size_t i = nameLength; i < param.size(); ++i) {
      if (param[i] == '"' || param[i] == '\'') {
        m_rewritten.append(param.data() + from, i - from);
        from = i + 1;
      }
    }
    m_rewritten.append(param.data() + from, param.size() - from);
    return std::string_view(m_rewritten).substr(begin);
  }

  TCDSParser& m_parser;
  std::string_view m_page;
  std::string m_joined;
  std::string m_rewritten;
  std::vector<std::string_view> m_params;
  std::size_t m_start = 0;    // where the current buffer began in the page
  std::size_t m_dropped = 0;  // CR and LF bytes inside the buffer's span
  bool m_quoted = false;
  // Trigger bytes of the current block not yet passed by a cut, and whether the buffer
  // held one before the current block.
  std::uint32_t m_triggersPending = 0;
  bool m_triggerSeen = false;
  bool m_quoteSeen = false;  // the buffer holds a double quote
  // Tags without a trigger byte raise no event (declarations still go to OnText).
  bool m_skipsUntriggered = false;
};

}  // namespace

void TCDSParser::Parse(std::string_view page) {
  if (page.empty()) return;
  PieceCutter(*this, page).run();
}

Status TCDSParser::ParseFile(const std::string& path) {
  auto content = readWholeFile(path);
  if (!content) return content.error();
  Parse(*content);
  return Status::success();
}

}  // namespace korvex::analysis
