// Any bytes through the tokenizer into the tag and text handlers, and through the style
// sheet scanner; the first byte chooses the settings and the page's origin. The handler
// reads the page once through parameter lists and once through whole tag texts (as the
// page analysis wires it); both must offer the same links.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/html_tokenizer.h"
#include "analysis/tag_links.h"
#include "analysis/text_links.h"
#include "project/project_settings.h"

namespace {
// An absolute link keeps the letter case of its scheme in the tested form.
// Offered links are web addresses: http:// or https://, in any letter case.
bool startsWithHttp(std::string_view address) {
  std::string scheme(address.substr(0, 8));
  for (char& c : scheme) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
  return scheme.starts_with("http://") || scheme == "https://";
}

struct CheckingOfferer : korvex::analysis::LinkOfferer {
  void OfferLink(std::string_view tested, std::string_view stored) override {
    if (!startsWithHttp(tested) || !startsWithHttp(stored)) std::abort();
    offers.push_back(std::string(tested) + " | " + std::string(stored));
  }
  void OfferEmail(std::string_view address) override { emails.emplace_back(address); }
  std::vector<std::string> offers;
  std::vector<std::string> emails;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvex;
  if (size == 0) return 0;
  const std::uint8_t choice = data[0];
  const std::string_view page(reinterpret_cast<const char*>(data) + 1, size - 1);
  project::ProjectSettings settings;
  settings.kind = project::kKindSite;
  settings.findEmails = choice & 1;
  settings.backgroundImages = choice & 2;
  settings.autoSub = choice & 4;
  CheckingOfferer offerer;
  analysis::PageLinkHandler handler(settings, offerer);
  const char* base = (choice & 16) ? "http://www.example.org/dir/page.htm" : "http://www.example.org";
  handler.beginPage(base, (choice & 8) ? analysis::PageOrigin::StartPage : analysis::PageOrigin::Stream);
  analysis::TCDSParser parser;
  parser.OnTag = [&](analysis::TCDSParser&, std::string_view, std::span<const std::string_view> p) { handler.onTag(p); };
  parser.OnText = [&](analysis::TCDSParser&, std::string_view text) { handler.onText(text); };
  parser.Parse(page);

  CheckingOfferer textOfferer;
  analysis::PageLinkHandler textHandler(settings, textOfferer);
  textHandler.beginPage(base, (choice & 8) ? analysis::PageOrigin::StartPage : analysis::PageOrigin::Stream);
  analysis::TCDSParser textParser;
  textHandler.attachTo(textParser);
  textParser.Parse(page);
  if (textOfferer.offers != offerer.offers || textOfferer.emails != offerer.emails) std::abort();

  analysis::ScanStyleSheetText(page, base, offerer);
  return 0;
}
