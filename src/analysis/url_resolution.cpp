// Link resolution and the file form of addresses; see url_resolution.h. Positions in the
// comments are 0-based; the host of an address begins after its scheme ("http://" or
// "https://", web_scheme.h), and the scheme an address has is the scheme it keeps.
#include "analysis/url_resolution.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "analysis/byte_scan.h"
#include "common/web_scheme.h"
#include "common/text.h"

namespace korvex::analysis {
namespace {

// Every "//" replaced by "/", scanning left to right without re-reading a replacement
// ("///" gives "//").
void appendCollapsingDoubleSlashes(std::string& out, std::string_view text) {
  std::size_t from = 0;
  for (std::size_t at = findPair(text, '/', '/'); at != std::string_view::npos; at = findPair(text, '/', '/', from)) {
    out.append(text.substr(from, at + 1 - from));
    from = at + 2;
  }
  out.append(text.substr(from));
}

// The address's scheme in lower case + the text from its host on with its "//" collapsed.
std::string withCleanScheme(std::string_view address) {
  const std::size_t hostStart = HostStart(address);
  std::string out;
  out.reserve(address.size() + kSecureScheme.size());
  out.append(SchemeFor(address));
  if (address.size() > hostStart) appendCollapsingDoubleSlashes(out, address.substr(hostStart));
  return out;
}

std::string_view skipLeadingBlanks(std::string_view link) {
  std::size_t i = 0;
  while (i < link.size() && static_cast<unsigned char>(link[i]) <= 0x20) ++i;
  return link.substr(i);
}

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// The scheme name at the start of the link (letters, then letters, digits, "+", "-",
// "."), when a ":" follows it; empty otherwise.
std::string_view schemeOf(std::string_view link) {
  if (link.empty() || !isAsciiLetter(link[0])) return {};
  std::size_t i = 1;
  while (i < link.size() && (isAsciiLetter(link[i]) || isAsciiDigit(link[i]) || link[i] == '+' ||
                             link[i] == '-' || link[i] == '.'))
    ++i;
  if (i < link.size() && link[i] == ':') return link.substr(0, i);
  return {};
}

}  // namespace

bool IsAbsoluteLink(std::string_view link) {
  // Both words hold a byte that is rare in links (":" and "."): only their places are
  // looked at.
  const std::size_t size = link.size();
  for (std::size_t at = findAnyOf<':', '.'>(link, 3); at != std::string_view::npos;
       at = findAnyOf<':', '.'>(link, at + 1)) {
    if (link[at] == ':') {
      if (at >= 4 && at + 2 < size && link[at + 1] == '/' && link[at + 2] == '/' &&
          (startsWithIgnoreCaseAscii(link.substr(at - 4), "http") ||
           (at >= 5 && startsWithIgnoreCaseAscii(link.substr(at - 5), "https"))))
        return true;
    } else if (link[at] == '.') {
      if (startsWithIgnoreCaseAscii(link.substr(at - 3), "www")) return true;
    }
  }
  return false;
}

std::string AbsoluteForm(std::string_view link) {
  if (startsWithIgnoreCaseAscii(link, "www.")) {
    std::string out(kHttpScheme);
    out.append(link);
    return out;
  }
  return std::string(link);
}

std::string_view HostOf(std::string_view address) {
  const std::size_t hostStart = HostStart(address);
  if (address.size() <= hostStart) return {};
  std::string_view rest = address.substr(hostStart);
  return rest.substr(0, rest.find('/'));
}

bool IsFolderAddress(std::string_view address) {
  const std::size_t hostStart = HostStart(address);
  std::string_view rest = address.size() > hostStart ? address.substr(hostStart) : std::string_view{};
  std::size_t lastSlash = rest.rfind('/');
  if (lastSlash == std::string_view::npos) return true;
  if (lastSlash + 1 == rest.size()) return true;
  return rest.substr(lastSlash + 1).find('.') == std::string_view::npos;
}

std::string ResolveRelativeLink(std::string_view link, std::string_view base) {
  return ResolveRelativeLink(link, base, IsFolderAddress(base));
}

std::string ResolveRelativeLink(std::string_view link, std::string_view base, bool baseIsFolder) {
  if (!link.empty() && link[0] == '/') {
    std::string out(SchemeFor(base));
    out.append(HostOf(base));
    out.append(link);
    return out;
  }
  std::string joined;
  joined.reserve(base.size() + link.size() + 1);
  if (baseIsFolder) {
    joined.append(base);
    if (base.empty() || base.back() != '/') joined.push_back('/');
  } else {
    std::size_t lastSlash = base.rfind('/');
    if (lastSlash != std::string_view::npos) joined.append(base.substr(0, lastSlash + 1));
  }
  joined.append(link);
  return CollapseRepeatedSegment(ResolveDotSegments(withCleanScheme(joined)));
}

namespace {

// Every "//" from index `from` on replaced by "/", in place (as appendCollapsingDoubleSlashes).
void collapseDoubleSlashesFrom(std::string& text, std::size_t from) {
  std::size_t at = findPair(text, '/', '/', from);
  if (at == std::string::npos) return;
  std::size_t write = at + 1;
  std::size_t read = at + 2;
  while (read < text.size()) {
    const std::size_t next = findPair(text, '/', '/', read);
    const std::size_t end = next == std::string::npos ? text.size() : next + 1;
    text.replace(write, end - read, text, read, end - read);
    write += end - read;
    read = next == std::string::npos ? text.size() : next + 2;
  }
  text.resize(write);
}

// `address` into `text` without spaces, back-slashes turned into "/" and its "." pieces
// taken out; returns where the host starts in it. A "." piece names the folder it stands
// in: "a/./b" is "a/b" on every server and on disk. Left in, it would count as a folder
// when later "../" steps are resolved against the address, and links of a page reached as
// "dir/./page.htm" would climb one level too few.
std::size_t cleanedInto(std::string_view address, std::string& text) {
  text.resize(address.size());
  std::size_t kept = 0;
  for (char c : address) {
    if (c == ' ') continue;
    text[kept++] = c == '\\' ? '/' : c;
  }
  text.resize(kept);
  const std::size_t hostStart = HostStart(text);
  for (std::size_t at = findWord(text, "/./", hostStart); at != std::string::npos; at = findWord(text, "/./", at))
    text.erase(at, 2);
  if (text.size() > hostStart + 2 && text.compare(text.size() - 2, 2, "/.") == 0) text.pop_back();
  return hostStart;
}

// The run of "../" steps that decides the resolution: the longest run (up to 4 steps) that
// occurs anywhere decides the count, and its first occurrence where the kept tail starts.
struct StepRun {
  std::size_t at = std::string::npos;
  std::size_t steps = 0;
};
StepRun longestStepRun(std::string_view text) {
  StepRun longest;
  for (std::size_t at = findWord(text, "../"); at != std::string::npos && longest.steps < 4;
       at = findWord(text, "../", at + 1)) {
    std::size_t run = 1;
    while (run < 4 && text.compare(at + 3 * run, 3, "../") == 0) ++run;
    if (run > longest.steps) longest = StepRun{at, run};
  }
  return longest;
}

// The pieces of `before` (host, then the path's folders, "/" between them) that `steps`
// up steps leave: the host always stays.
std::string_view piecesLeftBy(std::string_view before, std::size_t steps) {
  const std::size_t pieces = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '/'));
  const std::size_t keep = pieces - 1 > steps ? pieces - steps : 1;
  if (keep == pieces) return before;
  std::size_t slashes = 0;
  for (std::size_t i = 0; i < before.size(); ++i)
    if (before[i] == '/' && ++slashes == keep) return before.substr(0, i);
  return before;
}

}  // namespace

