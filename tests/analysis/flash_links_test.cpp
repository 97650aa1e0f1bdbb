/*
 * Tests the Flash link scan. Movies built with the SWF writer helpers are written to a temporary
 * file and scanned, and each GetURL address is offered after being resolved against the movie's
 * address. The compressed and plain forms must give the same offers. A file that is not a movie is
 * no error, a cut movie fails and offers nothing, and an offer that throws loses only its own
 * link.
 */
#include "analysis/flash_links.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

#include <filesystem>
#include <stdexcept>

#include "common/file_io.h"
#include "support/recording_offerer.h"
#include "support/swf_writer.h"

namespace korvex::analysis {
namespace {

using namespace korvex::test;
using Offers = std::vector<std::string>;
// Relative links resolve against this movie's folder, /menu/.
const std::string kMovie = "http://www.example.org/menu/nav.swf";

class FlashLinks : public ::testing::Test {
 protected:
  // Each scan uses a fresh recording offerer, and its offers are copied out for the caller.
  Status scan(const std::string& bytes, Offers& offers) {
    EXPECT_TRUE(writeFileAtomically(m_path, bytes).ok());
    RecordingOfferer offerer;
    Status status = ScanFlashFile(m_path, kMovie, offerer);
    offers = offerer.offers;
    return status;
  }
  test::TempFolder m_temp;  // one folder per test: tests run in parallel processes
  std::string m_path = m_temp.file("m.swf");
};

TEST_F(FlashLinks, OffersGetUrlAddressesResolvedAgainstTheMovie) {
  // The sprite's hidden.htm is not among the expected offers, and "../b.htm" from /menu/ resolves
  // to the site root.
  const std::string tags = swfDefineButton(1, swfGetUrl("page2.htm")) +
                           swfDoAction(swfGetUrl("http://www.example.org/a.htm") + swfAction(0x96, "x")) +
                           swfDefineSprite(2, swfDoAction(swfGetUrl("hidden.htm"))) +
                           swfDefineButton2(3, {swfGetUrl("../b.htm", "_blank")}) +
                           swfPlaceObject2(6, {swfGetUrl("/c.htm")});
  const Offers expected = {
      "http://www.example.org/menu/page2.htm | http://www.example.org/menu/page2.htm",
      "http://www.example.org/a.htm | http://www.example.org/a.htm",
      "http://www.example.org/b.htm | http://www.example.org/b.htm",
      "http://www.example.org/c.htm | http://www.example.org/c.htm",
  };
  for (bool compressed : {false, true}) {
    Offers offers;
    ASSERT_TRUE(scan(swfFile(6, tags, compressed), offers).ok());
    EXPECT_EQ(offers, expected) << "compressed " << compressed;
  }
}

TEST_F(FlashLinks, NotAFlashFileOffersNothingWithoutError) {
  Offers offers;
  // Six bytes without a movie's signature give an ok status and no offers.
  EXPECT_TRUE(scan("GIF89a", offers).ok());
  EXPECT_TRUE(offers.empty());
}

TEST_F(FlashLinks, DamagedFileOffersNothingAndSaysWhy) {
  const std::string whole = swfFile(6, swfDoAction(swfGetUrl("a.htm")) + swfDoAction(swfGetUrl("b.htm")), true);
  Offers offers;
  // Even the first action's link, before the cut, must not be offered, and the error names the
  // file.
  Status status = scan(whole.substr(0, whole.size() - 6), offers);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().subject, m_path);
  EXPECT_TRUE(offers.empty());
}

// The movie is read in memory and offered directly; the exception for bad.htm is absorbed, and
// good.htm is still offered.
TEST(FlashLinksOffer, AnOfferThatThrowsDoesNotEndTheMovie) {
  struct Throwing : LinkOfferer {
    void OfferLink(std::string_view tested, std::string_view) override {
      if (tested.find("bad") != std::string_view::npos) throw std::runtime_error("refused");
      offers.emplace_back(tested);
    }
    std::vector<std::string> offers;
  } offerer;
  auto movie = readSwf(swfFile(6, swfDoAction(swfGetUrl("bad.htm") + swfGetUrl("good.htm")), false));
  ASSERT_TRUE(movie.ok());
  OfferFlashLinks(*movie, kMovie, offerer);
  EXPECT_EQ(offerer.offers, std::vector<std::string>{"http://www.example.org/menu/good.htm"});
}

}  // namespace
}  // namespace korvex::analysis
