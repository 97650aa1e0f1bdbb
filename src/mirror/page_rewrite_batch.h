// Rewriting many stored pages in one pass: new texts go to temporary files at once and
// are put over their pages a batch at a time, after one flush of the file system.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/result.h"

namespace korvex::mirror {

// Putting a new file over an old one by rename is only crash-safe once the new file's
// data is on disk. Forcing that page by page costs a write-out per page in the calling
// thread; the batch instead writes every new text to a temporary file beside its page,
// flushes the file system once per `pagesPerFlush` pages, and only then renames each
// temporary file over its page. Whatever happens, a page is whole: old or new.
class PageRewriteBatch {
 public:
  // `folder`: any folder of the file system that holds the pages.
  explicit PageRewriteBatch(std::string folder, std::size_t pagesPerFlush = 1024);
  // Commits what is staged; a failure then leaves those pages as they were.
  ~PageRewriteBatch();
  PageRewriteBatch(const PageRewriteBatch&) = delete;
  PageRewriteBatch& operator=(const PageRewriteBatch&) = delete;

  // Writes `text` to the temporary file of `path` (the page's permission bits kept); the
  // page itself changes at the next commit. A full batch, or one that holds `path`
  // already (two addresses can name one file), commits first. Errors: Io with
  // the path (no temporary file is left then).
  Status replace(const std::string& path, std::string_view text);
  // Flushes the staged files, renames each over its page, then flushes again so that the
  // new names are on disk too. On a failed flush no page is replaced and the temporary
  // files are removed. Errors: Io.
  Status commit();

 private:
  // Flushes and renames what is staged, without the second flush.
  Status commitStaged();
  Status putStagedInPlace();
  void discardStaged();

  std::string m_folder;
  std::size_t m_pagesPerFlush;
  std::vector<std::pair<std::string, std::string>> m_staged;  // temporary file, page
  std::unordered_set<std::string> m_stagedPages;
  bool m_renamedSinceFlush = false;
};

}  // namespace korvex::mirror
