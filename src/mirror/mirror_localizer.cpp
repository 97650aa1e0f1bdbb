// Localising the stored pages of a project's downloaded addresses.
#include "mirror/mirror_localizer.h"

#include <filesystem>

#include "analysis/url_resolution.h"
#include "common/file_io.h"
#include "common/text.h"
#include "crawl/url_queue.h"
#include "mirror/link_localizer.h"
#include "mirror/local_paths.h"
#include "mirror/page_lines.h"
#include "mirror/style_sheet_localizer.h"
#include "project/project_settings.h"

namespace korvex::mirror {

namespace {

constexpr int kLocalizingEntry = 130;
constexpr int kReadyEntry = 35;
constexpr int kNoSiteProjectEntry = 221;

std::string absoluteFolder(const std::string& folder) {
  std::error_code ignored;
  std::string absolute = std::filesystem::absolute(folder, ignored).lexically_normal().string();
  if (absolute.empty()) return folder;
  while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
  return absolute;
}

bool isProjectOpen(const project::ProjectSettings& settings) {
  return settings.projectState == project::kStateNew || settings.projectState == project::kStateOpen;
}

}  // namespace

bool IsPageFile(std::string_view path, std::string_view pageTypes) {
  std::size_t dot = path.rfind('.');
  std::string extension = toLowerAscii(dot == std::string_view::npos ? path : path.substr(dot + 1));
  extension = extension.substr(0, extension.find('_'));
  return pageTypes.find(extension) != std::string_view::npos;
}

bool IsStyleSheetFile(std::string_view path) {
  std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string extension = toLowerAscii(path.substr(dot + 1));
  return extension.substr(0, extension.find('_')) == "css";
}

std::int32_t FirstLocalizeIndex(std::int32_t onDiskCountAtStart) {
  return onDiskCountAtStart < 1 ? 1 : onDiskCountAtStart;
}

LocalizeSummary LocalizeMirror(const project::ProjectSettings& settings, const std::vector<std::string>& onDisk,
                               std::int32_t firstIndex, std::string_view pageTypes, UserInterface& ui,
                               const TextLookup& text) {
  LocalizeSummary summary;
  if (!settings.localizeLinks) return summary;
  if (firstIndex <= 0) firstIndex = 1;
  const auto count = static_cast<std::int32_t>(onDisk.size());
  if (count < firstIndex) return summary;

  const SiteHosts hosts = SiteHostsOf(settings.startUrl);
  // "file://" links need the absolute path of the host folder, also when the project was
  // opened through a relative path.
  const std::string projectFolder = absoluteFolder(settings.projectFolder);
  const std::string statusText = text(1, kLocalizingEntry);
  for (std::int32_t number = firstIndex; number <= count; ++number) {
    const std::string& address = onDisk[static_cast<std::size_t>(number - 1)];
    ++summary.entriesVisited;
    if (!address.empty()) {
      // The page is found where the download stored it; an address that would lead out
      // of the project folder has no stored file.
      auto page = StoredFilePath(projectFolder, address);
      const bool isPage = page && IsPageFile(*page, pageTypes);
      const bool isSheet = page && !isPage && IsStyleSheetFile(*page);
      if ((isPage || isSheet) && fileExists(*page)) {
        const std::string relative = ToLocalPath(analysis::ToFileAddress(address), false);
        Status done = Status::success();
        if (isPage) {
          std::string hostFolder = page->substr(0, page->size() - relative.size()) +
                                   relative.substr(0, relative.find(kPathSeparator));
          done = LocalizePage(hosts, *page, hostFolder);
          if (done) ++summary.pagesLocalized;
        } else {
          done = LocalizeStyleSheet(hosts, *page, relative);
        }
        if (!done) {
          summary.status = done;
          break;
        }
      }
    }
    ui.processPendingMessages();
    ui.setStatusPanel(1, statusText + "  " + std::to_string(number) + "/" + std::to_string(count));
  }
  if (summary.pagesLocalized > 0) {
    Status flushed = flushPages(projectFolder);
    if (summary.status && !flushed) summary.status = flushed;
  }
  return summary;
}

void LocalizeAfterRun(const project::ProjectSettings& settings, const crawl::UrlQueue& queue,
                      std::int32_t firstIndex, std::string_view pageTypes, UserInterface& ui, const TextLookup& text) {
  if (!settings.isSite()) return;
  ui.setStatusPanel(1, text(1, kLocalizingEntry));
  // Errors end the localisation without a message: the run's results are saved already.
  (void)LocalizeMirror(settings, queue.onDiskList(), firstIndex, pageTypes, ui, text);
}

LocalizeSummary RunLocalizeCommand(project::ProjectSettings& settings, const crawl::UrlQueue& queue,
                                   std::string_view pageTypes, UserInterface& ui, const TextLookup& text) {
  if (!isProjectOpen(settings) || !settings.isSite()) {
    ui.showMessage(MessageKind::Warning, text(1, kNoSiteProjectEntry), MessageButtons::Ok);
    LocalizeSummary refused;
    refused.status = makeError(ErrorCode::Refused, "No site project is open");
    return refused;
  }
  const bool ownFlag = settings.localizeLinks;
  settings.localizeLinks = true;
  ui.setStatusPanel(1, text(1, kLocalizingEntry));
  LocalizeSummary summary = LocalizeMirror(settings, queue.onDiskList(), 1, pageTypes, ui, text);
  settings.localizeLinks = ownFlag;
  ui.setStatusPanel(1, text(1, kReadyEntry));
  return summary;
}

}  // namespace korvex::mirror