void resolveDotSegmentsInto(std::string_view address, std::string& out, std::string& text) {
  const std::size_t hostStart = cleanedInto(address, text);
  out.assign(SchemeFor(text));
  const std::size_t dots = findPair(text, '.', '.');
  StepRun run;
  if (dots != std::string::npos && dots != 0 && text[dots - 1] == '/') run = longestStepRun(text);
  if (run.steps == 0) {
    if (text.size() > hostStart) appendCollapsingDoubleSlashes(out, std::string_view(text).substr(hostStart));
    return;
  }
  // Pieces between the host start and the "/" before the first "..": host, then the path.
  const std::size_t piecesEnd = dots - 1;
  const std::string_view before =
      piecesEnd > hostStart ? std::string_view(text).substr(hostStart, piecesEnd - hostStart) : std::string_view{};
  out.append(piecesLeftBy(before, run.steps));
  out.push_back('/');
  out.append(std::string_view(text).substr(run.at + 3 * run.steps));
  collapseDoubleSlashesFrom(out, HostStart(out));
}

std::string ResolveDotSegments(std::string_view address) {
  std::string out;
  std::string text;
  resolveDotSegmentsInto(address, out, text);
  return out;
}

namespace {

// The "/" at `slashAt` of `address` ends the piece being read: it is compared with the
// piece before it.
inline void endPieceAt(RepeatedPieceScan& scan, std::string_view address, std::size_t slashAt) {
  const std::size_t length = slashAt - scan.pieceStart;
  if (scan.previousStart != RepeatedPieceScan::kNone && scan.previousLength == length &&
      std::char_traits<char>::compare(address.data() + scan.previousStart, address.data() + scan.pieceStart, length) == 0 &&
      address.substr(scan.previousStart, length) != "..") {
    scan.winnerStart = scan.previousStart;
    scan.winnerLength = length;
  }
  scan.previousStart = scan.pieceStart;
  scan.previousLength = length;
  scan.pieceStart = slashAt + 1;
}

// The piece CollapseRepeatedSegment removes, with the "/" after it: {start, length of the
// piece}; length 0 when nothing is removed.
std::pair<std::size_t, std::size_t> repeatedSegment(std::string_view address) {
  // Pieces end at every "/" from index 1 on; the text after the last "/" is no piece.
  RepeatedPieceScan scan;
  for (std::size_t block = 0; block < address.size(); block += 16) {
    std::uint32_t slashes = byteMask(address, block, '/');
    if (block == 0) slashes &= ~1u;
    for (; slashes != 0; slashes &= slashes - 1)
      endPieceAt(scan, address, block + static_cast<std::size_t>(__builtin_ctz(slashes)));
  }
  if (scan.winnerStart == RepeatedPieceScan::kNone) return {0, 0};
  return {scan.winnerStart, scan.winnerLength};
}

// The search over all of `text` (a "/" at index 0 ends no piece).
RepeatedPieceScan repeatedPieceScanOf(std::string_view text) {
  RepeatedPieceScan scan;
  for (std::size_t i = 1; i < text.size(); ++i)
    if (text[i] == '/') endPieceAt(scan, text, i);
  return scan;
}

// True when `text` holds no space, no back-slash, no "/." and no "//" that starts at
// `slashesFrom` or later.
bool hasNoDotSegments(std::string_view text, std::size_t slashesFrom) {
  for (std::size_t block = 0; block < text.size(); block += 16) {
    const std::uint32_t doubled = pairMask(text, block, '/', '/');
    const std::uint32_t early = block >= slashesFrom ? 0u : (slashesFrom - block >= 16 ? 0xFFFFu : (1u << (slashesFrom - block)) - 1);
    if ((byteMask(text, block, ' ') | byteMask(text, block, '\\') | pairMask(text, block, '/', '.') |
         (doubled & ~early)) != 0)
      return false;
  }
  return true;
}

// Length of the lower-case "http://" or "https://" that starts `text`; 0 otherwise.
std::size_t lowerSchemeLength(std::string_view text) {
  if (text.substr(0, kPlainScheme.size()) == kPlainScheme) return kPlainScheme.size();
  if (text.substr(0, kSecureScheme.size()) == kSecureScheme) return kSecureScheme.size();
  return 0;
}

// True when ResolveDotSegments would return the address unchanged: it is written with a
// lower-case "http://" or "https://", holds no space and no back-slash, no "//" after the
// scheme and no "/." (so neither a "." piece nor a "../" step).
bool hasCleanDotSegments(std::string_view address) {
  const std::size_t scheme = lowerSchemeLength(address);
  return scheme != 0 && hasNoDotSegments(address, scheme);
}

}  // namespace

