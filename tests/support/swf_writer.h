// Builds small Flash files for tests: action records, the tags that carry them and the
// file container, plain ("FWS") or compressed ("CWS").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvex::test {

// Action records (without the end action; the tag builders add it).
std::string swfGetUrl(const std::string& url, const std::string& target = "_self");
std::string swfAction(std::uint8_t code, const std::string& payload = {});

// A whole tag (header + body). `actions` is a concatenation of action records.
std::string swfTag(std::uint16_t code, const std::string& body);
std::string swfDoAction(const std::string& actions);
std::string swfDoInitAction(std::uint16_t spriteId, const std::string& actions);
std::string swfDefineButton(std::uint16_t id, const std::string& actions);
std::string swfDefineButton2(std::uint16_t id, const std::vector<std::string>& conditionActions);
// PlaceObject2 with a matrix, a name and one clip action record per entry; the event
// flags are 16 bits wide for version 5 and below, 32 bits (with a key code) above.
std::string swfPlaceObject2(std::uint8_t version, const std::vector<std::string>& clipActions);
std::string swfDefineSprite(std::uint16_t id, const std::string& innerTags);

// The file: header, frame size, rate and count, the tags and an end tag.
std::string swfFile(std::uint8_t version, const std::string& tags, bool compressed);

}  // namespace korvex::test
