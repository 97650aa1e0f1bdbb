// The program-wide preferences in the ini file korvex.ini. Nothing is cached: every read
// opens the file at the moment the value is needed, so a change takes effect at once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "settings/program_paths.h"

namespace korvex::settings {

// Section names of the ini file. Most hold the single key kParam.
inline constexpr std::string_view kParam = "param";
inline constexpr std::string_view kSavePositionAndSize = "save position and size";
inline constexpr std::string_view kFormLeft = "form_left";
inline constexpr std::string_view kFormTop = "form_top";
inline constexpr std::string_view kFormWidth = "form_width";
inline constexpr std::string_view kFormHeight = "form_height";
inline constexpr std::string_view kMinimizeInTray = "minimize in tray";
inline constexpr std::string_view kShowBuffer = "show buffer";
inline constexpr std::string_view kFormStayOnTop = "form stay on top";
inline constexpr std::string_view kNoStartTwoCopy = "nostart two copy";
inline constexpr std::string_view kStartWindow = "start window";
inline constexpr std::string_view kMakeProjectBackup = "make project backup";
inline constexpr std::string_view kShowStat = "show stat";
inline constexpr std::string_view kShowInfoAfterPower = "show info after power";
inline constexpr std::string_view kOpenFolderWithZip = "open folder with zip";
inline constexpr std::string_view kAutoUpdate = "autoupdate";
inline constexpr std::string_view kSaveInternetSettings = "save internet settings";
inline constexpr std::string_view kViewIntBrowser = "view int browser";
inline constexpr std::string_view kDelimites = "delimites";
inline constexpr std::string_view kDiskSpace = "disk space";
inline constexpr std::string_view kFilesMore = "files more";
inline constexpr std::string_view kPathToProjects = "path to projects";
inline constexpr std::string_view kExePath = "exepath";
inline constexpr std::string_view kLanguage = "language";
// Fast dispatch: every idle stream gets an entry at each tick, and a finished stream is
// collected and refilled at once instead of at the next tick.
inline constexpr std::string_view kFastDispatch = "fast dispatch";
// HTTPS: the PEM file of the certificate authorities trusted in place of the system's
// store (a company proxy's own authority); empty or missing for the system's store.
inline constexpr std::string_view kCertificates = "certificates";
inline constexpr std::string_view kCaFile = "ca file";

// Keys of the section kSaveInternetSettings (the connection settings).
inline constexpr std::string_view kActiveConnect = "active connect";
inline constexpr std::string_view kOldConnect = "old connect";
inline constexpr std::string_view kPerebor = "perebor";
inline constexpr std::string_view kRazmPerebor = "razm_perebor";
inline constexpr std::string_view kPereborEntryPrefix = "perebor#";
inline constexpr std::string_view kDialBetween = "dial between";
inline constexpr std::string_view kDialKol = "dial kol";
inline constexpr std::string_view kCancelAutoping = "cancel autoping";
inline constexpr std::string_view kProxy = "proxy";
inline constexpr std::string_view kProxyName = "proxy name";
inline constexpr std::string_view kProxyPort = "proxy port";
inline constexpr std::string_view kProxyLogin = "proxy login";
inline constexpr std::string_view kProxyPassword = "proxy password";

// "active connect" when the machine is already online and nothing is dialled.
inline constexpr std::string_view kExistingConnection = "#";

// Interface language names as stored under kLanguage.
inline constexpr std::string_view kLanguageRussian = "russian";
inline constexpr std::string_view kLanguageEnglish = "english";
inline constexpr std::string_view kLanguageGerman = "german";

// One value to write: section, key and text.
struct SettingValue {
  std::string_view section;
  std::string_view key;
  std::string_view value;
};

class ProgramSettings {
 public:
  explicit ProgramSettings(std::string iniPath);

  const std::string& path() const { return m_path; }

  // Reads open the file each time. A missing file, section or key reads as "", false or
  // `fallback`; so does a file that cannot be read. Names compare without regard to case.
  std::string readText(std::string_view section, std::string_view key = kParam) const;
  // True when the value is a whole number other than 0 ("1" as written by the program).
  bool readFlag(std::string_view section, std::string_view key = kParam) const;
  // The value as a decimal number; `fallback` when missing or not a whole number.
  std::int64_t readNumber(std::string_view section, std::string_view key = kParam, std::int64_t fallback = 0) const;

  // Writes one value, keeping every other line of the file as it was; creates the file
  // (and its folder) when missing. The file is replaced atomically and kept private
  // (mode 0600: it may hold proxy credentials). Errors: Io; Refused for names or values
  // holding a line break, names holding "[", "]" or "=", empty names.
  Status writeText(std::string_view section, std::string_view key, std::string_view value);
  Status writeFlag(std::string_view section, std::string_view key, bool value);
  Status writeNumber(std::string_view section, std::string_view key, std::int64_t value);
  // Writes several values in one replacement of the file: all of them or none.
  Status writeTexts(const std::vector<SettingValue>& values);

  bool exists() const;

  // When the file does not exist, writes it whole with every first-start value: the
  // language "russian" for a Russian locale, else "english", and the recent-project
  // slots holding that language's absent text. An existing file is left untouched.
  Status writeFirstStartValues(const ProgramPaths& paths, bool russianLocale);

 private:
  std::string m_path;
};

// True when the user's locale (LC_ALL, LC_MESSAGES, LANG, in that order) is Russian.
bool isRussianLocale(const EnvironmentLookup& environment);

}  // namespace korvex::settings
