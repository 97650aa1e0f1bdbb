// A small reader of Flash (SWF) files: the main tag list with the action records of the
// tags that carry them (buttons, frame and init actions, clip actions). Enough to find
// the addresses of GetURL actions; nothing is drawn or run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace korvex::analysis {

inline constexpr std::uint16_t kSwfTagEnd = 0;
inline constexpr std::uint16_t kSwfTagDefineButton = 7;
inline constexpr std::uint16_t kSwfTagDoAction = 12;
inline constexpr std::uint16_t kSwfTagPlaceObject2 = 26;
inline constexpr std::uint16_t kSwfTagDefineButton2 = 34;
inline constexpr std::uint16_t kSwfTagDefineSprite = 39;
inline constexpr std::uint16_t kSwfTagDoInitAction = 59;
inline constexpr std::uint8_t kSwfActionGetUrl = 0x83;

// Bounds that keep a hostile file from taking all memory: the largest body we inflate
// (a compressed file may claim any length) and the most tags plus action records kept.
inline constexpr std::size_t kSwfMaxBodyBytes = 128u * 1024 * 1024;
inline constexpr std::size_t kSwfMaxRecords = 1'000'000;

struct SwfAction {
  std::uint8_t code = 0;
  // GetURL only: the address and the window name; empty when the record is malformed.
  std::optional<std::string> url;
  std::string target;
};

using SwfActionList = std::vector<SwfAction>;

struct SwfTag {
  std::uint16_t code = 0;
  // DefineButton, DoAction, DoInitAction: one list. PlaceObject2: one list per clip
  // action record. DefineButton2: one list per condition record. Other tags: none.
  std::vector<SwfActionList> actionLists;
};

struct SwfMovie {
  std::uint8_t version = 0;
  bool compressed = false;
  std::vector<SwfTag> tags;  // the main list in file order; sprite contents not visited
};

// Reads an SWF file held in memory. A text shorter than 4 bytes or without the "FWS" or
// "CWS" signature gives a movie with no tags. Errors: Format for a truncated header or
// tag, a damaged compressed body, records that run past their tag, or a file beyond the
// bounds above. Any input is safe to pass.
Result<SwfMovie> readSwf(std::string_view bytes);

// Reads the file at `path`. Errors: Io when it cannot be read, then as readSwf.
Result<SwfMovie> readSwfFile(const std::string& path);

}  // namespace korvex::analysis