std::string CollapseRepeatedSegment(std::string_view address) {
  std::string out(address);
  const auto [start, length] = repeatedSegment(address);
  if (length > 0) out.erase(start, length + 1);
  return out;
}

bool HasOtherScheme(std::string_view link) {
  std::string_view scheme = schemeOf(skipLeadingBlanks(link));
  return !scheme.empty() && !equalsIgnoreCaseAscii(scheme, "http") && !equalsIgnoreCaseAscii(scheme, "https");
}

std::optional<LinkForms> FormsOfFoundLink(std::string_view link, std::string_view base, bool baseIsFolder,
                                          bool resolveRootedStored) {
  if (link.empty()) return std::nullopt;
  if (IsAbsoluteLink(link)) {
    // Before the scheme test: www.example.org:8080/ reads like a scheme but is a host.
    std::string absolute = AbsoluteForm(link);
    const std::size_t blanks = absolute.size() - skipLeadingBlanks(absolute).size();
    if (WebSchemeLength(std::string_view(absolute).substr(blanks)) != 0) {
      // Spaces and control bytes before the scheme belong to no address (browsers drop
      // them too); kept, they would lead the tested form and garble the stored one.
      absolute.erase(0, blanks);
      std::string stored = CollapseRepeatedSegment(ResolveDotSegments(absolute));
      return LinkForms{std::move(absolute), std::move(stored)};
    }
    // Otherwise the scheme or "www." stands only further on (a query, a file name): unless
    // another scheme leads, it is a relative link.
  }
  if (HasOtherScheme(link)) return std::nullopt;
  std::string tested = ResolveRelativeLink(link, base, baseIsFolder);
  bool rooted = link[0] == '/';
  std::string stored = rooted && !resolveRootedStored ? tested : ResolveDotSegments(tested);
  return LinkForms{std::move(tested), std::move(stored)};
}

