/*
 * Tests how web addresses map to files of a mirror below a project folder. ToLocalPath makes a
 * relative path: it drops an exact http or https scheme, turns ":", "?", "&" and characters not
 * allowed in names into "_", and adds a type to some query documents. IsContainedPath keeps a path
 * inside a host folder, and StoredFilePath and LocalFilePath join the project folder to the file
 * form and refuse paths that escape. EnsureLocalFolders makes the folders, and IsOnDisk and
 * StoredFileSize consult a UrlQueue's on-disk list. The MirrorFolder fixture gives a temporary
 * sandbox; its tree is compared to show nothing was written outside the project.
 */
#include "model/local_paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "model/url_queue.h"

namespace korvex::model {
namespace {

namespace fs = std::filesystem;

struct Case {
  std::string address;
  std::string expected;
};

// Each test gets a fresh sandbox with an empty project folder inside it.
class MirrorFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the trailing "XXXXXX" in place, so the pattern's own buffer is passed and
    // then holds the folder's name.
    std::string pattern = (fs::temp_directory_path() / "korvex-mirror-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_root = pattern;
    m_project = m_root + "/project";
    fs::create_directory(m_project);
  }
  // Removes the whole sandbox, so a test that wrongly writes outside the project leaves nothing
  // behind.
  void TearDown() override { fs::remove_all(m_root); }

  // Makes the parent folders first. The file holds the given number of 'x' bytes, so the size
  // tests can check an exact size.
  void writeFile(const std::string& relative, std::size_t bytes) {
    fs::create_directories(fs::path(m_project + "/" + relative).parent_path());
    std::ofstream(m_project + "/" + relative, std::ios::binary) << std::string(bytes, 'x');
  }
  // Every file and folder below the sandbox root, relative to it.
  std::vector<std::string> tree() const {
    std::vector<std::string> out;
    // The listing is relative to the sandbox root and sorted, so the comparison does not depend on
    // the order the directory is read in.
    for (const auto& e : fs::recursive_directory_iterator(m_root)) out.push_back(fs::relative(e.path(), m_root).string());
    std::sort(out.begin(), out.end());
    return out;
  }

