// Speed of link admission and link resolution at the queue's full scale: offering
// 1,000,000 links (half new, half repeats in another letter case) and resolving
// 1,000,000 relative links. Goal: each under one second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "analysis/url_resolution.h"
#include "common/file_io.h"
#include "crawl/crawl_filters.h"

namespace {

using namespace korvex;

constexpr int kLinks = 1'000'000;

// Makes a unique scratch file for the project text and returns its path; the caller unlinks it
// once timing is done. Any failure to write aborts the run, because filters without their tables
// would time something else.
std::string projectFile() {
  // mkstemp needs a writable array because it replaces the six X's in place.
  char pattern[] = "/tmp/korvex-bench-XXXXXX";
  int fd = ::mkstemp(pattern);
  // Only the name is needed, so the descriptor is closed at once and the content is then replaced
  // whole by writeFileAtomically.
  if (fd >= 0) ::close(fd);
  std::string path = pattern;
  // Bracketed sections of key=value lines with CRLF endings; the extension lists are separated by
  // semicolons.
  std::string text = "[Only from site]\r\nparametr=1\r\n[Retri files]\r\nRetri All=0\r\n"
                     "Text=html;htm;php;asp;\r\nMin_text=0\r\nMax_text=0\r\n"
                     "Graph=gif;jpg;png;\r\nMin_graph=0\r\nMax_graph=0\r\n"
                     "Video=\r\nMin_video=0\r\nMax_video=0\r\nAudio=\r\nMin_audio=0\r\nMax_audio=0\r\n"
                     "Arch=zip;\r\nMin_arch=0\r\nMax_arch=0\r\nOther=js;css;\r\nMin_other=0\r\nMax_other=0\r\n";
  if (!writeFileAtomically(path, text).ok()) std::abort();
  return path;
}

// Half new addresses, each new one followed later by a repeat in upper case.
std::vector<std::string> offeredLinks() {
  static const char* const kTypes[] = {".htm", ".gif", ".php?id=7", "/", ".zip"};
  std::vector<std::string> links;
  links.reserve(kLinks);
  for (int i = 0; i < kLinks / 2; ++i) {
    std::string a = "http://www.example.org/section" + std::to_string(i % 97) + "/item" + std::to_string(i) + kTypes[i % 5];
    links.push_back(a);
    // 2 * (i - 1000) is always even, and every even index holds a new address: the first 1000 are
    // all new, and after that new ones fall on even indices from 1000. The repeat therefore copies
    // a new address, never an earlier repeat. i = 1000 copies links[0], and i = 1501 copies
    // links[1002], which is the address from i = 1001.
    if (i >= 1000) {
      std::string repeat = links[2 * (i - 1000)];
      // Moving ASCII letters down by 32 upper-cases the whole address, scheme and host included.
      for (char& c : repeat) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
      links.push_back(repeat);
    }
  }
  // 500,000 new addresses plus 499,000 repeats leaves 1,000 short, so exact copies of
  // links[0]..links[999] fill the gap. The earlier reserve means push_back never reallocates while
  // links[i] is being read.
  for (int i = 0; links.size() < static_cast<std::size_t>(kLinks); ++i) links.push_back(links[i]);  // last repeats
  return links;
}

void BM_OfferMillionLinks(benchmark::State& state) {
  std::string path = projectFile();
  auto links = offeredLinks();
  project::ProjectSettings settings;
  settings.kind = project::kKindSite;
  settings.projectPath = path;
  settings.startUrl = "http://www.example.org/";
  settings.ignoreList = {"http://www.example.org/private/", "http://www.example.org/logout.php"};
  analysis::PageTypeList pageTypes(std::vector<std::string>{"htm", "html", "php", "asp"});
  std::int64_t admitted = 0;
  std::unique_ptr<model::UrlQueue> queue;
  std::unique_ptr<crawl::CrawlFilters> filters;
  for (auto _ : state) {
    state.PauseTiming();  // a fresh queue for every round, built and destroyed unmeasured
    // The old filters go before the queue they were built on is replaced.
    filters.reset();
    // A fresh queue each round keeps the second round from finding every address already present.
    queue = std::make_unique<model::UrlQueue>();
    filters = std::make_unique<crawl::CrawlFilters>(settings, *queue, pageTypes);
    if (!filters->reloadOnlyFromSite().ok() || !filters->LoadFileTypeTable().ok()) std::abort();
    state.ResumeTiming();
    // The same string is passed as both forms, and each admitted link adds one to the total.
    for (const auto& link : links) admitted += filters->OfferLink(link, link);
  }
  // Total admissions divided by rounds gives admissions per round.
  state.counters["admitted"] = static_cast<double>(admitted) / static_cast<double>(state.iterations());
  ::unlink(path.c_str());
}
BENCHMARK(BM_OfferMillionLinks)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ResolveMillionRelativeLinks(benchmark::State& state) {
  static const char* const kLinksFound[] = {"page.htm",  "../img/logo.gif", "sub/dir/index.html", "./x.htm",
                                            "a/a/b.htm", "..\\..\\up.htm",  "my page.htm",        "/rooted/r.htm",
                                            "q.php?id=5&p=2", "../../../../../deep.htm"};
  static const char* const kBases[] = {"http://www.example.org/", "http://www.example.org/a/b/c/page.htm",
                                       "http://www.example.org/docs", "http://host:8080/x/y/z/"};
  std::vector<std::pair<std::string, std::string>> work;
  work.reserve(kLinks);
  for (int i = 0; i < kLinks; ++i)
    work.emplace_back(std::string(kLinksFound[i % 10]) + (i % 3 == 0 ? "" : std::to_string(i)), kBases[(i / 10) % 4]);
  std::size_t bytes = 0;
  for (auto _ : state) {
    // Summing result sizes keeps the resolved strings in use.
    for (const auto& [link, base] : work) bytes += analysis::ResolveRelativeLink(link, base).size();
  }
  benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_ResolveMillionRelativeLinks)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
