// TCDSParser: cuts a page into tags and text runs. The page is held in memory and every
// piece is handed out as a view of it; a copy is made only when a piece spans a line
// break (CR and LF never belong to a piece) or a parameter needs rewriting.
#include "analysis/html_tokenizer.h"

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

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

// One 64-byte block of the page (fewer at its end; bits past the end stay clear): bit i
// of `events` is set when byte i is "<" or ">", of `lineBreaks` when it is CR or LF, of
// `quotes` when it is a double quote, of `triggers` when it is one of the trigger bytes
// (only when asked for).
struct BlockMasks {
  std::uint64_t events = 0;
  std::uint64_t lineBreaks = 0;
  std::uint64_t quotes = 0;
  std::uint64_t triggers = 0;
};

// The ASCII bytes a trigger byte must follow: bit b of word b / 64.
class PrecedingBytes {
 public:
  explicit PrecedingBytes(std::string_view bytes) {
    for (const char c : bytes) {
      const auto b = static_cast<unsigned char>(c);
      if (b < 128) m_bits[b / 64] |= std::uint64_t{1} << (b % 64);
    }
  }
  bool any() const { return (m_bits[0] | m_bits[1]) != 0; }
  bool contains(unsigned char b) const { return b < 128 && ((m_bits[b / 64] >> (b % 64)) & 1) != 0; }

 private:
  std::uint64_t m_bits[2] = {};
};

constexpr std::size_t kBlock = 64;

// Reads the page's blocks into their masks: four 16-byte compares per block with SSE2, a
// loop over the bytes elsewhere.
class BlockReader {
 public:
  // `triggers`: the two trigger bytes, null when none are asked for. `preceding`: the
  // bytes a trigger byte must follow, none when any may; the scan looks up the byte before
  // each trigger byte (there are few).
  BlockReader(const char* triggers, std::string_view preceding) : m_triggers(triggers), m_preceding(preceding) {
#if defined(KORVEX_SCAN_SSE2)
    if (triggers != nullptr) {
      m_first = _mm_set1_epi8(triggers[0]);
      m_second = _mm_set1_epi8(triggers[1]);
    }
#endif
  }

  // The page's last bytes (fewer than a block), padded with bytes of no class; the masks
  // are cut to the page.
  BlockMasks readPart(const unsigned char* bytes, std::size_t count) const {
    alignas(16) unsigned char padded[kBlock];
    std::memset(padded, 'a', kBlock);
    std::memcpy(padded, bytes, count);
    BlockMasks m = readWhole(padded);
    const std::uint64_t inPage = (std::uint64_t{1} << count) - 1;
    m.events &= inPage;
    m.lineBreaks &= inPage;
    m.quotes &= inPage;
    m.triggers &= inPage;
    return m;
  }

  // Whether a trigger byte must follow one of some bytes.
  bool refines() const { return m_preceding.any(); }
  // Whether `byte` is one a trigger byte must follow.
  bool isPreceding(unsigned char byte) const { return m_preceding.contains(byte); }

  BlockMasks readWhole(const unsigned char* bytes) const {
    BlockMasks m;
#if defined(KORVEX_SCAN_SSE2)
    for (int part = 0; part < 4; ++part) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * part));
      // "<" (0x3C) and ">" (0x3E) are the only bytes that give ">" with bit 1 set.
      const __m128i e = _mm_cmpeq_epi8(_mm_or_si128(v, _mm_set1_epi8(2)), _mm_set1_epi8('>'));
      const __m128i n = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')));
      const __m128i q = _mm_cmpeq_epi8(v, _mm_set1_epi8('"'));
      const int shift = 16 * part;
      m.events |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(e))) << shift;
      m.lineBreaks |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(n))) << shift;
      m.quotes |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(q))) << shift;
      if (m_triggers != nullptr) {
        const __m128i t = _mm_or_si128(_mm_cmpeq_epi8(v, m_first), _mm_cmpeq_epi8(v, m_second));
        m.triggers |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(t))) << shift;
      }
    }
