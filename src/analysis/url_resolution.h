// Turning the links found in pages into absolute "http://" or "https://" addresses, and
// the file form of an address (folder addresses end with "autoname.htm"). An address
// keeps its scheme; its host begins after it (web_scheme.h). Pure functions over 8-bit
// text: no settings, no state; any thread may call them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/file_address.h"

namespace korvex::analysis {

using model::kFolderFileName;
using model::kHttpScheme;
using model::ToFileAddress;

// True when the lower-cased link contains "http://", "https://" or "www." anywhere.
bool IsAbsoluteLink(std::string_view link);

// A link starting with "www." (any case) gets "http://" in front; others are returned as
// they are.
std::string AbsoluteForm(std::string_view link);

// The text after the scheme up to the next "/" (or the end); a text without a web scheme
// is read from its 8th character. The view points into `address`.
std::string_view HostOf(std::string_view address);

// True for a bare host, an address ending with "/", and one whose last segment has no
// "." (a query does not count: http://host/show?id=5 is a folder address).
bool IsFolderAddress(std::string_view address);

// Resolves a link that is not absolute against the address of the page it was found on.
// A link rooted at "/" only gets the page's host in front; any other link is joined to
// the page's folder, "//" collapsed, "../" steps resolved and one repeated piece removed.
// The first form decides the page's folder with IsFolderAddress; the second takes the
// decision from the caller (the start page uses the project's folder flag).
std::string ResolveRelativeLink(std::string_view link, std::string_view base);
std::string ResolveRelativeLink(std::string_view link, std::string_view base, bool baseIsFolder);

// Back-slashes to "/", spaces removed, the first run of up to four "../" steps resolved
// (never above the host), every "//" after the scheme collapsed, and the scheme written
// in lower case: "https://" for a secure address, "http://" for any other.
std::string ResolveDotSegments(std::string_view address);
// The same written into `out`; `scratch` is working storage. `address` must not be held
// by either.
void resolveDotSegmentsInto(std::string_view address, std::string& out, std::string& scratch);

// Removes the last pair of equal neighbouring pieces ("a/a/" becomes "a/"); one removal
// per call.
std::string CollapseRepeatedSegment(std::string_view address);

// True when the link starts with a scheme other than http and https ("ftp:", "mailto:",
// "javascript:", "data:", "news:", a drive letter "c:" ...). Leading blanks and control
// bytes are skipped, as browsers do. Such links are never offered to the queue: the
// resolving rules above know only the web schemes and would make nonsense of them.
bool HasOtherScheme(std::string_view link);

// The two forms in which a found link is offered: `tested` goes through the admission
// tests, `stored` is what the queue keeps.
struct LinkForms {
  std::string tested;
  std::string stored;
};

// How a link found on the page `base` is offered (the common road of every link
// handler). Nothing for a link with another scheme or an empty link.
//  - an absolute link: tested = AbsoluteForm, stored = CollapseRepeatedSegment of
//    ResolveDotSegments of it. An "absolute" link that is no http address at all
//    (http:// only inside its query, as in /go?to=http://x) is resolved like the
//    relative link it is, instead of being queued as a text that is not an address;
//  - a link rooted at "/": tested = the page's scheme + host + link, stored = ResolveDotSegments
//    of it, or the tested form itself when `resolveRootedStored` is false (the start page);
//  - any other link: tested = ResolveRelativeLink, stored = ResolveDotSegments of it.
std::optional<LinkForms> FormsOfFoundLink(std::string_view link, std::string_view base,
                                          bool baseIsFolder, bool resolveRootedStored = true);

// The search for the piece CollapseRepeatedSegment removes, carried left to right over
// an address one "/" at a time. It may stop after any "/" and go on over a longer address
// that starts with the text already seen, so the state after a page's folder is kept and
// only the pieces a link adds are looked at.
struct RepeatedPieceScan {
  static constexpr std::size_t kNone = std::string_view::npos;
  std::size_t previousStart = kNone;  // the last complete piece
  std::size_t previousLength = 0;
  std::size_t winnerStart = kNone;  // the last piece equal to the one after it
  std::size_t winnerLength = 0;
  std::size_t pieceStart = 0;  // where the piece being read starts
};

// The marking pass over a short link that steers FoundLinkResolver (url_resolution.cpp).
struct LinkMarks;

// FormsOfFoundLink for the page handlers, which resolve links by the hundred per page:
// the same forms, built in storage the resolver keeps from link to link, and handed out
// as views. Most links need no rewriting beyond the join with the page's folder, so a
// form is often a view of the link itself or the other form.
class FoundLinkResolver {
 public:
  // False where FormsOfFoundLink gives nothing. The views stay valid until the next call
  // and while `link` lives.
  bool resolve(std::string_view link, std::string_view base, bool baseIsFolder, bool resolveRootedStored = true);
  std::string_view tested() const { return m_testedView; }
  std::string_view stored() const { return m_storedView; }

