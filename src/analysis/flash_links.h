// Links of Flash movies: the addresses of the GetURL actions of buttons, frame and init
// actions and clip actions of the main timeline.
#pragma once

#include <string>
#include <string_view>

#include "analysis/link_offerer.h"
#include "analysis/swf_reader.h"
#include "common/result.h"

namespace korvex::analysis {

// Offers the GetURL addresses of a read movie in file order, resolved against the
// movie's address like text candidates. An offer that throws is passed over and the
// next record is visited.
void OfferFlashLinks(const SwfMovie& movie, std::string_view base, LinkOfferer& offerer);

// Reads the Flash file and offers its links. A file that cannot be read or is damaged
// gives the error and offers nothing (the caller treats it as a file without links); a
// file that is no Flash file offers nothing and succeeds.
Status ScanFlashFile(const std::string& path, std::string_view base, LinkOfferer& offerer);

}  // namespace korvex::analysis
