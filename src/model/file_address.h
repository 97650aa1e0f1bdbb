// The file form of an address: the address whose stored file the mirror keeps. Below the
// page analysis because the path mapping (local_paths.h) needs it; the analysis hands it
// out under its own name as well (url_resolution.h).
#pragma once

#include <string>
#include <string_view>

namespace korvex::model {

inline constexpr std::string_view kHttpScheme = "http://";
inline constexpr std::string_view kFolderFileName = "autoname.htm";

// The file form: a scheme ensured ("http://" when there is none; "https://" is kept),
// spaces removed from the last segment, and a folder address completed with
// "/autoname.htm".
std::string ToFileAddress(std::string_view address);

}  // namespace korvex::model
