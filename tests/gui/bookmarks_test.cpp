// The browser bookmarks that fill the bookmarks picker: small fixture files of
// Firefox (places.sqlite, found through profiles.ini) and Chromium (Bookmarks
// JSON), and the menu built from them.
#include <QAction>
#include <QMenu>
#include <QTest>

#include <sqlite3.h>

#include "dialogs/bookmarks_menu.h"
#include "dialogs/browser_bookmarks.h"
#include "support/temp_folder.h"

using namespace korvex;
using korvex::dialogs::BookmarkNode;

namespace {

// Builds a small places.sqlite at path. Bookmarks are type 1 rows whose fk names a moz_places row,
// folders are type 2 and the row of type 3 is a separator. Under menu (id 2), id 11 has position 0
// and id 10 has position 1, so any order by position reverses the id order. The tags folder (id 3)
// holds one bookmark and the toolbar (id 4) holds none. Returns false if the database cannot be
// opened or any statement fails.
bool makePlaces(const std::string &path) {
  sqlite3 *db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
    return false;
  const char *sql =
      "CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url TEXT);"
      "CREATE TABLE moz_bookmarks (id INTEGER PRIMARY KEY, type INTEGER, fk "
      "INTEGER, parent INTEGER,"
      " position INTEGER, title TEXT, guid TEXT);"
      "INSERT INTO moz_places VALUES (1, 'http://one.org/'), (2, "
      "'http://two.org/'), (3, 'http://tagged.org/');"
      "INSERT INTO moz_bookmarks VALUES (1, 2, NULL, 0, 0, '', 'root________'),"
      " (2, 2, NULL, 1, 0, 'menu', 'menu________'), (3, 2, NULL, 1, 1, 'tags', "
      "'tags________'),"
      " (4, 2, NULL, 1, 2, 'toolbar', 'toolbar_____'),"
      " (10, 1, 2, 2, 1, 'Second in menu', 'b1'), (11, 1, 1, 2, 0, 'First in "
      "menu', 'b2'),"
      " (12, 2, NULL, 2, 2, 'Folder', 'f1'), (13, 1, 2, 12, 0, 'Inside', 'b3'),"
      " (14, 3, NULL, 2, 3, NULL, 'sep'), (15, 1, 3, 3, 0, 'tag', 'b4');";
  // sqlite3_exec runs the semicolon-separated statements in order and stops at the first one that
  // fails, so ok is true only if every table and row was created.
  bool ok = sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

// Collects the titles of one level of nodes only, in their order, so each comparison checks both
// the names and the order at that level.
QStringList titles(const std::vector<BookmarkNode> &nodes) {
  QStringList out;
  for (const BookmarkNode &node : nodes)
    out << node.title;
  return out;
}

} // namespace

class BookmarksTest : public QObject {
  Q_OBJECT
private slots:
  // Profile0 is marked Default=1 but is listed after Profile1, so the reader has to pick the
  // profile by that flag and not by its place in profiles.ini.
  void firefoxBookmarksComeFromTheDefaultProfile() {
    test::TempFolder home;
    home.write(
        ".mozilla/firefox/profiles.ini",
        "[Profile1]\nName=old\nIsRelative=1\nPath=old.profile\n\n"
        "[Profile0]\nName=main\nIsRelative=1\nPath=main.profile\nDefault=1\n");
    // Writing a file into main.profile makes the folder exist, because sqlite3_open creates the
    // database file but not the folder it lies in.
    home.write(".mozilla/firefox/main.profile/keep", "");
    QVERIFY(
        makePlaces(home.file(".mozilla/firefox/main.profile/places.sqlite")));
    // readBrowserBookmarks is given the fake home folder and returns one top node per browser that
    // has bookmarks there.
    auto browsers =
        dialogs::readBrowserBookmarks(QString::fromStdString(home.path()));
    QCOMPARE(titles(browsers), QStringList{"Firefox"});
    const auto &roots = browsers[0].children;
    QCOMPARE(titles(roots),
             QStringList{"menu"}); // the tags are no bookmarks; the empty tool
                                   // bar is left out
    QCOMPARE(titles(roots[0].children),
             QStringList({"First in menu", "Second in menu", "Folder"}));
    QCOMPARE(roots[0].children[0].address, QString("http://one.org/"));
    QCOMPARE(roots[0].children[2].children.at(0).address,
             QString("http://two.org/"));
  }

