/*
 * Builds the bookmark picker menu. attachBookmarksMenu rereads the browsers' bookmarks each time
 * the menu is about to show. fillBookmarksMenu clears the menu and hands the tree to addEntries,
 * which walks it depth-first with one shared counter, so the 10,000-entry cap covers all submenus
 * together.
 */
#include "dialogs/bookmarks_menu.h"

#include <QDir>
#include <QIcon>
#include <QMenu>
#include <QPushButton>
#include <QStyle>

namespace korvex::dialogs {
namespace {

void addEntries(QMenu *menu, const std::vector<BookmarkNode> &nodes,
                int &entries,
                const std::function<void(const QString &)> &chosen) {
  const QIcon folderIcon = menu->style()->standardIcon(QStyle::SP_DirIcon);
  const QIcon linkIcon = menu->style()->standardIcon(QStyle::SP_FileLinkIcon);
  for (const BookmarkNode &node : nodes) {
    // The counter is shared across the recursion, so once the cap is reached every enclosing loop
    // also returns.
    if (entries >= kMaxBookmarkEntries)
      return;
    ++entries;
    if (node.folder) {
      QMenu *sub = menu->addMenu(folderIcon, bookmarkCaption(node.title));
      addEntries(sub, node.children, entries, chosen);
    } else {
      QAction *item = menu->addAction(
          linkIcon,
          bookmarkCaption(node.title.isEmpty() ? node.address : node.title));
      // The data is the running count after this entry, e.g. the third entry overall gets 3.
      item->setData(entries);
      QString address = node.address;
      // The address is captured by value, so the action does not refer back into the node vector.
      QObject::connect(item, &QAction::triggered, menu,
                       [chosen, address] { chosen(address); });
    }
  }
}

} // namespace

QString bookmarkCaption(const QString &title) {
  return title.size() > kBookmarkCaptionLength
             ? title.left(kBookmarkCaptionLength) + "..."
             : title;
}

void fillBookmarksMenu(QMenu *menu, const std::vector<BookmarkNode> &bookmarks,
                       const std::function<void(const QString &)> &chosen) {
  menu->clear();
  int entries = 0;
  addEntries(menu, bookmarks, entries, chosen);
  if (entries == 0)
    menu->addAction(QObject::tr("No browser bookmarks were found"))
        ->setEnabled(false);
}

void attachBookmarksMenu(QPushButton *button,
                         std::function<void(const QString &)> chosen) {
  auto *menu = new QMenu(button);
  menu->setObjectName("bookmarksMenu");
  button->setMenu(menu);
  QObject::connect(menu, &QMenu::aboutToShow, button, [menu, chosen] {
    fillBookmarksMenu(menu, readBrowserBookmarks(QDir::homePath()), chosen);
  });
}

} // namespace korvex::dialogs
