/*
 * Writes project files in a fixed line layout. The create functions protect the password, write
 * the project file and then its crawl-state companion, and fill ProjectSettings only once both
 * writes succeed, so a failure leaves the settings as they were. The rewrite keeps the old file's
 * first three lines and, for a site project, its section headers and possibly its file-type lines,
 * rebuilding everything else from ProjectOptions. It writes the result to a "$" file and renames
 * it over the original. Readers rely on the site layout: the "Retri All" line at index 12, then 18
 * file-type lines up to index 30.
 */
#include "project/project_writer.h"

#include <cstdio>

#include "common/file_io.h"
#include "common/text.h"
#include "project/project_file.h"
#include "project/start_address.h"

namespace korvex::project {

// Each entry gives a key, its default extension list, and its min and max keys; the order fixes
// the order of the 18 file-type lines.
const FileTypeLine kFileTypeLines[6] = {
    {"Text", "html;htm;shtml;ehtml;css;asp;aspx;jsp;stm;stml;idc;htx;txt;text;xsp;xml;rxml;cfm;wml;php;php3;",
     "Min_text", "Max_text"},
    {"Graph", "gif;jpg;jpeg;tif;tiff;xbm;fif;bmp;png;ipx;jp2;j2c;j2k;wbmp;lwf;swf;", "Min_graph", "Max_graph"},
    {"Video", "mpg;avi;ani;mpeg;mov;fli;flc;viv;rm;ram;rv;asf;asx;wmv;m1v;m2v;vob;", "Min_video", "Max_video"},
    {"Audio", "wav;riff;mp3;mid;mp2;m3u;ra;voc;wma;ape;", "Min_audio", "Max_audio"},
    {"Arch", "zip;arc;gz;z;arj;lha;lay;lei;rar;cab;tar;pak;ace;jar;", "Min_arch", "Max_arch"},
    {"Other", "js;css;ssi;vbs;dtd;xsl;", "Min_other", "Max_other"},
};

namespace {

// Written to new files and put into new settings, so both agree.
constexpr const char* kDefaultUserAgent = "Microsoft Internet Explorer 6.0";

// Every flag is stored as "1" or "0".
const char* flag(bool on) { return on ? "1" : "0"; }

// Each item is followed by ";", the last too: {"a","b"} gives "a;b;", and an empty list gives "".
std::string joinList(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& item : items) out += item + ";";
  return out;
}

// A comment keeps its first line only, so the Description value stays on one line.
std::string firstLine(const std::string& text) {
  // Stops at the first of either character: "one\r\ntwo" and "one\ntwo" both give "one".
  auto end = text.find_first_of("\r\n");
  return end == std::string::npos ? text : text.substr(0, end);
}

// Two lines: "[section]" then "key=value".
void writeSection(LineWriter& w, const char* section, const char* key, std::string_view value) {
  w.join("[", section, "]");
  w.join(key, "=", value);
}

void writeAuthAndInfo(LineWriter& w, const std::string& login, const std::string& protectedPassword,
                      const ProjectInfo& info) {
  w.line("[Authentication]");
  w.join("Login=", login);
  w.join("Password=", protectedPassword);
  w.line("[Info]");
  w.join("Date=", info.date);
  w.join("User=", info.user);
  w.join("Description=", firstLine(info.description));
}

// The state file is written only after the project file succeeded; a throwaway ProjectSettings
// derives its path the same way an open project does.
Status writeProjectAndState(const std::string& path, const std::string& project, const std::string& state) {
  if (auto s = writeFileAtomically(path, project); !s) return s;
  ProjectSettings paths;
  paths.projectPath = path;
  return writeFileAtomically(paths.crawlStatePath(), state);
}

}  // namespace

// An empty state: no stored files, no queue entries, no bytes.
std::string initialSiteCrawlState() {
  LineWriter w;
  w.line("[OnDisk]").line("Kol URLs=0").line("[Turn INF]").line("Razm=0").line("[Turn]");
  w.line("[Byte In]").line("Byte=0").line("[Replace files]").line("Razm=0");
  return w.text();
}

