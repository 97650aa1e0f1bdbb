// The user's browser bookmarks, which stand in for a favourites folder on
// Linux: Firefox's places.sqlite (read from a private copy, opened read-only)
// and the Bookmarks file of Chromium and Google Chrome (JSON).
#pragma once

#include <QString>

#include <vector>

namespace korvex::dialogs {

struct BookmarkNode {
  QString title;
  QString address; // empty for a folder
  bool folder = false;
  std::vector<BookmarkNode> children;
};

// The bookmarks of one Chromium-style "Bookmarks" file: one folder per root
// (bookmark bar, other, mobile) that holds anything. An unreadable or malformed
// file gives none.
std::vector<BookmarkNode> readChromiumBookmarks(const QString &bookmarksFile);
// The bookmarks of a Firefox places.sqlite: the menu, tool bar, unsorted and
// mobile folders that hold anything (tags are not bookmarks). The file is
// copied first, so a running browser's lock does not matter and nothing of the
// profile is ever written.
std::vector<BookmarkNode> readFirefoxBookmarks(const QString &placesFile);

// Every browser found under the home folder `home`: Firefox's default profile
// (from profiles.ini), Chromium and Google Chrome; one top-level folder per
// browser.
std::vector<BookmarkNode> readBrowserBookmarks(const QString &home);

} // namespace korvex::dialogs