namespace {

// The folder a relative link is joined to: the base itself when it names a folder (with a
// closing "/"), else the base up to its last "/".
void appendFolderOf(std::string& out, std::string_view base, bool baseIsFolder) {
  if (baseIsFolder) {
    out.append(base);
    if (base.empty() || base.back() != '/') out.push_back('/');
  } else {
    const std::size_t lastSlash = base.rfind('/');
    if (lastSlash != std::string_view::npos) out.append(base.substr(0, lastSlash + 1));
  }
}

// a == b, without a library call for texts of 16 bytes or more.
inline bool sameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
#if defined(KORVEX_SCAN_SSE2)
  const std::size_t size = a.size();
  if (size >= 16) {
    // The blocks' agreements are gathered and looked at once: one branch per block less.
    const auto blockAgreement = [&](std::size_t at) {
      return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a.data() + at)),
                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(b.data() + at)));
    };
    __m128i agreement = blockAgreement(size - 16);
    for (std::size_t at = 0; at + 16 < size; at += 16) agreement = _mm_and_si128(agreement, blockAgreement(at));
    return _mm_movemask_epi8(agreement) == 0xFFFF;
  }
#endif
  return a == b;
}

}  // namespace

// Where the bytes that steer the resolution of a short link stand: bit i is link[i].
struct LinkMarks {
  static constexpr std::size_t kMaxSize = 64;
  std::uint64_t slash = 0;
  std::uint64_t dot = 0;
  std::uint64_t colon = 0;
  std::uint64_t blank = 0;  // a space or a back-slash

  // The first byte of each "//", "/." and "..".
  std::uint64_t doubleSlashes() const { return slash & (slash >> 1); }
  std::uint64_t slashDots() const { return slash & (dot >> 1); }
  std::uint64_t dotDots() const { return dot & (dot >> 1); }
};