 private:
  // The roads of `resolve` for the links most pages hold. A clean absolute link with a
  // lower-case scheme: false when something in it needs the general road.
  bool takeCleanAbsolute(std::string_view link, const LinkMarks& marks);
  // A plain link (no dot segment, no "//") joined with a plain folder prefix.
  void joinWithFolder(std::string_view link, const LinkMarks& marks);
  // A link of one to four "../" and a plain rest, joined with what they leave of an
  // undotted folder prefix; false when the link is not of that kind.
  bool joinAfterUpSteps(std::string_view link, const LinkMarks& marks);
  // The general road: links too long for the marking pass and links with something to
  // rewrite; only rooted links keep a join of their own here.
  bool resolveAnyLink(std::string_view link, std::string_view base, bool baseIsFolder, bool resolveRootedStored);
  // The base's joins, learned again when the base differs from the last one.
  void ensureBase(std::string_view base, bool baseIsFolder);
  // The forms of a rooted link joined with the host (`tested`): stored as it stands on
  // the start page and when neither the host nor the link (`plainLink`) brings a dot
  // segment, else with its dot segments resolved.
  void setRootedForms(std::string_view tested, bool resolveRootedStored, bool plainLink);

  // ResolveDotSegments of `address` into `out`, or `address` itself when that changes
  // nothing. `address` must not be held by `out`.
  std::string_view dotSegmentsOf(std::string_view address, std::string& out);
  // CollapseRepeatedSegment of `address`; the removal is made in `owner` when needed,
  // which must hold exactly `address`.
  std::string_view collapsedOf(std::string_view address, std::string& owner);

  // The joins with the page's folder and with its host, kept while the same base is
  // given: a link that brings no dot segment of its own needs no rewriting beyond them.
  void learnBase(std::string_view base, bool baseIsFolder);

  std::string m_base;
  bool m_baseIsFolder = false;
  bool m_baseKnown = false;
  std::string m_folderPrefix;       // the base's folder, as ResolveRelativeLink joins it
  bool m_folderPrefixPlain = false;  // a lower-case scheme and clean: joins need no rewriting
  bool m_folderPrefixUndotted = false;  // ... and holds no ".." either
  std::size_t m_keptByUpSteps[5] = {};  // length of the prefix left after 1 to 4 "../"
  // The repeated-piece search over the folder prefix ([0]) and over the prefix left after
  // 1 to 4 "../" with its "/" ([steps]); set where the prefix is plain (undotted).
  RepeatedPieceScan m_prefixPieces[5];
  std::string m_hostPrefix;          // the base's scheme + HostOf(base)
  bool m_hostPrefixPlain = false;
  // The prefixes with room for a short link after them: a join only writes the link.
  std::string m_folderJoin;  // m_folderPrefix, then room
  std::string m_hostJoin;    // m_hostPrefix, then room
  std::string m_upJoin;      // the prefix left after m_upJoinSteps "../" with its "/", then room
  std::size_t m_upJoinSteps = 0;  // 0: none written yet

  std::string m_tested;
  std::string m_stored;
  std::string m_joined;
  std::string m_dotScratch;
  std::string_view m_testedView;
  std::string_view m_storedView;
};

}  // namespace korvex::analysis
