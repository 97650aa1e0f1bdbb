// The indexed queue and on-disk lookups against plain walks over the lists, on generated
// addresses made to collide often (case, spaces, final "/", empty entries, edits).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/text.h"
#include "crawl/crawl_filters.h"
#include "model/local_paths.h"
#include "project/project_file.h"
#include "support/temp_folder.h"

namespace korvex {
namespace {

// Produces addresses from small pools so that the same host and path keep coming back in different
// case, with spaces, empty segments or a final "/". A given seed always gives the same sequence,
// so a failing probe can be reproduced.
class AddressMaker {
 public:
  explicit AddressMaker(unsigned seed) : m_random(seed) {}

  std::string address() {
    static const char* const kHosts[] = {"http://h", "http://H", "http://www.h", "HTTP://h", "http://g", ""};
    static const char* const kPieces[] = {"a", "A", "b", "a b", "", ".htm", "x.HTM", " "};
    std::string out = kHosts[pick(6)];
    for (int n = pick(4); n > 0; --n) {
      out += "/";
      out += kPieces[pick(8)];
    }
    if (pick(3) == 0) out += "/";
    return out;
  }
  // A variant of a known address: case flipped, spaces added, a final "/" added or cut.
  std::string variant(std::string text) {
    // Cases 0 to 3 flip case, insert a space in the middle, append "/" or cut a final "/". Case 4
    // returns the text unchanged.
    switch (pick(5)) {
      case 0:
        // Each ASCII letter flips case with even odds by moving 32 code points. Other characters
        // stay as they are.
        for (char& c : text)
          if (pick(2) == 0) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : (c >= 'A' && c <= 'Z' ? c + 32 : c));
        break;
      case 1: text.insert(text.size() / 2, " "); break;
      case 2: text += "/"; break;
      case 3:
        if (!text.empty() && text.back() == '/') text.pop_back();
        break;
      default: break;
    }
    return text;
  }
  // Returns a uniform value from 0 to n-1. Callers pass n of at least 1, and `known` is checked
  // non-empty before it is indexed.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }

