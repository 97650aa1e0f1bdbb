#include "shell/browser/stored_document.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace korvex::shell {
namespace {

// Types whose opening would run something; sub-types (a shell script is also an
// application/x-executable for some databases) are matched through inherits().
constexpr const char* kRunnableTypes[] = {
    "application/x-executable",     "application/x-sharedlib",       "application/x-pie-executable",
    "application/x-shellscript",    "application/x-ms-dos-executable", "application/x-msdownload",
    "application/x-msi",            "application/x-ms-shortcut",     "application/x-desktop",
    "application/x-bat",            "application/x-java-archive",
    "application/vnd.microsoft.portable-executable",
};

}  // namespace

bool isExecutableFile(const QString& path) {
  QFileInfo info(path);
  if (info.isExecutable()) return true;
  static const QMimeDatabase types;
  QMimeType type = types.mimeTypeForFile(info);  // by name and by content
  for (const char* runnable : kRunnableTypes)
    if (type.inherits(runnable)) return true;
  return false;
}

StoredDocument checkStoredDocument(const QString& projectFolder, const QString& path) {
  QString root = QFileInfo(projectFolder).canonicalFilePath();
  QString real = QFileInfo(path).canonicalFilePath();
  if (real.isEmpty() || !QFileInfo(real).isFile()) return {StoredDocumentCheck::Missing, path};
  if (root.isEmpty() || !real.startsWith(root + "/")) return {StoredDocumentCheck::OutsideProject, path};
  if (isExecutableFile(real)) return {StoredDocumentCheck::Executable, path};
  return {StoredDocumentCheck::Showable, real};
}

}  // namespace korvex::shell
