/*
 * Adapts the crawl engine to the CrawlRunner interface. Each call goes unchanged to the one
 * CrawlEngine that the runner owns. The factory builds a runner from the window's crawl
 * environment each time the window calls it.
 */
#include "shell/ui/engine_crawl_runner.h"

#include "crawl/crawl_engine.h"

namespace korvex::shell {
namespace {

class EngineCrawlRunner : public CrawlRunner {
 public:
  explicit EngineCrawlRunner(crawl::CrawlEnvironment environment) : m_engine(std::move(environment)) {}
  Status start() override { return m_engine.start(); }
  Status startRetryingFailed() override { return m_engine.startRetryingFailed(); }
  void stop() override { m_engine.stop(); }
  void abortStream(int row) override { m_engine.abortStream(row); }
  void tick() override { m_engine.tick(); }
  crawl::EngineState state() const override { return m_engine.state(); }
  // The result of starting the background save is discarded, so this call reports nothing to the
  // caller.
  void saveState() override { (void)m_engine.saveStateInBackground(); }

 private:
  crawl::CrawlEngine m_engine;
};

}  // namespace

CrawlRunnerFactory makeEngineRunnerFactory() {
  return [](crawl::CrawlEnvironment environment) -> std::unique_ptr<CrawlRunner> {
    return std::make_unique<EngineCrawlRunner>(std::move(environment));
  };
}

}  // namespace korvex::shell
