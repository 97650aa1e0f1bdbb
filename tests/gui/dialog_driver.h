// Driving modal windows from window tests: a handler runs once the named window
// has become the active modal (or pop-up) window, inside its own event loop,
// and pictures of windows go into $KORVEX_SCREENSHOT_DIR when the tests are run
// to refresh docs/.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <functional>
#include <memory>

namespace korvex::test {

// Runs `handler` on the first active modal or pop-up widget named `name`,
// polling the event loop until it appears (at most `boundMs`, a bound for a
// failing test only). Returns a flag that turns true once the handler has run.
inline std::shared_ptr<bool> whenShown(const QString &name,
                                       std::function<void(QWidget *)> handler,
                                       int boundMs = 60000) {
  auto done = std::make_shared<bool>(false);
  auto *timer = new QTimer;
  auto waited = std::make_shared<int>(0);
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout,
                   [timer, name, handler, done, waited, boundMs] {
                     QWidget *shown = QApplication::activeModalWidget();
                     if (!shown || shown->objectName() != name)
                       shown = QApplication::activePopupWidget();
                     if (shown && shown->objectName() == name) {
                       timer->stop();
                       timer->deleteLater();
                       *done = true;
                       handler(shown);
                       // A handler that stopped early (a failed check) must not
                       // leave its window open, or the test would wait for
                       // ever.
                       if (shown->isVisible())
                         shown->close();
                       return;
                     }
                     *waited += 10;
                     if (*waited > boundMs) {
                       timer->stop();
                       timer->deleteLater();
                     }
                   });
  timer->start();
  return done;
}

// The control `name` of `window`; a warning names a control that is missing
// (the test then fails on the null pointer it gets).
template <typename T> T *child(QWidget *window, const char *name) {
  T *found = window->findChild<T *>(name);
  if (!found)
    qWarning("no control %s", name);
  return found;
}

// Saves a picture of `window` as <dir>/<file> when KORVEX_SCREENSHOT_DIR names
// a folder.
inline bool saveScreenshot(QWidget *window, const char *file) {
  const char *dir = std::getenv("KORVEX_SCREENSHOT_DIR");
  if (!dir)
    return true;
  window->adjustSize();
  QApplication::processEvents();
  return window->grab().save(QString::fromUtf8(dir) + "/" + file);
}

} // namespace korvex::test
