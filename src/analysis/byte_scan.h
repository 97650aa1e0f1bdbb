// Searches in short texts (tags, links, addresses) without a library call per search:
// 16 bytes at a time where SSE2 is there, byte by byte elsewhere. Same answers as the
// std::string_view searches they stand in for.
#pragma once

// The page analysis has two roads, chosen when it is compiled: 16-byte compares where the
// processor has SSE2 (every x86-64 processor), a plain loop over the bytes elsewhere.
// KORVEX_PORTABLE_SCAN takes the plain loop on any processor, so that it is built and
// tested on x86-64 too. Both roads give the same answers.
#if defined(__SSE2__) && !defined(KORVEX_PORTABLE_SCAN)
#define KORVEX_SCAN_SSE2 1
#endif

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "common/text.h"

#if defined(KORVEX_SCAN_SSE2)
#include <emmintrin.h>
#endif

namespace korvex::analysis {

#if defined(KORVEX_SCAN_SSE2)
// A text of fewer than 16 bytes as a block, zero bytes after it, never read past its end.
// Put together in registers: a block loaded from bytes just written one word at a time
// would wait for the writes to land.
inline __m128i loadShortBlock(const char* data, std::size_t size) {
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  if (size >= 8) {
    std::uint64_t tail;
    std::memcpy(&low, data, 8);
    std::memcpy(&tail, data + size - 8, 8);  // the last 8 bytes; the first 16 - size are in `low`
    if (size > 8) high = tail >> (8 * (16 - size));
  } else if (size >= 4) {
    std::uint32_t head;
    std::uint32_t tail;
    std::memcpy(&head, data, 4);
    std::memcpy(&tail, data + size - 4, 4);  // overlaps `head` with the same bytes
    low = head | (std::uint64_t{tail} << (8 * (size - 4)));
  } else {
    for (std::size_t i = 0; i < size; ++i) low |= std::uint64_t{static_cast<unsigned char>(data[i])} << (8 * i);
  }
  return _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low));
}

// Calls mark(block, drop, at) for blocks that cover a text of at most 64 bytes, each byte
// once: the bytes of `block` from index `drop` on are text[at], text[at + 1] ... (a short
// text is padded with zero bytes).
template <typename Mark>
inline void markBlocks(std::string_view text, Mark&& mark) {
  const std::size_t size = text.size();
  const char* const data = text.data();
  if (size < 16) {
    mark(loadShortBlock(data, size), 0u, std::size_t{0});
    return;
  }
  std::size_t at = 0;
  for (; at + 16 <= size; at += 16) mark(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at)), 0u, at);
  // The last bytes: the block that ends with the text, less what was marked already.
  if (at < size)
    mark(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + size - 16)), static_cast<unsigned>(at - (size - 16)),
         at);
}

// The bytes of a block (given as markBlocks gives it) that are one of Cs, as bits of the
// text.
template <char... Cs>
inline std::uint64_t blockBits(__m128i block, unsigned drop, std::size_t at) {
  __m128i hits = _mm_setzero_si128();
  ((hits = _mm_or_si128(hits, _mm_cmpeq_epi8(block, _mm_set1_epi8(Cs)))), ...);
  return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hits)) >> drop) << at;
}
#endif

// `text` written at `to` (no more than its own bytes), without a library call.
inline void copyShortText(char* to, std::string_view text) {
  const std::size_t size = text.size();
  const char* from = text.data();
#if defined(KORVEX_SCAN_SSE2)
  if (size >= 16) {
    for (std::size_t at = 0; at + 16 <= size; at += 16)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + size - 16),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + size - 16)));
    return;
  }
  // Two overlapping moves cover 8 to 15 (4 to 7) bytes.
  if (size >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + size - 8, from + size - 8, 8);
  } else if (size >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + size - 4, from + size - 4, 4);
  } else {
    for (std::size_t i = 0; i < size; ++i) to[i] = from[i];
  }
#else
  std::memcpy(to, from, size);
#endif
}

