// Sites laid out on disk the way a crawl stores them: each page under the path of its
// address below the project folder, and the list of downloaded addresses. A small
// hand-written example site and a generated site of nested folders, query pages, rooted
// and absolute links, for localisation tests and checks.
#pragma once

#include <string>
#include <vector>

namespace korvex::test {

struct SitePage {
  std::string address;             // as the crawl queued it
  std::string content;             // the page as the server sent it
  std::vector<std::string> links;  // the links written into it, in order
};

struct StoredSite {
  std::vector<std::string> onDisk;     // the downloaded addresses, in order
  std::vector<std::string> files;      // the stored file of each, same order
  std::vector<std::string> pageFiles;  // the stored files that are pages
};

// Writes every page where the download stores it (folders created) and lists it.
StoredSite StoreSite(const std::string& projectFolder, const std::vector<SitePage>& pages);

// The example site of http://www.example.org/: a home page, folders with and without
// final "/", a shop of query pages, images, a style sheet, external and mail links,
// several links on a line, upper-case tags, unquoted and single-quoted values.
std::vector<SitePage> ExampleSite();

struct SiteShape {
  int depth = 3;             // folder levels below the root
  int foldersPerFolder = 2;  // child folders of each folder above the last level
  int pagesPerFolder = 3;    // ".htm" pages of each folder besides its "autoname.htm"
};

// A generated site of http://www.example.org/ in `shape`: every folder has its folder
// page, named pages and a query page; the root also a folder-like query page
// ("show?id=N"). Every page links its folder, parent, children, siblings, the root and
// pages far away, in relative, rooted and absolute forms of both host forms; plus images,
// a style sheet, external links, mail links and fragments.
std::vector<SitePage> GenerateSite(const SiteShape& shape);

}  // namespace korvex::test
