// The bookmarks picker of the creating dialogs: a menu of the user's browser
// bookmarks, folders as submenus, built afresh each time its button is pressed.
#pragma once

#include <QString>

#include <functional>
#include <vector>

#include "dialogs/browser_bookmarks.h"

class QMenu;
class QPushButton;

namespace korvex::dialogs {

inline constexpr int kMaxBookmarkEntries = 10'000;
inline constexpr int kBookmarkCaptionLength = 30;

// Fills `menu` from `bookmarks`: a caption longer than 30 characters is cut to
// 30 and
// "..." follows; at most 10,000 entries (folders and bookmarks) are offered.
// Choosing a bookmark calls `chosen` with its address. Without any bookmark the
// menu holds one disabled line saying so.
void fillBookmarksMenu(QMenu *menu, const std::vector<BookmarkNode> &bookmarks,
                       const std::function<void(const QString &)> &chosen);

// Gives `button` a menu that is filled from the browsers of the user's home
// folder whenever it is about to show.
void attachBookmarksMenu(QPushButton *button,
                         std::function<void(const QString &)> chosen);

// The caption of a bookmark or folder in the menu.
QString bookmarkCaption(const QString &title);

} // namespace korvex::dialogs
