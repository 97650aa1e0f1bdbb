// Reading and writing single values of korvex.ini, and the file a first start writes.
#include "settings/program_settings.h"

#include <filesystem>
#include <system_error>

#include "common/file_io.h"
#include "common/text.h"
#include "settings/ini_document.h"
#include "settings/recent_projects.h"

namespace korvex::settings {
namespace {

// Owner-only read and write, because the file may hold proxy credentials.
constexpr unsigned kIniFileMode = 0600;

bool hasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// A "[" or "]" could make a name read back as a header, and an "=" in a key would move the split
// point when the line is read.
Status checkName(std::string_view name, std::string_view forbidden, const std::string& path) {
  if (name.empty() || hasLineBreak(name) || name.find_first_of(forbidden) != std::string_view::npos)
    return makeError(ErrorCode::Refused, "Invalid settings name \"" + std::string(name) + "\"", path);
  return Status::success();
}

Status ensureFolder(const std::string& path) {
  // Only the settings file's own folder is needed; create_directories builds every missing level
  // above it.
  std::string folder = parentFolder(path);
  if (folderExists(folder)) return Status::success();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return makeError(ErrorCode::Io, "Cannot create folder (" + ec.message() + ")", folder);
  return Status::success();
}

// The document as it is on disk; an empty one when the file does not exist.
Result<IniDocument> loadDocument(const std::string& path) {
  // A missing file is an empty document, so a first write creates it; other read failures are
  // passed on.
  if (!fileExists(path)) return IniDocument();
  auto text = readWholeFile(path);
  if (!text) return text.error();
  return IniDocument::parse(*text);
}

}  // namespace

ProgramSettings::ProgramSettings(std::string iniPath) : m_path(std::move(iniPath)) {}

std::string ProgramSettings::readText(std::string_view section, std::string_view key) const {
  auto doc = loadDocument(m_path);
  // Any load error reads as an empty text, the same as a missing key.
  if (!doc) return {};
  return doc->value(section, key).value_or(std::string());
}

bool ProgramSettings::readFlag(std::string_view section, std::string_view key) const {
  // Any number other than 0 is true, "2" and "-1" included; a text such as "yes" is not a number,
  // falls back to 0 and reads false.
  return readNumber(section, key, 0) != 0;
}

std::int64_t ProgramSettings::readNumber(std::string_view section, std::string_view key, std::int64_t fallback) const {
  auto doc = loadDocument(m_path);
  if (!doc) return fallback;
  auto value = doc->value(section, key);
  if (!value) return fallback;
  return parseDecimal(*value).value_or(fallback);
}

Status ProgramSettings::writeText(std::string_view section, std::string_view key, std::string_view value) {
  return writeTexts({{section, key, value}});
}

Status ProgramSettings::writeTexts(const std::vector<SettingValue>& values) {
  // Every name and value is checked before the file is read, so one bad entry leaves the file
  // unchanged.
  for (const auto& v : values) {
    if (auto s = checkName(v.section, "[]", m_path); !s) return s;
    if (auto s = checkName(v.key, "[]=", m_path); !s) return s;
    if (hasLineBreak(v.value)) return makeError(ErrorCode::Refused, "A settings value cannot hold a line break", m_path);
  }
  auto doc = loadDocument(m_path);
  if (!doc) return doc.error();
  // Applied in order, so two entries for the same section and key leave the later value.
  for (const auto& v : values) doc->setValue(v.section, v.key, v.value);
  if (auto s = ensureFolder(m_path); !s) return s;
  // The whole document is written back, every line ended by CR LF.
  return writeFileAtomically(m_path, doc->text(), kIniFileMode);
}

Status ProgramSettings::writeFlag(std::string_view section, std::string_view key, bool value) {
  return writeText(section, key, value ? "1" : "0");
}

Status ProgramSettings::writeNumber(std::string_view section, std::string_view key, std::int64_t value) {
  // A negative number is written with its sign, e.g. -5 as "-5".
  return writeText(section, key, std::to_string(value));
}

bool ProgramSettings::exists() const { return fileExists(m_path); }

Status ProgramSettings::writeFirstStartValues(const ProgramPaths& paths, bool russianLocale) {
  // An existing file is neither checked nor completed.
  if (exists()) return Status::success();
  // These two come from the environment and go into the file unchanged, unlike the constant values
  // below.
  for (const std::string* path : {&paths.downloadDir, &paths.executablePath})
    if (hasLineBreak(*path)) return makeError(ErrorCode::Refused, "A settings value cannot hold a line break", *path);
  std::string_view language = russianLocale ? kLanguageRussian : kLanguageEnglish;
  IniDocument doc;
  // Each call adds a header and its "param" key; appendKey calls placed between calls add their
  // keys to the section appended last, because the document is built in file order.
  auto param = [&doc](std::string_view section, std::string_view value) {
    doc.appendSection(section);
    doc.appendKey(kParam, value);
  };
  // "nostart two copy" leads; the other flags follow in their usual order.
  param(kNoStartTwoCopy, "1");
  param(kSavePositionAndSize, "0");
  // The window position and size keys go under "save position and size".
  for (auto key : {kFormLeft, kFormTop, kFormWidth, kFormHeight}) doc.appendKey(key, "0");
  param(kMinimizeInTray, "1");
  param(kShowBuffer, "1");
  param(kFormStayOnTop, "0");
  param(kStartWindow, "1");
  param(kMakeProjectBackup, "1");
  param(kShowStat, "1");
  param(kShowInfoAfterPower, "1");
  param(kOpenFolderWithZip, "1");
  param(kAutoUpdate, "1");
  // Connection settings: stored in the file, and the machine counts as already online.
  param(kSaveInternetSettings, "1");
  // These keys follow "save internet settings" and so belong to that section.
  doc.appendKey(kActiveConnect, kExistingConnection);
  doc.appendKey(kOldConnect, "");
  doc.appendKey(kPerebor, "0");
  doc.appendKey(kRazmPerebor, "0");
  doc.appendKey(kDialBetween, "5");
  doc.appendKey(kDialKol, "10");
  doc.appendKey(kCancelAutoping, "0");
  doc.appendKey(kProxy, "0");
  doc.appendKey(kProxyName, "");
  doc.appendKey(kProxyPort, "0");
  doc.appendKey(kProxyLogin, "");
  doc.appendKey(kProxyPassword, "");
  param(kViewIntBrowser, "1");
  // This section holds two keys and no "param".
  doc.appendSection(kDelimites);
  doc.appendKey(kDiskSpace, "100");
  doc.appendKey(kFilesMore, "1000");
  param(kPathToProjects, paths.downloadDir);
  param(kExePath, paths.executablePath);
  param(kLanguage, language);
  param(kFastDispatch, "0");
  // Each recent-project slot gets its own section, holding the chosen language's absent text.
  for (int slot = 1; slot <= kRecentProjectSlots; ++slot)
    param(recentProjectSection(slot), absentProjectText(language));

  // Nothing touches the disk until the document is complete, and it is then written in one atomic
  // replacement.
  if (auto s = ensureFolder(m_path); !s) return s;
  return writeFileAtomically(m_path, doc.text(), kIniFileMode);
}

bool isRussianLocale(const EnvironmentLookup& environment) {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    // The first variable that is set and not empty decides: LC_ALL="C" with LANG="ru_RU.UTF-8"
    // gives false.
    auto value = environment(name);
    if (!value || value->empty()) continue;
    std::string lower = toLowerAscii(*value);
    // Compared in lower case, so "RU_RU.UTF-8" counts as Russian.
    return lower.starts_with("ru") || lower.starts_with("russian");
  }
  return false;
}

}  // namespace korvex::settings
