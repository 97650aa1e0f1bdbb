// Admission and dispatch tests of a site crawl; see crawl_filters.h.
#include "crawl/crawl_filters.h"

#include <algorithm>

#include "analysis/url_resolution.h"
#include "common/web_scheme.h"
#include "common/text.h"
#include "project/project_file.h"

namespace korvex::crawl {
namespace {

// The host part of an address (after its scheme, to the next "/"), less a leading "www."
// (any case). Not lower-cased: callers compare case-insensitively. The scheme plays no
// part: http://host and https://host are one site.
std::string_view siteOf(std::string_view address) {
  const std::size_t hostStart = HostStart(address);
  if (address.size() < hostStart + 1) return {};
  std::string_view host = address.substr(hostStart);
  host = host.substr(0, host.find('/'));
  if (host.size() >= 4 && equalsIgnoreCaseAscii(host.substr(0, 4), "www.")) host.remove_prefix(4);
  return host;
}

// The text after the last "." (the whole text when it has none).
std::string_view afterLastDot(std::string_view text) {
  std::size_t dot = text.rfind('.');
  return dot == std::string_view::npos ? text : text.substr(dot + 1);
}

}  // namespace

CrawlFilters::CrawlFilters(const project::ProjectSettings& settings, model::UrlQueue& queue,
                           const analysis::PageTypeList& pageTypes)
    : m_settings(settings), m_queue(queue), m_pageTypes(pageTypes) {}

Status CrawlFilters::reloadOnlyFromSite() {
  auto lookup = project::ReadProjectKey(m_settings.projectPath, "Only from site", "parametr");
  if (!lookup) return lookup.error();
  m_onlyFromSite = lookup->value != "0";
  return Status::success();
}

Status CrawlFilters::LoadFileTypeTable() { return analysis::LoadFileTypeTable(m_settings.projectPath, m_fileTypes); }

bool CrawlFilters::OfferLink(std::string_view tested, std::string_view stored) {
  return m_queue.withLock([&] {
    if (IsQueued(tested)) return false;
    if (!IsSameSite(tested)) return false;
    if (IsIgnoredUrl(tested)) return false;
    return m_queue.append(stored, IsWantedType(stored));
  });
}

bool CrawlFilters::offerFoundLink(std::string_view link, std::string_view base, bool baseIsFolder,
                                  bool resolveRootedStored) {
  return m_resolver.resolve(link, base, baseIsFolder, resolveRootedStored) &&
         OfferLink(m_resolver.tested(), m_resolver.stored());
}

bool CrawlFilters::IsQueued(std::string_view address) const {
  m_scratch.clear();
  for (char c : address)
    if (c != ' ') m_scratch.push_back(asciiLower(c));
  return m_queue.containsLowered(m_scratch);
}

std::string_view CrawlFilters::startSite() const {
  if (m_startSiteOf != m_settings.startUrl) {
    m_startSiteOf = m_settings.startUrl;
    m_startSite = toLowerAscii(siteOf(m_settings.startUrl));
  }
  return m_startSite;
}

bool CrawlFilters::IsSameSite(std::string_view address) const {
  if (!m_onlyFromSite) return true;
  return equalsIgnoreCaseAscii(siteOf(address), startSite());
}

bool CrawlFilters::IsIgnoredUrl(std::string_view address) const {
  if (m_settings.ignoreList.empty()) return false;
  // An item names the document under both schemes: the site is one under either.
  if (project::IsIgnoredUrl(m_settings, std::string(address))) return true;
  const std::string other = OtherSchemeForm(address);
  return !other.empty() && project::IsIgnoredUrl(m_settings, other);
}

bool CrawlFilters::IsWantedType(std::string_view address) const {
  if (m_settings.isKnownLinks()) return true;
  if (m_settings.downloadAllFiles) return true;
  std::string fileAddress = model::ToFileAddress(address);
  std::string_view extension = afterLastDot(fileAddress);
  if (extension.size() > 5) {
    std::string prefix = toLowerAscii(extension.substr(0, 3));
    if (prefix == "php" || prefix == "asp" || prefix == "cgi") return m_fileTypes.contains(prefix);
  } else if (m_fileTypes.contains(extension)) {
    return true;
  }
  return IsWantedQueryDocument(fileAddress);
}

bool CrawlFilters::IsWantedQueryDocument(std::string_view fileAddress) const {
  // A file named with a query that is no script's ("style.css?v=2.1", "logo.png?2"): its
  // type is that of its path, as its stored name keeps it.
  const std::size_t slash = fileAddress.rfind('/');
  const std::size_t question = fileAddress.find('?', slash == std::string_view::npos ? 0 : slash);
  if (question == std::string_view::npos) return false;
  std::string_view path = fileAddress.substr(0, question);
  std::string_view name = path.substr(path.rfind('/') + 1);
  if (name.find('.') == std::string_view::npos) return false;
  std::string_view type = afterLastDot(name);
  // Script answers keep the extension rules above.
  const std::string lowered = toLowerAscii(type);
  for (std::string_view script : {"php", "php3", "asp", "aspx", "cgi", "pl", "jsp", "cfm"})
    if (lowered == script) return false;
  return m_fileTypes.contains(type);
}

bool CrawlFilters::IsWithinLevel(std::string_view address) const {
  if (m_settings.isKnownLinks()) return true;
  std::string fileAddress = model::ToFileAddress(address);
  auto slashes = std::count(fileAddress.begin(), fileAddress.end(), '/');
  return slashes - 1 <= static_cast<std::ptrdiff_t>(m_settings.scanLevel);
}

bool CrawlFilters::IsBelowStart(std::string_view address) const {
  if (!m_settings.scanOnDeep || address.empty()) return true;
  std::string_view start = m_settings.startUrl;
  // The start folder without the scheme, so pages under either scheme pass alike.
  const std::size_t hostStart = HostStart(start);
  std::size_t lastSlash = start.rfind('/');
  std::string_view startFolder =
      lastSlash != std::string_view::npos && lastSlash > hostStart ? start.substr(hostStart, lastSlash - hostStart)
                                                                   : std::string_view{};
  std::string fileAddress = model::ToFileAddress(address);
  std::string_view extension = afterLastDot(fileAddress);
  extension = extension.substr(0, extension.find('_'));
  if (!m_pageTypes.contains(extension)) return true;
  return fileAddress.find(startFolder) != std::string::npos;
}

SizeLimits CrawlFilters::SizeLimitsFor(std::string_view address) const {
  if (m_settings.downloadAllFiles) return {};
  std::string fileAddress = model::ToFileAddress(address);
  std::string_view extension = afterLastDot(fileAddress);
  extension = extension.substr(0, extension.find('?'));
  const analysis::FileTypeRow* row = m_fileTypes.find(extension);
  if (row == nullptr) return {};
  auto lower = parseDecimal(row->lowerLimit);
  auto upper = parseDecimal(row->upperLimit);
  if (!lower || !upper) return {};
  return {static_cast<std::int32_t>(*lower), static_cast<std::int32_t>(*upper)};
}

}  // namespace korvex::crawl
