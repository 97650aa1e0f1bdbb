// ScanFlashFile: the whole file is read first, so a damaged file offers nothing at all.
#include "analysis/flash_links.h"

#include <exception>

#include "analysis/url_resolution.h"

namespace korvex::analysis {
namespace {

bool carriesActions(std::uint16_t code) {
  switch (code) {
    case kSwfTagDefineButton:
    case kSwfTagDoAction:
    case kSwfTagDoInitAction:
    case kSwfTagPlaceObject2:
    case kSwfTagDefineButton2:
      return true;
    default:
      return false;
  }
}

}  // namespace

void OfferFlashLinks(const SwfMovie& movie, std::string_view base, LinkOfferer& offerer) {
  const bool baseIsFolder = IsFolderAddress(base);
  FoundLinkResolver resolver;
  for (const SwfTag& tag : movie.tags) {
    if (!carriesActions(tag.code)) continue;
    for (const SwfActionList& list : tag.actionLists)
      for (const SwfAction& action : list) {
        if (action.code != kSwfActionGetUrl || !action.url) continue;
        try {
          offerFoundLink(offerer, resolver, *action.url, base, baseIsFolder);
        } catch (const std::exception&) {
          // One record's trouble does not end the movie: the next record is visited.
        }
      }
  }
}

Status ScanFlashFile(const std::string& path, std::string_view base, LinkOfferer& offerer) {
  auto movie = readSwfFile(path);
  if (!movie) return movie.error();
  OfferFlashLinks(*movie, base, offerer);
  return Status::success();
}

}  // namespace korvex::analysis
