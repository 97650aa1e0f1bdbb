#include "shell/ui/display_text.h"

#include <iconv.h>

#include <cerrno>

#include <memory>

#include "settings/program_settings.h"

namespace korvex::shell {
namespace {

// Decodes a single-byte code page into UTF-8; every byte of these code pages maps to
// one character, so the conversion fails only for the few unassigned bytes.
std::string decodeSingleByte(std::string_view text, const char* codePage) {
  iconv_t cd = ::iconv_open("UTF-8//TRANSLIT", codePage);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(text);
  std::unique_ptr<void, int (*)(iconv_t)> owner(cd, ::iconv_close);
  std::string out;
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char buffer[1024];
  while (inLeft > 0) {
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    std::size_t done = ::iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    out.append(buffer, sizeof buffer - outLeft);
    if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
      out += "?";  // an unassigned byte
      ++in;
      --inLeft;
    }
  }
  return out;
}

}  // namespace

QString displayText(std::string_view text, std::string_view languageName) {
  QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
  QString utf8 = QString::fromUtf8(bytes);
  if (utf8.toUtf8() == bytes) return utf8;
  const char* codePage = languageName == settings::kLanguageRussian ? "CP1251" : "CP1252";
  return QString::fromStdString(decodeSingleByte(text, codePage));
}

std::string coreText(const QString& text) { return text.toStdString(); }

}  // namespace korvex::shell
