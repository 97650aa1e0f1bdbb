// Opening a site project whose mirror holds 20,000 stored files (about 500 MB): the
// project file and crawl state read, every stored file checked and listed with its size,
// the crawl state rewritten. The project is generated once in a temporary folder and
// removed at the end.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "model/url_queue.h"
#include "model/local_paths.h"
#include "project/crawl_state.h"
#include "project/project_opener.h"
#include "project/project_writer.h"

namespace {

using namespace korvex;

constexpr int kStoredFiles = 20'000;

// Takes the downloaded-files list as a window would, and nothing else.
class ListingInterface : public UserInterface {
 public:
  void setStatusPanel(int, const std::string&) override {}
  void setProgress(int) override {}
  void setCaption(const std::string&) override {}
  void setStreamCell(int, StreamColumn, const std::string&) override {}
  void setStreamProgress(int, int) override {}
  void addDownloadedFile(const std::string&, const std::string&, std::int64_t size) override {
    ++files;
    bytes += size;
  }
  void clearDownloadedFiles() override {
    files = 0;
    bytes = 0;
  }
  MessageAnswer showMessage(MessageKind, const std::string&, MessageButtons) override { return MessageAnswer::Ok; }
  void processPendingMessages() override {}
  // Posted tasks run at once on the calling thread, so the listing is complete when OpenProject
  // returns.
  void postToInterfaceThread(std::function<void()> task) override { task(); }
  void setDispatcherTimer(bool) override {}

  std::int64_t files = 0;
  std::int64_t bytes = 0;
};

// A site project of http://www.example.org/ with kStoredFiles downloaded pages of 1 to
// 48 KB in 100 folders, all of them on the on-disk list and done in the queue.
struct GeneratedProject {
  std::string folder;
  std::string projectPath;
  std::int64_t storedBytes = 0;

  // Builds the project on disk and throws on any failure; main creates it before any benchmark
  // runs.
  GeneratedProject() {
    char pattern[] = "/tmp/korvex-open-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("no temporary folder");
    folder = pattern;
    projectPath = folder + "/site.kxp";

    // The key file lives inside the temporary folder, so removing the folder removes it too.
    settings::PasswordProtector protector(folder + "/secret.key");
    project::SiteProjectRequest request;
    request.path = projectPath;
    request.typedAddress = "http://www.example.org/";
    project::ProjectSettings settings;
    if (!project::createSiteProject(request, protector, settings).ok()) throw std::runtime_error("project not created");

    model::UrlQueue queue;
    std::vector<std::string> onDisk;
    // One 48 KB buffer of 'x'; each stored file writes a prefix of it.
    const std::string page(48 * 1024, 'x');
    for (int i = 0; i < kStoredFiles; ++i) {
      const std::string address =
          "http://www.example.org/section" + std::to_string(i % 100) + "/page" + std::to_string(i) + ".htm";
      // Maps the address to its file under the project folder; a refused address stops generation.
      auto path = model::LocalFilePath(folder, address);
      if (!path.ok()) throw std::runtime_error("address refused: " + address);
      std::filesystem::create_directories(parentFolder(*path));
      // 1024 + (i * 7919) % 48128 keeps sizes between 1,024 and 49,151 bytes. For example, i = 1
      // gives 8,943, and i = 10 gives 1024 + 79190 % 48128 = 32,086.
      const std::size_t size = 1024 + (static_cast<std::size_t>(i) * 7919) % (47 * 1024);
      if (!writeFileAtomically(*path, std::string_view(page).substr(0, size)).ok())
        throw std::runtime_error("cannot write " + *path);
      // The expected byte total that the opening round checks the listing against.
      storedBytes += static_cast<std::int64_t>(size);
      queue.appendRaw(address, model::kDone);
      onDisk.push_back(address);
    }
    // Every address stored is marked as on disk.
    queue.setOnDisk(std::move(onDisk));
    if (!project::WriteCrawlState(settings.crawlStatePath(), queue, false).ok())
      throw std::runtime_error("crawl state not written");
  }
  ~GeneratedProject() { std::filesystem::remove_all(folder); }
};

// Set by main before the benchmarks run and pointing at its local project; the benchmark reads it.
GeneratedProject* g_project = nullptr;

void BM_OpenProjectWithStoredFiles(benchmark::State& state) {
  settings::PasswordProtector protector(g_project->folder + "/secret.key");
  const TextLookup text = [](int, int) { return std::string(); };
  ListingInterface ui;
  for (auto _ : state) {
    // Fresh settings and queue each round, so every round opens the project from its files.
    project::ProjectSettings settings;
    settings.projectPath = g_project->projectPath;
    model::UrlQueue queue;
    auto opened = project::OpenProject(settings, queue, ui, protector, text, "Korvex",
                                       project::mirrorOpenHooks(g_project->projectPath));
    if (!opened.ok()) {
      // Stops after the first failed open instead of timing failures.
      state.SkipWithError(opened.error().message.c_str());
      break;
    }
    // The listing must show exactly the stored files with their summed sizes.
    if (ui.files != kStoredFiles || ui.bytes != g_project->storedBytes) {
      state.SkipWithError("the downloaded-files list is not the stored files with their sizes");
      break;
    }
  }
  state.counters["files"] = static_cast<double>(ui.files);
  state.counters["stored MB"] = static_cast<double>(g_project->storedBytes) / 1e6;
}
BENCHMARK(BM_OpenProjectWithStoredFiles)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Generated after flag parsing, so a bad flag exits before any files are written; leaving main's
  // scope removes the project folder.
  GeneratedProject project;
  g_project = &project;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
