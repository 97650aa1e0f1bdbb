// A LinkOfferer that keeps every offer as "tested | stored", for link extraction tests.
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
  std::vector<std::string> offers;
};

}  // namespace korvex::test
