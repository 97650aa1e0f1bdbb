// The start of the desktop program before its main window exists: first-start settings,
// the single-instance rule, the folders, the language file and the page-type list.
#pragma once

#include <QString>

#include <memory>
#include <optional>

#include "shell/ui/program_context.h"
#include "shell/ui/single_instance.h"

namespace korvex::shell {

struct StartOutcome {
  bool proceed = false;
  int exitCode = 0;
  QString errorMessage;  // shown before the program ends; empty for a silent end
  bool otherCopyRuns = false;  // ended because a running copy holds the lock
};

// Runs the start steps for `context` in order. `instance` receives the held lock, which
// must live as long as the program runs.
StartOutcome prepareProgramStart(ProgramContext& context, std::unique_ptr<SingleInstance>& instance,
                                 const QString& lockPath);

// "File not found: " + path + ". Please reinstall the program."
QString missingFileMessage(const std::string& path);

}  // namespace korvex::shell
