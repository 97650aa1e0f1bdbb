// Where a downloaded address is stored in the mirror below the project folder, the
// folders it needs, and the lookups that ask whether an address's file exists and how big
// it is. Every path handed out lies inside the project folder: an address that would
// climb out of it is refused.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/result.h"

namespace korvex::model {

class UrlQueue;

inline constexpr char kPathSeparator = '/';
// Relative mirror paths with more separators than this are refused.
inline constexpr std::size_t kMaxPathSeparators = 1000;

// The relative mirror path of an address: the scheme dropped (only "http://", "HTTP://",
// "https://" or "HTTPS://": both schemes share the host folder), "autoname.htm" appended when `appendName`, the characters ?&*"<>|:
// replaced by "_", and ".html" appended to query pages of php, asp, cgi, php3, aspx and
// pl (also when the name writes the type in capitals). Any other query document whose path has a type keeps it at the
// end of its name ("a.css?v=2" -> "a.css_v=2.css", "a.htm?x" -> "a.htm_x.htm"), so that
// a browser opens the stored file by its type. Pure; the result is not yet checked for
// containment.
std::string ToLocalPath(std::string_view address, bool appendName);

// The containment rule. A relative mirror path is accepted when
//  - it is not empty and holds no NUL byte;
//  - its host (the text before the first "/") is not empty and not made of dots only
//    (".", "..", "..."), so it is neither an absolute path nor a step out of the folder;
//  - no ".." piece climbs above the host folder (each ".." takes back one piece below
//    the host, as the file system does), and the file name is not "." or "..";
//  - it has at most kMaxPathSeparators separators.
bool IsContainedPath(std::string_view relativePath);

// The full path of the stored file of a queued address: projectFolder + "/" +
// ToLocalPath(ToFileAddress(address), no). Refused (ErrorCode::Refused, the address as
// subject) when the path would leave the project folder, or when there is no project
// folder (an empty one would put the mirror at the file system's root); the worker then
// treats the file as one that cannot be created.
Result<std::string> StoredFilePath(std::string_view projectFolder, std::string_view address);

// Creates the missing folders of a relative mirror path below the project folder, one
// level at a time; the text after the last "/" is the file name. A folder that cannot be
// created is passed over (the failure shows when the file is written); a folder that
// another thread created meanwhile counts as created. Refused when the path is not
// contained. Any thread.
Status EnsureLocalFolders(std::string_view projectFolder, std::string_view relativePath);

// True when the on-disk list holds the address, the address less a final "/", or the
// address with "/" appended (exact, case-sensitive comparisons), under its own scheme or
// under the other web scheme (the same document stored once, in the same file).
bool IsOnDisk(const model::UrlQueue& queue, std::string_view address);

// The full path of the stored file of an address, found by the address's last segment:
// a folder address (or a last segment without ".") gives ".../autoname.htm". Refused as
// StoredFilePath is.
Result<std::string> LocalFilePath(std::string_view projectFolder, std::string_view address);

// Whether the stored file of an address exists; false for a refused address.
bool LocalFileExists(std::string_view projectFolder, std::string_view address);

// The size in bytes of the file at a full path; -1 when it cannot be opened.
std::int64_t LocalFileSize(const std::string& fullPath);

// The size of the stored file of an address that is on the on-disk list; 0 when it is
// not listed, refused, or its file cannot be opened.
std::int64_t StoredFileSize(std::string_view projectFolder, const model::UrlQueue& queue,
                            std::string_view address);

}  // namespace korvex::model
