// Page analysis speed: tokenizing plus link extraction over a generated corpus of
// real-looking pages, side by side with gumbo (a full HTML5 parser, links read from its
// tree) and libwget's inline URL extraction. Figures are bytes of page per second.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "analysis/html_tokenizer.h"
#include "analysis/tag_links.h"
#include "project/project_settings.h"

#ifdef KORVEX_BENCH_GUMBO
#include <gumbo.h>
#endif
#ifdef KORVEX_BENCH_LIBWGET
// wget.h is a C header: it uses C's "restrict".
#define restrict __restrict
#include <wget.h>
#undef restrict
#endif

namespace {

using namespace korvex;

// --- corpus ---------------------------------------------------------------------------

class PageWriter {
 public:
  // Seed parity picks the line ending: even seeds get CRLF and odd seeds LF, so seeds 1000..1199
  // give 100 pages of each.
  explicit PageWriter(unsigned seed) : m_random(seed), m_crlf(seed % 2 == 0) {}

  // Rebuilds m_out from empty on each call. The fixed head and 25 menu links are followed by 20 to
  // 59 random paragraphs, and the returned string is the finished buffer.
  std::string page(int index) {
    m_out.clear();
    line("<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" \"http://www.w3.org/TR/html4/loose.dtd\">");
    line("<html lang=\"en\">");
    line("<head>");
    line("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">");
    line("<title>" + words(6) + "</title>");
    line("<link rel=\"stylesheet\" type=\"text/css\" href=\"/css/site.css\">");
    line("<link rel=\"shortcut icon\" href=\"/favicon.ico\">");
    line("<script type=\"text/javascript\" src=\"/js/menu.js\"></script>");
    line("<script type=\"text/javascript\">");
    line("function popup(u){window.open(u,\"win\",\"width=400,height=300,scrollbars=yes\");}");
    line("var over=new Image(); over.src=\"/img/button_over.gif\"; var out=new Image(); out.src=\"/img/button.gif\";");
    line("</script>");
    line("</head>");
    line("<body bgcolor=\"#FFFFFF\" background=\"/img/bg.jpg\" leftmargin=\"0\" topmargin=\"0\">");
    line("<!-- header -->");
    line("<table width=\"100%\" border=\"0\" cellpadding=\"0\" cellspacing=\"0\">");
    line("<tr><td class=\"logo\"><a href=\"/\"><img src=\"/img/logo.gif\" width=\"200\" height=\"60\" alt=\"Home\" border=\"0\"></a></td></tr>");
    line("</table>");
    line("<div id=\"menu\"><ul>");
    for (int i = 0; i < 25; ++i)
      line("<li><a href=\"/section" + std::to_string(i) + "/index.html\" class=\"menu\" onmouseover=\"this.className='on'\">" +
           words(2) + "</a></li>");
    line("</ul></div>");
    line("<div id=\"content\">");
    // m_random() % 40 ranges 0..39, so a page has 20 to 59 paragraphs.
    const int paragraphs = 20 + static_cast<int>(m_random() % 40);
    for (int p = 0; p < paragraphs; ++p) {
      line("<h2>" + words(4) + "</h2>");
      std::string text = "<p>";
      // 3 to 8 sentences, each of 8 to 17 words.
      const int sentences = 3 + static_cast<int>(m_random() % 6);
      for (int s = 0; s < sentences; ++s) {
        text += words(8 + m_random() % 10);
        // One of six endings per sentence: a relative link, bold text, an external link with an
        // &amp; query, a mailto link, a javascript: link, or entity quotes.
        switch (m_random() % 6) {
          case 0: text += " <a href=\"../articles/item" + std::to_string(m_random() % 500) + ".htm\">" + words(3) + "</a>"; break;
          case 1: text += " <b>" + words(2) + "</b>"; break;
          case 2: text += " <a href=\"http://www.example.net/page?id=" + std::to_string(m_random() % 900) + "&amp;lang=en\" target=\"_blank\">" + words(2) + "</a>"; break;
          case 3: text += " <a href=\"mailto:info@example.org\">info@example.org</a>"; break;
          case 4: text += " <a href=\"javascript:popup('photo" + std::to_string(m_random() % 99) + ".htm')\">" + words(1) + "</a>"; break;
          default: text += " &laquo;" + words(2) + "&raquo;"; break;
        }
        text += ". ";
      }
      line(text + "</p>");
      // Paragraphs 0, 4, 8 and so on get an image named by p + index, so images differ between
      // pages.
      if (p % 4 == 0)
        line("<p align=\"center\"><img src=\"images/photo" + std::to_string(p + index) +
             ".jpg\" width=\"320\" height=\"240\" alt=\"" + words(3) + "\"></p>");
      // Paragraphs 0, 7, 14 and so on get a five-row table of detail.php links.
      if (p % 7 == 0) {
        line("<table class=\"data\" border=\"1\">");
        for (int r = 0; r < 5; ++r)
          line("<tr><td>" + words(1) + "</td><td align=\"right\">" + std::to_string(m_random() % 10000) +
               "</td><td><a href=\"detail.php?row=" + std::to_string(r) + "\">more</a></td></tr>");
        line("</table>");
      }
    }
    line("</div>");
    line("<form action=\"/search.cgi\" method=\"get\"><input type=\"text\" name=\"q\" size=\"20\"><input type=\"submit\" value=\"Go\"></form>");
    // A comment that holds a quoted file name.
    line("<!-- footer: \"counter.gif\" -->");
    line("<p class=\"footer\">&copy; 2004 " + words(3) + " | <a href=\"/about.htm\">About</a> | <a href=\"/contact.htm\">Contact</a></p>");
    line("</body>");
    line("</html>");
    return m_out;
  }

 private:
  // Appends the text with the line ending chosen from the seed.
  void line(const std::string& text) {
    m_out += text;
    m_out += m_crlf ? "\r\n" : "\n";
  }
  // Joins count random words with single spaces; a count of 0 gives an empty string.
  std::string words(std::size_t count) {
    static const char* const kWords[] = {"the", "site", "downloader", "archive", "offline", "copy", "mirror",
                                         "page", "links", "folder", "project", "settings", "quickly", "with",
                                         "and", "for", "every", "document", "browser", "network", "address"};
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
      if (i) out.push_back(' ');
      // The sizeof ratio is the number of words, 21.
      out += kWords[m_random() % (sizeof kWords / sizeof kWords[0])];
    }
    return out;
  }

