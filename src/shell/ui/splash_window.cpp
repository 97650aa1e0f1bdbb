/*
 * Builds the application icon and the splash picture, and shows the splash for a set time. The
 * icon from applicationIcon is what makeSplashWindow paints at the left of the picture.
 * showSplashFor handles events itself, so it blocks its caller until the time is up or the splash
 * is hidden.
 */
#include "shell/ui/splash_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QSplashScreen>

#include "shell/ui/program_context.h"

namespace korvex::shell {

QIcon applicationIcon(const QString& dataDir) {
  QIcon shipped;
  // Only sizes whose file exists are added, so with no shipped files the fallback is an empty icon
  // and only the theme can supply one.
  for (int size : {16, 32, 48, 64, 128, 256}) {
    QString file = QString("%1/icons/%2x%2/korvex.png").arg(dataDir).arg(size);
    if (QFileInfo::exists(file)) shipped.addFile(file, QSize(size, size));
  }
  return QIcon::fromTheme("korvex", shipped);
}

std::unique_ptr<QSplashScreen> makeSplashWindow(const QIcon& icon) {
  QPixmap picture(296, 146);
  QPainter painter(&picture);
  QLinearGradient fill(0, 0, 0, 146);
  fill.setColorAt(0, QColor(0x1F, 0x5F, 0xA8));
  fill.setColorAt(1, QColor(0x12, 0x3A, 0x6B));
  painter.fillRect(picture.rect(), fill);
  painter.drawPixmap(20, 41, icon.pixmap(64, 64));
  painter.setPen(Qt::white);
  QFont title = painter.font();
  title.setPointSize(18);
  title.setBold(true);
  painter.setFont(title);
  painter.drawText(QRect(100, 40, 186, 36), Qt::AlignLeft | Qt::AlignVCenter, "Korvex");
  QFont version = painter.font();
  version.setPointSize(9);
  version.setBold(false);
  painter.setFont(version);
  painter.drawText(QRect(100, 76, 186, 24), Qt::AlignLeft | Qt::AlignVCenter, kProgramTitle);
  painter.end();
  auto splash = std::make_unique<QSplashScreen>(picture);
  splash->setObjectName("TForm14");
  return splash;
}

void showSplashFor(QSplashScreen& splash, int milliseconds) {
  QApplication::setApplicationDisplayName(kProgramTitle);
  splash.show();
  QElapsedTimer shown;
  shown.start();
  // Events are handled in slices of at most 50 ms and visibility is checked after each slice, so a
  // splash that gets hidden ends the wait early.
  while (shown.elapsed() < milliseconds && splash.isVisible())
    QApplication::processEvents(QEventLoop::AllEvents, 50);
}

}  // namespace korvex::shell
