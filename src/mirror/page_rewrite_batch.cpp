// Batched page rewrites: temporary files, one flush, renames.
#include "mirror/page_rewrite_batch.h"

#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/file_io.h"
#include "mirror/page_lines.h"

namespace korvex::mirror {

namespace {

// The temporary file sits beside its page, so the later rename stays within one file system.
constexpr const char* kTemporarySuffix = ".kx-rewrite";

Error ioError(const char* what, const std::string& path, int err) {
  return makeError(ErrorCode::Io, std::string(what) + " (" + std::strerror(err) + ")", path);
}

}  // namespace

// A pagesPerFlush of 0 is raised to 1, so each further replace commits the page staged before it.
PageRewriteBatch::PageRewriteBatch(std::string folder, std::size_t pagesPerFlush)
    : m_folder(std::move(folder)), m_pagesPerFlush(pagesPerFlush == 0 ? 1 : pagesPerFlush) {}

// The commit's status is dropped here; a caller that needs it calls commit() before destruction.
PageRewriteBatch::~PageRewriteBatch() { (void)commit(); }

Status PageRewriteBatch::replace(const std::string& path, std::string_view text) {
  // A path that is already staged would get the same temporary path. Committing first puts the
  // earlier text in place before the later text overwrites that file.
  if (m_staged.size() >= m_pagesPerFlush || m_stagedPages.count(path) != 0) {
    if (Status done = commitStaged(); !done) return done;
  }
  ReplaceOptions options;
  options.temporaryPath = path + kTemporarySuffix;
  options.flush = false;  // the batch flushes once for all its pages
  options.keepMode = true;
  if (Status written = writeTemporaryFile(path, options, text); !written) return written;
  m_staged.emplace_back(std::move(options.temporaryPath), path);
  m_stagedPages.insert(path);
  return Status::success();
}

Status PageRewriteBatch::commitStaged() {
  if (m_staged.empty()) return Status::success();
  // The flush comes before any rename, so no page is renamed to a file whose data may not yet be
  // on disk.
  if (Status flushed = flushPages(m_folder); !flushed) {
    discardStaged();
    return flushed;
  }
  return putStagedInPlace();
}

Status PageRewriteBatch::commit() {
  if (Status renamed = commitStaged(); !renamed) return renamed;
  // The second flush runs only when renames have happened since the last flush; otherwise it is
  // skipped.
  if (m_renamedSinceFlush) {
    m_renamedSinceFlush = false;
    return flushPages(m_folder);
  }
  return Status::success();
}

Status PageRewriteBatch::putStagedInPlace() {
  Status result = Status::success();
  // A failed rename does not stop the others. Only the first error is returned, and that page's
  // temporary file is unlinked, so the page keeps its old text.
  for (const auto& [temp, page] : m_staged) {
    if (::rename(temp.c_str(), page.c_str()) == 0) {
      m_renamedSinceFlush = true;
    } else {
      if (result) result = ioError("Cannot replace file", page, errno);
      ::unlink(temp.c_str());
    }
  }
  m_staged.clear();
  m_stagedPages.clear();
  return result;
}

void PageRewriteBatch::discardStaged() {
  for (const auto& staged : m_staged) ::unlink(staged.first.c_str());
  m_staged.clear();
  m_stagedPages.clear();
}

}  // namespace korvex::mirror
