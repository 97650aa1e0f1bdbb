/*
 * Turns clipboard changes into new-project requests: the constructor connects dataChanged to
 * onClipboardText, which checks the show-buffer setting, the pause state and a running crawl
 * before copiedAddress decides whether the text looks like an address.
 */
#include "shell/ui/clipboard_watch.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

namespace korvex::shell {

using namespace korvex::settings;
namespace {

constexpr qsizetype kMaxTextLength = 200;  // characters; longer texts are not addresses
constexpr qsizetype kMarkWithin = 20;      // "http" or "www" must begin in these characters

}  // namespace

std::optional<QString> copiedAddress(const QString& text) {
  // The limit is strict: a text of exactly 200 characters is already refused.
  if (text.isEmpty() || text.size() >= kMaxTextLength) return std::nullopt;
  QString lower = text.toLower();
  qsizetype http = lower.indexOf("http");
  qsizetype www = lower.indexOf("www");
  bool near = (http >= 0 && http < kMarkWithin) || (www >= 0 && www < kMarkWithin);
  if (!near) return std::nullopt;
  QString address = text.trimmed();
  if (address.isEmpty()) return std::nullopt;
  return address;
}

ClipboardWatch::ClipboardWatch(const ProgramSettings& settings, Hooks hooks, QClipboard* clipboard, QObject* parent)
    : QObject(parent), m_settings(settings), m_hooks(std::move(hooks)) {
  // Without a clipboard, the watch acts only through direct onClipboardText calls.
  if (!clipboard) return;
  connect(clipboard, &QClipboard::dataChanged, this, [this, clipboard] {
    const QMimeData* data = clipboard->mimeData(QClipboard::Clipboard);
    if (data && data->hasText()) onClipboardText(data->text());
  });
}

bool ClipboardWatch::paused() const { return m_paused || QApplication::activeModalWidget() != nullptr; }

bool ClipboardWatch::onClipboardText(const QString& text) {
  if (!m_settings.readFlag(kShowBuffer)) return false;
  // The setting is read on every change, so turning it off takes effect at once.
  if (paused() || (m_hooks.crawlRunning && m_hooks.crawlRunning())) return false;
  auto address = copiedAddress(text);
  if (!address) return false;
  if (m_hooks.openAddress) m_hooks.openAddress(*address);
  return true;
}

}  // namespace korvex::shell
