/*
 * Reads the user's browser bookmarks into one BookmarkNode tree per browser. Chromium-style JSON
 * files are converted recursively by chromiumNode. Firefox's places.sqlite is copied to a
 * temporary folder and opened read-only and immutable. readPlacesRows flattens it into PlacesRow
 * records, and placesTree rebuilds the tree through a parent-to-children map. readBrowserBookmarks
 * finds the Firefox profile through profiles.ini and tries the Chromium and Google Chrome default
 * profiles. It wraps each non-empty result in a top-level folder named after the browser.
 */
#include "dialogs/browser_bookmarks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>

#include <sqlite3.h>

#include <functional>
#include <map>
#include <memory>

namespace korvex::dialogs {
namespace {

// Anything whose type is not "folder" is treated as a bookmark. Non-object children are skipped,
// and the recursion follows the JSON depth with no limit.
BookmarkNode chromiumNode(const QJsonObject &object) {
  BookmarkNode node;
  node.title = object.value("name").toString();
  if (object.value("type").toString() == "folder") {
    node.folder = true;
    for (const QJsonValue &child : object.value("children").toArray())
      if (child.isObject())
        node.children.push_back(chromiumNode(child.toObject()));
  } else {
    node.address = object.value("url").toString();
  }
  return node;
}

// Deleters for std::unique_ptr, so the database and the statement are released on every early
// return.
struct SqliteCloser {
  void operator()(sqlite3 *db) const { sqlite3_close(db); }
};
struct StatementFinalizer {
  void operator()(sqlite3_stmt *statement) const {
    sqlite3_finalize(statement);
  }
};

// sqlite3_column_text returns null for a NULL column, which becomes an empty QString.
QString columnText(sqlite3_stmt *statement, int column) {
  const auto *text =
      reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
  return text ? QString::fromUtf8(text) : QString();
}

// The profile folder Firefox starts with: the install's default, else the
// profile marked Default=1, else the first one listed.
QString firefoxProfileFolder(const QString &firefoxFolder) {
  QSettings ini(firefoxFolder + "/profiles.ini", QSettings::IniFormat);
  QString chosen;
  for (const QString &group : ini.childGroups()) {
    ini.beginGroup(group);
    // An Install group's Default wins at once, even over a profile listed later, and is always
    // resolved against the Firefox folder.
    if (group.startsWith("Install") && ini.contains("Default")) {
      QString path = ini.value("Default").toString();
      ini.endGroup();
      return QDir(firefoxFolder).filePath(path);
    }
    if (group.startsWith("Profile") && ini.contains("Path")) {
      QString path = ini.value("Path").toString();
      bool relative = ini.value("IsRelative", 1).toInt() == 1;
      QString full = relative ? QDir(firefoxFolder).filePath(path) : path;
      // The first Profile group is kept until one marked Default=1 appears; with two marked, the
      // later one wins.
      if (chosen.isEmpty() || ini.value("Default").toInt() == 1)
        chosen = full;
    }
    ini.endGroup();
  }
  return chosen;
}

BookmarkNode browserFolder(const QString &name,
                           std::vector<BookmarkNode> children) {
  BookmarkNode node;
  node.title = name;
  node.folder = true;
  node.children = std::move(children);
  return node;
}

// One row of the places database: a folder or a bookmark and where it hangs.
struct PlacesRow {
  qint64 id;
  qint64 parent;
  BookmarkNode node;
  QString guid;
};

// The folders and bookmarks of a places database, read from a copy (the browser
// may hold the file locked); none when it cannot be read.
std::vector<PlacesRow> readPlacesRows(const QString &placesFile) {
  if (!QFileInfo(placesFile).isFile())
    return {};
  // Declared before db and statement, so it is destroyed last: the database is closed before the
  // temporary copy is removed.
  QTemporaryDir copyFolder;
  if (!copyFolder.isValid())
    return {};
  QString copy = copyFolder.filePath("places.sqlite");
  if (!QFile::copy(placesFile, copy))
    return {};

  sqlite3 *raw = nullptr;
  // The immutable URI parameter makes SQLite skip locking and journal files, so nothing is written
  // beside the copy.
  QByteArray uri =
      "file:" + QUrl::fromLocalFile(copy).path(QUrl::FullyEncoded).toUtf8() +
      "?immutable=1";
  int opened = sqlite3_open_v2(uri.constData(), &raw,
                               SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  // Taken over before the result is checked, since sqlite3_open_v2 can return a handle even when
  // opening fails, and that handle still needs closing.
  std::unique_ptr<sqlite3, SqliteCloser> db(raw);
  if (opened != SQLITE_OK)
    return {};

  // Folders (type 2) and bookmarks (type 1) in their folders' order; separators
  // (3) are left out.
  const char *query =
      "SELECT b.id, b.type, b.parent, COALESCE(b.title, ''), COALESCE(p.url, "
      "''), COALESCE(b.guid, '') "
      "FROM moz_bookmarks b LEFT JOIN moz_places p ON b.fk = p.id "
      "WHERE b.type IN (1, 2) ORDER BY b.parent, b.position";
  sqlite3_stmt *rawStatement = nullptr;
  if (sqlite3_prepare_v2(db.get(), query, -1, &rawStatement, nullptr) !=
      SQLITE_OK)
    return {};
  std::unique_ptr<sqlite3_stmt, StatementFinalizer> statement(rawStatement);

  std::vector<PlacesRow> rows;
  // Any result other than a row, including an error, ends the loop and returns the rows read so
  // far.
  while (sqlite3_step(statement.get()) == SQLITE_ROW) {
    PlacesRow row;
    row.id = sqlite3_column_int64(statement.get(), 0);
    // Only types 1 and 2 are selected, so any type other than 2 is a bookmark.
    row.node.folder = sqlite3_column_int(statement.get(), 1) == 2;
    row.parent = sqlite3_column_int64(statement.get(), 2);
    row.node.title = columnText(statement.get(), 3);
    if (!row.node.folder)
      row.node.address = columnText(statement.get(), 4);
    row.guid = columnText(statement.get(), 5);
    rows.push_back(std::move(row));
  }
  return rows;
}

// The tree under the database's root, without the tags folder and empty
// folders; a top folder without a title is named after its guid ("menu",
// "toolbar", ...).
std::vector<BookmarkNode> placesTree(const std::vector<PlacesRow> &rows) {
  // Children lists by parent id, in position order; then the tree from the root
  // down.
  std::map<qint64, std::vector<const PlacesRow *>> childrenOf;
  // Stays -1 when no row carries the root guid; childrenOf[-1] then holds only rows whose parent
  // is -1.
  qint64 rootId = -1;
  for (const PlacesRow &row : rows) {
    if (row.guid == "root________")
      rootId = row.id;
    // Rows arrive sorted by parent and then position, so each list is already in display order.
    // The pointers stay valid because rows is not changed while the map is in use.
    childrenOf[row.parent].push_back(&row);
  }
  std::function<BookmarkNode(const PlacesRow &, int)> build =
      [&](const PlacesRow &row, int depth) {
        BookmarkNode node = row.node;
        // The depth cap stops a cycle from recursing forever: a folder at depth 32 is kept, but
        // its children are dropped.
        if (node.folder &&
            depth < 32) // a damaged file could make a folder its own child
          for (const PlacesRow *child : childrenOf[row.id])
            node.children.push_back(build(*child, depth + 1));
        return node;
      };
  std::vector<BookmarkNode> roots;
  for (const PlacesRow *top : childrenOf[rootId]) {
    if (top->guid == "tags________")
      continue;
    BookmarkNode node = build(*top, 0);
    if (node.folder && node.title.isEmpty())
      node.title = top->guid.section('_', 0, 0);
    // Empty top folders are dropped, but a bookmark hanging directly under the root is kept.
    if (!node.folder || !node.children.empty())
      roots.push_back(std::move(node));
  }
  return roots;
}

} // namespace

std::vector<BookmarkNode> readChromiumBookmarks(const QString &bookmarksFile) {
  QFile file(bookmarksFile);
  if (!file.open(QIODevice::ReadOnly))
    return {};
  QJsonDocument document = QJsonDocument::fromJson(file.readAll());
  std::vector<BookmarkNode> roots;
  const QJsonObject rootObject = document.object().value("roots").toObject();
  // Other keys under roots are ignored, and a root with no children is left out.
  for (const char *root : {"bookmark_bar", "other", "synced"}) {
    QJsonValue value = rootObject.value(root);
    if (!value.isObject())
      continue;
    BookmarkNode node = chromiumNode(value.toObject());
    if (!node.children.empty())
      roots.push_back(std::move(node));
  }
  return roots;
}

std::vector<BookmarkNode> readFirefoxBookmarks(const QString &placesFile) {
  return placesTree(readPlacesRows(placesFile));
}

std::vector<BookmarkNode> readBrowserBookmarks(const QString &home) {
  std::vector<BookmarkNode> browsers;
  // Only one Firefox profile is read; an empty profile path from profiles.ini skips Firefox
  // entirely.
  QString profile = firefoxProfileFolder(home + "/.mozilla/firefox");
  if (!profile.isEmpty()) {
    auto firefox = readFirefoxBookmarks(profile + "/places.sqlite");
    if (!firefox.empty())
      browsers.push_back(browserFolder("Firefox", std::move(firefox)));
  }
  const std::pair<const char *, const char *> chromiumFamily[] = {
      {"Chromium", "/.config/chromium/Default/Bookmarks"},
      {"Google Chrome", "/.config/google-chrome/Default/Bookmarks"}};
  for (const auto &[name, file] : chromiumFamily) {
    auto found = readChromiumBookmarks(home + file);
    if (!found.empty())
      browsers.push_back(browserFolder(name, std::move(found)));
  }
  return browsers;
}

} // namespace korvex::dialogs
