#include "project/project_options.h"

#include <gtest/gtest.h>

namespace korvex::project {
namespace {

TEST(ProjectOptions, RequiredListAndStreamCountAsWritten) {
  EXPECT_EQ(normalizedRequiredList(
                {"host/page.htm", "", "HTTP://h/a", "https://h/b", "ftp.h/c"}),
            (std::vector<std::string>{"http://host/page.htm", "", "HTTP://h/a",
                                      "https://h/b", "http://ftp.h/c"}));
  // 1001 entries go in, and the list comes back cut to kRequiredListCapacity.
  EXPECT_EQ(
      normalizedRequiredList(std::vector<std::string>(1001, "h/x")).size(),
      kRequiredListCapacity);

  struct Case {
    const char *typed;
    bool knownLinks;
    const char *written;
  };
  // A blank or whitespace-only count becomes "1". For a known-links project 20 is cut to 15 and 15
  // itself is kept; a site project keeps 20; and 3 passes unchanged.
  const Case cases[] = {{"", false, "1"},   {" ", true, "1"},
                        {"20", true, "15"}, {"20", false, "20"},
                        {"15", true, "15"}, {"3", true, "3"}};
  for (const Case &c : cases)
    EXPECT_EQ(correctedStreamCount(c.typed, c.knownLinks), c.written)
        << c.typed << c.knownLinks;
}

TEST(ProjectOptions, ConfirmingBringsTheQueueInLine) {
  auto fill = [](model::UrlQueue &queue, const std::string &marks) {
    for (std::size_t i = 0; i < marks.size(); ++i)
      (void)queue.appendRaw("http://h/" + std::to_string(i), marks[i]);
  };
  // The marks are read back into a single string so that a whole queue compares in one assertion.
  auto marksOf = [](const model::UrlQueue &queue) {
    std::string marks;
    for (std::int32_t i = 0; i < queue.count(); ++i)
      marks += queue.mark(i);
    return marks;
  };
  // Every address is accepted, so none of the required ones is filtered out.
  auto wanted = [](std::string_view) { return true; };

  { // A site project fetching failed documents again, with a required address
    // to add.
    ProjectOptions options;
    // The address has no trailing slash; settings.startUrl is expected to get one.
    options.typedStartAddress = "http://h/docs";
    options.scanLevel = "7";
    options.updateLinks = true;
    options.requiredList = {"http://h/1", "http://h/new", ""};
    ProjectSettings settings;
    model::UrlQueue queue;
    // With updateLinks set, every mark except '#' turns into '.'.
    fill(queue, "#-trs.");
    applyProjectOptions(options, false, settings, queue, wanted);
    EXPECT_EQ(marksOf(queue), "#......"); // five turned waiting, one added:
                                          // http://h/1 was there already
    EXPECT_EQ(queue.count(), 7);
    EXPECT_EQ(queue.address(6), "http://h/new");
    EXPECT_EQ(settings.startUrl, "http://h/docs/");
    EXPECT_EQ(settings.scanLevel, 7);
    // updateFiles was not ticked in the options, so the settings keep it off.
    EXPECT_FALSE(settings.updateFiles);
  }
  { // Unticked, no status changes.
    ProjectOptions options;
    options.typedStartAddress = "http://h/";
    ProjectSettings settings;
    model::UrlQueue queue;
    fill(queue, "#-trs.");
    // With neither update flag set, every mark stays as it was.
    applyProjectOptions(options, false, settings, queue, wanted);
    EXPECT_EQ(marksOf(queue), "#-trs.");
  }
  { // A known-links project fetching changed files again.
    ProjectOptions options;
    options.updateFiles = true;
    ProjectSettings settings;
    model::UrlQueue queue;
    fill(queue, "#-#.");
    // With updateFiles on a known-links project, each '#' becomes '.' and '-' stays.
    applyProjectOptions(options, true, settings, queue, wanted);
    EXPECT_EQ(marksOf(queue), ".-..");
    // downloadAllFiles comes out set even though these options never set it.
    EXPECT_TRUE(settings.downloadAllFiles);
    EXPECT_TRUE(settings.updateFiles);
  }
}

} // namespace
} // namespace korvex::project