// Bit i set when text[at + i] == a and text[at + i + 1] == b, for the 16 positions from
// `at` (positions whose pair would pass the end of the text never match).
inline std::uint32_t pairMask(std::string_view text, std::size_t at, char a, char b) {
  const std::size_t available = text.size() - at;
#if defined(KORVEX_SCAN_SSE2)
  if (available >= 17) {
    const char* source = text.data() + at;
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 1));
    const __m128i m = _mm_and_si128(_mm_cmpeq_epi8(first, _mm_set1_epi8(a)), _mm_cmpeq_epi8(second, _mm_set1_epi8(b)));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(m));
  }
  if (text.size() >= 17) {
    // The last 17 bytes of the text, shifted to start at `at`.
    const std::size_t base = text.size() - 17;
    return pairMask(text, base, a, b) >> (at - base);
  }
#endif
  // The last pairs of a short text.
  std::uint32_t mask = 0;
  for (std::size_t i = 0; i < 16 && i + 1 < available; ++i)
    if (text[at + i] == a && text[at + i + 1] == b) mask |= 1u << i;
  return mask;
}

// Bit i set when text[at + i] with the bits of kSet set is `c`, for the 16 positions
// from `at` (none past the end).
template <char kSet>
inline std::uint32_t maskOfByteWith(std::string_view text, std::size_t at, char c) {
  const std::size_t available = text.size() - at;
#if defined(KORVEX_SCAN_SSE2)
  if (available >= 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    if constexpr (kSet != 0) v = _mm_or_si128(v, _mm_set1_epi8(kSet));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c))));
  }
  if (text.size() >= 16) {
    // The last 16 bytes of the text, shifted to start at `at`.
    const std::size_t base = text.size() - 16;
    return maskOfByteWith<kSet>(text, base, c) >> (at - base);
  }
#endif
  std::uint32_t mask = 0;
  for (std::size_t i = 0; i < 16 && i < available; ++i)
    if ((text[at + i] | kSet) == c) mask |= 1u << i;
  return mask;
}

// Bit i set when text[at + i] == c, for the 16 positions from `at` (none past the end).
inline std::uint32_t byteMask(std::string_view text, std::size_t at, char c) {
  return maskOfByteWith<0>(text, at, c);
}

// Bit i set when text[at + i] with bit 5 set is `c` (for a lower-case letter: the letter
// in either case), for the 16 positions from `at` (none past the end).
inline std::uint32_t foldedMask(std::string_view text, std::size_t at, char c) {
  return maskOfByteWith<0x20>(text, at, c);
}

// Bit i set when text[at + i] is one of the bytes Cs, for the 16 positions from `at`
// (none past the end).
template <char... Cs>
inline std::uint32_t anyOfMask(std::string_view text, std::size_t at) {
  const std::size_t available = text.size() - at;
#if defined(KORVEX_SCAN_SSE2)
  if (available >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    __m128i m = _mm_setzero_si128();
    ((m = _mm_or_si128(m, _mm_cmpeq_epi8(v, _mm_set1_epi8(Cs)))), ...);
    return static_cast<std::uint32_t>(_mm_movemask_epi8(m));
  }
  if (text.size() >= 16) {
    const std::size_t base = text.size() - 16;
    return anyOfMask<Cs...>(text, base) >> (at - base);
  }
#endif
  std::uint32_t mask = 0;
  for (std::size_t i = 0; i < 16 && i < available; ++i)
    if (((text[at + i] == Cs) || ...)) mask |= 1u << i;
  return mask;
}

// Whether c is a control byte or a space (0 to 32) or one of the bytes Cs.
template <char... Cs>
inline bool isBlankOrAnyOf(char c) {
  return static_cast<unsigned char>(c) <= 0x20 || ((c == Cs) || ...);
}

#if defined(KORVEX_SCAN_SSE2)
// Bit i set when byte i of `v` is a control byte or a space or one of the bytes Cs.
template <char... Cs>
inline std::uint32_t blankOrAnyOfMask(__m128i v) {
  __m128i m = _mm_cmpeq_epi8(_mm_max_epu8(v, _mm_set1_epi8(0x20)), _mm_set1_epi8(0x20));
  ((m = _mm_or_si128(m, _mm_cmpeq_epi8(v, _mm_set1_epi8(Cs)))), ...);
  return static_cast<std::uint32_t>(_mm_movemask_epi8(m));
}
#endif

// Bit i set when text[at + i] is a control byte or a space or one of the bytes Cs, for
// the 16 positions from `at` (none past the end).
template <char... Cs>
inline std::uint32_t blankOrAnyOfMask(std::string_view text, std::size_t at) {
  const std::size_t available = text.size() - at;
#if defined(KORVEX_SCAN_SSE2)
  if (available >= 16)
    return blankOrAnyOfMask<Cs...>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at)));
  if (text.size() >= 16) {
    const std::size_t base = text.size() - 16;
    return blankOrAnyOfMask<Cs...>(text, base) >> (at - base);
  }
