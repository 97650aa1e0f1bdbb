// Banner cutting over the pages analysed in a run.
#include "mirror/banner_cutter.h"

#include "common/file_io.h"
#include "common/text.h"
#include "mirror/page_lines.h"
#include "project/project_settings.h"

namespace korvex::mirror {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isNameCharacter(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
}

// Whether the "468" at `at` is a width of 468: the value of a width attribute (width=468,
// width="468", width='468') or of a style rule (width: 468px). The word "width" must stand
// on its own (not max-width, not data-width) and the number whole (not 1468, not 4680).
bool isBannerWidth(std::string_view text, std::size_t at) {
  std::size_t after = at + 3;
  if (after < text.size() && (isDigit(text[after]) || text[after] == '.')) return false;
  std::size_t i = at;
  char quote = 0;
  if (i > 0 && (text[i - 1] == '"' || text[i - 1] == '\'')) quote = text[--i];
  while (i > 0 && isBlank(text[i - 1])) --i;
  if (i == 0 || (text[i - 1] != '=' && text[i - 1] != ':')) return false;
  const bool styleRule = text[i - 1] == ':';
  --i;
  if (styleRule) {
    if (quote != 0 || after + 2 > text.size() || asciiLower(text[after]) != 'p' || asciiLower(text[after + 1]) != 'x')
      return false;
  } else if (quote != 0 && (after >= text.size() || text[after] != quote)) {
    return false;
  }
  while (i > 0 && isBlank(text[i - 1])) --i;
  if (i < 5 || !equalsIgnoreCaseAscii(text.substr(i - 5, 5), "width")) return false;
  if (i > 5 && isNameCharacter(text[i - 6])) return false;
  if (styleRule) return true;
  // An attribute stands inside a tag: a "<" comes before it, and no ">" between.
  const std::size_t open = text.rfind('<', i - 5);
  const std::size_t close = text.rfind('>', i - 5);
  return open != std::string_view::npos && (close == std::string_view::npos || close < open);
}

}  // namespace

std::string cutBannerWidths(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  for (std::size_t hit = text.find("468"); hit != std::string_view::npos; hit = text.find("468", hit + 3)) {
    if (!isBannerWidth(text, hit)) continue;
    out.append(text.substr(pos, hit - pos));
    out.push_back('0');
    pos = hit + 3;
  }
  out.append(text.substr(pos));
  return out;
}

Result<bool> CutPageBanners(const std::string& pagePath) {
  auto original = readWholeFile(pagePath);
  if (!original) return original.error();
  // A page without a banner width is left as it is: there is nothing to cut, and
  // rewriting every page of a run costs a write and a rename each.
  if (original->find("468") == std::string::npos) return false;
  auto staged = stagePageTextIfChanged(pagePath, cutBannerWidths(*original), *original);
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