  std::string m_root;     // sandbox: nothing may appear outside m_project
  std::string m_project;  // the project folder, root of the mirror
};

TEST(LocalPaths, ToLocalPath) {
  for (const auto& row : std::vector<Case>{
           {"http://www.example.org/autoname.htm", "www.example.org/autoname.htm"},
           {"http://www.example.org/docs/a.htm", "www.example.org/docs/a.htm"},
           {"http://www.example.org/page.php?id=5&p=2", "www.example.org/page.php_id=5_p=2.html"},
           {"http://www.example.org/show?id=5/autoname.htm", "www.example.org/show_id=5/autoname.htm"},
           {"http://host:8080/a.htm", "host_8080/a.htm"},
           // Both schemes of a host share its folder.
           {"https://www.example.org/docs/a.htm", "www.example.org/docs/a.htm"},
           {"HTTPS://host:8443/p.php?id=1", "host_8443/p.php_id=1.html"},
           {"HTTP://host/a.htm", "host/a.htm"},
           {"Http://host/a.htm", "Http_//host/a.htm"},  // only the two exact schemes are dropped
           // A query document keeps its type at the end of its stored name.
           {"http://h/a.htm?x", "h/a.htm_x.htm"},
           {"http://h/a.htm_x", "h/a.htm_x"},
           {"http://h/_static/pydoctheme.css?2022.1", "h/_static/pydoctheme.css_2022.1.css"},
           {"http://h/s.js?v=3.JS", "h/s.js_v=3.JS"},
           {"http://h/show?id=5", "h/show_id=5"},
           {"http://h/a.tar.gz?x/y", "h/a.tar.gz_x/y"},
           {"http://h/Page.PHP?id=1", "h/Page.PHP_id=1.html"},
           {"http://h/x.aspx?a", "h/x.aspx_a.html"},
           {"http://h/x.pl?a", "h/x.pl_a.html"},
           {"http://h/a*b\"c<d>e|f.htm", "h/a_b_c_d_e_f.htm"},
           {"http://h/%20#=;,.htm", "h/%20#=;,.htm"},
       })
    EXPECT_EQ(ToLocalPath(row.address, false), row.expected) << row.address;
  // With the second argument true, a folder address gets autoname.htm, and even an empty query
  // after "run.cgi" does.
  EXPECT_EQ(ToLocalPath("http://www.example.org/", true), "www.example.org/autoname.htm");
  EXPECT_EQ(ToLocalPath("http://h/run.cgi?", true), "h/run.cgi_autoname.htm.html");
}

// A path must start with a host folder other than ".", ".." or "...", must not be absolute, and
// must not climb to or above that host folder with "..". "host/a/.." and "host/." end at the host
// folder itself and are refused. A bare name, the empty path and a path with a zero byte are
// refused too.
TEST(LocalPaths, IsContainedPath) {
  struct Row {
    std::string path;
    bool expected;
  };
  for (const auto& row : std::vector<Row>{{"host/a.htm", true},
                                          {"host/a/../b.htm", true},
                                          {"host/./a.htm", true},
                                          {"host//a.htm", true},
                                          {"host/...htm", true},
                                          {"host/.../a.htm", true},
                                          {"host/a/b/../../c.htm", true},
                                          {"host/../a.htm", false},
                                          {"host/a/../../b.htm", false},
                                          {"host/a/..", false},
                                          {"host/.", false},
                                          {"../a.htm", false},
                                          {"./a.htm", false},
                                          {".../a.htm", false},
                                          {"/etc/passwd", false},
                                          {"a.htm", false},
                                          {"", false},
                                          {std::string("host/a\0/../../x", 15), false}})
    EXPECT_EQ(IsContainedPath(row.path), row.expected) << row.path;
  // A path with exactly kMaxPathSeparators separators is accepted; one more is refused.
  std::string deep = "host";
  for (std::size_t i = 0; i < kMaxPathSeparators; ++i) deep += "/d";
  EXPECT_TRUE(IsContainedPath(deep));
  EXPECT_FALSE(IsContainedPath(deep + "/d"));
}

// Folder addresses, with or without the final slash, get autoname.htm. A query without a type
// becomes a folder. "a/../b.htm" stays as written, because it does not leave the host folder.
TEST(LocalPaths, StoredFilePathUsesTheFileForm) {
  for (const auto& row : std::vector<Case>{{"http://www.example.org/", "/p/www.example.org/autoname.htm"},
                                           {"http://www.example.org", "/p/www.example.org/autoname.htm"},
                                           {"http://h/show?id=5", "/p/h/show_id=5/autoname.htm"},
                                           {"http://h/page.php?id=5", "/p/h/page.php_id=5.html"},
                                           {"http://h/a/../b.htm", "/p/h/a/../b.htm"}}) {
    auto path = StoredFilePath("/p", row.address);
    ASSERT_TRUE(path.ok()) << row.address;
    EXPECT_EQ(*path, row.expected) << row.address;
  }
}

// mixed-case schemes such as "hTTP" are not dropped, and those addresses are refused as well.
TEST(LocalPaths, HostileAddressesAreRefused) {
  // Each would put its file outside a host folder of the mirror, some only once the scheme
  // is dropped or the file form is taken.
  for (const char* address :
       {"http://../x.htm", "http://../../etc/passwd", "HTTP://../x.htm", "http://./x.htm", "http://.../x.htm",
        "http:///etc/passwd", "http:///x.htm", "http://host/../x.kxp", "http://host/a/../../x.htm",
        "http://host/../../../../../tmp/x", "http://..", "/etc/passwd", "../../x.htm", "hTTP://../x.htm",
        "https://../x", "https://../../etc/passwd", "HTTPS://../x.htm", "https://./x.htm", "https:///etc/passwd",
        "https://host/../x.kxp", "https://host/a/../../x.htm", "https://..", "hTTpS://../x.htm"}) {
    auto stored = StoredFilePath("/p", address);
    auto local = LocalFilePath("/p", address);
    EXPECT_FALSE(stored.ok()) << address << " -> " << (stored.ok() ? *stored : "");
    EXPECT_FALSE(local.ok()) << address << " -> " << (local.ok() ? *local : "");
    // The error code is checked only on refusal, so a case that wrongly passes fails once, at the
    // check above.
    if (!stored.ok()) {
      EXPECT_EQ(stored.error().code, ErrorCode::Refused);
    }
  }
}

// An empty project folder gives no place, even for a plain address.
TEST(LocalPaths, WithoutAProjectFolderNothingHasAPlace) {
  EXPECT_FALSE(StoredFilePath("", "http://host/a.htm").ok());
  EXPECT_FALSE(LocalFilePath("", "http://host/a.htm").ok());
  EXPECT_FALSE(EnsureLocalFolders("", "host/a.htm").ok());
}

// Every folder of the path is made, but not the final name. A path ending in "/" makes all of its
// levels, and levels that already exist are no error.
TEST_F(MirrorFolder, EnsureLocalFoldersCreatesEveryLevelButNotTheName) {
  ASSERT_TRUE(EnsureLocalFolders(m_project, "www.example.org/a/b/page.htm").ok());
  ASSERT_TRUE(EnsureLocalFolders(m_project, "www.example.org/a/c/").ok());  // existing levels are fine
  EXPECT_EQ(tree(), (std::vector<std::string>{"project", "project/www.example.org", "project/www.example.org/a",
                                              "project/www.example.org/a/b", "project/www.example.org/a/c"}));
}

// The unchanged tree shows that no level was made, even partly, for a refused path.
TEST_F(MirrorFolder, EnsureLocalFoldersRefusesPathsOutsideTheProject) {
  for (const char* path : {"../escape/x.htm", "host/../../escape/x.htm", "../../x", "/tmp/x/y"})
    EXPECT_FALSE(EnsureLocalFolders(m_project, path).ok()) << path;
  EXPECT_EQ(tree(), std::vector<std::string>{"project"});
}

// A file stands where a folder is wanted. The call still succeeds, and nothing is made below that
// file.
TEST_F(MirrorFolder, EnsureLocalFoldersPassesOverAFolderThatCannotBeMade) {
  writeFile("host/file", 1);  // a file where a folder is wanted
  EXPECT_TRUE(EnsureLocalFolders(m_project, "host/file/sub/x.htm").ok());
  EXPECT_FALSE(folderExists(m_project + "/host/file/sub"));
}

// One trailing slash more or less still matches, so "dir//" matches the listed "dir/" but
// "a.htm//" matches nothing. Matching is case-sensitive apart from the scheme. "" and "/" are not
// on disk unless "" is listed.
TEST(LocalPaths, IsOnDiskMatchesWithAndWithoutFinalSlash) {
  model::UrlQueue queue;
  queue.setOnDisk({"http://host/dir/", "http://host/a.htm", "http://Host/B.htm"});
  struct Row {
    std::string address;
    bool expected;
  };
  for (const auto& row : std::vector<Row>{{"http://host/dir/", true},
                                          {"http://host/dir", true},
                                          {"http://host/a.htm", true},
                                          {"http://host/a.htm/", true},
                                          {"http://host/a.htm//", false},
                                          {"http://host/dir//", true},
                                          {"http://host/A.htm", false},
                                          {"http://host/b.htm", false},
                                          {"", false},
                                          {"/", false}})
    EXPECT_EQ(IsOnDisk(queue, row.address), row.expected) << row.address;
  // A document stored under one scheme is on disk for the other too: one file holds both.
  for (const auto& row : std::vector<Row>{{"https://host/dir/", true},
                                          {"https://host/dir", true},
                                          {"https://host/a.htm", true},
                                          {"HTTPS://host/a.htm", true},
                                          {"https://host/A.htm", false},
                                          {"https://other/a.htm", false},
                                          {"ftp://host/a.htm", false}})
    EXPECT_EQ(IsOnDisk(queue, row.address), row.expected) << row.address;
  // A document listed under https is on disk for its http address too.
  queue.setOnDisk({"https://secure/x.htm"});
  EXPECT_TRUE(IsOnDisk(queue, "http://secure/x.htm"));
  EXPECT_TRUE(IsOnDisk(queue, "https://secure/x.htm/"));
  // With "" listed, "/" loses its slash and matches it.
  queue.setOnDisk({"", "x"});
  EXPECT_TRUE(IsOnDisk(queue, ""));
  EXPECT_TRUE(IsOnDisk(queue, "/"));
}

// The port becomes part of the host folder, with "_" for ":". Both "host" and "host/" give the
// host folder's autoname.htm.
TEST(LocalPaths, LocalFilePath) {
  for (const auto& row : std::vector<Case>{{"http://host", "/p/host/autoname.htm"},
                                           {"http://host/", "/p/host/autoname.htm"},
                                           {"http://host/dir", "/p/host/dir/autoname.htm"},
                                           {"http://host/dir/", "/p/host/dir/autoname.htm"},
                                           {"http://host/dir/a.htm", "/p/host/dir/a.htm"},
                                           {"http://host/show?id=5", "/p/host/show_id=5/autoname.htm"},
                                           {"http://host/p.php?id=5", "/p/host/p.php_id=5.html"},
                                           {"http://host:81/a.htm", "/p/host_81/a.htm"}}) {
    auto path = LocalFilePath("/p", row.address);
    ASSERT_TRUE(path.ok()) << row.address;
    EXPECT_EQ(*path, row.expected) << row.address;
  }
}

TEST_F(MirrorFolder, StoredFileSizeAndExistence) {
  writeFile("host/dir/autoname.htm", 1234);
  writeFile("host/a.htm", 7);
  model::UrlQueue queue;
  queue.setOnDisk({"http://host/dir/", "http://host/gone.htm"});
  EXPECT_EQ(StoredFileSize(m_project, queue, "http://host/dir"), 1234);  // listed with "/", asked without
  EXPECT_EQ(StoredFileSize(m_project, queue, "http://host/dir/"), 1234);
  EXPECT_EQ(StoredFileSize(m_project, queue, "http://host/a.htm"), 0);     // on disk but not listed
  EXPECT_EQ(StoredFileSize(m_project, queue, "http://host/gone.htm"), 0);  // listed, file missing
  EXPECT_TRUE(LocalFileExists(m_project, "http://host/a.htm"));
  EXPECT_TRUE(LocalFileExists(m_project, "http://host/dir"));
  EXPECT_FALSE(LocalFileExists(m_project, "http://host/gone.htm"));
  EXPECT_FALSE(LocalFileExists(m_project, "http://host"));  // a folder is no stored file
  EXPECT_FALSE(LocalFileExists(m_project, ""));
  EXPECT_EQ(LocalFileSize(m_project + "/host/a.htm"), 7);
  EXPECT_EQ(LocalFileSize(m_project + "/host/none.htm"), -1);
  EXPECT_EQ(LocalFileSize(m_project + "/host"), -1);
}

// The final tree may hold nothing but the project folder, so each of these addresses has to be
// refused before anything is written.
TEST_F(MirrorFolder, AHostileQueueEntryNeverWritesOutside) {
  // What a worker does for an entry: compute the stored path, make its folders, write.
  for (const char* address : {"http://../../escape/x.htm", "http://host/../x.htm", "http:///tmp/x.htm"}) {
    auto path = StoredFilePath(m_project, address);
    if (!path.ok()) continue;
    // Drops the project folder and its slash, leaving the relative path EnsureLocalFolders takes.
    std::string relative = path->substr(m_project.size() + 1);
    ASSERT_TRUE(EnsureLocalFolders(m_project, relative).ok());
    ASSERT_TRUE(writeFileAtomically(*path, "x").ok());
  }
  EXPECT_EQ(tree(), std::vector<std::string>{"project"});
}

}  // namespace
}  // namespace korvex::model