#endif
  std::uint32_t mask = 0;
  for (std::size_t i = 0; i < 16 && i < available; ++i)
    if (isBlankOrAnyOf<Cs...>(text[at + i])) mask |= 1u << i;
  return mask;
}

// text.find(word) with each byte of the text taken with bit 5 set. For a word of
// lower-case letters, ":", "/" and "=" in a text without control bytes and spaces this is
// a search that ignores the letters' case: only an upper-case letter turns into another
// byte of the word.
inline std::size_t findFoldedWord(std::string_view text, std::string_view word) {
  if (word.empty() || word.size() > text.size()) return word.empty() ? 0 : std::string_view::npos;
  const std::size_t last = text.size() - word.size();  // where the word may start at most
  for (std::size_t block = 0; block <= last; block += 16) {
    std::uint32_t candidates = foldedMask(text, block, word[0]);
    while (candidates != 0) {
      const std::size_t at = block + static_cast<std::size_t>(__builtin_ctz(candidates));
      candidates &= candidates - 1;
      if (at > last) return std::string_view::npos;
      std::size_t k = 1;
      while (k < word.size() && (text[at + k] | 0x20) == word[k]) ++k;
      if (k == word.size()) return at;
    }
  }
  return std::string_view::npos;
}

// Where the first control byte, space or byte of Cs stands at or after `from`; npos if
// nowhere.
template <char... Cs>
inline std::size_t findBlankOrAnyOf(std::string_view text, std::size_t from = 0) {
  for (std::size_t at = from; at < text.size(); at += 16) {
    const std::uint32_t mask = blankOrAnyOfMask<Cs...>(text, at);
    if (mask != 0) return at + static_cast<std::size_t>(__builtin_ctz(mask));
  }
  return std::string_view::npos;
}

// Where the first of the bytes Cs stands at or after `from`; npos if nowhere.
template <char... Cs>
inline std::size_t findAnyOf(std::string_view text, std::size_t from = 0) {
  for (std::size_t at = from; at < text.size(); at += 16) {
    const std::uint32_t mask = anyOfMask<Cs...>(text, at);
    if (mask != 0) return at + static_cast<std::size_t>(__builtin_ctz(mask));
  }
  return std::string_view::npos;
}

// Where the two bytes `a` `b` first stand side by side at or after `from`; npos if nowhere.
inline std::size_t findPair(std::string_view text, char a, char b, std::size_t from = 0) {
  for (std::size_t at = from; at + 1 < text.size(); at += 16) {
    const std::uint32_t mask = pairMask(text, at, a, b);
    if (mask != 0) return at + static_cast<std::size_t>(__builtin_ctz(mask));
  }
  return std::string_view::npos;
}

// text.find(word, from) for a word of two bytes or more.
inline std::size_t findWord(std::string_view text, std::string_view word, std::size_t from = 0) {
  if (word.size() > text.size()) return std::string_view::npos;
  const std::size_t last = text.size() - word.size();
  for (std::size_t at = from; at <= last; at += 16) {
    std::uint32_t mask = pairMask(text, at, word[0], word[1]);
    while (mask != 0) {
      const std::size_t i = at + static_cast<std::size_t>(__builtin_ctz(mask));
      mask &= mask - 1;
      if (i > last) return std::string_view::npos;
      std::size_t k = 2;
      while (k < word.size() && text[i + k] == word[k]) ++k;
      if (k == word.size()) return i;
    }
  }
  return std::string_view::npos;
}

// text.find(c, from), inline.
inline std::size_t findByte(std::string_view text, char c, std::size_t from = 0) {
  for (std::size_t at = from; at < text.size(); at += 16) {
    const std::uint32_t mask = byteMask(text, at, c);
    if (mask != 0) return at + static_cast<std::size_t>(__builtin_ctz(mask));
  }
  return std::string_view::npos;
}

// text.rfind(c), inline: the text is searched 16 bytes at a time from its end.
inline std::size_t findLastByte(std::string_view text, char c) {
  std::size_t end = text.size();
  while (end > 0) {
    const std::size_t at = end >= 16 ? end - 16 : 0;
    const std::size_t count = end - at;
    std::uint32_t mask = byteMask(text, at, c);
    if (count < 16) mask &= (1u << count) - 1;
    if (mask != 0) return at + static_cast<std::size_t>(31 - __builtin_clz(mask));
    end = at;
  }
  return std::string_view::npos;
}


