// The page area of the built-in browser tab, apart from the engine that draws it: the
// tab talks to this interface only, so the main window builds without Qt WebEngine and
// a machine without it gets a tab that says so.
#pragma once

#include <QUrl>
#include <QWidget>

#include <memory>

class QPrinter;

namespace korvex::shell {

class PageView : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;

  // False when the program was built without a browser engine: pages then open in the
  // desktop's browser instead.
  virtual bool rendersPages() const = 0;
  virtual void load(const QUrl& address) = 0;
  virtual void stop() = 0;
  virtual void reload() = 0;
  virtual QUrl url() const = 0;
  virtual QString title() const = 0;
  // With offline on, only local pages load: every request to the web is refused and
  // counted (blockedRequests) until the next page begins.
  virtual void setOffline(bool offline) = 0;
  virtual bool offline() const = 0;
  virtual int blockedRequests() const = 0;
  // The open project's folder ("" when none). A page shown from a local file reads only
  // files below the project's folder when it lies there, else below its own folder.
  virtual void setProjectFolder(const QString& folder) = 0;
  virtual void setZoomFactor(double factor) = 0;
  virtual double zoomFactor() const = 0;
  virtual void setImagesShown(bool shown) = 0;
  virtual bool imagesShown() const = 0;
  // Prints the page on `printer`; printFinished follows when the output is complete.
  virtual void print(QPrinter* printer) = 0;

 signals:
  // Before the page area goes to `address`: `linkClicked` when the user followed a link
  // in the page (the history records only those).
  void navigationRequested(const QUrl& address, bool linkClicked);
  void urlChanged(const QUrl& address);
  void titleChanged(const QString& title);
  void loadFinished(bool ok);
  void blockedRequestsChanged(int count);
  void printFinished(bool ok);
};

// The engine's page view, or a placeholder when the program was built without one.
PageView* createPageView(QWidget* parent);

}  // namespace korvex::shell
