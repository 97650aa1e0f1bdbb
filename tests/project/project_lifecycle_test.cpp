/*
 * Checks project deletion, the known-links check and the naming of new projects. deleteProject
 * removes the project file together with its .dat, .sch and .eml companions. For a site project it
 * also removes the mirror folder named after the start URL's host, but only when no other site
 * project in the same folder uses that host. A known-links project is deleted without any folder.
 * Start URLs whose host is "..", empty, "." or missing leave every folder in place.
 * isKnownLinksProjectFile returns a Result<bool> and fails for a file that is gone. ProjectCounter
 * numbers default project names.
 */
#include "project/project_lifecycle.h"

#include <gtest/gtest.h>

#include "common/file_io.h"
#include "support/temp_folder.h"

namespace korvex::project {
namespace {

TEST(DeleteProject, SiteProjectTakesItsHostFolderAndCompanions) {
  test::TempFolder dir;
  // Given the host and port "host:8080", the test expects a mirror folder named "host_8080".
  dir.write("p.kxp", "[Path to project]\r\npath=x\r\n[Start URL]\r\nurl=http://host:8080/dir/\r\n");
  // The companions and the mirrored page should go, while "other/keep.htm" is a control that has
  // to survive.
  for (auto f : {"p.dat", "p.sch", "p.eml", "host_8080/dir/autoname.htm", "other/keep.htm"}) dir.write(f, "x");
  auto deleted = deleteProject(dir.file("p.kxp"));
  ASSERT_TRUE(deleted.ok());
  // The file has a "[Start URL]" section and no "[Start URLs]", so it counts as a site project.
  EXPECT_FALSE(deleted->knownLinks);
  for (auto f : {"p.kxp", "p.dat", "p.sch", "p.eml"}) EXPECT_FALSE(fileExists(dir.file(f))) << f;
  // The whole host folder goes, not just the "dir" folder under it that the start URL names.
  EXPECT_FALSE(folderExists(dir.file("host_8080")));
  EXPECT_TRUE(fileExists(dir.file("other/keep.htm")));
}

TEST(DeleteProject, KnownLinksProjectDeletesNoFolderAndHostileHostsDeleteNothing) {
  test::TempFolder dir;
  // A "[Start URLs]" section with Razm and url1 marks a known-links project, and its host "h"
  // matches the folder written next.
  dir.write("sub/list.kxp", "[Path to project]\r\npath=x\r\n[Start URLs]\r\nRazm=1\r\nurl1=http://h/\r\n");
  dir.write("sub/h/a.htm", "x");
  // A known-links project removes no folder, even one named after its own host.
  ASSERT_TRUE(deleteProject(dir.file("sub/list.kxp"))->knownLinks);
  EXPECT_TRUE(fileExists(dir.file("sub/h/a.htm")));

  // Each of these start URLs would, if taken as a folder name, point at the project folder itself
  // or at nothing; the deletion must still succeed and must leave sub/h in place.
  for (auto url : {"url=http://../", "url=http://", "url=http://./x", "url=nonsense"}) {
    dir.write("sub/bad.kxp", std::string("[Path to project]\r\npath=x\r\n[Start URL]\r\n") + url + "\r\n");
    ASSERT_TRUE(deleteProject(dir.file("sub/bad.kxp")).ok()) << url;
    EXPECT_TRUE(fileExists(dir.file("sub/h/a.htm"))) << url;
  }
  // Deleting a project file that does not exist fails.
  EXPECT_FALSE(deleteProject(dir.file("sub/none.kxp")).ok());
}

TEST(DeleteProject, KeepsAHostFolderThatAnotherProjectBesideItUses) {
  test::TempFolder dir;
  // Both site projects share the host "host" and differ only in their start folder, so they map to
  // the same mirror folder.
  const std::string site = "[Path to project]\r\npath=x\r\n[Start URL]\r\nurl=http://host/";
  dir.write("p.kxp", site + "a/\r\n");
  dir.write("q.KXP", site + "b/\r\n");  // the same host, another start folder
  // A known-links project with the same host stands beside them; the second deletion shows that it
  // does not keep the folder.
  dir.write("list.kxp", "[Path to project]\r\npath=x\r\n[Start URLs]\r\nRazm=1\r\nurl1=http://host/\r\n");
  dir.write("host/a/autoname.htm", "x");
  auto deleted = deleteProject(dir.file("p.kxp"));
  ASSERT_TRUE(deleted.ok());
  EXPECT_TRUE(fileExists(dir.file("host/a/autoname.htm")));
  // The result reports the folder that was kept and the project that holds it, and the second file
  // is found despite its upper-case extension.
  EXPECT_EQ(deleted->keptFolder, dir.file("host"));
  EXPECT_EQ(deleted->sharingProject, dir.file("q.KXP"));
  EXPECT_FALSE(fileExists(dir.file("p.kxp")));

  // Once no other site project uses it, the last one takes the folder with it; the
  // known-links project beside it does not hold it.
  deleted = deleteProject(dir.file("q.KXP"));
  ASSERT_TRUE(deleted.ok());
  // On the last site project, mirrorFolder reports the folder that was removed.
  EXPECT_EQ(deleted->mirrorFolder, dir.file("host"));
  EXPECT_FALSE(folderExists(dir.file("host")));
  // The known-links project is left untouched, while the deleted p.kxp can no longer be read at
  // all.
  EXPECT_TRUE(*isKnownLinksProjectFile(dir.file("list.kxp")));
  EXPECT_FALSE(isKnownLinksProjectFile(dir.file("p.kxp")).ok());
}

TEST(ProjectCounter, NamesNewProjects) {
  ProjectCounter counter;
  // A new counter names "project1.kxp", and each increase moves to the next number.
  EXPECT_EQ(counter.defaultProjectPath("/d/Download"), "/d/Download/project1.kxp");
  counter.increase();
  EXPECT_EQ(counter.defaultProjectPath("/d/Download"), "/d/Download/project2.kxp");
}

}  // namespace
}  // namespace korvex::project
