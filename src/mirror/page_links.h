// Where the link values of a stored page stand: the values of the link attributes of its
// tags (as the page analysis's tokenizer cuts them), the candidates of a srcset, and the
// url(...) and @import values of style rules in style attributes and <style> blocks.
// Script bodies are not looked into, nor any other text: whoever rewrites these values
// changes nothing else of the page.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace korvex::mirror {

// One link value: the bytes [start, end) of the page, quotes and surrounding blanks not
// included.
struct PageLinkSpan {
  std::size_t start = 0;
  std::size_t end = 0;
};

// The attributes whose values are addresses: href, src, background, data (of object),
// poster and srcset (a list of candidates). Names compare whole and without regard to
// case, so hreflang, data-href or xsrc are none of them.
bool IsLinkAttribute(std::string_view lowerCaseName);

// Calls `visit` for every link value of `page`, in page order. Values are not empty.
void ForEachPageLink(std::string_view page, const std::function<void(PageLinkSpan)>& visit);

// The url(...) values and @import strings of a style text, offset by `base` (the text's
// place in a larger page).
void ForEachStyleLink(std::string_view style, std::size_t base, const std::function<void(PageLinkSpan)>& visit);

}  // namespace korvex::mirror