#else
    for (std::size_t i = 0; i < kBlock; ++i) {
      const std::uint64_t bit = std::uint64_t{1} << i;
      const unsigned char c = bytes[i];
      if (c == '<' || c == '>') m.events |= bit;
      if (c == '\r' || c == '\n') m.lineBreaks |= bit;
      if (c == '"') m.quotes |= bit;
      if (m_triggers != nullptr &&
          (c == static_cast<unsigned char>(m_triggers[0]) || c == static_cast<unsigned char>(m_triggers[1])))
        m.triggers |= bit;
    }
#endif
    return m;
  }

 private:
  const char* m_triggers;
  PrecedingBytes m_preceding;
#if defined(KORVEX_SCAN_SSE2)
  __m128i m_first = _mm_setzero_si128();
  __m128i m_second = _mm_setzero_si128();
#endif
};

// Bit i set when an odd number of the bits 0..i of `mask` are set.
inline std::uint64_t prefixParity(std::uint64_t mask) {
  mask ^= mask << 1;
  mask ^= mask << 2;
  mask ^= mask << 4;
  mask ^= mask << 8;
  mask ^= mask << 16;
  mask ^= mask << 32;
  return mask;
}

// Bit i set when bytes[i] is a quote character or a parameter separator.
std::uint32_t parameterMask(const unsigned char* bytes, std::size_t count) {
#if defined(KORVEX_SCAN_SSE2)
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

// A piece the scan found to raise: the buffer [begin, end) of the page, CR and LF still
// in it. Where most tags are left out, raising waits until some blocks are scanned, so
// that the scan itself calls nothing and keeps its masks and positions in registers.
enum class CutKind : std::uint8_t {
  Text,
  Tag,
  TagIfDeclaration,  // a tag without trigger bytes: raised only as a comment or declaration
};

struct Cut {
  const unsigned char* begin;
  const unsigned char* end;
  CutKind kind;
  bool hasLineBreak;
  bool quoteSeen;
};

// Room for the cuts of a few blocks; raised whenever the next block might not fit.
constexpr std::size_t kCutCapacity = 4 * kBlock;

// Working storage of one parse, reused from piece to piece so that a page costs a few
// allocations, not one per tag.
class PieceCutter {
 public:
  // `triggerWords`: storage for the trigger masks, kept from page to page.
  PieceCutter(TCDSParser& parser, std::string_view page, std::vector<std::uint64_t>& triggerWords)
      : m_parser(parser), m_page(page), m_triggerWords(triggerWords) {}

  void run();

 private:
  // The reading of the page's blocks; raises the pieces it cuts through the cutter.
  template <bool kSkipsUntriggered, bool kQuotedTextsOnly>
  class BlockScan;

  template <bool kSkipsUntriggered, bool kQuotedTextsOnly>
  void scan();

  [[gnu::noinline]] void raise(const Cut* cuts, const Cut* end) {
    TagTextReceiver* const receiver = m_parser.tagTextReceiver();
    const auto* const page = reinterpret_cast<const unsigned char*>(m_page.data());
    for (const Cut* cut = cuts; cut != end; ++cut) {
      // Most pieces collected are tags on one line, for the receiver: handed over here.
      if (receiver != nullptr && cut->kind == CutKind::Tag && !cut->hasLineBreak) {
        const std::string_view buffer(reinterpret_cast<const char*>(cut->begin),
                                      static_cast<std::size_t>(cut->end - cut->begin));
        if (!isCommentOrDeclaration(buffer)) {
          // Collected cuts come from a reading with trigger bytes: their masks are kept.
          receiver->onTagText(buffer, TriggerBits(m_triggerWords.data(), static_cast<std::size_t>(cut->begin - page)));
          continue;
        }
      }
      raise(*cut);
    }
  }

  void raise(const Cut& cut) {
    const auto* const page = reinterpret_cast<const unsigned char*>(m_page.data());
    const auto begin = static_cast<std::size_t>(cut.begin - page);
    const auto end = static_cast<std::size_t>(cut.end - page);
    if (cut.kind == CutKind::Text)
      emitText(piece(begin, end, cut.hasLineBreak));
    else if (cut.kind == CutKind::Tag || isDeclaration(begin, end, cut.hasLineBreak))
      endTag(piece(begin, end, cut.hasLineBreak), cut.quoteSeen);
  }

  // Whether the buffer [begin, end) less its CR and LF bytes has "!" as its second byte
  // and no space as its first: its name starts with "!", a comment or a declaration,
  // which OnText reports.
  bool isDeclaration(std::size_t begin, std::size_t end, bool hasLineBreak) const {
    if (!hasLineBreak) return isCommentOrDeclaration(m_page.substr(begin, end - begin));
    int kept = 0;
    for (std::size_t i = begin; i < end; ++i) {
      const char c = m_page[i];
      if (c == '\r' || c == '\n') continue;
      if (++kept == 1 && c == ' ') return false;
      if (kept == 2) return c == '!';
    }
    return false;
  }

  // The buffer as the byte-at-a-time reading would have built it: the page's bytes from
  // `begin` to `end` without CR and LF.
  std::string_view piece(std::size_t begin, std::size_t end, bool hasLineBreak) {
    std::string_view span = m_page.substr(begin, end - begin);
    if (!hasLineBreak) return span;
    m_joined.clear();
    m_joined.reserve(span.size());
    std::size_t from = 0;
    for (std::size_t i = findAnyOf<'\r', '\n'>(span); i != std::string_view::npos;
         i = findAnyOf<'\r', '\n'>(span, i + 1)) {
      m_joined.append(span.data() + from, i - from);
      from = i + 1;
    }
    m_joined.append(span.data() + from, span.size() - from);
    return m_joined;
  }

  // The events are raised out of line: the scanning loop stays small enough to keep
  // more of its state in registers.
  [[gnu::noinline]] void emitText(std::string_view text) {
    if (m_parser.OnText) m_parser.OnText(m_parser, text);
  }

  // Whether the tag's name (up to the first space) starts with "!": exactly when the
  // buffer's second byte is "!" and its first no space.
  static bool isCommentOrDeclaration(std::string_view buffer) {
    return buffer.size() >= 2 && buffer[1] == '!' && buffer[0] != ' ';
  }

  // `buffer` ends with the ">" that closed it; `quoteSeen`: it holds a double quote.
  [[gnu::noinline]] void endTag(std::string_view buffer, bool quoteSeen) {
    if (TagTextReceiver* receiver = m_parser.tagTextReceiver()) {
      if (isCommentOrDeclaration(buffer)) {
        if (quoteSeen || !m_parser.quotedTextsOnly()) emitText(buffer);
        return;
      }
      receiver->onTagText(buffer, TriggerBits());
      return;
    }
    std::size_t nameEnd = findByte(buffer, ' ');
    if (nameEnd == std::string_view::npos) nameEnd = buffer.size() - 1;
    std::string_view name = nameEnd >= 1 ? buffer.substr(1, nameEnd - 1) : std::string_view{};
    if (!name.empty() && name.front() == '!') {
      if (quoteSeen || !m_parser.quotedTextsOnly()) emitText(buffer);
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
    const std::size_t selfClosingSlash = selfClosingSlashAfterQuote(buffer);
    for (std::size_t block = 0; block < buffer.size(); block += 16) {
      std::uint32_t mask = parameterMask(bytes + block, buffer.size() - block);
      // The self-closing mark is visited with the separators: it is neither quote.
      if (selfClosingSlash - block < 16) mask |= 1u << (selfClosingSlash - block);
      while (mask != 0) {
        const std::size_t i = block + static_cast<std::size_t>(lowestBit(mask));
        mask &= mask - 1;
        if (bytes[i] == '"') {
          quoted = !quoted;
          hasQuote = true;
        } else if (bytes[i] == '\'') {
          hasQuote = true;  // removed, but neither quotes nor separates
        } else if (!quoted) {
          if (i > paramStart) m_params.push_back(finishParameter(buffer.substr(paramStart, i - paramStart), hasQuote));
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
  std::vector<std::uint64_t>& m_triggerWords;  // the trigger masks of a reading with trigger bytes
  std::vector<std::string_view> m_params;
};

// The page is read in 64-byte blocks, one bit mask per byte class, and only "<" and ">"
// are visited one by one. Everything else about the current buffer (its double quotes,
// line breaks, trigger bytes) is read off the masks when a cut needs it, and whether a
// "<" stands inside double quotes comes from the running parity of the quote mask. The
// buffer is [start, the event) of the page less its CR and LF bytes. Only the first cut
// of a block needs what the buffer held before the block; the later ones find their whole
// buffer in the block's masks. The whole scan is inlined into one loop (runScan), so that
// its masks and positions stay in registers: its steps are named, not called.
template <bool kSkipsUntriggered, bool kQuotedTextsOnly>
class PieceCutter::BlockScan {
 public:
  BlockScan(PieceCutter& cutter, const unsigned char* page, std::size_t size)
      : m_cutter(cutter),
        m_reader(kSkipsUntriggered ? cutter.m_parser.tagTextTriggers() : nullptr,
                 kSkipsUntriggered ? std::string_view(cutter.m_parser.triggerPrecedingBytes()) : ""),
        m_refines(m_reader.refines()),
        m_page(page),
        m_start(page) {
    if constexpr (kSkipsUntriggered) {
      // The trigger masks, one word for each block and one more that TriggerBits may read
      // (bits past a tag's end do not count: the word need not be cleared).
      std::vector<std::uint64_t>& words = cutter.m_triggerWords;
      if (words.size() < size / kBlock + 2) words.resize(size / kBlock + 2);
      m_triggerWord = words.data();
    }
  }

  const BlockReader& reader() const { return m_reader; }

  // One block of the page with its masks.
  void take(const unsigned char* block, BlockMasks m) {
    if constexpr (kSkipsUntriggered) {
      if (m_refines) keepPrecededTriggers(block, m);
      *m_triggerWord++ = m.triggers;
    }
    if (m.events == 0) {
      holdWholeBlock(m);
      return;
    }
    cutBlock(block, m);
    if constexpr (kCollects) {
      if (m_next > m_cuts + (kCutCapacity - kBlock)) raiseCollected();
    }
  }

  // Raises the pieces still collected. Text after the last ">" is never reported.
  void finish() {
    if constexpr (kCollects) {
      if (m_next != m_cuts) raiseCollected();
    }
  }

 private:
  // Where every tag is raised, collecting the pieces first gains nothing: the scan raises
  // them itself.
  static constexpr bool kCollects = kSkipsUntriggered;

  // A block being cut at its events: bit i of `inQuotes` set when its byte i stands inside
  // double quotes, of `from` when it belongs to the current buffer; `events` are those
  // not visited yet.
  struct Cutting {
    const unsigned char* block;
    const BlockMasks& m;
    std::uint64_t parity;
    std::uint64_t inQuotes;
    std::uint64_t from;
    std::uint64_t events;
  };

  // A trigger byte counts only where a byte it must follow stands before it; there are few
  // trigger bytes, so the byte before each is looked up.
  void keepPrecededTriggers(const unsigned char* block, BlockMasks& m) const {
    for (std::uint64_t left = m.triggers; left != 0; left &= left - 1) {
      const int i = __builtin_ctzll(left);
      if (block + i == m_page || !m_reader.isPreceding(block[i - 1])) m.triggers &= ~(std::uint64_t{1} << i);
    }
  }

  // A block without "<" or ">" (a quarter of them, mostly text between tags): the buffer
  // takes it in whole.
  void holdWholeBlock(const BlockMasks& m) {
    m_heldQuote |= m.quotes;
    m_heldLineBreak |= m.lineBreaks;
    if constexpr (!kQuotedTextsOnly) m_heldOther |= ~m.lineBreaks;
    m_heldTrigger |= m.triggers;
    m_quotedAtBlockStart ^= 0 - static_cast<std::uint64_t>(__builtin_parityll(m.quotes));
  }

  // Cuts a block at its events; what follows the last cut goes on in the buffer.
  void cutBlock(const unsigned char* block, const BlockMasks& m) {
    // A ">" ends the quotes, so from there on the parity is counted afresh.
    const std::uint64_t parity = prefixParity(m.quotes);
    Cutting c{block, m, parity, parity ^ m_quotedAtBlockStart, ~std::uint64_t{0}, m.events};
    for (; c.events != 0; c.events &= c.events - 1) {
      if (visit<true>(c)) {
        c.events &= c.events - 1;
        break;
      }
    }
    for (; c.events != 0; c.events &= c.events - 1) visit<false>(c);
    m_heldQuote |= m.quotes & c.from;
    m_heldLineBreak |= m.lineBreaks & c.from;
    // Bits past the page's end count as other bytes, but only in the last block.
    if constexpr (!kQuotedTextsOnly) m_heldOther |= ~m.lineBreaks & c.from;
    if constexpr (kSkipsUntriggered) m_heldTrigger |= m.triggers & c.from;
    m_quotedAtBlockStart = 0 - (c.inQuotes >> 63);
  }

  // Visits the lowest event left; true when it cut the buffer. Only the first cut of a
  // block (kFirst) takes in what the buffer held before the block.
  template <bool kFirst>
  bool visit(Cutting& c) {
    const std::uint64_t bit = c.events & (0 - c.events);
    const std::uint64_t range = (bit - 1) & c.from;  // the buffer's bytes in this block
    const unsigned char* const at = c.block + __builtin_ctzll(c.events);
    const auto has = [&](std::uint64_t mask, std::uint64_t held) { return ((mask & range) | (kFirst ? held : 0)) != 0; };
    const bool lineBreak = has(c.m.lineBreaks, m_heldLineBreak);
    if (*at == '>') {  // always closes, also inside quotes
      addClosedTag(at, lineBreak, has(c.m.triggers, m_heldTrigger), has(c.m.quotes, m_heldQuote));
      c.inQuotes = (c.parity & bit) != 0 ? ~c.parity : c.parity;
      c.from = ~(bit | (bit - 1));
      m_start = at + 1;
    } else {
      if ((c.inQuotes & bit) != 0) return false;  // a "<" inside quotes
      // A text with a double quote holds a byte other than CR and LF.
      const bool hasOther = kQuotedTextsOnly || has(~c.m.lineBreaks, m_heldOther);
      if ((!kQuotedTextsOnly || has(c.m.quotes, m_heldQuote)) && hasOther)
        add({m_start, at, CutKind::Text, lineBreak, false});
      c.from = 0 - bit;
      m_start = at;
    }
    if constexpr (kFirst) m_heldQuote = m_heldLineBreak = m_heldOther = m_heldTrigger = 0;
    return true;
  }

  // The tag closed by the ">" at `at`: raised when it holds a counted trigger byte (when
  // only those are raised), else only as a comment or declaration, which on one line is
  // told right here.
  void addClosedTag(const unsigned char* at, bool hasLineBreak, bool hasTrigger, bool quoteSeen) {
    CutKind kind = CutKind::Tag;
    if (kSkipsUntriggered && !hasTrigger) {
      if (hasLineBreak)
        kind = CutKind::TagIfDeclaration;  // rare: decided when raised
      else if (!isCommentOrDeclaration(std::string_view(reinterpret_cast<const char*>(m_start),
                                                         static_cast<std::size_t>(at + 1 - m_start))))
        return;
    }
    add({m_start, at + 1, kind, hasLineBreak, quoteSeen});
  }

  void add(const Cut& cut) {
    if constexpr (kCollects)
      *m_next++ = cut;
    else
      m_cutter.raise(cut);
  }

  void raiseCollected() {
    m_cutter.raise(m_cuts, m_next);
    m_next = m_cuts;
  }

  PieceCutter& m_cutter;
  const BlockReader m_reader;
  const bool m_refines;  // a trigger byte counts only after one of some bytes
  const unsigned char* const m_page;
  const unsigned char* m_start;              // where the current buffer starts
  std::uint64_t m_quotedAtBlockStart = 0;    // all ones when the block starts inside double quotes
  // Not zero when the buffer held such bytes before the current block.
  std::uint64_t m_heldQuote = 0, m_heldLineBreak = 0, m_heldOther = 0, m_heldTrigger = 0;
  std::uint64_t* m_triggerWord = nullptr;    // the next block's trigger mask
  Cut m_cuts[kCollects ? kCutCapacity : 1];
  Cut* m_next = m_cuts;
};

void PieceCutter::run() {
  // A tag's text ends with its ">", so a ">" among the trigger bytes lets every tag through.
  const char* triggers = m_parser.tagTextTriggers();
  const bool skipsUntriggered =
      m_parser.wantsTagTexts() && m_parser.hasTagTextTriggers() && triggers[0] != '>' && triggers[1] != '>';
  if (skipsUntriggered)
    m_parser.quotedTextsOnly() ? scan<true, true>() : scan<true, false>();
  else
    m_parser.quotedTextsOnly() ? scan<false, true>() : scan<false, false>();
}

// The whole blocks, then the page's last bytes.
template <bool kSkipsUntriggered, bool kQuotedTextsOnly>
void PieceCutter::scan() {
  const auto* const page = reinterpret_cast<const unsigned char*>(m_page.data());
  const unsigned char* const pageEnd = page + m_page.size();
  BlockScan<kSkipsUntriggered, kQuotedTextsOnly> blocks(*this, page, m_page.size());
  const unsigned char* block = page;
  for (; pageEnd - block >= static_cast<std::ptrdiff_t>(kBlock); block += kBlock)
    blocks.take(block, blocks.reader().readWhole(block));
  if (block != pageEnd) blocks.take(block, blocks.reader().readPart(block, static_cast<std::size_t>(pageEnd - block)));
  blocks.finish();
}
// The scanning loop with everything but the events inlined, so that its constants and
// masks stay in registers.
[[gnu::flatten]] void runScan(PieceCutter& cutter) { cutter.run(); }

}  // namespace

std::size_t selfClosingSlashAfterQuote(std::string_view tagText) {
  const std::size_t size = tagText.size();
  if (size >= 3 && tagText[size - 1] == '>' && tagText[size - 2] == '/' &&
      (tagText[size - 3] == '"' || tagText[size - 3] == '\''))
    return size - 2;
  return std::string_view::npos;
}

void TCDSParser::Parse(std::string_view page) {
  if (page.empty()) return;
  // This parse takes the trigger masks' storage for itself: a handler may parse another
  // page with this tokenizer meanwhile.
  std::vector<std::uint64_t> triggerWords = std::move(m_triggerWords);
  PieceCutter cutter(*this, page, triggerWords);
  runScan(cutter);
  m_triggerWords = std::move(triggerWords);
}

Status TCDSParser::ParseFile(const std::string& path) {
  auto content = readWholeFile(path);
  if (!content) return content.error();
  Parse(*content);
  return Status::success();
}

}  // namespace korvex::analysis