// Entries are numbered from 1; two addresses give "Razm=2", "N1=.", "N2=." under [Turn INF], then
// "N1=" and "N2=" with the addresses under [Turn].
std::string initialKnownLinksCrawlState(const std::vector<std::string>& addresses) {
  LineWriter w;
  w.line("[OnDisk]").line("Kol URLs=0").line("[Turn INF]");
  w.join("Razm=", addresses.size());
  for (std::size_t i = 1; i <= addresses.size(); ++i) w.join("N", i, "=.");
  w.line("[Turn]");
  for (std::size_t i = 1; i <= addresses.size(); ++i) w.join("N", i, "=", addresses[i - 1]);
  w.line("[Byte In]").line("Byte=0").line("[Replace files]").line("Razm=0");
  return w.text();
}

namespace {

// The file a new site project starts with: the request's address, flags and log-in, every
// other setting at its default.
std::string siteProjectText(const SiteProjectRequest& request, const NormalizedStartAddress& start, std::int64_t level,
                            const std::string& protectedPassword) {
  // The order of sections below is the layout rewriteProjectOptions and its readers index into, so
  // a section cannot move without moving their line numbers.
  LineWriter w;
  writeSection(w, "Path to project", "path", request.path);
  w.line("[Start URL]");
  w.join("url=", start.url);
  w.join("Auto sub=", flag(start.autoSub));
  writeSection(w, "Only from site", "parametr", flag(request.onlyFromSite));
  // Both lists start empty, but their sections are present, so the opening does not refuse the
  // file.
  writeSection(w, "Ignore URLs", "urls", "");
  writeSection(w, "Required URLs", "urls", "");
  w.line("[Retri files]");
  w.line("Retri All=0");
  // Three lines per type, each type at its default list with no size limits.
  for (const auto& type : kFileTypeLines) {
    w.join(type.key, "=", type.defaultList);
    w.join(type.minKey, "=0");
    w.join(type.maxKey, "=0");
  }
  writeSection(w, "Level scan", "Level", std::to_string(level));
  writeSection(w, "Time out", "Time", std::to_string(request.timeoutSec));
  writeSection(w, "Threads", "Kol", std::to_string(request.threads));
  writeSection(w, "Autosave", "Time", "600");
  writeSection(w, "Program identify", "Program", kDefaultUserAgent);
  writeSection(w, "Update Links", "parametr", "0");
  writeSection(w, "Use morphing", "Parametr", "0");
  writeSection(w, "Background graphics", "Parametr", "1");
  writeSection(w, "Scan on deep", "Parametr", "0");
  writeSection(w, "Localize links", "parametr", "1");
  writeSection(w, "Parse SWF", "parametr", "1");
  writeSection(w, "Cut banner", "parametr", "1");
  writeSection(w, "Restart", "parametr", "2");
  writeSection(w, "Find Email`s", "parametr", flag(request.findEmails));
  writeAuthAndInfo(w, request.login, protectedPassword, request.info);
  writeSection(w, "Project autostart", "parametr", "1");
  // Written last, so the lines before it stay where other readers expect them.
  writeSection(w, kAcceptBadCertificatesSection, "parametr", flag(request.acceptBadCertificates));
  return w.text();
}

// The settings both creators write alike: where the project lies, the defaults of both
// kinds, the log-in, and the state of a project just made.
void setNewProjectSettings(ProjectSettings& settings, const std::string& path, ProjectKind kind,
                           const std::string& login, const std::string& password, bool acceptBadCertificates) {
  // The defaults set here match the values both creators write into their files: autosave 600,
  // restart 2, banners cut, no updates or morphing.
  settings.projectPath = path;
  settings.projectFolder = parentFolder(path);
  settings.lastFolder = settings.projectFolder;
  settings.kind = kind;
  settings.autosaveSec = 600;
  settings.userAgent = kDefaultUserAgent;
  settings.updateLinks = settings.updateFiles = settings.morphing = false;
  settings.cutBanners = true;
  settings.restartMin = 2;
  settings.login = login;
  settings.password = password;
  settings.acceptBadCertificates = acceptBadCertificates;
  settings.projectState = kStateNew;
}

}  // namespace

