// The built-in browser's own history: the pages of the open project that the user
// reached by clicking a link, and the place the back and forward buttons stand at.
// Pages the program opens itself (a start page, a chosen document, the address box)
// are not recorded.
#pragma once

#include <QString>
#include <QStringList>

namespace korvex::shell {

class BrowserHistory {
 public:
  // Before a navigation: records `address` when the user clicked a link to it and it
  // lies in `projectFolder` (compared as text, "/" after the folder). Entries after the
  // current place are dropped first, as in every browser, so the place always names
  // the page just reached. Returns true when recorded.
  bool recordNavigation(const QString& address, const QString& projectFolder, bool userClicked);
  // The entry to show after going back or forward; empty when the history is empty.
  // Back at the first entry and forward at the last stay where they are.
  QString back();
  QString forward();

  void clear();
  int position() const { return m_position; }  // -1 before the first entry
  const QStringList& entries() const { return m_entries; }

 private:
  QStringList m_entries;
  int m_position = -1;
};

}  // namespace korvex::shell
