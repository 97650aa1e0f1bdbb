#include "shell/browser/browser_history.h"

#include <QUrl>

#include <algorithm>

namespace korvex::shell {
namespace {

// The address as a local path when it is a file address, else as it stands.
QString comparableForm(const QString& address) {
  QUrl url(address);
  if (url.isLocalFile()) return url.toLocalFile();
  return address;
}

}  // namespace

bool BrowserHistory::recordNavigation(const QString& address, const QString& projectFolder, bool userClicked) {
  if (!userClicked || projectFolder.isEmpty()) return false;
  QString folder = projectFolder.endsWith('/') ? projectFolder : projectFolder + '/';
  if (!comparableForm(address).startsWith(folder)) return false;
  // The entries ahead of the current place belong to a path the user has left.
  while (m_entries.size() > m_position + 1) m_entries.removeLast();
  m_entries.append(address);
  m_position = static_cast<int>(m_entries.size()) - 1;
  return true;
}

QString BrowserHistory::back() {
  if (m_entries.isEmpty()) return {};
  m_position = std::max(0, m_position - 1);
  return m_entries.at(m_position);
}

QString BrowserHistory::forward() {
  if (m_entries.isEmpty()) return {};
  m_position = std::min(static_cast<int>(m_entries.size()) - 1, m_position + 1);
  return m_entries.at(m_position);
}

void BrowserHistory::clear() {
  m_entries.clear();
  m_position = -1;
}

}  // namespace korvex::shell