Status createSiteProject(const SiteProjectRequest& request, const settings::PasswordProtector& protector,
                         ProjectSettings& settings) {
  // An explicit depth limit wins; otherwise depthLimitFor works it out from the normalized
  // address.
  auto start = normalizeStartAddress(request.typedAddress);
  const std::int64_t level = request.depthLimit ? *request.depthLimit : depthLimitFor(start.url);
  // Protected before anything is written, so a protection failure leaves no file behind.
  auto password = protector.protect(request.password);
  if (!password) return password.error();
  const std::string text = siteProjectText(request, start, level, *password);
  // On a failed write the settings are returned untouched.
  if (auto s = writeProjectAndState(request.path, text, initialSiteCrawlState()); !s) return s;

  setNewProjectSettings(settings, request.path, kKindSite, request.login, request.password,
                        request.acceptBadCertificates);
  settings.startUrl = start.url;
  settings.autoSub = start.autoSub;
  // Only the low 16 bits are kept, e.g. a level of 70000 becomes 4464.
  settings.scanLevel = static_cast<std::uint16_t>(static_cast<std::uint64_t>(level) & 0xFFFF);
  settings.timeoutSec = static_cast<std::int32_t>(request.timeoutSec);
  settings.threads = static_cast<std::int32_t>(request.threads);
  // These match the flags siteProjectText writes: Scan on deep and Retri All 0, Background
  // graphics, Localize links and Parse SWF 1.
  settings.scanOnDeep = settings.downloadAllFiles = false;
  settings.backgroundImages = settings.localizeLinks = settings.parseSwf = true;
  settings.findEmails = request.findEmails;
  return Status::success();
}

Status createKnownLinksProject(const KnownLinksProjectRequest& request,
                               const settings::PasswordProtector& protector, ProjectSettings& settings) {
  // Protected first, as in createSiteProject, so nothing is written when this fails.
  auto password = protector.protect(request.password);
  if (!password) return password.error();

  LineWriter w;
  writeSection(w, "Path to project", "path", request.path);
  w.line("[Start URLs]");
  // The whole list is written with its count, entries numbered from 1 as "url1=", "url2=" and so
  // on.
  w.join("Razm=", request.addresses.size());
  for (std::size_t i = 1; i <= request.addresses.size(); ++i) w.join("url", i, "=", request.addresses[i - 1]);
  writeSection(w, "Referer", "Url", request.referer);
  writeSection(w, "Time out", "Time", "60");
  writeSection(w, "Retri files", "Retri All", "1");
  writeSection(w, "Level scan", "Level", "$");
  writeSection(w, "Threads", "Kol", "4");
  writeSection(w, "Autosave", "Time", "600");
  writeSection(w, "Program identify", "Program", kDefaultUserAgent);
  writeSection(w, "Update Links", "parametr", "0");
  writeSection(w, "Update Files", "Parametr", "0");
  writeSection(w, "Use morphing", "Parametr", "0");
  writeSection(w, "Cut banner", "parametr", "1");
  writeSection(w, "Max filesize", "parametr", "0");
  writeSection(w, "Min filesize", "parametr", "0");
  writeSection(w, "Restart", "parametr", "2");
  writeAuthAndInfo(w, request.login, *password, request.info);
  writeSection(w, kAcceptBadCertificatesSection, "parametr", flag(request.acceptBadCertificates));

  // The settings below change only when both files were written.
  if (auto s = writeProjectAndState(request.path, w.text(), initialKnownLinksCrawlState(request.addresses)); !s)
    return s;

  setNewProjectSettings(settings, request.path, kKindKnownLinks, request.login, request.password,
                        request.acceptBadCertificates);
  settings.startList = request.addresses;
  // The file holds "$" for the level while memory holds 999; both are set as they stand here.
  settings.scanLevel = 999;
  settings.timeoutSec = 60;
  settings.threads = 4;
  settings.maxFileSize = settings.minFileSize = 0;
  settings.downloadAllFiles = true;
  settings.referer = request.referer;
  return Status::success();
}

