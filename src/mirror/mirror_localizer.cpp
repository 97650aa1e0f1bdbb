// Localising the stored pages of a project's downloaded addresses.
#include "mirror/mirror_localizer.h"

#include <deque>
#include <filesystem>
#include <future>
#include <optional>
#include <set>

#include "analysis/page_type_list.h"
#include "analysis/url_resolution.h"
#include "common/file_io.h"
#include "common/language_texts.h"
#include "common/text.h"
#include "common/work_pool.h"
#include "mirror/link_localizer.h"
#include "mirror/mirror_index.h"
#include "mirror/page_lines.h"
#include "mirror/style_sheet_localizer.h"
#include "model/local_paths.h"
#include "model/url_queue.h"
#include "project/project_settings.h"

namespace korvex::mirror {

namespace {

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
  return analysis::ListsPageType(pageTypes, extension);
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

namespace {

// A stored page or sheet read, localised and, when its text changed, written beside
// itself.
struct StagedFile {
  bool exists = false;
  std::optional<StagedPage> staged;
};

// One on-disk entry on its way through the localisation.
struct LocalizeStep {
  std::string path;  // the stored page or sheet; empty when the entry needs nothing
  bool isPage = false;
  std::future<Result<StagedFile>> file;
};

// The stored file of an entry when it is a page or a style sheet of the mirror; an
// address that would lead out of the project folder has none.
LocalizeStep stepFor(const std::string& address, const std::string& projectFolder, std::string_view pageTypes) {
  LocalizeStep step;
  if (address.empty()) return step;
  auto stored = model::StoredFilePath(projectFolder, address);
  if (!stored) return step;
  step.isPage = IsPageFile(*stored, pageTypes);
  if (step.isPage || IsStyleSheetFile(*stored)) step.path = std::move(*stored);
  return step;
}

// Has the step's file read, localised and written aside in the background.
void stageInBackground(LocalizeStep& step, const std::string& address, const MirrorIndex& index, WorkPool& pool) {
  std::string relative = model::ToLocalPath(analysis::ToFileAddress(address), false);
  step.file = pool.submit([&index, path = step.path, isPage = step.isPage,
                           page = PageInMirror{address, std::move(relative)}]() -> Result<StagedFile> {
    if (!fileExists(path)) return StagedFile{};
    // A page's links are found as the page analysis finds them; a style sheet's url(...)
    // and @import values by the style rules; both by the same rules of what is local.
    auto staged = isPage ? StageLocalizedPage(path, page, index) : StageLocalizedStyleSheet(path, page, index);
    if (!staged) return staged.error();
    return StagedFile{true, std::move(*staged)};
  });
}

// The entries ahead of the one being put in place, read, localised and written beside
// themselves by background threads. An entry whose file is still in the window waits
// until the earlier entry's text is in place, so two texts of one file never race.
class StagingWindow {
 public:
  StagingWindow(const std::vector<std::string>& onDisk, std::int32_t firstIndex, const std::string& projectFolder,
                std::string_view pageTypes, const MirrorIndex& index)
      : m_onDisk(onDisk),
        m_projectFolder(projectFolder),
        m_pageTypes(pageTypes),
        m_index(index),
        m_nextToStage(firstIndex) {}

  // Stages entries, in list order, until the window is full, the list ends, or the next
  // entry's file is still in the window.
  void fill() {
    const auto count = static_cast<std::int32_t>(m_onDisk.size());
    while (m_nextToStage <= count && m_steps.size() < kWindow) {
      const std::string& address = m_onDisk[static_cast<std::size_t>(m_nextToStage - 1)];
      LocalizeStep step = stepFor(address, m_projectFolder, m_pageTypes);
      if (!step.path.empty()) {
        if (m_pathsInWindow.count(step.path) != 0) break;
        stageInBackground(step, address, m_index, m_pool);
        m_pathsInWindow.insert(step.path);
      }
      m_steps.push_back(std::move(step));
      ++m_nextToStage;
    }
  }

  // The earliest entry staged; `fill` comes first.
  LocalizeStep takeFront() {
    LocalizeStep step = std::move(m_steps.front());
    m_steps.pop_front();
    if (!step.path.empty()) m_pathsInWindow.erase(m_pathsInWindow.find(step.path));
    return step;
  }