 private:
  std::mt19937 m_random;
};

// `loweredEntries`: every queue entry, lower-cased.
bool linearIsQueued(const std::vector<std::string>& loweredEntries, std::string_view address) {
  // Spaces are taken out of the probe and it is lower-cased. The entries are compared as the
  // caller stored them.
  std::string wanted = toLowerAscii(removeSpaces(address));
  for (const auto& e : loweredEntries)
    if (e == wanted) return true;
  return false;
}

bool linearIsOnDisk(const std::vector<std::string>& entries, const std::string& address) {
  for (const auto& e : entries)
    if (e == address || e + "/" == address || e == address + "/") return true;
  return false;
}

// Each of six rounds appends 400 addresses, sets 300 on-disk entries and then makes 1000 probes.
// Every probe must get the same answer from the indexed lookups as from the plain walks.
TEST(IndexedLookups, QueueAndOnDiskAnswersEqualTheLinearWalks) {
  AddressMaker maker(20261215);
  test::TempFolder folder;
  project::ProjectSettings settings;
  settings.kind = project::kKindSite;
  settings.projectPath = folder.write("p.kxp", "[Only from site]\r\nparametr=1\r\n");
  model::UrlQueue queue;
  analysis::PageTypeList pageTypes;
  crawl::CrawlFilters filters(settings, queue, pageTypes);

  std::vector<std::string> known;
  int queuedHits = 0, onDiskHits = 0, probes = 0;
  for (int round = 0; round < 6; ++round) {
    for (int i = 0; i < 400; ++i) {
      std::string a = maker.pick(4) == 0 && !known.empty() ? maker.variant(known[maker.pick(known.size())]) : maker.address();
      // Every append must succeed, including variants equal to earlier addresses, so the queue
      // holds duplicates until round 4.
      ASSERT_TRUE(queue.append(a, false));
      known.push_back(a);
    }
    // Edits that make the index stale.
    if (round == 2) queue.setAddress(5, "http://h/EDITED");
    // These edits happen after the indexes were built, so the lookups must follow them. The
    // reference list below is rebuilt from the snapshot after the edits.
    if (round == 4) queue.removeDuplicates();
    std::vector<std::string> onDisk;
    // About one entry in twenty is empty, to test empty on-disk entries.
    for (int i = 0; i < 300; ++i) onDisk.push_back(maker.pick(20) == 0 ? std::string() : known[maker.pick(known.size())]);
    queue.setOnDisk(onDisk);

    std::vector<std::string> entries;
    for (const auto& e : queue.snapshot().addresses) entries.push_back(toLowerAscii(e));
    for (int probe = 0; probe < 1000; ++probe) {
      std::string a = maker.pick(2) == 0 ? maker.variant(known[maker.pick(known.size())]) : maker.address();
      // Probes 0 and 500 are "", and probes 250 and 750 are "/", so every round checks both edge
      // cases.
      if (probe % 250 == 0) a = probe % 500 == 0 ? "" : "/";
      ++probes;
      queuedHits += linearIsQueued(entries, a);
      onDiskHits += linearIsOnDisk(onDisk, a);
      ASSERT_EQ(filters.IsQueued(a), linearIsQueued(entries, a)) << "round " << round << " probe [" << a << "]";
      ASSERT_EQ(model::IsOnDisk(queue, a), linearIsOnDisk(onDisk, a)) << "round " << round << " probe [" << a << "]";
    }
  }
  // Both answers occur often enough for the comparison to mean something.
  EXPECT_GT(queuedHits, probes / 5);
  // Over 6000 probes, between 1200 and 4800 must be queued hits and more than 600 on-disk hits.
  // Otherwise one answer would dominate.
  EXPECT_LT(queuedHits, probes * 4 / 5);
  EXPECT_GT(onDiskHits, probes / 10);
  EXPECT_LT(onDiskHits, probes * 4 / 5);
}

// For both flag values, each of 3000 offers must match a reference that checks for duplicates,
// reads the flag from the file, compares sites and consults the ignore list, in that order.
TEST(IndexedLookups, OfferingEqualsTheStepsDoneByReadingAndWalking) {
  // The reference reads [Only from site] from the file at every offer and walks the queue.
  AddressMaker maker(7);
  test::TempFolder folder;
  for (const char* onlyFromSite : {"1", "0"}) {
    project::ProjectSettings settings;
    settings.kind = project::kKindSite;
    settings.startUrl = "http://www.h/";
    settings.ignoreList = {"http://h/a", "http://h/A/"};
    // The same file is rewritten for each flag value, and reloadOnlyFromSite must pick up the new
    // value.
    settings.projectPath = folder.write("p.kxp", std::string("[Only from site]\r\nparametr=") + onlyFromSite + "\r\n");
    model::UrlQueue queue;
    analysis::PageTypeList pageTypes;
    crawl::CrawlFilters filters(settings, queue, pageTypes);
    ASSERT_TRUE(filters.reloadOnlyFromSite().ok());

    std::vector<std::string> reference, referenceLowered;
    for (int i = 0; i < 3000; ++i) {
      std::string tested = maker.pick(3) == 0 && !reference.empty() ? maker.variant(reference[maker.pick(reference.size())])
                                                                   : maker.address();
      std::string stored = tested + (maker.pick(4) == 0 ? "#" : "");
      bool admit = !linearIsQueued(referenceLowered, tested);
      if (admit) {
        auto flag = project::ReadProjectKey(settings.projectPath, "Only from site", "parametr");
        ASSERT_TRUE(flag.ok());
        auto site = [](std::string text) {
          text = toLowerAscii(text);
          std::string host = text.size() < 8 ? "" : text.substr(7, text.find('/', 7) == std::string::npos ? std::string::npos : text.find('/', 7) - 7);
          return host.rfind("www.", 0) == 0 ? host.substr(4) : host;
        };
        // Any flag value other than "0" limits admission to the start site.
        if (flag->value != "0" && site(tested) != site(settings.startUrl)) admit = false;
      }
      if (admit && project::IsIgnoredUrl(settings, tested)) admit = false;
      if (admit) {
        reference.push_back(stored);
        referenceLowered.push_back(toLowerAscii(stored));
      }
      ASSERT_EQ(filters.OfferLink(tested, stored), admit) << "[" << tested << "] only-from-site " << onlyFromSite;
    }
    // The queue must hold exactly the admitted stored forms, "#" included, in the order they were
    // offered.
    EXPECT_EQ(queue.snapshot().addresses, reference);
    EXPECT_GT(reference.size(), 20u);
    EXPECT_LT(reference.size(), 2000u);
  }
}

}  // namespace
}  // namespace korvex
