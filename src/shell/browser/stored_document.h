// What a downloaded document may be opened as: shown, never run. A stored file is
// refused when it is missing, lies outside the project's folder (after links are
// followed) or is a program of any kind.
#pragma once

#include <QString>

namespace korvex::shell {

enum class StoredDocumentCheck { Showable, Missing, OutsideProject, Executable };

struct StoredDocument {
  StoredDocumentCheck check = StoredDocumentCheck::Missing;
  QString path;  // the file's real path when showable, else the path asked for
};

// `path` is the stored file as the project names it, `projectFolder` the project's folder.
StoredDocument checkStoredDocument(const QString& projectFolder, const QString& path);

// True for a file with the execute permission or of a type the desktop would run
// (programs, libraries, scripts, Windows programs and installers, desktop entries).
bool isExecutableFile(const QString& path);

}  // namespace korvex::shell
