// The command line's export and scheduler commands: zip, export, links, chm, schedule.
#pragma once

#include <optional>

namespace korvex::cli {

// Runs the command named by argv[1] when it is one of these; nothing otherwise.
std::optional<int> runExportCommand(int argc, char** argv);

// The lines these commands add to the usage text.
const char* exportCommandsUsage();

}  // namespace korvex::cli