  // A seeded mt19937 produces the same sequence on every run, so the corpus does not change
  // between runs.
  std::mt19937 m_random;
  bool m_crlf;
  std::string m_out;
};

const std::vector<std::string>& corpus() {
  // Built on first use and kept for the process: 200 pages from seeds 1000 to 1199.
  static const std::vector<std::string> pages = [] {
    std::vector<std::string> out;
    for (int i = 0; i < 200; ++i) out.push_back(PageWriter(1000 + i).page(i));
    return out;
  }();
  return pages;
}

// Sums page sizes on every call; SetBytesProcessed uses it to turn rounds into bytes per second.
std::int64_t corpusBytes() {
  std::int64_t total = 0;
  for (const auto& page : corpus()) total += static_cast<std::int64_t>(page.size());
  return total;
}

// --- ours -----------------------------------------------------------------------------

class CountingOfferer : public analysis::LinkOfferer {
 public:
  // Counts each offered link; DoNotOptimize on both views' data keeps the calls from being
  // optimised away.
  void OfferLink(std::string_view tested, std::string_view stored) override {
    ++links;
    benchmark::DoNotOptimize(tested.data());
    benchmark::DoNotOptimize(stored.data());
  }
  std::int64_t links = 0;
};

void BM_KorvexTokenizerAndLinks(benchmark::State& state) {
  project::ProjectSettings settings;
  settings.kind = project::kKindSite;
  settings.backgroundImages = true;
  CountingOfferer offerer;
  analysis::PageLinkHandler handler(settings, offerer);
  analysis::TCDSParser parser;
  // The handler takes its events from the parser, so each Parse drives link extraction.
  handler.attachTo(parser);  // as the page analysis wires them
  for (auto _ : state) {
    for (const auto& page : corpus()) {
      // Each page starts with the same base address and a Stream origin before it is parsed.
      handler.beginPage("http://www.example.org/dir/page.htm", analysis::PageOrigin::Stream);
      parser.Parse(page);
    }
  }
  state.SetBytesProcessed(state.iterations() * corpusBytes());
  // Total links divided by rounds times 200 pages gives links per page.
  state.counters["links/page"] = benchmark::Counter(static_cast<double>(offerer.links) /
                                                    static_cast<double>(state.iterations() * corpus().size()));
}
BENCHMARK(BM_KorvexTokenizerAndLinks)->Unit(benchmark::kMillisecond);

void BM_KorvexTokenizerOnly(benchmark::State& state) {
  analysis::TCDSParser parser;
  std::int64_t events = 0;
  // Every tag and every text raise one counted event, with no filtering.
  parser.OnTag = [&](analysis::TCDSParser&, std::string_view, std::span<const std::string_view>) { ++events; };
  parser.OnText = [&](analysis::TCDSParser&, std::string_view) { ++events; };
  for (auto _ : state)
    for (const auto& page : corpus()) parser.Parse(page);
  benchmark::DoNotOptimize(events);
  state.SetBytesProcessed(state.iterations() * corpusBytes());
}
BENCHMARK(BM_KorvexTokenizerOnly)->Unit(benchmark::kMillisecond);

// The tokenizer alone as the page analysis sets it up: tags raised only when they hold
// "=" or ":" after one of the rule words' last bytes, texts only when they hold a double
// quote; the receivers do nothing.
void BM_KorvexTokenizerFiltered(benchmark::State& state) {
  analysis::TCDSParser parser;
  std::int64_t events = 0;
  parser.OnTagText = [&](analysis::TCDSParser&, std::string_view, std::string_view) { ++events; };
  parser.OnText = [&](analysis::TCDSParser&, std::string_view) { ++events; };
  // The two trigger lists set which bytes let a tag through to OnTagText.
  parser.setTagTextTriggers(analysis::kRuleTriggers[0], analysis::kRuleTriggers[1]);
  parser.setTriggerPrecedingBytes(analysis::kBytesBeforeRuleTriggers);
  // Only texts that hold a double quote reach OnText.
  parser.setQuotedTextsOnly(true);
  for (auto _ : state)
    for (const auto& page : corpus()) parser.Parse(page);
  benchmark::DoNotOptimize(events);
  state.SetBytesProcessed(state.iterations() * corpusBytes());
}
BENCHMARK(BM_KorvexTokenizerFiltered)->Unit(benchmark::kMillisecond);

// --- gumbo ----------------------------------------------------------------------------

#ifdef KORVEX_BENCH_GUMBO
std::int64_t gumboLinks(const GumboNode* root) {
  std::int64_t links = 0;
  std::vector<const GumboNode*> stack{root};
  while (!stack.empty()) {
    const GumboNode* node = stack.back();
    stack.pop_back();
    // Text, comment and other non-element nodes have no attributes or element children, so they
    // are skipped.
    if (node->type != GUMBO_NODE_ELEMENT) continue;
    const GumboVector& attributes = node->v.element.attributes;
    for (const char* name : {"href", "src", "background"})
      if (const GumboAttribute* a = gumbo_get_attribute(&attributes, name)) {
        benchmark::DoNotOptimize(a->value);
        ++links;
      }
    const GumboVector& children = node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) stack.push_back(static_cast<const GumboNode*>(children.data[i]));
  }
  return links;
}

