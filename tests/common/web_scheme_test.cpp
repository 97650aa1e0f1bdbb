// The two web schemes of addresses: where the host begins, the twin under the other
// scheme, and the start-site address test of localisation.
#include "common/web_scheme.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvex {
namespace {

TEST(WebScheme, SchemeLengthHostStartAndTwin) {
  struct Row {
    std::string address;
    std::size_t scheme;
    std::size_t hostStart;
    std::string twin;
  };
  for (const auto& row : std::vector<Row>{{"http://h/a", 7, 7, "https://h/a"},
                                          {"HTTP://h/a", 7, 7, "https://h/a"},
                                          {"https://h/a", 8, 8, "http://h/a"},
                                          {"HtTpS://h", 8, 8, "http://h"},
                                          {"https:/h", 0, 7, ""},
                                          {"ftp://h/a", 0, 7, ""},
                                          {"h/a", 0, 7, ""},
                                          {"", 0, 7, ""}}) {
    EXPECT_EQ(WebSchemeLength(row.address), row.scheme) << row.address;
    EXPECT_EQ(HostStart(row.address), row.hostStart) << row.address;
    EXPECT_EQ(OtherSchemeForm(row.address), row.twin) << row.address;
  }
}

TEST(WebScheme, StartsWithSiteAddressNeedsTheWholeHost) {
  struct Row {
    std::string text;
    bool expected;
    std::size_t length;
  };
  for (const auto& row : std::vector<Row>{{"http://example.org/a.htm", true, 18},
                                          {"https://Example.ORG\"", true, 19},
                                          {"HTTPS://example.org", true, 19},
                                          {"https://example.org.au/", false, 0},
                                          {"https://example.org:8443/", false, 0},
                                          {"https://example.orgx", false, 0},
                                          {"ftp://example.org/", false, 0},
                                          {"https://www.example.org/", false, 0}}) {
    std::size_t length = 0;
    EXPECT_EQ(StartsWithSiteAddress(row.text, "example.org", length), row.expected) << row.text;
    EXPECT_EQ(length, row.length) << row.text;
  }
}

}  // namespace
}  // namespace korvex
