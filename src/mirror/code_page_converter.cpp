// Code page conversion through UTF-32 with substitution of what does not convert.
#include "mirror/code_page_converter.h"

#include <cerrno>

#include "mirror/code_page_table.h"

namespace korvex::mirror {

namespace {

constexpr char kReplacementCharacter[4] = {'\xFD', '\xFF', '\0', '\0'};  // U+FFFD, UTF-32LE
// Written in place of each character the target code page cannot hold.
constexpr char kDefaultCharacter = '?';

// The handles are kept as void*; this turns one back into the iconv_t that the calls need.
iconv_t rawHandle(void* handle) { return static_cast<iconv_t>(handle); }

}  // namespace

// Both directions go through UTF-32LE, so any two code pages that iconvNameOf names and iconv
// knows can be paired; an unknown one gives Unsupported, naming that code page's number.
Result<CodePageConverter> CodePageConverter::open(int sourceCodePage, int targetCodePage) {
  std::string source = iconvNameOf(sourceCodePage);
  std::string target = iconvNameOf(targetCodePage);
  iconv_t decoder = ::iconv_open("UTF-32LE", source.c_str());
  if (decoder == reinterpret_cast<iconv_t>(-1))
    return makeError(ErrorCode::Unsupported, "Code page cannot be converted",
                     std::to_string(sourceCodePage));
  IconvHandle decoderHandle(decoder);
  iconv_t encoder = ::iconv_open(target.c_str(), "UTF-32LE");
  if (encoder == reinterpret_cast<iconv_t>(-1))
    return makeError(ErrorCode::Unsupported, "Code page cannot be converted",
                     std::to_string(targetCodePage));
  return CodePageConverter(std::move(decoderHandle), IconvHandle(encoder));
}

// Fills m_unicode with the UTF-32LE form of text for encode to read. The call with no buffers
// first resets the state an earlier text left. Calls on one converter must not overlap.
void CodePageConverter::decode(std::string_view text) {
  ::iconv(rawHandle(m_decoder.get()), nullptr, nullptr, nullptr, nullptr);
  // Sized at four bytes per input byte plus slack: 10 input bytes get a 56-byte buffer.
  m_unicode.assign(text.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char* out = m_unicode.data();
  std::size_t outLeft = m_unicode.size();
  while (inLeft > 0) {
    std::size_t done = ::iconv(rawHandle(m_decoder.get()), &in, &inLeft, &out, &outLeft);
    if (done != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) {  // cannot happen with four bytes a byte, but stay safe
      std::size_t used = static_cast<std::size_t>(out - m_unicode.data());
      m_unicode.resize(m_unicode.size() * 2);
      out = m_unicode.data() + used;
      outLeft = m_unicode.size() - used;
      continue;
    }
    // An invalid or cut-off sequence: one replacement character for its first byte.
    if (outLeft < 4) {
      std::size_t used = static_cast<std::size_t>(out - m_unicode.data());
      m_unicode.resize(m_unicode.size() + 64);
      out = m_unicode.data() + used;
      outLeft = m_unicode.size() - used;
    }
    for (char c : kReplacementCharacter) *out++ = c;
    outLeft -= 4;
    // Only the first byte is skipped; the bytes after it are decoded again from there, so each of
    // them may add its own replacement.
    ++in;
    --inLeft;
  }
  m_unicode.resize(static_cast<std::size_t>(out - m_unicode.data()));
}

void CodePageConverter::encode(std::string& result) {
  ::iconv(rawHandle(m_encoder.get()), nullptr, nullptr, nullptr, nullptr);
  // Starts at one output byte per UTF-32 byte plus 16, four times what a single-byte target needs,
  // so such targets fit without growing.
  result.assign(m_unicode.size() + 16, '\0');
  char* in = m_unicode.data();
  std::size_t inLeft = m_unicode.size();
  char* out = result.data();
  std::size_t outLeft = result.size();
  auto grow = [&] {
    std::size_t used = static_cast<std::size_t>(out - result.data());
    result.resize(result.size() * 2 + 16);
    out = result.data() + used;
    outLeft = result.size() - used;
  };
  while (inLeft > 0) {
    std::size_t done = ::iconv(rawHandle(m_encoder.get()), &in, &inLeft, &out, &outLeft);
    if (done != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) {
      grow();
      continue;
    }
    // A character the target cannot hold.
    if (outLeft < 1) grow();
    *out++ = kDefaultCharacter;
    --outLeft;
    // One UTF-32 unit is four bytes, so this skips exactly the character that failed; a shorter
    // tail is skipped whole.
    std::size_t skip = inLeft < 4 ? inLeft : 4;
    in += skip;
    inLeft -= skip;
  }
  // Flush the encoder's shift state, if it has one.
  for (;;) {
    // A null input asks iconv to write its reset sequence; only E2BIG makes it grow the buffer and
    // retry.
    if (::iconv(rawHandle(m_encoder.get()), nullptr, nullptr, &out, &outLeft) !=
            static_cast<std::size_t>(-1) ||
        errno != E2BIG)
      break;
    grow();
  }
  result.resize(static_cast<std::size_t>(out - result.data()));
}

std::string CodePageConverter::convert(std::string_view text) {
  std::string result;
  // Empty input returns at once, without touching either handle's state.
  if (text.empty()) return result;
  decode(text);
  encode(result);
  return result;
}

}  // namespace korvex::mirror
