// The splash window TForm14 and the application's icon, both drawn from the icon files
// shipped in data/icons.
#pragma once

#include <QIcon>
#include <QString>

#include <memory>

class QSplashScreen;

namespace korvex::shell {

// The application icon: the theme's "korvex" when installed, else the PNG sizes of
// <dataDir>/icons.
QIcon applicationIcon(const QString& dataDir);

// A borderless 296 x 146 picture with the icon and the program's title, centred.
std::unique_ptr<QSplashScreen> makeSplashWindow(const QIcon& icon);

// Shows the splash until `milliseconds` have passed or it was hidden, handling events.
void showSplashFor(QSplashScreen& splash, int milliseconds);

}  // namespace korvex::shell
