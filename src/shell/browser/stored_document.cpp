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

bool liesInside(const QString& folder, const QString& path) {
  QString root = QFileInfo(folder).canonicalFilePath();
  QString real = QFileInfo(path).canonicalFilePath();
  // A root of "/" is refused too: "//" starts no canonical path.
  return !root.isEmpty() && !real.isEmpty() && real.startsWith(root + "/");
}

QString readableFolder(const QString& projectFolder, const QString& document) {
  QFileInfo real(QFileInfo(document).canonicalFilePath());
  if (!real.isFile()) return {};
  if (liesInside(projectFolder, real.filePath())) return QFileInfo(projectFolder).canonicalFilePath();
  return real.absolutePath();
}

StoredDocument checkStoredDocument(const QString& projectFolder, const QString& path) {
  QString real = QFileInfo(path).canonicalFilePath();
  if (real.isEmpty() || !QFileInfo(real).isFile()) return {StoredDocumentCheck::Missing, path};
  if (!liesInside(projectFolder, real)) return {StoredDocumentCheck::OutsideProject, path};
  if (isExecutableFile(real)) return {StoredDocumentCheck::Executable, path};
  return {StoredDocumentCheck::Showable, real};
}

}  // namespace korvex::shell
