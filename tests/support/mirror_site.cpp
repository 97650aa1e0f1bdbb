// Example and generated sites stored as a crawl stores them.
#include "support/mirror_site.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "model/local_paths.h"

namespace korvex::test {

namespace {

// Every example and generated address lies under this site.
constexpr const char* kSite = "http://www.example.org/";

// Each piece is followed by a slash: {"a", "b"} gives "a/b/"; from skips the leading pieces.
std::string joinPieces(const std::vector<std::string>& pieces, std::size_t from = 0) {
  std::string out;
  for (std::size_t i = from; i < pieces.size(); ++i) out += pieces[i] + "/";
  return out;
}

// Folder is a folder's own page, File a named page, QueryFile a "list.php?..." page in a folder,
// and QueryFolder a root "show?id=..." page whose name counts as a folder.
enum class Kind { Folder, File, QueryFile, QueryFolder };

struct Node {
  Kind kind;
  std::vector<std::string> pieces;  // the folders it lies in
  std::string name;                 // empty for a folder page

  std::string path() const { return joinPieces(pieces) + name; }  // below the host
  std::string address() const { return std::string(kSite) + path(); }
  // The folder its relative links are resolved against (a name without "." is a folder).
  std::vector<std::string> base() const {
    std::vector<std::string> b = pieces;
    // Because a QueryFolder's name counts as a folder, its links climb one level more: from
    // "show?id=0" the root is "../".
    if (kind == Kind::QueryFolder) b.push_back(name);
    return b;
  }
};

// A small deterministic sequence, so every run writes the same site.
class Sequence {
 public:
  unsigned next() {
    // A linear congruential step; unsigned arithmetic wraps modulo 2^32, and the fixed seed makes
    // every run draw the same numbers.
    m_state = m_state * 1103515245u + 12345u;
    // Returns 15 bits, in the range 0 to 32767.
    return (m_state >> 16) & 0x7fff;
  }

