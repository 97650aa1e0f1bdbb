// The page area drawn by Qt WebEngine. The view has a profile of its own (nothing kept on
// disk) whose request interceptor refuses every request to the web while offline is on,
// so a stored copy shows exactly what it holds.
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

namespace korvex::shell {
namespace {

// Schemes that never leave the machine: a page of the copy, its inline data and what
// its scripts build in memory.
bool isLocalScheme(const QString& scheme) {
  return scheme == "file" || scheme == "data" || scheme == "blob" || scheme == "about";
}

class OfflineInterceptor : public QWebEngineUrlRequestInterceptor {
 public:
  // `blocked` runs on the interface thread after each refusal.
  OfflineInterceptor(std::function<void()> blocked, QObject* parent)
      : QWebEngineUrlRequestInterceptor(parent), m_blocked(std::move(blocked)) {}
  void setOffline(bool offline) { m_offline = offline; }
  bool offline() const { return m_offline; }

  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    if (!m_offline || isLocalScheme(info.requestUrl().scheme())) return;
    info.block(true);
    QMetaObject::invokeMethod(parent(), m_blocked, Qt::QueuedConnection);
  }

 private:
  std::atomic<bool> m_offline{false};
  std::function<void()> m_blocked;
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
    m_interceptor = new OfflineInterceptor(
        [this] {
          ++m_blocked;
          emit blockedRequestsChanged(m_blocked);
        },
        this);
    m_interceptor->setOffline(m_offline);
    m_profile->setUrlRequestInterceptor(m_interceptor);
    m_view = new QWebEngineView(this);
    m_view->setObjectName("WebEngineView");
    m_page = new TabPage(m_profile, this);
    m_page->settings()->setAttribute(QWebEngineSettings::AutoLoadImages, m_images);
    // A stored page shows the parts it still takes from the web; offline refuses them in
    // the interceptor, where they are counted (without this the engine drops them silently).
    m_page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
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
  OfflineInterceptor* m_interceptor = nullptr;
  QWebEngineView* m_view = nullptr;
  TabPage* m_page = nullptr;
  bool m_offline = false;
  bool m_images = true;
  double m_zoom = 1.0;
  int m_blocked = 0;
};

}  // namespace

PageView* createPageView(QWidget* parent) { return new WebEnginePageView(parent); }

}  // namespace korvex::shell