  // The Google Chrome file is not valid JSON. Only Chromium is expected in the result, so a broken
  // file is skipped without spoiling the other browsers. The empty "other" root must not appear
  // either.
  void chromiumBookmarksAreReadFromTheirJson() {
    test::TempFolder home;
    home.write(".config/chromium/Default/Bookmarks",
               "{\"roots\": {\"bookmark_bar\": {\"type\": \"folder\", "
               "\"name\": \"Bookmarks bar\", \"children\": ["
               "{\"type\": \"url\", \"name\": \"Site\", \"url\": "
               "\"http://site.org/\"},"
               "{\"type\": \"folder\", \"name\": \"Work\", \"children\": "
               "[{\"type\": \"url\", \"name\": \"Wiki\", \"url\": "
               "\"http://wiki.org/\"}]}]},"
               "\"other\": {\"type\": \"folder\", \"name\": \"Other "
               "bookmarks\", \"children\": []}}}");
    home.write(".config/google-chrome/Default/Bookmarks", "{ not json");
    auto browsers =
        dialogs::readBrowserBookmarks(QString::fromStdString(home.path()));
    QCOMPARE(titles(browsers), QStringList{"Chromium"});
    QCOMPARE(titles(browsers[0].children), QStringList{"Bookmarks bar"});
    // The path runs Bookmarks bar, then its second child Work, then Wiki.
    QCOMPARE(browsers[0].children[0].children[1].children[0].address,
             QString("http://wiki.org/"));
  }

  // A 31-character title becomes its first 30 characters plus "...", while a title of exactly 30
  // stays unchanged, so the cut starts at 31.
  void theMenuCutsLongNamesAndSaysWhenThereIsNothing() {
    QMenu menu;
    QString chosen;
    std::vector<BookmarkNode> nodes(1);
    nodes[0].title = QString(31, 'x');
    nodes[0].address = "http://long.org/";
    dialogs::fillBookmarksMenu(
        &menu, nodes, [&](const QString &address) { chosen = address; });
    QCOMPARE(menu.actions().size(), 1);
    QCOMPARE(menu.actions()[0]->text(), QString(30, 'x') + "...");
    // Triggering the entry must hand its address to the callback given to fillBookmarksMenu.
    menu.actions()[0]->trigger();
    QCOMPARE(chosen, QString("http://long.org/"));
    QCOMPARE(dialogs::bookmarkCaption(QString(30, 'y')), QString(30, 'y'));

    // Refilling with no nodes leaves one disabled action. The earlier enabled entry is gone, so
    // the fill clears the menu before adding.
    dialogs::fillBookmarksMenu(&menu, {}, [](const QString &) {});
    QCOMPARE(menu.actions().size(), 1);
    QVERIFY(!menu.actions()[0]->isEnabled());
  }

  // 10,005 untitled leaves are more than the limit, so the menu must stop at exactly
  // kMaxBookmarkEntries actions.
  void noMoreThanTenThousandEntriesAreOffered() {
    std::vector<BookmarkNode> nodes(10'005);
    for (auto &node : nodes)
      node.address = "http://h/";
    QMenu menu;
    dialogs::fillBookmarksMenu(&menu, nodes, [](const QString &) {});
    QCOMPARE(menu.actions().size(), dialogs::kMaxBookmarkEntries);
  }
};

// QTEST_MAIN supplies main(). The .moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(BookmarksTest)
#include "bookmarks_test.moc"