namespace {

// Bits `from` to 63.
constexpr std::uint64_t bitsFrom(std::size_t from) { return from >= 64 ? 0 : ~std::uint64_t{0} << from; }

#if defined(KORVEX_SCAN_SSE2)
// The marks of the 16 bytes of `block` that stand at link[at - drop] ...: the first
// `drop` are left out (they were marked before).
inline void markBlock(LinkMarks& marks, __m128i block, unsigned drop, std::size_t at) {
  marks.slash |= blockBits<'/'>(block, drop, at);
  marks.dot |= blockBits<'.'>(block, drop, at);
  marks.colon |= blockBits<':'>(block, drop, at);
  marks.blank |= blockBits<' ', '\\'>(block, drop, at);
}
#endif

// One pass over a link of at most LinkMarks::kMaxSize bytes.
LinkMarks marksOf(std::string_view link) {
  LinkMarks marks;
#if defined(KORVEX_SCAN_SSE2)
  markBlocks(link, [&marks](__m128i block, unsigned drop, std::size_t at) { markBlock(marks, block, drop, at); });
#else
  for (std::size_t i = 0; i < link.size(); ++i) {
    const std::uint64_t bit = std::uint64_t{1} << i;
    switch (link[i]) {
      case '/': marks.slash |= bit; break;
      case '.': marks.dot |= bit; break;
      case ':': marks.colon |= bit; break;
      case ' ':
      case '\\': marks.blank |= bit; break;
      default: break;
    }
  }
#endif
  return marks;
}

// IsAbsoluteLink from the marks: "http" or "https" before a "://", or "www" before a ".".
bool isAbsoluteLink(std::string_view link, const LinkMarks& marks) {
  const auto lowered = [&](std::size_t at) { return static_cast<char>(link[at] | 0x20); };  // exact for letters
  for (std::uint64_t colons = marks.colon & (marks.slash >> 1) & (marks.slash >> 2) & bitsFrom(4); colons != 0;
       colons &= colons - 1) {
    const auto at = static_cast<std::size_t>(__builtin_ctzll(colons));
    if (lowered(at - 4) == 'h' && lowered(at - 3) == 't' && lowered(at - 2) == 't' && lowered(at - 1) == 'p') return true;
    if (at >= 5 && lowered(at - 5) == 'h' && lowered(at - 4) == 't' && lowered(at - 3) == 't' &&
        lowered(at - 2) == 'p' && lowered(at - 1) == 's')
      return true;
  }
  for (std::uint64_t dots = marks.dot & bitsFrom(3); dots != 0; dots &= dots - 1) {
    const auto at = static_cast<std::size_t>(__builtin_ctzll(dots));
    if (lowered(at - 3) == 'w' && lowered(at - 2) == 'w' && lowered(at - 1) == 'w') return true;
  }
  return false;
}

// The repeated-piece search carried on from `scan` over the "/"s marked in `slashes` (bit
// i stands at address[offset + i]), and its removal as collapsedOf makes it. Kept inside
// the resolver's quick roads (a call costs more than the search for a link's few "/").
[[gnu::always_inline]] inline std::string_view collapsedAfter(RepeatedPieceScan scan, std::string_view address, std::uint64_t slashes,
                                std::size_t offset, std::string& owner) {
  for (; slashes != 0; slashes &= slashes - 1)
    endPieceAt(scan, address, offset + static_cast<std::size_t>(__builtin_ctzll(slashes)));
  if (scan.winnerStart == RepeatedPieceScan::kNone || scan.winnerLength == 0) return address;
  if (address.data() != owner.data()) owner.assign(address);
  owner.erase(scan.winnerStart, scan.winnerLength + 1);
  return owner;
}

}  // namespace

inline void FoundLinkResolver::ensureBase(std::string_view base, bool baseIsFolder) {
  if (!m_baseKnown || baseIsFolder != m_baseIsFolder || !sameText(base, m_base)) learnBase(base, baseIsFolder);
}

inline void FoundLinkResolver::setRootedForms(std::string_view tested, bool resolveRootedStored, bool plainLink) {
  m_testedView = tested;
  if (!resolveRootedStored || (m_hostPrefixPlain && plainLink))
    m_storedView = tested;
  else
    m_storedView = dotSegmentsOf(tested, m_stored);
}

bool FoundLinkResolver::resolve(std::string_view link, std::string_view base, bool baseIsFolder,
                                bool resolveRootedStored) {
  if (link.empty()) return false;
  if (link.size() > LinkMarks::kMaxSize) return resolveAnyLink(link, base, baseIsFolder, resolveRootedStored);
  // The roads of the links most pages hold (clean http addresses, rooted links and links
  // joined with a clean folder), decided from one marking pass over the link.
  const LinkMarks marks = marksOf(link);
  if (isAbsoluteLink(link, marks))
    return takeCleanAbsolute(link, marks) || resolveAnyLink(link, base, baseIsFolder, resolveRootedStored);
  // A scheme ends with ":".
  if (marks.colon != 0 && HasOtherScheme(link)) return false;

  ensureBase(base, baseIsFolder);
  // No space, back-slash, "/." or "//": the link adds no dot segment to a join.
  const bool plainLink = (marks.blank | marks.slashDots() | marks.doubleSlashes()) == 0;
  if (link[0] == '/') {
    copyShortText(m_hostJoin.data() + m_hostPrefix.size(), link);
    setRootedForms(std::string_view(m_hostJoin.data(), m_hostPrefix.size() + link.size()), resolveRootedStored,
                   plainLink);
    return true;
  }
  if (m_folderPrefixPlain && plainLink && link[0] != '.') {
    joinWithFolder(link, marks);
    return true;
  }
  if (m_folderPrefixUndotted && link.substr(0, 3) == "../" && joinAfterUpSteps(link, marks)) return true;
  return resolveAnyLink(link, base, baseIsFolder, resolveRootedStored);
}

