// Rows of controls that several dialogs build alike: the log-in pair of a user
// name and a hidden password, and the Ok/Cancel row at a dialog's foot; and the
// object names every dialog gives its controls.
#pragma once

#include <QString>

class QDialog;
class QFormLayout;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace korvex::dialogs {

// Object names of a log-in form's labels and fields; the captions are set by
// the caller (they come from the language table).
struct LogInNames {
  const char* userLabel;
  const char* userName;
  const char* passwordLabel;
  const char* password;
};
struct LogInForm {
  QFormLayout* form;
  QLineEdit* userName;
  QLineEdit* password;  // shows dots as it is typed
};
// The two rows of a user name and a password, children of `parent`.
LogInForm buildLogInForm(QWidget* parent, const LogInNames& names);

// The rows "Логин:" and "Пароль:" of the project dialogs, added to `form`:
// fields "EditLogin" and "EditPassword", children of `parent`.
LogInForm addProjectLogInRows(QFormLayout* form, QWidget* parent);

struct OkCancelRow {
  QHBoxLayout* row;
  QPushButton* ok;  // the default button: Enter in a field presses it
  QPushButton* cancel;
};
// What Enter presses while Cancel has the focus.
enum class EnterOnCancel { PressesCancel, PressesOk };
// Ok and Cancel at the right of a row, with these captions (empty: set later
// with the language) and object names; the caller connects them.
OkCancelRow buildOkCancelRow(QDialog* dialog, const QString& okCaption, const QString& cancelCaption,
                             EnterOnCancel enter, const char* okName = "Button2", const char* cancelName = "Button3");

// `object` with its object name set: the name window tests and captions find
// it by.
template <typename T>
T* named(T* object, const QString& name) {
  object->setObjectName(name);
  return object;
}

}  // namespace korvex::dialogs
