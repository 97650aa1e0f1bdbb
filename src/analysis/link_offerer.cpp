// The common road of every found link: resolution into its two forms, then the offer.
#include "analysis/link_offerer.h"

#include "analysis/url_resolution.h"

namespace korvex::analysis {

void offerFoundLink(LinkOfferer& offerer, FoundLinkResolver& resolver, std::string_view link, std::string_view base,
                    bool baseIsFolder, bool resolveRootedStored) {
  if (resolver.resolve(link, base, baseIsFolder, resolveRootedStored)) offerer.OfferLink(resolver.tested(), resolver.stored());
}

}  // namespace korvex::analysis
