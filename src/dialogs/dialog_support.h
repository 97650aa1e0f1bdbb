// Small pieces the project dialogs share: captions from the language table, the
// save dialog for a project file, and questions asked through the core's
// message seam (so that tests answer them).
#pragma once

#include <QString>

#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "common/user_interface.h"
#include "shell/ui/program_context.h"

class QLineEdit;
class QWidget;

namespace korvex::dialogs {

// Language entry section:index as shown to the user, or `design` (UTF-8) when
// the table has no text there; a control listed without an entry keeps its
// design caption.
QString captionText(const shell::ProgramContext &context, int section,
                    int index, const char *design);
// The 8-bit language entry, as the message seam takes it.
const std::string &entry(const shell::ProgramContext &context, int section,
                         int index);
inline const std::string &entry(const shell::ProgramContext &context,
                                TextId id) {
  return entry(context, id.section, id.entry);
}

// The save dialog of the creating dialogs: `filter` + " (*.kxp)", opening in
// `lastFolder`. On acceptance `lastFolder` becomes the chosen file's folder and
// the name gets ".kxp" unless its last three characters are "kxp" or "KXP".
// Empty when cancelled.
QString chooseProjectFile(QWidget *parent, const QString &title,
                          const QString &filter, std::string &lastFolder);
// The name rule of that dialog alone, for the callers that get a name some
// other way.
QString withKxpEnding(const QString &path);

// Makes the folder that will hold the project file at `path`. Errors: Io.
Status makeProjectFolder(const std::string &path);

// The whole number in `edit`, between `lowest` and `highest`; otherwise a
// warning that names the field by `fieldName` (its caption) and the range, the
// field gets the focus, and nothing is returned.
std::optional<long long> wholeNumberField(const shell::ProgramContext &context,
                                          UserInterface &ui, QLineEdit *edit,
                                          const QString &fieldName,
                                          long long lowest, long long highest);

// The lines of a multi-line field as the list they stand for: a final line end
// does not start another (empty) line; empty lines inside are kept.
std::vector<std::string> fieldLines(const QString &text);

// A Yes/No question through the message seam; true for Yes.
bool askYesNo(UserInterface &ui, const std::string &text);

} // namespace korvex::dialogs