namespace {

// Streams, autosave and browser name: the same run of sections in both kinds' rewrite.
void writeStreamsAndAgent(LineWriter& w, const ProjectOptions& options) {
  // One section per value, in the order both kinds' files keep.
  writeSection(w, "Threads", "Kol", std::to_string(options.threads));
  writeSection(w, "Autosave", "Time", std::to_string(options.autosaveSec));
  writeSection(w, "Program identify", "Program", options.userAgent);
}

// Banners, size limits, restart, log-in and info: the same run in both kinds' rewrite.
void writeLimitsAndLogIn(LineWriter& w, const ProjectOptions& options, const std::string& protectedPassword) {
  // The shared tail of both kinds: the three numbers are written as decimals, then authentication
  // and info.
  writeSection(w, "Cut banner", "parametr", flag(options.cutBanners));
  writeSection(w, "Max filesize", "parametr", std::to_string(options.maxFileSize));
  writeSection(w, "Min filesize", "parametr", std::to_string(options.minFileSize));
  writeSection(w, "Restart", "parametr", std::to_string(options.restartMin));
  writeAuthAndInfo(w, options.login, protectedPassword, options.info);
}

// The known-links part of a rewritten file, after its first three lines.
void writeKnownLinksOptions(LineWriter& w, const ProjectOptions& options, const std::string& protectedPassword) {
  // The count and every entry are written, with no cap applied here.
  w.join("Razm=", options.startList.size());
  for (std::size_t i = 1; i <= options.startList.size(); ++i) w.join("url", i, "=", options.startList[i - 1]);
  writeSection(w, "Referer", "Url", options.referer);
  writeSection(w, "Time out", "Time", std::to_string(options.timeoutSec));
  writeSection(w, "Retri files", "Retri All", "1");
  writeSection(w, "Level scan", "Level", "$");
  writeStreamsAndAgent(w, options);
  writeSection(w, "Use morphing", "Parametr", flag(options.morphing));
  writeSection(w, "Update Links", "parametr", flag(options.updateLinks));
  writeSection(w, "Update Files", "Parametr", flag(options.updateFiles));
  writeLimitsAndLogIn(w, options, protectedPassword);
  writeSection(w, kAcceptBadCertificatesSection, "parametr", flag(options.acceptBadCertificates));
}

// "Retri All" and the 18 file-type lines: when every file is downloaded the old file's
// lists stay as they were, so they come back when the choice is undone.
void writeFileTypes(LineWriter& w, const std::vector<std::string>& oldLines, const ProjectOptions& options) {
  // Written at index 12 of the site layout, right after the [Retri files] header taken from the
  // old file.
  w.join("Retri All=", flag(options.downloadAllFiles));
  if (options.downloadAllFiles) {
    // Copies indices 13 to 30 unchanged; the caller has checked that the old file has at least 31
    // lines.
    for (std::size_t i = 13; i < 31; ++i) w.line(oldLines[i]);
    return;
  }
  // Otherwise each type's list and size limits come from the options, three lines per type in
  // table order.
  for (int c = 0; c < 6; ++c) {
    w.join(kFileTypeLines[c].key, "=", options.typeLists[c]);
    w.join(kFileTypeLines[c].minKey, "=", options.minSizes[c]);
    w.join(kFileTypeLines[c].maxKey, "=", options.maxSizes[c]);
  }
}

// The site part of a rewritten file, after its first three lines; the section headers of
// lines 6, 8, 10 and 12 come from the old file.
void writeSiteOptions(LineWriter& w, const std::vector<std::string>& oldLines, const ProjectOptions& options,
                      const std::string& protectedPassword) {
  // The typed address is normalized again here, so url and Auto sub follow what was typed, as on
  // creation.
  auto start = normalizeStartAddress(options.typedStartAddress);
  w.join("url=", start.url);
  w.join("Auto sub=", flag(start.autoSub));
  // Old headers are copied between the values, so indices 5, 7, 9 and 11 keep whatever header text
  // the file had.
  w.line(oldLines[5]);
  w.join("parametr=", flag(options.onlyFromSite));
  w.line(oldLines[7]);
  w.join("urls=", joinList(options.ignoreList));
  w.line(oldLines[9]);
  w.join("urls=", joinList(options.requiredList));
  w.line(oldLines[11]);
  writeFileTypes(w, oldLines, options);
  writeSection(w, "Level scan", "Level", options.scanLevel);
  writeSection(w, "Time out", "Time", std::to_string(options.timeoutSec));
  writeStreamsAndAgent(w, options);
  writeSection(w, "Use morphing", "Parametr", flag(options.morphing));
  writeSection(w, "Background graphics", "Parametr", flag(options.backgroundImages));
  writeSection(w, "Scan on deep", "Parametr", flag(options.scanOnDeep));
  writeSection(w, "Find Email`s", "parametr", flag(options.findEmails));
  writeSection(w, "Localize links", "parametr", flag(options.localizeLinks));
  writeSection(w, "Parse SWF", "parametr", flag(options.parseSwf));
  writeSection(w, "Update Links", "parametr", flag(options.updateLinks));
  writeLimitsAndLogIn(w, options, protectedPassword);
  // Written after the shared tail, with the certificate section kept last.
  writeSection(w, "Project autostart", "parametr", flag(options.openStartPage));
  writeSection(w, kAcceptBadCertificatesSection, "parametr", flag(options.acceptBadCertificates));
}

// The new text goes to "<path>$" first; the rename replaces the old file in one step.
Status replaceProjectFile(const std::string& path, const std::string& text) {
  // E.g. "a.prj" is first written to "a.prj$"; a failed write leaves the old file as it was.
  const std::string dollar = path + "$";
  if (auto s = writeFileAtomically(dollar, text); !s) return s;
  // A failed rename comes back as an Io error naming the project file.
  if (std::rename(dollar.c_str(), path.c_str()) != 0)
    return makeError(ErrorCode::Io, "Cannot replace the project file", path);
  return Status::success();
}

}  // namespace

Status rewriteProjectOptions(const std::string& path, ProjectKind kind, const ProjectOptions& options,
                             const settings::PasswordProtector& protector) {
  // Only the project file is read and replaced; its crawl-state companion is not touched.
  auto old = readWholeFile(path);
  if (!old) return old.error();
  std::vector<std::string> lines = splitLines(*old);
  const bool site = kind == kKindSite;
  // Lines 1-3 always; a site project also needs its headers and file-type lines (to 31).
  const std::size_t needed = site ? (options.downloadAllFiles ? 31 : 12) : 3;
  if (lines.size() < needed)
    return makeError(ErrorCode::Format, "The project file is too short to be rewritten", path);
  // Protected before the text is built, so a failure leaves the file as it was.
  auto password = protector.protect(options.password);
  if (!password) return password.error();

  LineWriter w;
  // The first three lines come over unchanged for both kinds.
  for (std::size_t i = 0; i < 3; ++i) w.line(lines[i]);
  if (site)
    writeSiteOptions(w, lines, options, *password);
  else
    writeKnownLinksOptions(w, options, *password);
  return replaceProjectFile(path, w.text());
}

}  // namespace korvex::project
