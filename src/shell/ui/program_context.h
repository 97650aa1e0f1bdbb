// What the desktop program holds for its whole life: its folders, the settings file, the
// interface language, the password protection and the dial-up layer.
#pragma once

#include <memory>
#include <string>

#include "common/text_lookup.h"
#include "net/nmcli_dialler.h"
#include "settings/language_table.h"
#include "settings/password_protection.h"
#include "settings/program_paths.h"
#include "settings/program_settings.h"

namespace korvex::shell {

inline constexpr const char* kProgramTitle = "Korvex ver 3.27";

struct ProgramContext {
  explicit ProgramContext(settings::ProgramPaths programPaths, std::string keyFilePath)
      : paths(std::move(programPaths)), settings(paths.iniPath), protector(std::move(keyFilePath)) {}

  // Language entry section:index, 8-bit as in the language file.
  TextLookup text() const {
    return [this](int section, int index) { return language.entry(section, index); };
  }

  settings::ProgramPaths paths;
  settings::ProgramSettings settings;
  settings::LanguageTable language;
  settings::PasswordProtector protector;
  std::string languageName;  // "russian", "english" or "german"
  // The dial-up layer (NetworkManager); tests put a fake here before the window is made.
  std::unique_ptr<net::Dialler> dialler = std::make_unique<net::NmcliDialler>();
};

}  // namespace korvex::shell
