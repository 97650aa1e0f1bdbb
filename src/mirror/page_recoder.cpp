// Converting a project's stored pages to another code page.
#include "mirror/page_recoder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <unordered_set>

#include "common/file_io.h"
#include "common/language_texts.h"
#include "common/text.h"
#include "mirror/mirror_localizer.h"
#include "mirror/page_lines.h"
#include "model/local_paths.h"

namespace korvex::mirror {

namespace {

// Appended to a page's path to name the file its converted text is written to before that file is
// renamed over the page.
constexpr std::string_view kSwapSuffix = "$$$";


// Writes `content` to "<path>$$$" and renames it over `path`. The data reaches the disk
// with the one flush after the whole batch (see flushPages).
Status replaceThroughSwapFile(const std::string& path, std::string_view content) {
  ReplaceOptions options;
  options.temporaryPath = path + std::string(kSwapSuffix);
  // The flush is left to Decode_pages, which flushes the project folder once after the last page
  // rather than once per page.
  options.flush = false;
  options.keepMode = true;
  return replaceFile(path, content, options);
}

}  // namespace

// Example: "/p/site.kxp" gives "/p/site.dat", while "/p.d/site" has its only dot before the last
// slash and so gives "/p.d/site.dat".
std::string RecodeCrawlStatePath(const std::string& projectFile) {
  std::size_t dot = projectFile.rfind('.');
  std::size_t slash = projectFile.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return projectFile + ".dat";
  return projectFile.substr(0, dot + 1) + "dat";
}

Result<std::vector<std::string>> CollectRecodeWorkList(const std::string& projectFile, std::string_view pageTypes) {
  const std::string statePath = RecodeCrawlStatePath(projectFile);
  auto content = readWholeFile(statePath);
  if (!content) return content.error();
  std::vector<std::string> lines = splitLines(*content);
  std::int64_t count = 0;
  // A state file with fewer than two lines leaves the count at 0 and so yields an empty work list,
  // not an error.
  if (lines.size() >= 2) {
    auto parsed = parseDecimal(valueAfterEquals(lines[1]));
    if (!parsed) return makeError(ErrorCode::Conversion, "The count of downloaded addresses is not a number", statePath);
    count = *parsed;
  }
  const std::string projectFolder = parentFolder(projectFile);
  std::vector<std::string> work;
  std::unordered_set<std::string> listed;
  // The loop stops at the count or at the file's end, whichever comes first: a count of 5 in a
  // four-line file reads only lines[2] and lines[3]. A negative count reads nothing.
  for (std::int64_t i = 0; i < count && static_cast<std::size_t>(i) + 2 < lines.size(); ++i) {
    std::string_view address = valueAfterEquals(lines[static_cast<std::size_t>(i) + 2]);
    if (address.empty()) continue;
    // An address that StoredFilePath refuses is skipped and does not end the work.
    auto page = model::StoredFilePath(projectFolder, address);
    // Two addresses may share one stored file; converting it twice would garble it.
    if (page && IsPageFile(*page, pageTypes) && fileExists(*page) && listed.insert(*page).second)
      work.push_back(*page);
  }
  return work;
}

Status RecodePageFile(const std::string& pagePath, CodePageConverter& converter) {
  auto content = readWholeFile(pagePath);
  if (!content) return content.error();
  std::string converted;
  // The reserve is half as much again as the original size. Each line, the last included, gets CR
  // LF appended, so a file with LF endings grows by one byte per line.
  converted.reserve(content->size() + content->size() / 2);
  for (const auto& line : splitLines(*content)) {
    converted.append(converter.convert(line));
    converted.append(kCrLf);
  }
  return replaceThroughSwapFile(pagePath, converted);
}

RecodeSummary Decode_pages(const std::string& projectFile, int sourceCodePage, int targetCodePage,
                           std::string_view pageTypes, UserInterface& ui, const TextLookup& text,
                           const std::string& restoreStatus) {
  RecodeSummary summary;
  // The converter is opened first, so an unsupported pair of code pages fails before the state
  // file is read.
  auto converter = CodePageConverter::open(sourceCodePage, targetCodePage);
  if (!converter) {
    summary.status = converter.error();
    return summary;
  }
  auto work = CollectRecodeWorkList(projectFile, pageTypes);
  if (!work) {
    summary.status = work.error();
    return summary;
  }
  summary.pages = static_cast<int>(work->size());
  ui.setStatusPanel(1, text(texts::kReEncodingDocuments));
  ui.setProgress(0);
  for (std::size_t k = 1; k <= work->size(); ++k) {
    Status done = RecodePageFile((*work)[k - 1], *converter);
    if (!done) {
      summary.status = done;
      break;
    }
    ++summary.converted;
    // The percentage counts finished pages: after 3 of 8 pages it is 3 * 100 / 8 = 37.
    ui.setProgress(static_cast<int>(k * 100 / work->size()));
    // Pending interface messages are handled between pages, so the window keeps responding during
    // a long list.
    ui.processPendingMessages();
  }
  // A flush runs whenever at least one page was renamed, even after an error, so that converted
  // pages reach the disk. A flush failure is reported only when no conversion error came first.
  if (summary.converted > 0) {
    Status flushed = flushPages(parentFolder(projectFile));
    if (summary.status && !flushed) summary.status = flushed;
  }
  ui.setProgress(-1);
  ui.setStatusPanel(1, restoreStatus);
  return summary;
}

}  // namespace korvex::mirror
