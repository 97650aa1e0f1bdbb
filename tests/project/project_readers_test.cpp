// The two readers of the project file, the opening's (ReadProjectSettings) and the options
// rewrite's (readProjectOptions), read every setting they share alike, odd values
// included: a rewrite must not turn what the opening saw into something else.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "project/project_file.h"
#include "project/project_opener.h"
#include "project/project_options_reader.h"
#include "project/project_writer.h"
#include "support/temp_folder.h"

namespace korvex::project {
namespace {

// `text` with the value of `key` in [section] set to `value`, or its line taken out
// when `value` is empty.
std::string withValue(std::string text, const std::string& section, const std::string& key,
                      const std::optional<std::string>& value) {
  // The header is searched together with its CRLF, so only a complete header line matches and not
  // a prefix of a longer name.
  const std::size_t header = text.find("[" + section + "]\r\n");
  EXPECT_NE(header, std::string::npos) << section;
  if (header == std::string::npos) return text;
  // The search begins at the header and needs the CRLF before the key, so it matches "key=" only
  // at the start of a line.
  const std::size_t line = text.find("\r\n" + key + "=", header);
  EXPECT_NE(line, std::string::npos) << section << " " << key;
  if (line == std::string::npos) return text;
  // begin skips the two CRLF characters and lands on the key itself.
  const std::size_t begin = line + 2;
  // A replacement keeps the line's own CRLF; the erase removes it as well (end + 2), so no blank
  // line is left behind. For example, in "\r\nk=1\r\n" the value "2" gives "\r\nk=2\r\n".
  const std::size_t end = text.find("\r\n", begin);
  if (value)
    text.replace(begin, end - begin, key + "=" + *value);
  else
    text.erase(begin, end + 2 - begin);
  return text;
}

// Pairs where a flag sits in the file with the field that each reader fills, so that one loop can
// compare any flag.
struct SharedFlag {
  const char* section;
  const char* key;
  // These are pointers to members, used as opened.*flag.opened and
  // rewritten.options.*flag.rewritten.
  bool ProjectSettings::*opened;
  bool ProjectOptions::*rewritten;
};

// Each test starts from one freshly created project of each kind, whose texts are the bases that
// withValue edits.
class ProjectReaders : public ::testing::Test {
 protected:
  // dir is declared before protector, so it is already built when its key path is taken here.
  ProjectReaders() : protector(dir.file("secret.key")) {
    SiteProjectRequest site;
    site.path = dir.file("site.kxp");
    site.typedAddress = "http://host/dir/";
    ProjectSettings created;
    EXPECT_TRUE(createSiteProject(site, protector, created).ok());
    siteText = dir.read("site.kxp");
    KnownLinksProjectRequest list;
    list.path = dir.file("list.kxp");
    // The empty middle address lets the start list carry an empty line through both readers.
    list.addresses = {"http://h/1.zip", "", "http://h/2.zip"};
    EXPECT_TRUE(createKnownLinksProject(list, protector, created).ok());
    listText = dir.read("list.kxp");
  }

  // Both readers over the file `text`; false (with the failure said) when one fails.
  bool readBoth(const std::string& text, ProjectSettings& opened, ProjectFileOptions& rewritten) {
    // Each call overwrites the same odd.kxp, so both readers see exactly the text given.
    const std::string path = dir.write("odd.kxp", text);
    auto file = ProjectFileReader::bind(path);
    EXPECT_TRUE(file.ok());
    if (!file) return false;
    // The opening reader is given the project path through the settings, while readProjectOptions
    // takes the path directly.
    opened.projectPath = path;
    auto notes = ReadProjectSettings(*file, protector, opened);
    EXPECT_TRUE(notes.ok()) << notes.error().describe();
    auto options = readProjectOptions(path, protector);
    EXPECT_TRUE(options.ok()) << options.error().describe();
    // The failure is already recorded by the expectations above; false only lets the caller skip
    // the comparison.
    if (!notes || !options) return false;
    rewritten = *options;
    return true;
  }

