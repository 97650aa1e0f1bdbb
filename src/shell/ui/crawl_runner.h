// The crawl as the main window drives it: the commands of the tool bar, the menu and the
// stream grid, and the one-second tick. The window gets a runner from a factory, so the
// window is built and tested apart from the engine behind it.
#pragma once

#include <functional>
#include <memory>

#include "common/result.h"
#include "crawl/crawl_engine.h"

namespace korvex::shell {

class CrawlRunner {
 public:
  virtual ~CrawlRunner() = default;
  // Interface thread only, like the engine behind it.
  virtual Status start() = 0;
  virtual Status startRetryingFailed() = 0;
  virtual void stop() = 0;
  virtual void abortStream(int row) = 0;
  virtual void tick() = 0;
  virtual crawl::EngineState state() const = 0;
  // The save command: writes the crawl state in the background.
  virtual void saveState() {}
};

// Makes the runner for the window's project, queue and interface; called once when the
// window is built. An empty factory leaves the crawl commands disabled.
using CrawlRunnerFactory = std::function<std::unique_ptr<CrawlRunner>(crawl::CrawlEnvironment)>;

}  // namespace korvex::shell
