// The limits of a site crawl: admission of found links into the queue (`OfferLink`:
// not yet queued, same site, not ignored) and the dispatch tests (wanted type, depth,
// below the start folder) with the size limits of an entry's type.
//
// One instance per open project, owned by the front end beside the settings and the
// queue. Everything runs on the interface thread. The queue test goes through the
// queue's lower-cased index and the [Only from site] flag is read from the project file
// once (reloadOnlyFromSite) instead of at every test; the answers are those of walking
// the queue and reading the file every time, as long as the owner reloads the flag
// after each rewrite of the project file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "analysis/file_type_table.h"
#include "analysis/page_type_list.h"
#include "analysis/url_resolution.h"
#include "common/result.h"
#include "model/url_queue.h"
#include "project/project_settings.h"

namespace korvex::crawl {

struct SizeLimits {
  std::int32_t lower = 0;  // kilobytes; 0 = no limit
  std::int32_t upper = 0;
  bool operator==(const SizeLimits&) const = default;
};

class CrawlFilters {
 public:
  // The three objects outlive the filters; the settings are read at every test.
  CrawlFilters(const project::ProjectSettings& settings, model::UrlQueue& queue, const analysis::PageTypeList& pageTypes);

  // Reads [Only from site] parametr of the project file: "0" switches the same-site test
  // off, anything else (a missing section too) on. Call it when a project is opened, when
  // a run starts and after the options dialog rewrote the file. Until the first call the
  // test is on. Errors: Io (the flag keeps its value).
  Status reloadOnlyFromSite();
  bool onlyFromSite() const { return m_onlyFromSite; }

  // Rebuilds the file-type table from the project file (see LoadFileTypeTable).
  Status LoadFileTypeTable();
  const analysis::FileTypeTable& fileTypeTable() const { return m_fileTypes; }

  // Admission: appends `stored` as a waiting entry (raising the to-fetch count when it
  // is of a wanted type) unless `tested` is already queued, of another site or ignored.
  // True when an entry was appended (false also when the queue is full).
  bool OfferLink(std::string_view tested, std::string_view stored);
  // Resolves a link found on the page `base` (see FormsOfFoundLink) and offers it; a link
  // with another scheme than http is not offered.
  bool offerFoundLink(std::string_view link, std::string_view base, bool baseIsFolder,
                      bool resolveRootedStored = true);

  // Some entry, lower-cased, equals the address without spaces, lower-cased.
  bool IsQueued(std::string_view address) const;
  // Same host as the start address, case-insensitive, a leading "www." and the scheme
  // (http or https) ignored; always true while [Only from site] is "0".
  bool IsSameSite(std::string_view address) const;
  // The address, or the same address under the other scheme, is an item of the ignore list.
  bool IsIgnoredUrl(std::string_view address) const;

  // Beyond the extension rules: a document named with a query that is no script's is of
  // the type of its path ("style.css?v=2.1" is a css file).
  bool IsWantedType(std::string_view address) const;
  bool IsWithinLevel(std::string_view address) const;
  bool IsBelowStart(std::string_view address) const;
  // The dispatcher hands an entry to a stream only when all three hold.
  bool mayDispatch(std::string_view address) const {
    return IsWantedType(address) && IsWithinLevel(address) && IsBelowStart(address);
  }
  SizeLimits SizeLimitsFor(std::string_view address) const;

 private:
  bool IsWantedQueryDocument(std::string_view fileAddress) const;
  std::string_view startSite() const;

  const project::ProjectSettings& m_settings;
  model::UrlQueue& m_queue;
  const analysis::PageTypeList& m_pageTypes;
  analysis::FileTypeTable m_fileTypes;
  bool m_onlyFromSite = true;
  // The start address's site, kept until the start address changes.
  mutable std::string m_startSiteOf;
  mutable std::string m_startSite;
  mutable std::string m_scratch;  // reused by IsQueued
  analysis::FoundLinkResolver m_resolver;  // reused by offerFoundLink
};

}  // namespace korvex::crawl