// --- Texts with room after them ---------------------------------------------------------
// A lower-cased copy made by lowerIntoStorage is followed in its storage by kPadding
// more bytes, so the searches below load 16 bytes at a time from anywhere inside it.

// What such copies hold in storage after their text.
constexpr std::size_t kPadding = 16;

#if defined(KORVEX_SCAN_SSE2)
inline void lower16(const char* from, char* to) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  const __m128i upper = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('A' - 1)), _mm_cmplt_epi8(v, _mm_set1_epi8('Z' + 1)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_add_epi8(v, _mm_and_si128(upper, _mm_set1_epi8(0x20))));
}
#endif

// `text` lower-cased into `storage` (grown as needed, never shrunk; kPadding bytes or more
// stay after the text), 16 bytes at a time.
inline std::string_view lowerIntoStorage(std::string_view text, std::string& storage) {
  if (storage.size() < text.size() + kPadding) storage.resize(text.size() + kPadding);
  char* out = storage.data();
  std::size_t i = 0;
#if defined(KORVEX_SCAN_SSE2)
  if (text.size() >= 16) {
    for (; i + 16 <= text.size(); i += 16) lower16(text.data() + i, out + i);
    if (i < text.size()) lower16(text.data() + text.size() - 16, out + text.size() - 16);  // the last, overlapping
    i = text.size();
  }
#endif
  for (; i < text.size(); ++i) out[i] = asciiLower(text[i]);
  return std::string_view(out, text.size());
}

// The searches never take the bytes after the text for its own.

#if defined(KORVEX_SCAN_SSE2)
inline std::uint32_t paddedBytes(std::string_view text, std::size_t at, __m128i c) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
  return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, c)));
}
#endif

// The positions from `at` on that lie in the text, as bits.
inline std::uint32_t inText(std::string_view text, std::size_t at) {
  return text.size() - at >= 16 ? 0xFFFFu : (1u << (text.size() - at)) - 1;
}

// text.find(word) for a word of two bytes or more.
inline std::size_t paddedFindWord(std::string_view text, std::string_view word) {
#if defined(KORVEX_SCAN_SSE2)
  if (word.size() > text.size()) return std::string_view::npos;
  const std::size_t last = text.size() - word.size();
  const __m128i first = _mm_set1_epi8(word[0]);
  const __m128i second = _mm_set1_epi8(word[1]);
  for (std::size_t at = 0; at <= last; at += 16) {
    std::uint32_t mask = paddedBytes(text, at, first) & paddedBytes(text, at + 1, second);
    if (last - at < 15) mask &= (2u << (last - at)) - 1;  // a match must start at or before `last`
    while (mask != 0) {
      const std::size_t i = at + static_cast<std::size_t>(__builtin_ctz(mask));
      mask &= mask - 1;
      std::size_t k = 2;
      while (k < word.size() && text[i + k] == word[k]) ++k;
      if (k == word.size()) return i;
    }
  }
  return std::string_view::npos;
#else
  return findWord(text, word);
#endif
}

// Whether the text holds one of the bytes Cs.
template <char... Cs>
inline bool paddedHasAnyOf(std::string_view text) {
#if defined(KORVEX_SCAN_SSE2)
  for (std::size_t at = 0; at < text.size(); at += 16)
    if (((paddedBytes(text, at, _mm_set1_epi8(Cs)) | ...) & inText(text, at)) != 0) return true;
  return false;
#else
  return findAnyOf<Cs...>(text) != std::string_view::npos;
#endif
}

// text.rfind(c).
inline std::size_t paddedFindLast(std::string_view text, char c) {
#if defined(KORVEX_SCAN_SSE2)
  std::size_t found = std::string_view::npos;
  for (std::size_t at = 0; at < text.size(); at += 16) {
    const std::uint32_t mask = paddedBytes(text, at, _mm_set1_epi8(c)) & inText(text, at);
    if (mask != 0) found = at + static_cast<std::size_t>(31 - __builtin_clz(mask));
  }
  return found;
#else
  return findLastByte(text, c);
#endif
}

}  // namespace korvex::analysis
