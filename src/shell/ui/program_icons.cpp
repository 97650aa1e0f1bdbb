/*
 * Appends the program's own icon folder to Qt's fallback icon search paths, adding it at most
 * once.
 */
#include "shell/ui/program_icons.h"

#include <QIcon>
#include <QStringList>

namespace korvex::shell {

void useProgramIcons(const QString& dataDir) {
  QString folder = dataDir + "/icons/actions";
  QStringList paths = QIcon::fallbackSearchPaths();
  if (!paths.contains(folder)) QIcon::setFallbackSearchPaths(paths << folder);
}

}  // namespace korvex::shell
