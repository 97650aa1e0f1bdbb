// Stored pages as lists of lines.
#include "mirror/page_lines.h"

#include "common/file_io.h"
#include "common/text.h"

namespace korvex::mirror {

Result<std::vector<std::string>> readPageLines(const std::string& path) {
  auto content = readWholeFile(path);
  if (!content) return content.error();
  return splitLines(*content);
}

Status writePageLines(const std::string& path, const std::vector<std::string>& lines) {
  std::size_t total = 0;
  for (const auto& line : lines) total += line.size() + 2;
  std::string text;
  text.reserve(total);
  for (const auto& line : lines) {
    text.append(line);
    text.append(kCrLf);
  }
  return writeFileAtomically(path, text);
}

}  // namespace korvex::mirror
