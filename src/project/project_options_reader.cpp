#include "project/project_options_reader.h"

#include "common/text.h"
#include "project/project_file.h"
#include "project/project_settings.h"

namespace korvex::project {

Result<ProjectFileOptions> readProjectOptions(const std::string& path, const settings::PasswordProtector& protector) {
  auto reader = ProjectFileReader::bind(path);
  if (!reader) return reader.error();
  auto value = [&](std::string_view section, std::string_view key) { return reader->lookup(section, key).value; };
  auto isOne = [&](std::string_view section, std::string_view key) { return value(section, key) == "1"; };
  auto notZero = [&](std::string_view section, std::string_view key) { return value(section, key) != "0"; };
  std::string badNumber;
  auto number = [&](std::string_view section, std::string_view key, std::int64_t missing) -> std::int64_t {
    KeyLookup found = reader->lookup(section, key);
    if (!found.found() || found.value.empty()) return missing;
    auto n = parseDecimal(found.value);
    if (!n) badNumber = "[" + std::string(section) + "] " + std::string(key) + "=" + found.value;
    return n.value_or(missing);
  };

  ProjectFileOptions read;
  ProjectOptions& o = read.options;
  KeyLookup start = reader->lookup("Start URL", "url");
  const bool site = start.found();
  read.kind = site ? kKindSite : kKindKnownLinks;
  if (site) {
    KeyLookup ignore = reader->lookup("Ignore URLs", "urls");
    if (!ignore.found()) return makeError(ErrorCode::Format, "The site project has no [Ignore URLs] section", path);
    o.typedStartAddress = start.value;
    o.onlyFromSite = notZero("Only from site", "parametr");
    o.ignoreList = ReadListValue(ignore.value);
    o.requiredList = ReadListValue(value("Required URLs", "urls"));
    o.downloadAllFiles = notZero("Retri files", "Retri All");
    for (int c = 0; c < 6; ++c) {
      o.typeLists[c] = value("Retri files", kFileTypeLines[c].key);
      o.minSizes[c] = number("Retri files", kFileTypeLines[c].minKey, 0);
      o.maxSizes[c] = number("Retri files", kFileTypeLines[c].maxKey, 0);
    }
    o.scanLevel = value("Level scan", "Level");
    o.backgroundImages = isOne("Background graphics", "Parametr");
    o.scanOnDeep = isOne("Scan on deep", "Parametr");
    o.findEmails = isOne("Find Email`s", "parametr");
    o.localizeLinks = isOne("Localize links", "parametr");
    o.parseSwf = isOne("Parse SWF", "parametr");
    o.openStartPage = isOne("Project autostart", "parametr");
    o.updateLinks = isOne("Update Links", "parametr");
  } else {
    const std::int64_t count = number("Start URLs", "Razm", 0);
    if (count < 0 || count > static_cast<std::int64_t>(kStartListCapacity))
      return makeError(ErrorCode::Format, "The start list's count is out of range", path);
    for (std::int64_t i = 1; i <= count; ++i) o.startList.push_back(value("Start URLs", "url" + std::to_string(i)));
    o.referer = value("Referer", "Url");
    o.updateLinks = notZero("Update Links", "parametr");
    o.updateFiles = notZero("Update Files", "Parametr");
  }
  o.timeoutSec = number("Time out", "Time", 60);
  o.threads = number("Threads", "Kol", 4);
  o.autosaveSec = number("Autosave", "Time", 600);
  o.userAgent = value("Program identify", "Program");
  o.morphing = isOne("Use morphing", "Parametr");
  o.cutBanners = isOne("Cut banner", "parametr");
  o.maxFileSize = number("Max filesize", "parametr", 0);
  o.minFileSize = number("Min filesize", "parametr", 0);
  o.restartMin = number("Restart", "parametr", 2);
  o.login = value("Authentication", "Login");
  auto password = protector.unprotect(value("Authentication", "Password"));
  if (!password) return password.error();
  o.password = *password;
  o.info = {value("Info", "Date"), value("Info", "User"), value("Info", "Description")};
  o.acceptBadCertificates = isOne(kAcceptBadCertificatesSection, "parametr");
  if (!badNumber.empty()) return makeError(ErrorCode::Conversion, "Not a whole number: " + badNumber, path);
  return read;
}

}  // namespace korvex::project