  test::TempFolder dir;
  settings::PasswordProtector protector;
  std::string siteText;
  std::string listText;
};

// Values besides 1 and 0: empty, another digit, a leading zero, spaces on either side, a word, and
// nullopt, which takes the whole line out.
const std::vector<std::optional<std::string>> kOddFlagValues = {"1",  "0",  "",   "2",   "01",
                                                                " 1", "1 ", "0 ", "yes", std::nullopt};

TEST_F(ProjectReaders, TheyReadEveryFlagOfBothKindsAlike) {
  // Key names are spelled as in the files, and their case differs between sections ("Parametr" or
  // "parametr").
  const SharedFlag siteFlags[] = {
      {"Background graphics", "Parametr", &ProjectSettings::backgroundImages, &ProjectOptions::backgroundImages},
      {"Scan on deep", "Parametr", &ProjectSettings::scanOnDeep, &ProjectOptions::scanOnDeep},
      {"Find Email`s", "parametr", &ProjectSettings::findEmails, &ProjectOptions::findEmails},
      {"Localize links", "parametr", &ProjectSettings::localizeLinks, &ProjectOptions::localizeLinks},
      {"Parse SWF", "parametr", &ProjectSettings::parseSwf, &ProjectOptions::parseSwf},
      {"Project autostart", "parametr", &ProjectSettings::openStartPage, &ProjectOptions::openStartPage},
      {"Update Links", "parametr", &ProjectSettings::updateLinks, &ProjectOptions::updateLinks},
      {"Retri files", "Retri All", &ProjectSettings::downloadAllFiles, &ProjectOptions::downloadAllFiles},
      {"Use morphing", "Parametr", &ProjectSettings::morphing, &ProjectOptions::morphing},
      {"Cut banner", "parametr", &ProjectSettings::cutBanners, &ProjectOptions::cutBanners},
      {kAcceptBadCertificatesSection, "parametr", &ProjectSettings::acceptBadCertificates,
       &ProjectOptions::acceptBadCertificates},
  };
  // A known-links project shares only these flags with the options rewrite.
  const SharedFlag listFlags[] = {
      {"Update Links", "parametr", &ProjectSettings::updateLinks, &ProjectOptions::updateLinks},
      {"Update Files", "Parametr", &ProjectSettings::updateFiles, &ProjectOptions::updateFiles},
      {"Use morphing", "Parametr", &ProjectSettings::morphing, &ProjectOptions::morphing},
      {"Cut banner", "parametr", &ProjectSettings::cutBanners, &ProjectOptions::cutBanners},
      {kAcceptBadCertificatesSection, "parametr", &ProjectSettings::acceptBadCertificates,
       &ProjectOptions::acceptBadCertificates},
  };
  // text refers to a fixture string, which outlives kinds within the test body.
  struct Kind {
    const char* name;
    const std::string& text;
    ProjectKind kind;
    std::vector<SharedFlag> flags;
  };
  const Kind kinds[] = {
      {"site", siteText, kKindSite, {std::begin(siteFlags), std::end(siteFlags)}},
      {"known links", listText, kKindKnownLinks, {std::begin(listFlags), std::end(listFlags)}},
  };
  for (const Kind& kind : kinds) {
    for (const SharedFlag& flag : kind.flags) {
      for (const auto& value : kOddFlagValues) {
        SCOPED_TRACE(std::string(kind.name) + " [" + flag.section + "] " + flag.key + "=" +
                     (value ? "'" + *value + "'" : "(no line)"));
        ProjectSettings opened;
        ProjectFileOptions rewritten;
        // A failed read has already been reported inside readBoth.
        if (!readBoth(withValue(kind.text, flag.section, flag.key, value), opened, rewritten)) continue;
        EXPECT_EQ(opened.kind, kind.kind);
        EXPECT_EQ(rewritten.kind, kind.kind);
        // The two readers only have to agree; the value an odd entry produces is not fixed here.
        EXPECT_EQ(opened.*flag.opened, rewritten.options.*flag.rewritten);
      }
    }
  }
}

// The texts both read: the start of each kind, the browser's name, the log-in, the
// referrer, the start list with its empty lines.
TEST_F(ProjectReaders, TheyReadTheSharedTextsAlike) {
  struct Case {
    const char* name;
    std::string text;
  };
  // The odd texts put '=', ';' and spaces inside values, and url3 exists because the list was
  // created with three addresses.
  const Case cases[] = {
      {"site", siteText},
      {"site, odd texts", withValue(withValue(withValue(siteText, "Start URL", "url", "http://h/a b=c;"),
                                              "Program identify", "Program", " agent=1 "),
                                    "Authentication", "Login", "a=b")},
      {"known links", listText},
      {"known links, odd texts",
       withValue(withValue(listText, "Referer", "Url", "http://r/?a=b"), "Start URLs", "url3", "x=y;z")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjectSettings opened;
    ProjectFileOptions rewritten;
    if (!readBoth(c.text, opened, rewritten)) continue;
    EXPECT_EQ(opened.kind, rewritten.kind);
    EXPECT_EQ(opened.userAgent, rewritten.options.userAgent);
    EXPECT_EQ(opened.login, rewritten.options.login);
    // A site project's start address and a known-links project's referrer and start list live in
    // different fields, so each kind compares its own.
    if (opened.kind == kKindSite) {
      EXPECT_EQ(opened.startUrl, rewritten.options.typedStartAddress);
    } else {
      EXPECT_EQ(opened.referer, rewritten.options.referer);
      EXPECT_EQ(opened.startList, rewritten.options.startList);
    }
  }
}

}  // namespace
}  // namespace korvex::project