void BM_Gumbo(benchmark::State& state) {
  std::int64_t links = 0;
  for (auto _ : state) {
    for (const auto& page : corpus()) {
      // Parsing, the link walk and freeing the tree are all inside the timing, one page at a time.
      GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, page.data(), page.size());
      links += gumboLinks(output->root);
      // Each page's tree is freed before the next parse.
      gumbo_destroy_output(&kGumboDefaultOptions, output);
    }
  }
  state.SetBytesProcessed(state.iterations() * corpusBytes());
  state.counters["links/page"] =
      benchmark::Counter(static_cast<double>(links) / static_cast<double>(state.iterations() * corpus().size()));
}
BENCHMARK(BM_Gumbo)->Unit(benchmark::kMillisecond);
#endif

// --- libwget --------------------------------------------------------------------------

#ifdef KORVEX_BENCH_LIBWGET
void BM_LibwgetUrlsInline(benchmark::State& state) {
  std::int64_t links = 0;
  for (auto _ : state) {
    for (const auto& page : corpus()) {
      // The page's c_str gives the NUL-terminated text; the URLs found are counted from
      // result->uris.
      wget_html_parsed_result_t* result = wget_html_get_urls_inline(page.c_str(), nullptr, nullptr);
      links += wget_vector_size(result->uris);
      // Frees the result before the next page.
      wget_html_free_urls_inline(&result);
    }
  }
  state.SetBytesProcessed(state.iterations() * corpusBytes());
  state.counters["links/page"] =
      benchmark::Counter(static_cast<double>(links) / static_cast<double>(state.iterations() * corpus().size()));
}
BENCHMARK(BM_LibwgetUrlsInline)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
