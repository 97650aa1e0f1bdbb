#include "project/project_opener.h"

#include "common/file_io.h"
#include "common/language_texts.h"
#include "common/text.h"
#include "model/local_paths.h"
#include "project/crawl_state.h"
#include "project/project_fields.h"
#include "project/project_file.h"
#include "project/project_options.h"
#include "project/run_marker.h"

namespace korvex::project {
namespace {

// Reads a number into `target`, or returns the conversion error from the reader.
#define KORVEX_READ_NUMBER(target, fields, place, type) \
  do {                                                  \
    auto value_ = (fields).number(place);               \
    if (!value_) return value_.error();                 \
    (target) = static_cast<type>(*value_);              \
  } while (false)

// The stored password, unprotected; a password protected for another user cannot be
// used, and the project opens without it (the reason goes to `problem`).
std::string readPassword(const ProjectFields& fields, const settings::PasswordProtector& protector,
                         std::string& problem) {
  auto password = protector.unprotect(fields.text(field::kPassword));
  if (password) return *password;
  problem = password.error().message;
  return {};
}

// The numbers, browser name and log-in both kinds read.
Status readSettingsOfBothKinds(const ProjectFields& fields, const settings::PasswordProtector& protector,
                               ProjectSettings& settings, ProjectFileNotes& notes) {
  KORVEX_READ_NUMBER(settings.timeoutSec, fields, field::kTimeout, std::int32_t);
  KORVEX_READ_NUMBER(settings.threads, fields, field::kThreads, std::int32_t);
  KORVEX_READ_NUMBER(settings.autosaveSec, fields, field::kAutosave, std::int32_t);
  KORVEX_READ_NUMBER(settings.restartMin, fields, field::kRestart, std::int32_t);
  settings.userAgent = fields.text(field::kUserAgent);
  settings.login = fields.text(field::kLogin);
  settings.password = readPassword(fields, protector, notes.passwordProblem);
  return Status::success();
}

Status readKnownLinksSettings(const ProjectFields& fields, const settings::PasswordProtector& protector,
                              ProjectSettings& settings, ProjectFileNotes& notes) {
  settings.kind = kKindKnownLinks;
  std::int64_t razm = 0;
  KORVEX_READ_NUMBER(razm, fields, field::kStartListCount, std::int64_t);
  settings.startList.clear();
  for (std::int64_t i = 1; i <= razm && settings.startList.size() < kStartListCapacity; ++i)
    settings.startList.push_back(fields.startListEntry(i));
  settings.referer = fields.text(field::kReferer);
  readKnownLinksFlags(fields, settings);
  // A known-links project downloads every file of its list and has no start page.
  settings.downloadAllFiles = true;
  settings.openStartPage = false;
  return readSettingsOfBothKinds(fields, protector, settings, notes);
}

Status readSiteSettings(const ProjectFields& fields, const settings::PasswordProtector& protector,
                        ProjectSettings& settings, ProjectFileNotes& notes) {
  settings.kind = kKindSite;
  auto ignore = fields.ignoreList();
  if (!ignore) return ignore.error();
  readSiteFlags(fields, settings);
  settings.updateFiles = false;
  settings.autoSub = fields.flag(field::kAutoSub);
  std::int64_t level = 0;
  KORVEX_READ_NUMBER(level, fields, field::kScanLevel, std::int64_t);
  settings.scanLevel = static_cast<std::uint16_t>(static_cast<std::uint64_t>(level) & 0xFFFF);
  settings.ignoreList = std::move(*ignore);
  if (settings.ignoreList.size() > kIgnoreListCapacity) settings.ignoreList.resize(kIgnoreListCapacity);
  settings.requiredList = fields.requiredList();
  if (settings.requiredList.size() > kRequiredListCapacity) settings.requiredList.resize(kRequiredListCapacity);
  return readSettingsOfBothKinds(fields, protector, settings, notes);
}

#undef KORVEX_READ_NUMBER

// Where the stored start page lies, from its local path: a folder's "autoname.htm", or
// the last segment when it names a file.
void locateStartPage(const std::string& local, OpenedProject& opened) {
  auto slash = local.rfind('/');
  if (!local.empty() && local.back() == '/') {
    opened.startPageFolder = local.substr(0, local.size() - 1);
    opened.startPageFile = "autoname.htm";
  } else if (slash != std::string::npos && local.find('.', slash) != std::string::npos) {
    opened.startPageFolder = local.substr(0, slash);
    opened.startPageFile = local.substr(slash + 1);
  } else {
    opened.startPageFolder = local;
    opened.startPageFile = "autoname.htm";
  }
  opened.showStartPage = true;
}

}  // namespace

OpenProjectHooks mirrorOpenHooks(const std::string& projectPath) {
  const std::string folder = parentFolder(projectPath);
  OpenProjectHooks hooks;
  hooks.storedFileExists = [folder](const std::string& address) { return model::LocalFileExists(folder, address); };
  hooks.storedFilePath = [folder](const std::string& address) {
    auto stored = model::LocalFilePath(folder, address);
    return stored ? *stored : std::string();
  };
  hooks.localPathOf = [](const std::string& address, bool folderFlag) { return model::ToLocalPath(address, folderFlag); };
  return hooks;
}

Result<ProjectFileNotes> ReadProjectSettings(const ProjectFileReader& file,
                                             const settings::PasswordProtector& protector, ProjectSettings& settings) {
  const ProjectFields fields(file, settings.projectPath);
  ProjectFileNotes notes;
  settings.startUrl = fields.text(field::kStartUrl);
  Status read = fields.kind() == kKindSite ? readSiteSettings(fields, protector, settings, notes)
                                           : readKnownLinksSettings(fields, protector, settings, notes);
  if (!read) return read.error();
  return notes;
}

namespace {

// What the project opened before left in the queue, the panels and the engine.
void forgetPreviousProject(model::UrlQueue& queue, UserInterface& ui, const OpenProjectHooks& hooks) {
  if (hooks.resetRunState) hooks.resetRunState();
  for (int panel = 2; panel <= 5; ++panel) ui.setStatusPanel(panel, "");
  queue.reset();
  queue.clearParsedPages();
  queue.setEmails({});
  ui.clearDownloadedFiles();
}

// The settings, with what the user is to hear of them: a site project file without
// [Ignore URLs] is refused with a warning and the help; a password that cannot be used
// is warned of and the opening goes on.
Status readSettingsTellingTheUser(const ProjectFileReader& file, const settings::PasswordProtector& protector,
                                  ProjectSettings& settings, UserInterface& ui, const TextLookup& text,
                                  const OpenProjectHooks& hooks) {
  auto notes = ReadProjectSettings(file, protector, settings);
  if (!notes) {
    if (settings.isSite() && notes.error().code == ErrorCode::Format) {
      ui.showMessage(MessageKind::Warning, text(texts::kTheProjectFileIsDamagedIts), MessageButtons::Ok);
      if (hooks.openHelp) hooks.openHelp();
    }
    return notes.error();
  }
  if (!notes->passwordProblem.empty()) ui.showMessage(MessageKind::Warning, notes->passwordProblem, MessageButtons::Ok);
  if (settings.isSite() && hooks.reloadFileTypeTable) return hooks.reloadFileTypeTable();
  return Status::success();
}

// The crawl state into the queue, every stored file listed as downloaded; a site
// project's state is written back without duplicates.
Status loadCrawlState(const ProjectSettings& settings, model::UrlQueue& queue, UserInterface& ui,
                      const OpenProjectHooks& hooks) {
  CrawlStateReadOptions stateOptions;
  stateOptions.storedFileExists = hooks.storedFileExists;
  stateOptions.ui = &ui;
  stateOptions.listDownloadedFile = [&](const std::string& address) {
    std::string stored = hooks.storedFilePath ? hooks.storedFilePath(address) : std::string();
    // The size as the file system gives it: a project of many stored files opens without
    // reading its mirror.
    ui.addDownloadedFile(address, stored, stored.empty() ? -1 : model::LocalFileSize(stored));
  };
  stateOptions.updateLinks = settings.updateLinks;
  stateOptions.updateFiles = settings.updateFiles;
  if (auto s = ReadCrawlState(settings.crawlStatePath(), queue, stateOptions); !s) return s;
  if (settings.isSite()) return RewriteCrawlState(settings.crawlStatePath(), queue, &ui);
  return Status::success();
}

// The start page to show, when the project wants it and anything has been stored.
OpenedProject startPageToShow(const ProjectSettings& settings, const model::UrlQueue& queue,
                              const OpenProjectHooks& hooks) {
  OpenedProject opened;
  bool anyStoredFile = false;
  for (const auto& address : queue.onDiskList())
    if (!address.empty()) anyStoredFile = true;
  if (settings.openStartPage && anyStoredFile && hooks.localPathOf)
    locateStartPage(hooks.localPathOf(settings.startUrl, settings.autoSub), opened);
  return opened;
}

}  // namespace

Result<OpenedProject> OpenProject(ProjectSettings& settings, model::UrlQueue& queue, UserInterface& ui,
                                  const settings::PasswordProtector& protector, const TextLookup& text,
                                  const std::string& programTitle, const OpenProjectHooks& hooks) {
  const std::string path = settings.projectPath;
  auto bound = ProjectFileReader::bind(path, &ui);
  if (!bound) return bound.error();
  const ProjectFileReader& file = *bound;
  ui.setStatusPanel(1, text(texts::kLoadingPleaseWait));
  ui.processPendingMessages();

  settings.projectFolder = parentFolder(path);
  settings.lastFolder = settings.projectFolder;
  forgetPreviousProject(queue, ui, hooks);
  // The project before is gone with its queue: until this one is read whole, no project
  // is open, so a failure leaves none rather than a half-read one whose commands would
  // save an empty queue beside the file that failed.
  settings.projectState = ProjectState::Closed;
  if (hooks.loadSchedule) hooks.loadSchedule(settings.schedulePath());
  ui.setCaption(programTitle + " - " + ProjectFields(file, path).text(field::kPathToProject));

  if (auto s = readSettingsTellingTheUser(file, protector, settings, ui, text, hooks); !s) return s.error();
  if (auto s = loadCrawlState(settings, queue, ui, hooks); !s) return s.error();
  ui.setStatusPanel(1, text(texts::kProjectOpened));

  OpenedProject opened = startPageToShow(settings, queue, hooks);
  // Temporary files a killed process left behind: beside the project at every opening,
  // in the mirror too after a run that did not end cleanly.
  (void)RemoveStaleTemporaryFiles(path, settings.projectFolder, fileExists(RunMarkerPath(path)));
  settings.projectState = kStateOpen;
  return opened;
}

}  // namespace korvex::project
