// How core code asks for a text of the interface language: entry `entry` (from 0) of
// section `section` (from 1). The front end binds it to its language table.
#pragma once

#include <functional>
#include <string>

namespace korvex {

using TextLookup = std::function<std::string(int section, int entry)>;

}  // namespace korvex
