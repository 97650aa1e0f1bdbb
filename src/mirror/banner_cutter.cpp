// Banner cutting over the pages analysed in a run.
#include "mirror/banner_cutter.h"

#include "common/file_io.h"
#include "common/text.h"
#include "mirror/page_lines.h"
#include "project/project_settings.h"

namespace korvex::mirror {

std::string cutBannerWidths(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  std::size_t pos = 0;
  while (pos < line.size()) {
    std::size_t hit = line.find("468", pos);
    if (hit == std::string_view::npos) break;
    out.append(line.substr(pos, hit - pos));
    out.push_back('0');
    pos = hit + 3;
  }
  out.append(line.substr(pos));
  return out;
}

Result<bool> CutPageBanners(const std::string& pagePath) {
  auto original = readWholeFile(pagePath);
  if (!original) return original.error();
  // A page without a banner width is left as it is (line ends included): there is nothing
  // to cut, and rewriting every page of a run costs a write and a rename each.
  if (original->find("468") == std::string::npos) return false;
  auto lines = splitLines(*original);
  for (auto& line : lines) {
    if (line.find("468") != std::string::npos) line = cutBannerWidths(line);
  }
  auto staged = stagePageLinesIfChanged(pagePath, lines, *original);
  if (!staged) return staged.error();
  if (!*staged) return false;
  if (Status put = putStagedPage(**staged); !put) return put.error();
  return true;
}

Status CutBannersAfterRun(const project::ProjectSettings& settings,
                          const std::vector<std::string>& parsedPages) {
  if (!settings.cutBanners || !settings.isSite()) return Status::success();
  bool anyRewritten = false;
  for (const auto& page : parsedPages) {
    auto cut = CutPageBanners(page);
    if (!cut) return cut.error();
    anyRewritten = anyRewritten || *cut;
  }
  // Only rewritten pages need the flush: it also waits for everything the run stored.
  return anyRewritten ? flushPages(parentFolder(parsedPages.front())) : Status::success();
}

}  // namespace korvex::mirror
