// Localising a stored mirror of 2,000 pages: the whole pass over the files (read, five
// passes, atomic write) and the line passes alone, in pages per second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/user_interface.h"
#include "mirror/link_localizer.h"
#include "mirror/mirror_localizer.h"
#include "project/project_settings.h"

namespace {

namespace fs = std::filesystem;
using namespace korvex;

constexpr int kPages = 2000;
constexpr int kFolders = 40;
// Page extensions joined by '|', passed to LocalizeMirror as its page-type list.
constexpr const char* kPageTypes = "|htm|html|shtml|php|asp|aspx|cgi|pl";

// A page of an ordinary site: head, navigation, a body of text and links of every form.
std::string pageText(int n) {
  std::string text = "<html>\r\n<head><title>Page " + std::to_string(n) + "</title>\r\n";
  text += "<link rel=\"stylesheet\" href=\"/css/site.css\"></head>\r\n<body>\r\n";
  text += "<img src=\"/img/logo.gif\" width=468 height=60><a href=\"/\">Home</a> | <a href=\"../\">Up</a>\r\n";
  for (int i = 0; i < 12; ++i) {
    // Spreads targets over the 40 folders; for example, n = 5 and i = 3 give folder d26.
    int d = (n + i * 7) % kFolders;
    text += "<p>Paragraph " + std::to_string(i) +
            " with some ordinary text about the subject of the page, long enough to look real.</p>\r\n";
    // Each paragraph carries links in five forms: parent-relative, rooted, absolute on the same
    // host with a query, bare relative with no extension, and absolute on another host.
    text += "<a href=\"../d" + std::to_string(d) + "/p" + std::to_string(i) + ".htm\">Next</a> ";
    text += "<a href=\"/d" + std::to_string(d) + "/\">Folder</a> ";
    text += "<a href=\"http://www.example.org/d" + std::to_string(d) + "/list.php?page=" + std::to_string(i) +
            "&sort=name\">List</a>\r\n";
    text += "<a href=\"sub" + std::to_string(i) + "\">Sub</a> <a href=\"http://www.example.net/x" +
            std::to_string(i) + ".htm\">Partner</a>\r\n";
  }
  // Ends with a mailto link and a fragment-only link.
  text += "<a href=\"mailto:webmaster@example.org\">Mail</a> <a href=\"#top\">Top</a>\r\n</body>\r\n</html>\r\n";
  return text;
}

// Keeps each page's original text so that restore can undo what every localising round rewrote on
// disk.
struct StoredMirror {
  std::string folder;
  std::vector<std::string> onDisk;
  std::vector<std::pair<std::string, std::string>> files;  // path, original text

  StoredMirror() {
    // The pattern lives in a std::string, and mkdtemp rewrites its X's in place through data().
    std::string pattern = (fs::temp_directory_path() / "korvex-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    folder = pattern;
    for (int n = 0; n < kPages; ++n) {
      // For example, n = 85 gives d5/p2.htm; the 2,000 pages fill p0..p49 in each of the 40
      // folders, all distinct.
      std::string relative = "d" + std::to_string(n % kFolders) + "/p" + std::to_string(n / kFolders) + ".htm";
      onDisk.push_back("http://www.example.org/" + relative);
      std::string path = folder + "/www.example.org/" + relative;
      files.emplace_back(path, pageText(n));
    }
    restore();
  }
  ~StoredMirror() {
    std::error_code ignored;
    // The error_code overload reports failure through ignored instead of throwing from the
    // destructor.
    fs::remove_all(folder, ignored);
  }
  void restore() const {
    for (const auto& [path, text] : files) {
      fs::create_directories(fs::path(path).parent_path());
      // Binary mode and truncation make each file exactly the stored text, with CRLF line ends
      // kept.
      std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }
  }
};

// Shows nothing and answers every question with its default.
class QuietUserInterface : public UserInterface {
 public:
  void setStatusPanel(int, const std::string&) override {}
  void setProgress(int) override {}
  void setCaption(const std::string&) override {}
  void setStreamCell(int, StreamColumn, const std::string&) override {}
  void setStreamProgress(int, int) override {}
  void addDownloadedFile(const std::string&, const std::string&, std::int64_t) override {}
  void clearDownloadedFiles() override {}
  MessageAnswer showMessage(MessageKind, const std::string&, MessageButtons buttons) override {
    // Ok for prompts that offer Ok, and No for every other button set.
    return buttons == MessageButtons::Ok || buttons == MessageButtons::OkCancel ? MessageAnswer::Ok : MessageAnswer::No;
  }
  void processPendingMessages() override {}
  // Posted tasks are only collected, never run.
  void postToInterfaceThread(std::function<void()> task) override { posted.push_back(std::move(task)); }
  void setDispatcherTimer(bool) override {}
  std::vector<std::function<void()>> posted;
};

void BM_LocalizeMirror(benchmark::State& state) {
  StoredMirror mirror;
  project::ProjectSettings settings;
  settings.projectFolder = mirror.folder;
  settings.kind = project::kKindSite;
  settings.startUrl = "http://www.example.org/";
  settings.localizeLinks = true;
  QuietUserInterface ui;
  TextLookup text = [](int, int) { return std::string("Localising"); };
  for (auto _ : state) {
    state.PauseTiming();
    // Localisation rewrites the files, so the originals go back before each timed round, outside
    // the timing.
    mirror.restore();
    state.ResumeTiming();
    auto summary = mirror::LocalizeMirror(settings, mirror.onDisk, 1, kPageTypes, ui, text);
    // Any round that localises a count other than 2,000 pages is reported as an error.
    if (summary.pagesLocalized != kPages) state.SkipWithError("not every page was localised");
  }
  // kIsRate divides pages by elapsed time, giving pages per second.
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(kPages) * static_cast<double>(state.iterations()),
                                                 benchmark::Counter::kIsRate);
}
// UseRealTime counts wall time, which includes the file reads and writes, and the run lasts at
// least three seconds.
BENCHMARK(BM_LocalizeMirror)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_LocalizePagesInMemory(benchmark::State& state) {
  // The links lead to files no mirror holds: each one is resolved and looked up, and
  // written as its web address.
  const mirror::MirrorIndex index("/p", {});
  std::vector<std::string> pages;
  for (int n = 0; n < kPages; ++n) pages.push_back(pageText(n));
  // The page's web address and its relative place in a mirror; every generated page is localised
  // as if stored there.
  const mirror::PageInMirror where{"http://www.example.org/dir/page.htm", "www.example.org/dir/page.htm"};
  for (auto _ : state) {
    for (const auto& page : pages) {
      auto text = mirror::LocalizePageText(page, where, index);
      // Keeps the localised text from being dropped as unused.
      benchmark::DoNotOptimize(text);
    }
  }
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(kPages) * static_cast<double>(state.iterations()),
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LocalizePagesInMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