 private:
  unsigned m_state = 7;
};

// Keeps the leading folders the two nodes share, adds one "../" for each folder left in from's
// base, then the target's remaining folders and name. From docs/guide/ ({docs, guide}) to
// docs/intro.htm: one folder is shared, giving "../intro.htm".
std::string relativeLink(const Node& from, const Node& to, bool folderSlash) {
  std::vector<std::string> base = from.base();
  std::size_t common = 0;
  while (common < base.size() && common < to.pieces.size() && base[common] == to.pieces[common]) ++common;
  std::string link;
  for (std::size_t i = common; i < base.size(); ++i) link += "../";
  std::string rest = joinPieces(to.pieces, common);
  // From the root to the folder page of {sub}, this gives "sub".
  if (to.kind == Kind::Folder && !folderSlash && !rest.empty()) rest.pop_back();  // "sub" for "sub/"
  link += rest + to.name;
  // A link to the base folder itself would be empty, so it becomes "./".
  return link.empty() ? "./" : link;
}

std::string rootedLink(const Node& to, bool folderSlash) {
  std::string path = "/" + to.path();
  // The root stays "/" even when the slash is not wanted.
  if (to.kind == Kind::Folder && !folderSlash && path.size() > 1) path.pop_back();
  return path;
}

std::string absoluteLink(const Node& to, bool bareHost, bool folderSlash) {
  std::string host = bareHost ? "http://example.org" : "http://www.example.org";
  std::string path = rootedLink(to, folderSlash);
  // Without the slash, the root's absolute link is the host alone.
  if (path == "/" && !folderSlash) path.clear();  // the bare "http://www.example.org"
  return host + path;
}

std::string pageText(const std::string& title, const std::vector<std::string>& lines) {
  // The head opens here, and each page's first line closes it and opens the body; lines end in
  // CRLF.
  std::string text = "<html>\r\n<head><title>" + title + "</title>\r\n";
  for (const auto& line : lines) text += line + "\r\n";
  text += "</body>\r\n</html>\r\n";
  return text;
}

}  // namespace

StoredSite StoreSite(const std::string& projectFolder, const std::vector<SitePage>& pages) {
  StoredSite site;
  for (const auto& page : pages) {
    auto file = model::StoredFilePath(projectFolder, page.address);
    // model::StoredFilePath decides where each address lands; an address it cannot place stops the
    // whole store.
    if (!file) throw std::runtime_error("no stored path for " + page.address);
    // Creates the folders so nested stored paths can be written.
    std::filesystem::create_directories(std::filesystem::path(*file).parent_path());
    std::ofstream out(*file, std::ios::binary | std::ios::trunc);
    out << page.content;
    // The check comes after the write, so it also catches a failure to open the file.
    if (!out) throw std::runtime_error("cannot write " + *file);
    site.onDisk.push_back(page.address);
    site.files.push_back(*file);
    // Only content containing "<html>" counts as a page; images and the stylesheet appear only in
    // files.
    bool isPage = page.content.find("<html>") != std::string::npos;
    if (isPage) site.pageFiles.push_back(*file);
  }
  return site;
}

std::vector<SitePage> ExampleSite() {
  std::vector<SitePage> site;
  // Addresses are given relative to kSite, and each page's link list is supplied next to its body.
  auto add = [&](std::string address, std::vector<std::string> links, std::string body) {
    site.push_back({std::string(kSite) + address, std::move(body), std::move(links)});
  };
  // The root page mixes link forms: bare names, a folder, a query, rooted paths, absolute links to
  // another host and to the bare host, mailto and a fragment, with upper-case tags and
  // single-quoted and unquoted values.
  add("",
      {"about", "docs/", "shop/list.php?page=1&sort=price", "/img/logo.gif", "/css/site.css",
       "http://www.example.net/partner.htm", "mailto:info@example.org", "http://example.org/news/2024.htm",
       "show?id=5", "news/2024.htm", "#top"},
      pageText("Example", {
          "<link rel=\"stylesheet\" href=\"/css/site.css\"></head><body><a name=\"top\"></a>",
          "<IMG SRC=\"/img/logo.gif\" width=468 height=60>",
          "<A HREF=\"about\">About</A> | <a href='docs/'>Docs</a> | <a href=shop/list.php?page=1&sort=price>Shop</a>",
          "<a href=\"http://www.example.net/partner.htm\">Partner</a> <a href=\"mailto:info@example.org\">Mail</a>",
          "<a href=\"http://example.org/news/2024.htm\">News</a>",
          "<a href=\"show?id=5\">Item 5</a> <a href=\"news/2024.htm\">Also news</a>",
          "<p>Back to <a href=\"#top\">top</a></p>",
      }));
  add("about/",
      {"../", "http://www.example.org", "../docs/intro.htm#part2", "/img/logo.gif"},
      pageText("About", {
          "</head><body>",
          "<a href=\"../\">Home</a> <a href=\"http://www.example.org\">Home again</a>",
          "<a href=\"../docs/intro.htm#part2\">Intro, part 2</a>",
          "<img src=../img/logo.gif alt=logo>",
      }));
  // Includes an ftp link and an absolute folder link without a trailing slash.
  add("docs/",
      {"intro.htm", "/docs/guide/", "http://www.example.org/docs/guide", "ftp://ftp.example.org/pub/"},
      pageText("Docs", {
          "</head><body>",
          "<ul><li><a href=\"intro.htm\">Intro</a><li><a href=\"/docs/guide/\">Guide</a>",
          "<li><a href=\"http://www.example.org/docs/guide\">Guide (absolute)</a>",
          "<li><a href=\"ftp://ftp.example.org/pub/\">Files</a></ul>",
      }));
  add("docs/intro.htm", {"guide", "../shop/list.php?page=2&sort=price", "/"},
      pageText("Intro", {
          "</head><body><a name=\"part2\"></a>",
          "<a href=\"guide\">Guide</a> <a href=\"../shop/list.php?page=2&sort=price\">Page 2</a>",
          "<a href=\"/\">Home</a>",
      }));
  add("docs/guide/", {"../intro.htm", "../../about/", "https://secure.example.net/login"},
      pageText("Guide", {
          "</head><body>",
          "<a href=\"../intro.htm\">Intro</a> <a href=\"../../about/\">About</a>",
          "<a href=\"https://secure.example.net/login\">Log in</a>",
      }));
  // Query addresses act as pages, and the shop pages link to each other relatively inside their
  // folder.
  add("shop/list.php?page=1&sort=price", {"list.php?page=2&sort=price", "/shop/item.asp?id=7", "../"},
      pageText("Shop 1", {
          "</head><body>",
          "<a href=\"list.php?page=2&sort=price\">Next</a>",
          "<a href=\"/shop/item.asp?id=7\">Item 7</a> <a href=\"../\">Home</a>",
      }));
  add("shop/list.php?page=2&sort=price", {"list.php?page=1&sort=price", "http://www.example.org/shop/item.asp?id=7"},
      pageText("Shop 2", {
          "</head><body>",
          "<a href=\"list.php?page=1&sort=price\">Previous</a>",
          "<a href=\"http://www.example.org/shop/item.asp?id=7\">Item 7</a>",
      }));
  add("shop/item.asp?id=7", {"list.php?page=1&sort=price", "/img/item7.gif"},
      pageText("Item 7", {
          "</head><body><img src=\"/img/item7.gif\">",
          "<a href=\"list.php?page=1&sort=price\">Back to the list</a>",
      }));
  // An address with a query and no extension, at the root.
  add("show?id=5", {"/", "/about"},
      pageText("Item 5", {
          "</head><body>",
          "<a href=\"/\">Home</a> <a href=\"/about\">About</a>",
      }));
  add("news/2024.htm", {"../about/"},
      pageText("News", {"</head><body>", "<a href=\"../about/\">About</a>"}));
  // These contain no "<html>", so StoreSite lists them among the files only.
  add("img/logo.gif", {}, "GIF89a logo");
  add("img/item7.gif", {}, "GIF89a item");
  add("css/site.css", {}, "body { background: url(/img/logo.gif) }");
  return site;
}

std::vector<SitePage> GenerateSite(const SiteShape& shape) {
  // The nodes: every folder with its folder page, named pages and a query page.
  std::vector<Node> nodes;
  // Folders are built breadth first. With depth 2 and two folders per folder, the list is the
  // root, dir1_0, dir1_1 and two dir2_ folders under each, 7 in all; names repeat under different
  // parents.
  std::vector<std::vector<std::string>> folders = {{}};
  // An index loop, because push_back may reallocate; folder is a copy taken before any push, so it
  // cannot dangle.
  for (std::size_t i = 0; i < folders.size(); ++i) {
    auto folder = folders[i];
    if (static_cast<int>(folder.size()) < shape.depth)
      for (int c = 0; c < shape.foldersPerFolder; ++c) {
        auto child = folder;
        child.push_back("dir" + std::to_string(folder.size() + 1) + "_" + std::to_string(c));
        folders.push_back(child);
      }
  }
  for (std::size_t f = 0; f < folders.size(); ++f) {
    nodes.push_back({Kind::Folder, folders[f], ""});
    for (int p = 0; p < shape.pagesPerFolder; ++p)
      nodes.push_back({Kind::File, folders[f], "page" + std::to_string(p) + ".htm"});
    // The query page is numbered by folder index, which makes it unique across the site.
    nodes.push_back({Kind::QueryFile, folders[f], "list.php?page=" + std::to_string(f) + "&sort=name"});
    // Folders 0, 4, 8 and so on each add a root-level QueryFolder.
    if (f % 4 == 0) nodes.push_back({Kind::QueryFolder, {}, "show?id=" + std::to_string(f)});
  }

  Sequence sequence;
  std::vector<SitePage> site;
  for (std::size_t n = 0; n < nodes.size(); ++n) {
    const Node& node = nodes[n];
    // Targets: the folder page of its folder, the parent folder, child folders, the
    // siblings, the root, a query page and two pages far away.
    std::vector<const Node*> targets;
    for (const auto& other : nodes) {
      // QueryFolders are left out here; they reach other pages only through the two far picks.
      bool sameFolder = other.pieces == node.pieces && &other != &node && other.kind != Kind::QueryFolder;
      bool parent = other.kind == Kind::Folder && node.pieces.size() == other.pieces.size() + 1 &&
                    std::equal(other.pieces.begin(), other.pieces.end(), node.pieces.begin());
      bool child = other.kind == Kind::Folder && other.pieces.size() == node.pieces.size() + 1 &&
                   std::equal(node.pieces.begin(), node.pieces.end(), other.pieces.begin());
      bool root = other.kind == Kind::Folder && other.pieces.empty() && &other != &node;
      if (sameFolder || parent || child || root) targets.push_back(&other);
    }
    // Two far targets come from index arithmetic: with 10 nodes, node 4 gets nodes 1 and 7. These
    // may repeat a target or be the node itself.
    targets.push_back(&nodes[(n * 7 + 3) % nodes.size()]);
    targets.push_back(&nodes[(n * 13 + 5) % nodes.size()]);

    std::vector<std::string> lines = {"</head><body>", "<img src=\"/img/logo.gif\" width=\"468\">",
                                      "<link rel=stylesheet href=\"/css/site.css\">"};
    std::vector<std::string> links = {"/img/logo.gif", "/css/site.css"};
    std::string sameLine;  // some links share a line, as authors write them
    for (const Node* target : targets) {
      // A far pick can land on the node itself, which is skipped.
      if (target == &node) continue;
      // For each target the draws are, in order: the slash, the link form, sometimes the host
      // form, and the line placement. Changing this order changes every generated site.
      bool slash = sequence.next() % 2 == 0;
      std::string link;
      // Half the links are relative, a quarter rooted and a quarter absolute.
      switch (sequence.next() % 4) {
        case 0:
        case 1:
          link = relativeLink(node, *target, slash);
          break;
        case 2:
          link = rootedLink(*target, slash);
          break;
        default:
          link = absoluteLink(*target, sequence.next() % 2 == 0, slash);
      }
      links.push_back(link);
      std::string anchor = "<a href=\"" + link + "\">" + (target->name.empty() ? "folder" : target->name) + "</a>";
      // About a third of the anchors are collected on one shared line.
      if (sequence.next() % 3 == 0) {
        sameLine += anchor + " ";
      } else {
        lines.push_back(anchor);
      }
    }
    if (!sameLine.empty()) lines.push_back(sameLine);
    // The logo is also linked relatively, as a File under "img": "img/logo.gif" from the root,
    // "../img/logo.gif" from dir1_0.
    const std::string image = relativeLink(node, {Kind::File, {"img"}, "logo.gif"}, true);
    lines.push_back("<img src=" + image + " alt=logo>");
    links.push_back(image);
    lines.push_back("<a href=\"http://www.example.net/dir\">Partner</a>");
    lines.push_back("<a href=\"http://www.example.net/search.php?q=a&n=2\">Search</a>");
    lines.push_back("<a href=\"mailto:webmaster\">Write</a> <a href=\"#top\">Top</a>");
    links.insert(links.end(), {"http://www.example.net/dir", "http://www.example.net/search.php?q=a&n=2",
                               "mailto:webmaster", "#top"});
    // The page's own address doubles as its title.
    site.push_back({node.address(), pageText(node.address(), lines), links});
  }
  // Only the logo and the stylesheet exist as non-page files, and every page links to both.
  site.push_back({std::string(kSite) + "img/logo.gif", "GIF89a", {}});
  site.push_back({std::string(kSite) + "css/site.css", "body { }", {}});
  return site;
}

}  // namespace korvex::test
