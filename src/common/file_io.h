// Reading and writing whole files. Files that matter are written through a temporary
// file in the same folder, flushed to disk and renamed over the target, so a crash or a
// full disk leaves either the old file or the new one, never a file cut short.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace korvex {

// An Io error naming what failed, the system's reason for `err` (an errno value) and
// the path.
Error ioError(const std::string& what, const std::string& path, int err);
// Writes all bytes to `fd`, retrying short writes and interrupted calls; false on the
// first failure (errno tells why).
bool writeAll(int fd, std::string_view data);

// Reads the whole file as bytes. Errors: Io with the path.
Result<std::string> readWholeFile(const std::string& path);

// Writes `content` to `path` through "<path>.tmp-<pid>" and a rename. On failure the
// target keeps its previous contents and the temporary file is removed.
Status writeFileAtomically(const std::string& path, std::string_view content, unsigned mode = 0644);

// The general form: writes `content` to `temporaryPath` (created afresh, links not
// followed), optionally flushes it, and renames it over `path`. With `keepMode` an
// existing target's permission bits carry over, else `mode` applies. On failure the
// temporary file is removed and the target keeps its contents.
struct ReplaceOptions {
  std::string temporaryPath;
  bool flush = true;
  bool keepMode = false;
  unsigned mode = 0644;
};
Status replaceFile(const std::string& path, std::string_view content, const ReplaceOptions& options);
// Its two halves, for callers that prepare many files before putting them in place:
// `content` in `options.temporaryPath` (removed again on failure), and the rename of the
// temporary file over `path` (the temporary file removed on failure). Errors: Io, `path`.
Status writeTemporaryFile(const std::string& path, const ReplaceOptions& options, std::string_view content);
Status putTemporaryFileInPlace(const std::string& path, const std::string& temporaryPath);

// Collects lines ended by CR LF, the line format of every text file the program writes.
class LineWriter {
 public:
  LineWriter& line(std::string_view text) {
    m_text.append(text);
    m_text.append("\r\n");
    return *this;
  }
  template <typename... Parts>
  LineWriter& join(const Parts&... parts) {
    (append(parts), ...);
    m_text.append("\r\n");
    return *this;
  }
  const std::string& text() const { return m_text; }
  void reserve(std::size_t bytes) { m_text.reserve(bytes); }

 private:
  void append(std::string_view part) { m_text.append(part); }
  void append(char c) { m_text.push_back(c); }
  void append(long long n) { m_text.append(std::to_string(n)); }
  void append(long n) { m_text.append(std::to_string(n)); }
  void append(int n) { m_text.append(std::to_string(n)); }
  void append(unsigned n) { m_text.append(std::to_string(n)); }
  void append(unsigned long n) { m_text.append(std::to_string(n)); }
  void append(unsigned long long n) { m_text.append(std::to_string(n)); }
  std::string m_text;
};

bool fileExists(const std::string& path);
bool folderExists(const std::string& path);
// Copies a file byte for byte (used for backups); the copy is written atomically.
Status copyFile(const std::string& from, const std::string& to);
// Removes a file; a missing file is no error.
Status removeFile(const std::string& path);

// The folder part of a path (before its last "/"), without a trailing "/".
std::string parentFolder(const std::string& path);
// A companion file: the path less its last three characters plus `extension` (3 letters).
std::string companionPath(const std::string& projectPath, std::string_view extension);

}  // namespace korvex
