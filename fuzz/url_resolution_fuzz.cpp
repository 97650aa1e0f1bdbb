// Any bytes as links found on a page: the first byte chooses the options and the base,
// the rest is lines, the first of them the base when the options say so. The resolver the
// page handlers keep from link to link must give the forms FormsOfFoundLink gives, and
// the two ways of resolving dot segments must agree. On a well-formed base every form
// given is an "http://" address.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "analysis/url_resolution.h"

namespace {

using namespace korvex::analysis;

// A resolved address is a web address: http:// or https://, in any letter case.
bool startsWithHttp(std::string_view address) {
  std::string scheme(address.substr(0, 8));
  for (char& c : scheme) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
  return scheme.starts_with("http://") || scheme == "https://";
}

// Cuts the next line (up to LF) off `rest`.
std::string_view nextLine(std::string_view& rest) {
  const std::size_t end = rest.find('\n');
  const std::string_view line = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return line;
}

constexpr std::string_view kBases[] = {"http://www.example.org", "http://www.example.org/dir/page.htm",
                                       "http://www.example.org/a/b/c/", "http://host:8080/show?id=5"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t choice = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const bool baseIsFolder = choice & 1;
  const bool resolveRootedStored = choice & 2;
  const bool wellFormedBase = (choice & 4) == 0;
  const std::string_view base = wellFormedBase ? kBases[(choice >> 3) & 3] : nextLine(rest);

  FoundLinkResolver resolver;
  std::string out, scratch;
  while (!rest.empty()) {
    const std::string_view link = nextLine(rest);
    const auto forms = FormsOfFoundLink(link, base, baseIsFolder, resolveRootedStored);
    const bool resolved = resolver.resolve(link, base, baseIsFolder, resolveRootedStored);
    if (resolved != forms.has_value()) std::abort();
    if (forms && (resolver.tested() != forms->tested || resolver.stored() != forms->stored)) std::abort();
    if (forms && wellFormedBase && (!startsWithHttp(forms->tested) || !startsWithHttp(forms->stored))) std::abort();

    resolveDotSegmentsInto(link, out, scratch);
    if (out != ResolveDotSegments(link)) std::abort();
    (void)ResolveRelativeLink(link, base);
    (void)ToFileAddress(link);
    (void)CollapseRepeatedSegment(link);
  }
  return 0;
}
