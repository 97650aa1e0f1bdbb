#include "export/project_export.h"

#include <filesystem>
#include <system_error>

#include "analysis/url_resolution.h"
#include "common/file_io.h"
#include "common/text.h"
#include "mirror/file_link_rebaser.h"
#include "model/local_paths.h"

namespace korvex::exports {
namespace {

namespace fs = std::filesystem;

// Copies a folder tree, replacing files that exist; symbolic links are passed over so
// that nothing from outside the mirror is copied. Returns the first failure, if any,
// after copying everything it could. Ends early when `stop` answers true.
std::string copyTree(const fs::path& from, const fs::path& to, const StopCheck& stop) {
  std::string failure;
  auto note = [&](const std::error_code& ec, const fs::path& path) {
    if (failure.empty()) failure = path.string() + ": " + ec.message();
  };
  std::error_code ec;
  fs::create_directories(to, ec);
  if (ec) note(ec, to);
  fs::recursive_directory_iterator it(from, fs::directory_options::none, ec);
  if (ec) {
    note(ec, from);
    return failure;
  }
  for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
    if (ec) {
      note(ec, from);
      break;
    }
    if (stopAsked(stop)) break;
    std::error_code statusError;
    const fs::file_status status = it->symlink_status(statusError);
    const fs::path target = to / it->path().lexically_relative(from);
    std::error_code copyError;
    if (fs::is_directory(status)) {
      fs::create_directories(target, copyError);
    } else if (fs::is_regular_file(status)) {
      fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing, copyError);
    }
    if (copyError) note(copyError, target);
  }
  return failure;
}

}  // namespace

std::string startHostFolder(const std::string& startUrl, bool autoSub) {
  std::string local = model::ToLocalPath(startUrl, autoSub);
  std::string host = local.substr(0, local.find('/'));
  if (host.find_first_not_of('.') == std::string::npos) return {};
  return host;
}

bool isExportedPage(const std::string& fileName, const std::string& pageTypeList) {
  std::size_t dot = fileName.rfind('.');
  if (dot == std::string::npos) return false;
  std::string extension = toLowerAscii(std::string_view(fileName).substr(dot + 1));
  extension = extension.substr(0, extension.find('_'));
  return !extension.empty() && pageTypeList.find(extension) != std::string::npos;
}

Result<ExportOutcome> exportProject(const ExportRequest& request) {
  ExportOutcome outcome;
  outcome.hostFolderName = startHostFolder(request.startUrl, request.autoSub);
  if (outcome.hostFolderName.empty())
    return makeError(ErrorCode::Refused, "The start address names no host folder", request.startUrl);
  // Absolute and without "." pieces: the mirror's folder is compared with the "file://"
  // links of its pages, and the copy's depth is counted in separators.
  std::error_code ec;
  const fs::path mirrorHost = fs::absolute(request.projectFolder, ec).lexically_normal() / outcome.hostFolderName;
  const fs::path exportRoot = fs::absolute(request.exportRoot, ec).lexically_normal();
  const fs::path copyHost = exportRoot / outcome.hostFolderName;
  outcome.copyFolder = copyHost.string();
  outcome.archivePath = outcome.copyFolder + ".zip";
  if (!fs::is_directory(fs::symlink_status(mirrorHost, ec)))
    return makeError(ErrorCode::NotFound, "Nothing of the start site is downloaded", mirrorHost.string());
  fs::create_directories(exportRoot, ec);
  if (ec) return makeError(ErrorCode::Io, "Cannot create the export folder (" + ec.message() + ")", exportRoot.string());

  // Once asked, the stop holds: every later step sees it.
  bool stopped = false;
  const StopCheck stop = [&] { return stopped || (stopped = stopAsked(request.stop)); };
  const bool copyExisted = fs::exists(fs::symlink_status(copyHost, ec));
  auto cancelled = [&]() -> Error {
    if (copyExisted)
      return makeError(ErrorCode::Cancelled,
                       "The export was cancelled; the earlier copy was left partly updated and no archive was written",
                       outcome.copyFolder);
    fs::remove_all(copyHost, ec);
    return makeError(ErrorCode::Cancelled, "The export was cancelled; nothing was left", outcome.copyFolder);
  };

  outcome.copyFailure = copyTree(mirrorHost, copyHost, stop);
  if (stop()) return cancelled();

  // The copy's pages: found again from the downloaded addresses, as the mirror stored them.
  const std::string hostPrefix = outcome.hostFolderName + "/";
  const std::size_t count = request.onDisk.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (stop()) return cancelled();
    if (request.progress) request.progress(static_cast<int>(i * 100 / count));
    const std::string relative = model::ToLocalPath(analysis::ToFileAddress(request.onDisk[i]), false);
    // Only pages of this copy: files of other hosts are not part of it.
    if (relative.rfind(hostPrefix, 0) != 0 || !model::IsContainedPath(relative)) continue;
    const fs::path page = exportRoot / relative;
    if (!fileExists(page.string()) || !isExportedPage(page.filename().string(), request.pageTypeList)) continue;
    Status rebased = mirror::RebaseFileLinks(page.string(), copyHost.string(), mirrorHost.string());
    if (rebased) ++outcome.rebasedPages;
  }
  const fs::path startPage = copyHost / "_start.htm";
  if (fileExists(startPage.string()))
    (void)mirror::RebaseFileLinks(startPage.string(), copyHost.string(), mirrorHost.string());

  Status packed =
      writeZipArchive(outcome.archivePath, exportRoot.string(), {outcome.hostFolderName}, request.progress, stop);
  if (!packed) return packed.error().code == ErrorCode::Cancelled ? cancelled() : packed.error();
  return outcome;
}

}  // namespace korvex::exports
