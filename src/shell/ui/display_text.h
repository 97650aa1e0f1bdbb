// Converting the core's 8-bit texts into QString at the window's edge, and back for
// paths the user chose.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace korvex::shell {

// Valid UTF-8 is shown as UTF-8 (paths, addresses, what the user typed); other bytes are
// read in the code page of the interface language's file (Windows-1251 for Russian,
// Windows-1252 for German and English).
QString displayText(std::string_view text, std::string_view languageName);

// A QString for the core: file paths and typed text are UTF-8.
std::string coreText(const QString& text);

}  // namespace korvex::shell
