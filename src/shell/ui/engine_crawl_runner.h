// The crawl engine behind the main window's crawl commands.
#pragma once

#include "shell/ui/crawl_runner.h"

namespace korvex::shell {

// A factory that makes a CrawlEngine over the window's project, queue and interface.
CrawlRunnerFactory makeEngineRunnerFactory();

}  // namespace korvex::shell
