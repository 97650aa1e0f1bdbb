// Converting 8-bit text from one code page to another through Unicode, with iconv.
// Bytes the source cannot decode become U+FFFD; characters the target cannot hold
// become "?", as the platform's own conversion functions substitute them by default.
#pragma once

#include <iconv.h>

#include <memory>
#include <string>
#include <string_view>

#include "common/result.h"

namespace korvex::mirror {

class CodePageConverter {
 public:
  // Opens the conversion from `sourceCodePage` to `targetCodePage` (Windows numbers, see
  // iconvNameOf). Errors: Unsupported when iconv cannot convert one of them.
  static Result<CodePageConverter> open(int sourceCodePage, int targetCodePage);

  // Converts one piece of text that holds no line end. Not thread-safe: one converter
  // per thread.
  std::string convert(std::string_view text);

 private:
  struct IconvCloser {
    void operator()(void* handle) const { ::iconv_close(static_cast<iconv_t>(handle)); }
  };
  using IconvHandle = std::unique_ptr<void, IconvCloser>;

  CodePageConverter(IconvHandle decoder, IconvHandle encoder)
      : m_decoder(std::move(decoder)), m_encoder(std::move(encoder)) {}

  void decode(std::string_view text);
  void encode(std::string& out);

  IconvHandle m_decoder;  // source code page -> UTF-32LE
  IconvHandle m_encoder;  // UTF-32LE -> target code page
  std::string m_unicode;  // UTF-32LE of the text being converted
};

}  // namespace korvex::mirror
