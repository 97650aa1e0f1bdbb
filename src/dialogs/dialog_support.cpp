/*
 * Connects the dialogs to the language table, the file system and the message seam. captionText
 * and entry look up language texts. chooseProjectFile and withKxpEnding pick and normalise a
 * project file name, and makeProjectFolder creates its parent folder. wholeNumberField, fieldLines
 * and askYesNo read fields and ask questions through UserInterface. lastFolder belongs to the
 * caller and is changed only when a file is chosen.
 */
#include "dialogs/dialog_support.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QStringList>

#include <filesystem>

#include "common/language_texts.h"
#include "shell/ui/display_text.h"

namespace korvex::dialogs {

const std::string &entry(const shell::ProgramContext &context, int section,
                         int index) {
  return context.language.entry(section, index);
}

QString captionText(const shell::ProgramContext &context, int section,
                    int index, const char *design) {
  const std::string &text = entry(context, section, index);
  // Example: an empty entry with design "Log-in" shows "Log-in"; a non-empty entry is converted
  // with the current language name.
  return text.empty() ? QString::fromUtf8(design)
                      : shell::displayText(text, context.languageName);
}

QString withKxpEnding(const QString &path) {
  QString tail = path.right(3);
  // Only the exact cases "kxp" and "KXP" count, and the dot is not checked. So "a.Kxp" becomes
  // "a.Kxp.kxp", while "akxp" stays as it is.
  return tail == "kxp" || tail == "KXP" ? path : path + ".kxp";
}

QString chooseProjectFile(QWidget *parent, const QString &title,
                          const QString &filter, std::string &lastFolder) {
  QString chosen = QFileDialog::getSaveFileName(
      parent, title, QString::fromStdString(lastFolder), filter + " (*.kxp)",
      nullptr, QFileDialog::DontConfirmOverwrite);
  if (chosen.isEmpty())
    return {};
  // The folder is taken from the name as chosen, before any ending is added.
  lastFolder = shell::coreText(QFileInfo(chosen).absolutePath());
  return withKxpEnding(chosen);
}

Status makeProjectFolder(const std::string &path) {
  std::error_code error;
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  // A bare file name has an empty parent, so nothing is created and success is returned;
  // create_directories leaves existing folders in place.
  if (!folder.empty())
    std::filesystem::create_directories(folder, error);
  if (error)
    return makeError(ErrorCode::Io,
                     "cannot create the folder (" + error.message() + ")",
                     folder.string());
  return {};
}

std::optional<long long> wholeNumberField(const shell::ProgramContext &context,
                                          UserInterface &ui, QLineEdit *edit,
                                          const QString &fieldName,
                                          long long lowest, long long highest) {
  bool whole = false;
  // Surrounding spaces are trimmed first; empty text or text such as "12a" sets whole to false and
  // falls through to the warning.
  long long value = edit->text().trimmed().toLongLong(&whole);
  if (whole && value >= lowest && value <= highest)
    return value;
  QString message =
      shell::displayText(entry(context, texts::kPleaseEnterAWholeNumberFrom), context.languageName)
          .arg(lowest)
          .arg(highest);
  QString field = fieldName;
  field.remove('&');
  ui.showMessage(MessageKind::Warning,
                 shell::coreText(message + "\"" + field.trimmed() + "\""),
                 MessageButtons::Ok);
  edit->setFocus();
  edit->selectAll();
  return std::nullopt;
}

std::vector<std::string> fieldLines(const QString &text) {
  std::vector<std::string> lines;
  if (text.isEmpty())
    return lines;
  QStringList parts = text.split('\n');
  // Example: "a\n\nb\n" splits into a, "", b, "", and the final empty part is dropped, giving
  // three lines. "\n" alone gives one empty line.
  if (parts.size() > 1 && parts.last().isEmpty())
    parts.removeLast();
  for (QString &part : parts) {
    // Strips the carriage return of a CR LF line end.
    if (part.endsWith('\r'))
      part.chop(1);
    lines.push_back(shell::coreText(part));
  }
  return lines;
}

bool askYesNo(UserInterface &ui, const std::string &text) {
  return ui.showMessage(MessageKind::Confirmation, text,
                        MessageButtons::YesNo) == MessageAnswer::Yes;
}

} // namespace korvex::dialogs
