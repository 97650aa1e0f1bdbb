// Korvex's own tool-bar and start-window pictures (data/icons/actions, each named as the
// icon-theme entry it stands in for), used where the desktop's icon theme has none.
#pragma once

#include <QString>

namespace korvex::shell {

// Adds `dataDir`/icons/actions to the places QIcon::fromTheme looks in after the theme.
// Call before the windows are built: their icons are looked up once.
void useProgramIcons(const QString& dataDir);

}  // namespace korvex::shell
