// The one way findings leave the page analysis: links, e-mail addresses and the pages that
// were read. The crawl implements it and keeps them in its queue (the analysis never
// writes the queue itself); tests implement it with a recorder.
#pragma once

#include <string_view>

namespace korvex::analysis {

class FoundLinkResolver;

class LinkOfferer {
 public:
  virtual ~LinkOfferer() = default;
  // `tested` is the form the admission tests look at, `stored` the form the queue keeps.
  // Called on the interface thread, from the tokenizer's handlers and the scanners; the
  // views live only during the call.
  virtual void OfferLink(std::string_view tested, std::string_view stored) = 0;
  // The text after "mailto:" of an e-mail link (the analysis offers it only when the
  // project collects e-mail addresses). Dropped unless the offerer keeps it.
  virtual void OfferEmail(std::string_view address) { (void)address; }
  // The stored file of a page that is about to be tokenized. Dropped unless kept.
  virtual void NoteParsedPage(std::string_view fullPath) { (void)fullPath; }
};

// Resolves `link`, found in the document at `base`, and offers it: absolute links in
// their absolute form, rooted links on the base's host, others against the base's folder
// (`baseIsFolder` decides whether the base names a folder). A rooted link is stored
// unresolved when `resolveRootedStored` is false (the start page's tags). Empty links and
// links of another scheme are not offered. The forms are worked out in the storage of
// `resolver`, reused from link to link.
void offerFoundLink(LinkOfferer& offerer, FoundLinkResolver& resolver, std::string_view link, std::string_view base,
                    bool baseIsFolder, bool resolveRootedStored = true);

}  // namespace korvex::analysis
