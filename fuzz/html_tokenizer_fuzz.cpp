// Any bytes: the tokenizer's events must equal those of the byte-at-a-time reading, and
// the crawl's filtered reading (tags with a trigger byte, texts with a double quote) must
// be that reading filtered.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/html_tokenizer.h"
#include "support/reference_tokenizer.h"

namespace {

using korvex::analysis::TCDSParser;
using Events = std::vector<std::pair<bool, std::string>>;  // tag?, text

// Trigger bytes made plain: the tag texts of a page whose uncounted trigger bytes were
// replaced compare equal to those of the page itself.
std::string plain(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == '=' || c == ':') c = 'x';
  return out;
}

Events read(TCDSParser& parser, std::string_view page) {
  Events out;
  parser.OnTagText = [&](TCDSParser&, std::string_view, std::string_view text) { out.emplace_back(true, plain(text)); };
  parser.OnText = [&](TCDSParser&, std::string_view text) { out.emplace_back(false, plain(text)); };
  parser.Parse(page);
  return out;
}

void checkFilteredReading(std::string_view page) {
  // The full reading, filtered by the events' own texts.
  TCDSParser all;
  Events filtered;
  all.OnTagText = [&](TCDSParser&, std::string_view, std::string_view text) {
    if (text.find_first_of("=:") != std::string_view::npos) filtered.emplace_back(true, plain(text));
  };
  all.OnText = [&](TCDSParser&, std::string_view text) {
    if (text.find('"') != std::string_view::npos) filtered.emplace_back(false, plain(text));
  };
  all.Parse(page);
  // With preceding bytes: the page with the trigger bytes that follow none of them made plain.
  const std::string preceding = "fo\"\n";
  std::string neutral(page);
  for (std::size_t i = 0; i < neutral.size(); ++i)
    if ((page[i] == '=' || page[i] == ':') && (i == 0 || preceding.find(page[i - 1]) == std::string::npos))
      neutral[i] = 'x';
  TCDSParser both, preceded, neutralPage;
  for (TCDSParser* parser : {&both, &preceded, &neutralPage}) {
    parser->setTagTextTriggers('=', ':');
    parser->setQuotedTextsOnly(true);
  }
  preceded.setTriggerPrecedingBytes(preceding);
  if (read(both, page) != filtered) std::abort();
  if (read(preceded, page) != read(neutralPage, neutral)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view page(reinterpret_cast<const char*>(data), size);
  if (korvex::test::tokenizeToEvents(page) != korvex::test::referenceTokenize(page)) std::abort();
  checkFilteredReading(page);
  return 0;
}