inline bool FoundLinkResolver::takeCleanAbsolute(std::string_view link, const LinkMarks& marks) {
  // Written with a lower-case "http://" or "https://" and nothing ResolveDotSegments would
  // rewrite (a "//" counts only after the scheme): the link is both forms, less a
  // repeated piece.
  const std::size_t scheme = lowerSchemeLength(link);
  if (scheme == 0 || (marks.blank | marks.slashDots() | (marks.doubleSlashes() & bitsFrom(scheme))) != 0)
    return false;
  m_testedView = link;
  m_storedView = collapsedAfter(RepeatedPieceScan{}, link, marks.slash & bitsFrom(1), 0, m_stored);
  return true;
}

inline void FoundLinkResolver::joinWithFolder(std::string_view link, const LinkMarks& marks) {
  const std::size_t prefix = m_folderPrefix.size();
  copyShortText(m_folderJoin.data() + prefix, link);
  // Both views from the same register copy: reading m_testedView back right after
  // writing it would wait for the write.
  const std::string_view joined = collapsedAfter(
      m_prefixPieces[0], std::string_view(m_folderJoin.data(), prefix + link.size()), marks.slash, prefix, m_tested);
  m_testedView = joined;
  m_storedView = joined;
}

inline bool FoundLinkResolver::joinAfterUpSteps(std::string_view link, const LinkMarks& marks) {
  // As in resolveAnyLink: up steps at the start, then a rest with nothing to rewrite.
  std::size_t steps = 1;
  while (steps < 5 && link.compare(3 * steps, 3, "../") == 0) ++steps;
  const std::size_t skipped = 3 * steps;
  const std::string_view rest = link.substr(skipped);
  const std::uint64_t rewritten = marks.blank | marks.slashDots() | marks.doubleSlashes() | marks.dotDots();
  if (steps > 4 || (!rest.empty() && (rest[0] == '.' || rest[0] == '/')) || (rewritten & bitsFrom(skipped)) != 0)
    return false;
  // The kept prefix and its "/" are the start of the folder prefix.
  const std::size_t kept = m_keptByUpSteps[steps] + 1;
  if (m_upJoinSteps != steps) {
    std::memcpy(m_upJoin.data(), m_folderPrefix.data(), kept);
    m_upJoinSteps = steps;
  }
  copyShortText(m_upJoin.data() + kept, rest);
  const std::string_view joined = collapsedAfter(
      m_prefixPieces[steps], std::string_view(m_upJoin.data(), kept + rest.size()), marks.slash >> skipped, kept,
      m_tested);
  m_testedView = joined;
  m_storedView = joined;
  return true;
}

bool FoundLinkResolver::resolveAnyLink(std::string_view link, std::string_view base, bool baseIsFolder,
                                       bool resolveRootedStored) {
  if (IsAbsoluteLink(link)) {
    std::string_view absolute = link;
    if (startsWithIgnoreCaseAscii(link, "www.")) {
      m_tested.assign(kHttpScheme);
      m_tested.append(link);
      absolute = m_tested;
    }
    const std::string_view trimmed = skipLeadingBlanks(absolute);  // as FormsOfFoundLink
    if (WebSchemeLength(trimmed) != 0) {
      m_testedView = trimmed;
      m_storedView = collapsedOf(dotSegmentsOf(trimmed, m_stored), m_stored);
      return true;
    }
  }
  if (HasOtherScheme(link)) return false;

  ensureBase(base, baseIsFolder);
  if (link[0] == '/') {
    m_tested.assign(m_hostPrefix);
    m_tested.append(link);
    setRootedForms(m_tested, resolveRootedStored, hasNoDotSegments(link, 0));
    return true;
  }

  // ResolveRelativeLink: the page's folder and the link joined, "//" collapsed, then the
  // dot segments and the repeated piece.
  m_joined.clear();
  appendFolderOf(m_joined, base, baseIsFolder);
  m_joined.append(link);
  const std::size_t joinedHostStart = HostStart(m_joined);
  m_tested.assign(SchemeFor(m_joined));
  if (m_joined.size() > joinedHostStart)
    appendCollapsingDoubleSlashes(m_tested, std::string_view(m_joined).substr(joinedHostStart));

  const std::string_view dotted = dotSegmentsOf(m_tested, m_stored);
  if (dotted.data() == m_tested.data()) {
    // Taking out a repeated piece (never an empty one) keeps an address clean.
    const std::string_view collapsed = collapsedOf(dotted, m_tested);
    m_testedView = collapsed;
    m_storedView = collapsed;
  } else {
    m_testedView = collapsedOf(dotted, m_stored);
    m_storedView = dotSegmentsOf(m_testedView, m_joined);
  }
  return true;
}

