// korvex-page-training: the workload of the profile-guided build (KORVEX_PGO). It analyses
// every stored document of a site folder the way the crawl does after a download
// (AnalyseStoredDocument), a few times over, so that the instrumented page analysis
// records which roads real pages take.
//
//   korvex-page-training SITE_FOLDER BASE_ADDRESS PARSER_DB [ROUNDS]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/document_analysis.h"
#include "analysis/html_tokenizer.h"
#include "analysis/page_type_list.h"
#include "project/project_settings.h"

namespace {

using namespace korvex;

class CountingOfferer : public analysis::LinkOfferer {
 public:
  void OfferLink(std::string_view, std::string_view) override { ++offers; }
  long offers = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: korvex-page-training SITE_FOLDER BASE_ADDRESS PARSER_DB [ROUNDS]\n");
    return 2;
  }
  const std::filesystem::path site = argv[1];
  const std::string base = argv[2];
  const int rounds = argc > 4 ? std::atoi(argv[4]) : 3;
  const auto pageTypes = analysis::PageTypeList::load(argv[3]);
  if (!pageTypes) {
    std::fprintf(stderr, "korvex-page-training: cannot read %s\n", argv[3]);
    return 1;
  }

  std::vector<analysis::StoredDocument> documents;
  std::error_code error;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(site, error)) {
    if (!entry.is_regular_file()) continue;
    const std::string relative = std::filesystem::relative(entry.path(), site).generic_string();
    analysis::StoredDocument document;
    document.fullPath = entry.path().string();
    document.relativeMirrorPath = "training/" + relative;
    document.address = base + "/" + relative;
    // The site's first page stands for a project's start page: every tag is read there.
    document.origin = relative == "index.html" ? analysis::PageOrigin::StartPage : analysis::PageOrigin::Stream;
    documents.push_back(std::move(document));
  }
  // In a fixed order, so that the same site gives the same profile.
  std::sort(documents.begin(), documents.end(),
            [](const auto& a, const auto& b) { return a.relativeMirrorPath < b.relativeMirrorPath; });
  if (error || documents.empty()) {
    std::fprintf(stderr, "korvex-page-training: no documents in %s\n", argv[1]);
    return 1;
  }

  project::ProjectSettings settings;
  settings.kind = project::kKindSite;
  CountingOfferer offerer;
  analysis::PageLinkHandler handler(settings, offerer);
  analysis::TCDSParser parser;
  long failures = 0;
  for (int round = 0; round < rounds; ++round) {
    // The settings that choose other roads through the tag rules, in turn.
    settings.findEmails = round % 2 == 1;
    settings.backgroundImages = round % 3 != 2;
    for (const auto& document : documents) {
      const auto outcome =
          analysis::AnalyseStoredDocument(document, pageTypes->text(), settings, parser, handler, offerer);
      if (!outcome.status) ++failures;
    }
  }
  std::printf("korvex-page-training: %zu documents, %d rounds, %ld links offered\n", documents.size(), rounds,
              offerer.offers);
  return failures == 0 ? 0 : 1;
}
