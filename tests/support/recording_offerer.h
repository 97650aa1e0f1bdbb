// A LinkOfferer that keeps every offer as "tested | stored", and the e-mail texts and
// parsed pages it is given, for link extraction tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "analysis/link_offerer.h"

namespace korvex::test {

class RecordingOfferer : public analysis::LinkOfferer {
 public:
  void OfferLink(std::string_view tested, std::string_view stored) override {
    offers.push_back(std::string(tested) + " | " + std::string(stored));
  }
  void OfferEmail(std::string_view address) override { emails.emplace_back(address); }
  void NoteParsedPage(std::string_view fullPath) override { parsedPages.emplace_back(fullPath); }
  std::vector<std::string> offers;
  std::vector<std::string> emails;
  std::vector<std::string> parsedPages;
};

}  // namespace korvex::test
