// The page area of a build without a browser engine: pages go to the desktop's browser
// and the tab says why it stays empty.
#include <QDesktopServices>

#include "shell/browser/page_view.h"

namespace korvex::shell {
namespace {

class DesktopPageView : public PageView {
 public:
  using PageView::PageView;

  bool rendersPages() const override { return false; }
  void load(const QUrl& address) override {
    emit navigationRequested(address, false);
    m_url = address;
    emit urlChanged(address);
    emit loadFinished(QDesktopServices::openUrl(address));
  }
  void stop() override {}
  void reload() override {
    if (!m_url.isEmpty()) load(m_url);
  }
  QUrl url() const override { return m_url; }
  QString title() const override { return {}; }
  // The desktop's browser is not ours to restrict: offline stays off.
  void setOffline(bool) override {}
  bool offline() const override { return false; }
  int blockedRequests() const override { return 0; }
  void setProjectFolder(const QString&) override {}
  void setZoomFactor(double factor) override { m_zoom = factor; }
  double zoomFactor() const override { return m_zoom; }
  void setImagesShown(bool shown) override { m_images = shown; }
  bool imagesShown() const override { return m_images; }
  void print(QPrinter*) override { emit printFinished(false); }

 private:
  QUrl m_url;
  double m_zoom = 1.0;
  bool m_images = true;
};

}  // namespace

PageView* createPageView(QWidget* parent) { return new DesktopPageView(parent); }

}  // namespace korvex::shell
