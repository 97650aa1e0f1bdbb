/*
 * Builds a ZIP archive from whole host folders in two passes: collect walks each folder and
 * records one Entry per folder and regular file, then writeZipArchive adds every entry to a libzip
 * archive and zip_close writes it out. ZipHandle holds the archive and discards it unless
 * released, so an early return leaves nothing behind. The progress and stop callbacks are
 * registered just before zip_close and reach the caller's functions through the state pointer.
 */
#include "export/zip_writer.h"

#include <zip.h>

#include <filesystem>
#include <memory>
#include <system_error>

namespace korvex::exports {
namespace {

namespace fs = std::filesystem;

// zip_discard frees the handle without writing anything, which is what every failed or cancelled
// path needs.
struct ZipDiscarder {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipDiscarder>;

Error archiveError(zip_t* archive, const std::string& what, const std::string& path) {
  return makeError(ErrorCode::Io, what + " (" + zip_strerror(archive) + ")", path);
}

// Keeps each name a single folder directly below the base, so ".", ".." or "a/b" cannot reach
// outside it or nest; such names are skipped, not reported.
bool isSafeFolderName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

struct Entry {
  std::string name;  // name in the archive; folders end with "/"
  fs::path source;   // empty for folders
};

Error cancelledError(const std::string& archivePath) {
  return makeError(ErrorCode::Cancelled, "Packing was cancelled; no archive was written", archivePath);
}

// Walks one host folder without following symbolic links.
Status collect(const fs::path& base, const std::string& folder, std::vector<Entry>& entries, const StopCheck& stop) {
  std::error_code ec;
  const fs::path root = base / folder;
  // A missing folder, or one that is a symbolic link, adds nothing and is not an error.
  if (!fs::is_directory(fs::symlink_status(root, ec))) return Status::success();
  entries.push_back({folder + "/", {}});
  fs::recursive_directory_iterator it(root, fs::directory_options::none, ec);
  if (ec) return makeError(ErrorCode::Io, "Cannot read folder (" + ec.message() + ")", root.string());
  for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
    if (ec) return makeError(ErrorCode::Io, "Cannot read folder (" + ec.message() + ")", root.string());
    // The caller turns this Cancelled into the full cancelled message for the archive.
    if (stopAsked(stop)) return makeError(ErrorCode::Cancelled, "Stopped", root.string());
    const fs::file_status status = it->symlink_status(ec);
    // An entry whose status cannot be read is left out, and the walk goes on with the others.
    if (ec) continue;
    // Names always use "/" whatever the platform: folder "host_8080" with "dir/a.htm" becomes
    // "host_8080/dir/a.htm".
    std::string name = folder + "/" + it->path().lexically_relative(root).generic_string();
    if (fs::is_directory(status)) {
      entries.push_back({name + "/", {}});
    } else if (fs::is_regular_file(status)) {
      entries.push_back({name, it->path()});
    }
  }
  if (ec) return makeError(ErrorCode::Io, "Cannot read folder (" + ec.message() + ")", root.string());
  return Status::success();
}

void reportProgress(zip_t*, double done, void* state) {
  const auto* progress = static_cast<const ProgressFn*>(state);
  (*progress)(static_cast<int>(done * 100.0 + 0.5));
}

// libzip asks this between the files it writes (and while copying a file's data).
int askStop(zip_t*, void* state) { return stopAsked(*static_cast<const StopCheck*>(state)) ? 1 : 0; }

}  // namespace

Status writeZipArchive(const std::string& archivePath, const std::string& baseFolder,
                       const std::vector<std::string>& folders, const ProgressFn& progress, const StopCheck& stop) {
  std::vector<Entry> entries;
  for (const auto& folder : folders) {
    if (!isSafeFolderName(folder)) continue;
    Status collected = collect(fs::path(baseFolder), folder, entries, stop);
    if (!collected) return collected.error().code == ErrorCode::Cancelled ? cancelledError(archivePath) : collected;
  }
  // When every folder is skipped or absent, NotFound comes back before any archive is opened, so
  // an existing archive is untouched.
  if (entries.empty()) return makeError(ErrorCode::NotFound, "Nothing to pack", baseFolder);

  int code = 0;
  // ZIP_TRUNCATE starts from an empty archive even when the file already exists.
  ZipHandle archive(zip_open(archivePath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code));
  if (!archive) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    Error result = makeError(ErrorCode::Io, std::string("Cannot create archive (") + zip_error_strerror(&error) + ")",
                             archivePath);
    zip_error_fini(&error);
    return result;
  }

  // Until zip_close nothing is on disk: a stop here discards the archive in memory.
  for (const auto& entry : entries) {
    if (stopAsked(stop)) return cancelledError(archivePath);
    if (entry.source.empty()) {
      if (zip_dir_add(archive.get(), entry.name.c_str(), ZIP_FL_ENC_GUESS) < 0)
        return archiveError(archive.get(), "Cannot add folder", entry.name);
      continue;
    }
    // The file is read when the archive is written at close.
    zip_source_t* source = zip_source_file(archive.get(), entry.source.c_str(), 0, -1);
    if (!source) return archiveError(archive.get(), "Cannot read file", entry.source.string());
    zip_int64_t index = zip_file_add(archive.get(), entry.name.c_str(), source, ZIP_FL_ENC_GUESS | ZIP_FL_OVERWRITE);
    if (index < 0) {
      // A source that zip_file_add did not take is still the caller's to free.
      zip_source_free(source);
      return archiveError(archive.get(), "Cannot add file", entry.name);
    }
    if (zip_set_file_compression(archive.get(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9) < 0)
      return archiveError(archive.get(), "Cannot set compression", entry.name);
  }

  if (progress) zip_register_progress_callback_with_state(archive.get(), 0.01, reportProgress, nullptr,
                                                          const_cast<ProgressFn*>(&progress));
  if (stop) zip_register_cancel_callback_with_state(archive.get(), askStop, nullptr, const_cast<StopCheck*>(&stop));
  // libzip writes a temporary file beside the archive and renames it when complete; a
  // cancelled or failed write removes the temporary file and leaves the old archive.
  if (zip_close(archive.get()) < 0) {
    if (zip_error_code_zip(zip_get_error(archive.get())) == ZIP_ER_CANCELLED) return cancelledError(archivePath);
    return archiveError(archive.get(), "Cannot write archive", archivePath);
  }
  // On success zip_close has already freed the handle; releasing it keeps ZipDiscarder from
  // freeing it again.
  archive.release();
  return Status::success();
}

}  // namespace korvex::exports
