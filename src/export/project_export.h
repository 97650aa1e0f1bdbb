// The export of a site project: the start site's host folder copied into the export
// folder, the "file://" links of its pages made relative so that the copy works anywhere,
// and the copy packed into "<export folder>/<host folder>.zip".
#pragma once

#include <string>
#include <vector>

#include "common/result.h"
#include "export/zip_writer.h"

namespace korvex::exports {

struct ExportRequest {
  std::string projectFolder;  // the mirror's root
  std::string startUrl;       // the project's start address and its folder flag
  bool autoSub = false;
  std::vector<std::string> onDisk;  // the downloaded addresses
  std::string exportRoot;           // the program's export folder (created when missing)
  std::string pageTypeList;         // "|htm|html|..." as read from Data/parser.db
  ProgressFn progress;              // rebasing and packing, 0 to 100
  StopCheck stop;                   // asked once per file copied, page rebased and file packed
};

struct ExportOutcome {
  std::string hostFolderName;  // the start site's host folder
  std::string copyFolder;      // <export root>/<host folder>
  std::string archivePath;     // <export root>/<host folder>.zip
  std::string copyFailure;     // set when the copy failed in part; the export went on
  int rebasedPages = 0;
};

// The host folder of the start address as the mirror names it; empty when it is none.
std::string startHostFolder(const std::string& startUrl, bool autoSub);

// Whether a stored file's name is a page by its extension: the text after the last "."
// of the name, lower-cased and cut before its first "_", non-empty and found in the list.
bool isExportedPage(const std::string& fileName, const std::string& pageTypeList);

// Copies, rebases and packs (an existing copy is updated file by file, an existing
// archive replaced). A copy that fails in part is reported in the outcome and the export
// goes on with what was copied. Errors: Refused when the start address gives no host
// folder, NotFound when the mirror has no such folder, Io when the export folder cannot
// be made, Cancelled when `stop` ended it, and the errors of writeZipArchive. A cancelled
// export removes the copy it made and writes no archive; a copy that existed before is
// left (partly updated) and the error says so.
Result<ExportOutcome> exportProject(const ExportRequest& request);

}  // namespace korvex::exports
