// Checks a localised mirror the way a browser would follow it from disk: every link of
// every given page that stays local must name a file that exists inside the mirror, and
// no link may still point at the start site on the web.
#pragma once

#include <string>
#include <vector>

namespace korvex::test {

struct LinkFault {
  std::string page;
  std::string link;
  std::string reason;
};

struct LinkCheckReport {
  int pages = 0;          // pages read
  int links = 0;          // href and src values found
  int localLinks = 0;     // relative, rooted and file:// links
  int brokenLocal = 0;    // local links whose file does not exist (or lies outside)
  int startSiteLinks = 0; // http(s) links that still point at a start-site host
  int externalLinks = 0;  // links to other sites, left on the web
  int otherLinks = 0;     // mailto:, javascript:, same-page fragments
  std::vector<LinkFault> faults;

  bool clean() const { return faults.empty(); }
  std::string describe() const;  // the counts and every fault, one a line
};

// `mirrorRoot` is the project folder; `startHosts` the start site's host forms (compared
// without regard to case). The check has its own link reader, independent of the code
// under test: it reads href and src attributes (quoted or unquoted) of every line.
LinkCheckReport CheckMirrorLinks(const std::string& mirrorRoot, const std::vector<std::string>& pages,
                                 const std::vector<std::string>& startHosts);

}  // namespace korvex::test
