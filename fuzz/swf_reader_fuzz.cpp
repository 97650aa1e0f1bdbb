// Any bytes as a Flash file: a movie or a clear error, then its links offered.
#include <cstdint>
#include <string_view>

#include "analysis/flash_links.h"
#include "analysis/swf_reader.h"

namespace {
struct NullOfferer : korvex::analysis::LinkOfferer {
  void OfferLink(std::string_view, std::string_view) override {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto movie = korvex::analysis::readSwf(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!movie) return 0;
  NullOfferer offerer;
  korvex::analysis::OfferFlashLinks(*movie, "http://www.example.org/menu/nav.swf", offerer);
  return 0;
}
