// Localising link values; see local_links.h.
#include "mirror/local_links.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "analysis/url_resolution.h"
#include "common/text.h"
#include "model/local_paths.h"
#include "mirror/page_links.h"

namespace korvex::mirror {
namespace {

// The value of one hexadecimal digit in either case, or -1 for any other character, which
// PercentDecoded uses to reject "%" sequences.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "a/b/c.htm" gives {"a", "b", "c.htm"}. The last piece is always the file name, which is empty
// for a path that ends in "/" and is the whole path when there is no "/".
std::vector<std::string_view> piecesOf(std::string_view path) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t slash = path.find('/'); slash != std::string_view::npos; slash = path.find('/', start)) {
    pieces.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  pieces.push_back(path.substr(start));
  return pieces;
}

// The stored file a link names by the path it writes: a link written by an earlier
// localisation ("docs/autoname.htm", "read%2520me.htm") names the stored file itself.
std::optional<std::string> storedFileNamedBy(std::string_view link, const PageInMirror& page,
                                             const MirrorIndex& index) {
  const bool folder = analysis::IsFolderAddress(page.address);
  // The raw text is tried before the decoded one, so a stored name that really contains "%" is
  // found before decoding changes it.
  for (const std::string& text : {std::string(link), PercentDecoded(link)}) {
    auto forms = analysis::FormsOfFoundLink(text, page.address, folder);
    if (!forms) continue;
    std::string relative = model::ToLocalPath(analysis::ToFileAddress(forms->stored), false);
    if (index.holdsStoredPath(relative)) return relative;
  }
  return std::nullopt;
}

}  // namespace

// "a b#1.htm" becomes "a%20b%231.htm" with upper-case digits. Bytes of 0x80 and above, such as
// UTF-8 text, and "/" pass through unchanged.
std::string EscapeLinkPath(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(path.size());
  for (char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '%' || c == '#' || c == '?' || c == '"' || c == '\'' || c == '<' || c == '>' || byte <= 0x20 ||
        byte == 0x7F) {
      out.push_back('%');
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0x0F]);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Only one level is decoded: "read%2520me" becomes "read%20me". A "%" without two hex digits after
// it, such as "%zz" or a trailing "%4", is copied as it stands.
std::string PercentDecoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::string RelativeLink(std::string_view fromRelativePath, std::string_view toRelativePath) {
  const auto from = piecesOf(fromRelativePath);
  const auto to = piecesOf(toRelativePath);
  // The folders both paths share; the file names never count.
  std::size_t common = 0;
  while (common + 1 < from.size() && common + 1 < to.size() && from[common] == to[common]) ++common;
  std::string link;
  // From "docs/a/x.htm" to "docs/b/y.htm" one folder is shared, giving "../b/y.htm". From
  // "docs/x.htm" to "docs/y.htm" the result is just "y.htm".
  for (std::size_t i = common; i + 1 < from.size(); ++i) link.append("../");
  for (std::size_t i = common; i < to.size(); ++i) {
    link.append(EscapeLinkPath(to[i]));
    if (i + 1 < to.size()) link.push_back('/');
  }
  return link;
}

// The project folder is escaped together with the relative path, so a space in either becomes
// "%20" in the link.
std::string FileLink(std::string_view projectFolder, std::string_view relativePath) {
  std::string path(projectFolder);
  path.push_back('/');
  path.append(relativePath);
  return "file://" + EscapeLinkPath(path);
}

// Empty values, fragment-only values and other schemes are kept. Back-slashes become "/", and the
// fragment is cut off and appended again to whatever link results.
std::optional<std::string> LocalizedLink(std::string_view value, const PageInMirror& page, const MirrorIndex& index,
                                         StoredLinkForm form) {
  if (value.empty() || value[0] == '#' || analysis::HasOtherScheme(value)) return std::nullopt;
  std::string link(value);
  std::replace(link.begin(), link.end(), '\\', '/');
  std::string fragment;
  if (const std::size_t hash = link.find('#'); hash != std::string::npos) {
    fragment = link.substr(hash);
    link.resize(hash);
  }
  // Because this returns on an empty link, the later read of link[0] always has a character to
  // read.
  if (link.empty() || link.rfind("//", 0) == 0) return std::nullopt;  // another host, by the page's scheme
  const bool absolute = startsWithIgnoreCaseAscii(link, "http://") || startsWithIgnoreCaseAscii(link, "https://") ||
                        startsWithIgnoreCaseAscii(link, "www.");
  const bool rooted = link[0] == '/';
  auto forms = analysis::FormsOfFoundLink(link, page.address, analysis::IsFolderAddress(page.address));
  if (!forms) return std::nullopt;
  // Stored-form lookup comes first. The name fallback catches links that an earlier localisation
  // already turned into stored file paths.
  std::optional<std::string> target = index.storedPathOf(forms->stored);
  if (!target) target = storedFileNamedBy(link, page, index);
  if (target) {
    const bool fileLink = (absolute || rooted) && form == StoredLinkForm::FileForRootedAndAbsolute;
    return (fileLink ? FileLink(index.projectFolder(), *target) : RelativeLink(page.relativePath, *target)) + fragment;
  }
  if (absolute) return std::nullopt;  // it names its web address already
  // A relative or rooted link to a document the mirror lacks is written as its resolved stored
  // form, with its fragment kept.
  return forms->stored + fragment;
}

namespace {

// `text` with the link values `forEachLink` finds (in text order) localised.
std::string localizeLinkValues(std::string_view text, const PageInMirror& page, const MirrorIndex& index,
                               StoredLinkForm form,
                               void (*forEachLink)(std::string_view, const std::function<void(PageLinkSpan)>&)) {
  // `copied` marks the end of the last replaced span; the spans must arrive in text order without
  // overlap for the substr arithmetic to hold.
  std::string out;
  std::size_t copied = 0;
  forEachLink(text, [&](PageLinkSpan span) {
    auto localized = LocalizedLink(text.substr(span.start, span.end - span.start), page, index, form);
    if (!localized) return;
    // Memory is reserved only once a first link changes, with room for one eighth of growth.
    if (out.empty()) out.reserve(text.size() + text.size() / 8);
    out.append(text.substr(copied, span.start - copied));
    out.append(*localized);
    copied = span.end;
  });
  // Empty values are never localised, so `copied` stays 0 exactly when no link changed, and the
  // input is returned unchanged.
  if (copied == 0) return std::string(text);
  out.append(text.substr(copied));
  return out;
}

// Adapts ForEachStyleLink, which also takes a start offset, to the callback signature
// localizeLinkValues expects, always scanning from offset 0.
void forEachSheetLink(std::string_view sheet, const std::function<void(PageLinkSpan)>& visit) {
  ForEachStyleLink(sheet, 0, visit);
}

}  // namespace

std::string LocalizePageText(std::string_view text, const PageInMirror& page, const MirrorIndex& index) {
  return localizeLinkValues(text, page, index, StoredLinkForm::FileForRootedAndAbsolute, ForEachPageLink);
}

std::string LocalizeStyleSheetText(std::string_view text, const PageInMirror& sheet, const MirrorIndex& index) {
  return localizeLinkValues(text, sheet, index, StoredLinkForm::AlwaysRelative, forEachSheetLink);
}

}  // namespace korvex::mirror
