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

// True when `path`, after links are followed, is a file or folder below `folder`.
bool liesInside(const QString& folder, const QString& path);

// The folder whose files a page shown from the local file `document` may read: the
// project's folder when the document lies in it, else the document's own folder; ""
// (nothing) when the document is not an existing file.
QString readableFolder(const QString& projectFolder, const QString& document);

// True for a file with the execute permission or of a type the desktop would run
// (programs, libraries, scripts, Windows programs and installers, desktop entries).
bool isExecutableFile(const QString& path);

}  // namespace korvex::shell
