// What a command line asks the program for: a project to open, or an address (from the
// browser's bookmarklet through the "korvex:" handler, or from the clipboard) to start a
// new site project with.
#pragma once

#include <QString>
#include <QStringList>

namespace korvex::shell {

struct CommandLineRequest {
  QString projectPath;  // a .kxp file, absolute
  QString address;      // an http(s) or www address for the new site project dialog
  bool browser = false; // "/browser": an address, or the clipboard's when none is given
};

// Reads the arguments after the program's name. A first argument containing ".kxp" is a
// project; "/browser" takes the next argument as the address; an argument "korvex:..."
// is the address handler's (its rest percent-decoded when it came encoded); a plain
// address is taken as it stands. Only http://, https:// and www. addresses are taken.
CommandLineRequest readCommandLine(const QStringList& arguments, const QString& workingFolder);

// The address a "korvex:" link or a typed argument stands for; empty when it is none.
QString addressArgument(const QString& argument);

}  // namespace korvex::shell
