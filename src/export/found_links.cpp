/*
 * Turns a project's crawl state file into a plain list of queued addresses: foundLinksCompanion
 * derives both file names from the project path, and exportFoundLinks copies each line's value
 * between the "[Turn]" and "[Byte In]" markers.
 */
#include "export/found_links.h"

#include "common/file_io.h"
#include "common/text.h"

namespace korvex::exports {

std::string foundLinksCompanion(const std::string& projectPath, const std::string& extension) {
  std::size_t slash = projectPath.rfind('/');
  std::size_t dot = projectPath.rfind('.');
  // A dot before the last slash belongs to a folder name, so "a.b/site" gives "a.b/site.dat", not
  // "a.dat".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return projectPath + "." + extension;
  return projectPath.substr(0, dot + 1) + extension;
}

Result<std::string> exportFoundLinks(const std::string& projectPath) {
  const std::string statePath = foundLinksCompanion(projectPath, "dat");
  const std::string outputPath = foundLinksCompanion(projectPath, "txt");
  auto state = readWholeFile(statePath);
  if (!state) return state.error();

  LineWriter out;
  bool inQueue = false;
  for (const auto& line : splitLines(*state)) {
    if (!inQueue) {
      inQueue = line == "[Turn]";
      continue;
    }
    if (line == "[Byte In]") break;
    out.line(valueAfterEquals(line));
  }
  Status written = writeFileAtomically(outputPath, out.text());
  if (!written) return written.error();
  return outputPath;
}

}  // namespace korvex::exports