  // Drops the texts made ahead (after an error): their pages stay as they were.
  void discardAhead() {
    for (auto& step : m_steps) {
      if (step.path.empty()) continue;
      auto file = step.file.get();
      if (file && file->staged) discardStagedPage(*file->staged);
    }
  }

 private:
  static constexpr std::size_t kWindow = 64;
  const std::vector<std::string>& m_onDisk;
  const std::string& m_projectFolder;
  std::string_view m_pageTypes;
  const MirrorIndex& m_index;
  WorkPool m_pool{WorkPool::suitableThreads()};
  std::deque<LocalizeStep> m_steps;
  std::multiset<std::string> m_pathsInWindow;
  std::int32_t m_nextToStage;
};

// Puts an entry's new text in place once its background work is done; counts the page.
Status putInPlace(LocalizeStep& step, LocalizeSummary& summary) {
  if (step.path.empty()) return Status::success();
  auto file = step.file.get();
  if (!file) return file.error();
  if (file->staged) {
    if (Status put = putStagedPage(*file->staged); !put) return put;
  }
  if (step.isPage && file->exists) ++summary.pagesLocalized;
  return Status::success();
}

}  // namespace

LocalizeSummary LocalizeMirror(const project::ProjectSettings& settings, const std::vector<std::string>& onDisk,
                               std::int32_t firstIndex, std::string_view pageTypes, UserInterface& ui,
                               const TextLookup& text, const Redirects& redirects) {
  LocalizeSummary summary;
  if (!settings.localizeLinks) return summary;
  if (firstIndex <= 0) firstIndex = 1;
  const auto count = static_cast<std::int32_t>(onDisk.size());
  if (count < firstIndex) return summary;

  // "file://" links need the absolute path of the host folder, also when the project was
  // opened through a relative path.
  const std::string projectFolder = absoluteFolder(settings.projectFolder);
  const std::string statusText = text(texts::kConvertingLinksToLocalOnes);
  // Links are pointed at the files the whole list holds, not only this run's.
  const MirrorIndex index(projectFolder, onDisk, redirects);

  // This thread puts each new text in place in the order of the list and stops at the
  // first error, so the outcome is that of doing one page after the other: the pages of
  // later entries are then left as they were.
  StagingWindow window(onDisk, firstIndex, projectFolder, pageTypes, index);
  for (std::int32_t number = firstIndex; number <= count; ++number) {
    window.fill();
    LocalizeStep step = window.takeFront();
    ++summary.entriesVisited;
    if (Status done = putInPlace(step, summary); !done) {
      summary.status = done;
      break;
    }
    ui.processPendingMessages();
    ui.setStatusPanel(1, statusText + "  " + std::to_string(number) + "/" + std::to_string(count));
  }
  window.discardAhead();
  if (summary.pagesLocalized > 0) {
    Status flushed = flushPages(projectFolder);
    if (summary.status && !flushed) summary.status = flushed;
  }
  return summary;
}

void LocalizeAfterRun(const project::ProjectSettings& settings, const model::UrlQueue& queue,
                      std::int32_t firstIndex, std::string_view pageTypes, UserInterface& ui, const TextLookup& text) {
  if (!settings.isSite()) return;
  ui.setStatusPanel(1, text(texts::kConvertingLinksToLocalOnes));
  // Errors end the localisation without a message: the run's results are saved already.
  (void)LocalizeMirror(settings, queue.onDiskList(), firstIndex, pageTypes, ui, text, queue.redirects());
}

LocalizeSummary RunLocalizeCommand(project::ProjectSettings& settings, const model::UrlQueue& queue,
                                   std::string_view pageTypes, UserInterface& ui, const TextLookup& text) {
  if (!isProjectOpen(settings) || !settings.isSite()) {
    // The language files have no text of their own for this warning; it has always
    // shown this entry.
    ui.showMessage(MessageKind::Warning, text(texts::kSubscribeToNews), MessageButtons::Ok);
    LocalizeSummary refused;
    refused.status = makeError(ErrorCode::Refused, "No site project is open");
    return refused;
  }
  const bool ownFlag = settings.localizeLinks;
  settings.localizeLinks = true;
  ui.setStatusPanel(1, text(texts::kConvertingLinksToLocalOnes));
  LocalizeSummary summary = LocalizeMirror(settings, queue.onDiskList(), 1, pageTypes, ui, text, queue.redirects());
  settings.localizeLinks = ownFlag;
  ui.setStatusPanel(1, text(texts::kReady));
  return summary;
}

}  // namespace korvex::mirror
