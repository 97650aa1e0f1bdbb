// Turning the absolute "file://" links that localisation wrote into a mirror's pages into
// relative "../" links, in a copy of the mirror made for export.
#pragma once

#include <string>
#include <string_view>

#include "common/result.h"

namespace korvex::mirror {

// The "../" steps from a page of the copy up to the copy's host folder: one for every
// separator of `pagePath` beyond those of `copyHostFolder` and the page's own; empty for
// a page directly in the host folder and for a page more than ten folders down.
std::string RelativePrefixOf(std::string_view pagePath, std::string_view copyHostFolder);

// One line rebased: in a line holding "file://", every "file://" + `mirrorHostFolder`
// followed by "/" or a back-slash (case-insensitive) becomes `prefix`, and the rest of
// that link (up to a quote, a space, "<" or ">") loses doubled separators.
std::string RebaseLine(std::string_view line, std::string_view mirrorHostFolder, std::string_view prefix);

// Rewrites the page of the copy at `pagePath` in place. `copyHostFolder` is the host
// folder of the copy the page lies in; `mirrorHostFolder` is the host folder of the
// mirror the copy was made from, as localisation wrote it into the links. Every line is
// ended by CR LF. Errors: Io with the page's path; the page is then left as it was.
// The caller ends its batch of pages with flushPages (page_lines.h).
Status RebaseFileLinks(const std::string& pagePath, std::string_view copyHostFolder,
                       std::string_view mirrorHostFolder);

}  // namespace korvex::mirror
