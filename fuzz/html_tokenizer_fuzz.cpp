// Any bytes: the tokenizer's events must equal those of the byte-at-a-time reading.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "support/reference_tokenizer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view page(reinterpret_cast<const char*>(data), size);
  if (korvex::test::tokenizeToEvents(page) != korvex::test::referenceTokenize(page)) std::abort();
  return 0;
}
