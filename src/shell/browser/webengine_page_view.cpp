// The page area drawn by Qt WebEngine. The view has a profile of its own (nothing kept on
// disk) whose request interceptor refuses every request to the web while offline is on,
// so a stored copy shows exactly what it holds, and keeps a local page's reads (pictures,
// style sheets, scripts, frames, fetch and XMLHttpRequest) inside the copy's folder, so
// a downloaded script cannot read the user's other files.
#include <QMutex>
#include <QMutexLocker>
#include <QPrinter>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <atomic>

#include "shell/browser/page_view.h"
#include "shell/browser/stored_document.h"

namespace korvex::shell {
namespace {

// Schemes that never leave the machine: a page of the copy, its inline data and what
// its scripts build in memory.
bool isLocalScheme(const QString& scheme) {
  return scheme == "file" || scheme == "data" || scheme == "blob" || scheme == "about";
}

// A file address on this machine (a host other than localhost names another machine).
bool isThisMachinesFile(const QUrl& url) {
  return url.scheme() == "file" && (url.host().isEmpty() || url.host() == "localhost");
}

class RequestInterceptor : public QWebEngineUrlRequestInterceptor {
 public:
  // `blocked` runs on the interface thread after each refused request to the web.
  RequestInterceptor(std::function<void()> blocked, QObject* parent)
      : QWebEngineUrlRequestInterceptor(parent), m_blocked(std::move(blocked)) {}
  void setOffline(bool offline) { m_offline = offline; }
  bool offline() const { return m_offline; }
  void setProjectFolder(const QString& folder) {
    QMutexLocker lock(&m_mutex);
    m_projectFolder = folder;
  }

  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    const QUrl url = info.requestUrl();
    if (url.scheme() == "file") {
      // The page the user goes to always opens; what a page reads is checked against
      // the page in the tab (the first party), never counted as a request to the web.
      if (info.resourceType() != QWebEngineUrlRequestInfo::ResourceTypeMainFrame &&
          !mayRead(info.firstPartyUrl(), url))
        info.block(true);
      return;
    }
    if (!m_offline || isLocalScheme(url.scheme())) return;
    info.block(true);
    QMetaObject::invokeMethod(parent(), m_blocked, Qt::QueuedConnection);
  }

 private:
  bool mayRead(const QUrl& page, const QUrl& file) {
    if (!isThisMachinesFile(page) || !isThisMachinesFile(file)) return false;
    QString projectFolder;
    {
      QMutexLocker lock(&m_mutex);
      projectFolder = m_projectFolder;
    }
    QString folder = readableFolder(projectFolder, page.toLocalFile());
    return !folder.isEmpty() && liesInside(folder, file.toLocalFile());
  }

  std::atomic<bool> m_offline{false};
  std::function<void()> m_blocked;
  QMutex m_mutex;
  QString m_projectFolder;
};

class TabPage : public QWebEnginePage {
 public:
  TabPage(QWebEngineProfile* profile, PageView* owner) : QWebEnginePage(profile, owner), m_owner(owner) {}

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
    if (isMainFrame) emit m_owner->navigationRequested(url, type == NavigationTypeLinkClicked);
    return true;
  }

 private:
  PageView* m_owner;
};

// The engine starts (and with it Chromium's processes) when the tab is first shown or
// given a page, not when the main window is built.
class WebEnginePageView : public PageView {
 public:
  explicit WebEnginePageView(QWidget* parent) : PageView(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A new page starts a new count of refused requests.
    connect(this, &PageView::navigationRequested, this, [this] {
      if (m_blocked == 0) return;
      m_blocked = 0;
      emit blockedRequestsChanged(0);
    });
  }

  ~WebEnginePageView() override {
    // The page must go before its profile.
    delete m_view;
    delete m_page;
  }

  bool rendersPages() const override { return true; }
  void load(const QUrl& address) override { engine()->load(address); }
  void stop() override {
    if (m_view) m_view->stop();
  }
  void reload() override {
    if (m_view) m_view->reload();
  }
  QUrl url() const override { return m_view ? m_view->url() : QUrl(); }
  QString title() const override { return m_view ? m_view->title() : QString(); }
  void setOffline(bool offline) override { m_offline = offline; if (m_interceptor) m_interceptor->setOffline(offline); }
  void setProjectFolder(const QString& folder) override {
    m_projectFolder = folder;
    if (m_interceptor) m_interceptor->setProjectFolder(folder);
  }
  bool offline() const override { return m_offline; }
  int blockedRequests() const override { return m_blocked; }
  void setZoomFactor(double factor) override {
    m_zoom = factor;
    if (m_view) m_view->setZoomFactor(factor);
  }
  double zoomFactor() const override { return m_zoom; }
  void setImagesShown(bool shown) override {
    m_images = shown;
    if (m_page) m_page->settings()->setAttribute(QWebEngineSettings::AutoLoadImages, shown);
  }
  bool imagesShown() const override { return m_images; }
  void print(QPrinter* printer) override {
    if (!m_view || m_view->url().isEmpty()) {
      emit printFinished(false);  // no page to print
      return;
    }
    m_view->print(printer);
  }

 protected:
  void showEvent(QShowEvent* event) override {
    engine();
    PageView::showEvent(event);
  }

 private:
  QWebEngineView* engine() {
    if (m_view) return m_view;
    m_profile = new QWebEngineProfile(this);  // off the record: no cache or cookies on disk
    m_interceptor = new RequestInterceptor(
        [this] {
          ++m_blocked;
          emit blockedRequestsChanged(m_blocked);
        },
        this);
    m_interceptor->setOffline(m_offline);
    m_interceptor->setProjectFolder(m_projectFolder);
    m_profile->setUrlRequestInterceptor(m_interceptor);
    m_view = new QWebEngineView(this);
    m_view->setObjectName("WebEngineView");
    m_page = new TabPage(m_profile, this);
    m_page->settings()->setAttribute(QWebEngineSettings::AutoLoadImages, m_images);
    // A stored page shows the parts it still takes from the web; offline refuses them in
    // the interceptor, where they are counted (without this the engine drops them silently).
    m_page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    // LocalContentCanAccessFileUrls stays on: without it the copy's own pictures and style
    // sheets do not load. The interceptor keeps those reads inside the copy's folder.
    m_view->setPage(m_page);
    m_view->setZoomFactor(m_zoom);
    layout()->addWidget(m_view);
    connect(m_view, &QWebEngineView::urlChanged, this, &PageView::urlChanged);
    connect(m_view, &QWebEngineView::titleChanged, this, &PageView::titleChanged);
    connect(m_view, &QWebEngineView::loadFinished, this, &PageView::loadFinished);
    connect(m_view, &QWebEngineView::printFinished, this, &PageView::printFinished);
    return m_view;
  }

  QWebEngineProfile* m_profile = nullptr;
  RequestInterceptor* m_interceptor = nullptr;
  QWebEngineView* m_view = nullptr;
  TabPage* m_page = nullptr;
  bool m_offline = false;
  QString m_projectFolder;
  bool m_images = true;
  double m_zoom = 1.0;
  int m_blocked = 0;
};

}  // namespace

PageView* createPageView(QWidget* parent) { return new WebEnginePageView(parent); }

}  // namespace korvex::shell