void FoundLinkResolver::learnBase(std::string_view base, bool baseIsFolder) {
  m_base.assign(base);
  m_baseIsFolder = baseIsFolder;
  m_baseKnown = true;
  const std::size_t hostStart = HostStart(base);
  m_folderPrefix.clear();
  appendFolderOf(m_folderPrefix, base, baseIsFolder);
  // The prefix ends with "/", so a plain link that starts with neither "/" nor "." joins
  // it without forming a "//" or "/.".
  m_folderPrefixPlain = m_folderPrefix.size() > hostStart && m_folderPrefix.back() == '/' &&
                        hasCleanDotSegments(m_folderPrefix);
  // For the up steps: the pieces between the host start and the prefix's last "/" (the
  // host first), of which `steps` are dropped, the host never.
  m_folderPrefixUndotted = m_folderPrefixPlain && m_folderPrefix[hostStart] != '/' &&
                           findPair(m_folderPrefix, '.', '.') == std::string::npos;
  if (m_folderPrefixUndotted) {
    const std::string_view before =
        std::string_view(m_folderPrefix).substr(hostStart, m_folderPrefix.size() - 1 - hostStart);
    std::vector<std::size_t> slashes;  // ends of the pieces but the last
    for (std::size_t i = 0; i < before.size(); ++i)
      if (before[i] == '/') slashes.push_back(i);
    const std::size_t pieces = slashes.size() + 1;
    for (std::size_t steps = 1; steps <= 4; ++steps) {
      const std::size_t keep = pieces - 1 > steps ? pieces - steps : 1;
      m_keptByUpSteps[steps] = hostStart + (keep < pieces ? slashes[keep - 1] : before.size());
      // The kept prefix ends before a "/" of the prefix; the search takes that "/" too.
      m_prefixPieces[steps] = repeatedPieceScanOf(std::string_view(m_folderPrefix).substr(0, m_keptByUpSteps[steps] + 1));
    }
  }
  if (m_folderPrefixPlain) m_prefixPieces[0] = repeatedPieceScanOf(m_folderPrefix);
  m_hostPrefix.assign(SchemeFor(base));
  m_hostPrefix.append(HostOf(base));
  // The host holds no "/": the rooted link's own "/" follows a byte that is no "/".
  m_hostPrefixPlain = m_hostPrefix.size() > HostStart(m_hostPrefix) && hasCleanDotSegments(m_hostPrefix);

  m_folderJoin.assign(m_folderPrefix);
  m_folderJoin.resize(m_folderPrefix.size() + LinkMarks::kMaxSize);
  m_hostJoin.assign(m_hostPrefix);
  m_hostJoin.resize(m_hostPrefix.size() + LinkMarks::kMaxSize);
  m_upJoin.resize(m_folderPrefix.size() + LinkMarks::kMaxSize);
  m_upJoinSteps = 0;
}

std::string_view FoundLinkResolver::dotSegmentsOf(std::string_view address, std::string& out) {
  if (hasCleanDotSegments(address)) return address;
  resolveDotSegmentsInto(address, out, m_dotScratch);
  return out;
}

std::string_view FoundLinkResolver::collapsedOf(std::string_view address, std::string& owner) {
  const auto [start, length] = repeatedSegment(address);
  if (length == 0) return address;
  if (address.data() != owner.data()) owner.assign(address);
  owner.erase(start, length + 1);
  return owner;
}

}  // namespace korvex::analysis
