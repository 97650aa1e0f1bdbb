// Random input for the page handlers and the style sheet scanner, built from the words
// the rules look for so that every branch is reached. Runs in every test run and under
// the sanitizers (KORVEX_SANITIZE=ON); the fuzz targets in fuzz/ go further.
#include <gtest/gtest.h>

#include <random>
#include <tuple>

#include "analysis/html_tokenizer.h"
#include "analysis/tag_links.h"
#include "analysis/text_links.h"
#include "project/project_settings.h"
#include "support/recording_offerer.h"

namespace korvex::analysis {
namespace {

class CountingOfferer : public LinkOfferer {
 public:
  void OfferLink(std::string_view tested, std::string_view stored) override {
    ++count;
    EXPECT_EQ(tested.substr(0, 7), "http://");
    EXPECT_EQ(stored.substr(0, 7), "http://");
  }
  int count = 0;
};

std::string randomText(std::mt19937& random, std::size_t pieces) {
  static const char* const kWords[] = {
      "<", ">", "\"", "'", " ", "\r\n", "\t", "=", ",", "(", ")", "#", ";", "{", "\\", "/", "../", ".", "\xDE",
      "a", "href=", "HREF=", "src=", "background=", "mailto:", "javascript:", "onclick=", "onmouse", "target=",
      "width=", "alt=", "file:/", "url", "http://", "www.", "page.htm", "x.gif", "<!--", "-->", "//", "?"};
  std::string out;
  for (std::size_t i = 0; i < pieces; ++i) {
    if (random() % 10 == 0)
      out.push_back(static_cast<char>(random()));
    else
      out += kWords[random() % (sizeof kWords / sizeof kWords[0])];
  }
  return out;
}

// Most "<" and ">" of a random text made plain letters: stretches of more than a block
// without them, holding quotes, line breaks, trigger bytes and "!".
std::string withFewEvents(std::mt19937& random, std::string text) {
  for (char& c : text)
    if ((c == '<' || c == '>') && random() % 10 != 0) c = 'y';
  return text;
}

// Pages of tags made of attributes, most of them written plainly (name, "=", a value
// bare or in quotes) so that links are read straight from the tags' texts, with every
// reason for a tag to need its parameter text mixed in.
std::string randomTagPage(std::mt19937& random, std::size_t tags) {
  static const char* const kElements[] = {"a", "IMG", "link", "td", "/a", "!--"};
  static const char* const kNames[] = {"href", "HREF", "src", "Src", "data-href", "xsrc", "alt", "class",
                                       "onmouseover", "target", "background", "hr\"ef", "s'rc", "hr\tef", "",
                                       "JavaScript:Go(N.htm)", "pref", "arc", "rackground"};
  static const char* const kValues[] = {"/a/b.htm", "../up/x.htm", "page.htm#top", "http://www.example.net/p?id=1&amp;x=2",
                                        "", "x.gif", "a b.htm", "a,b.htm", "a\\b.htm", "javascript:go('a.htm')",
                                        "mailto:x@y", "file:/c/x", "a.htm onmouseover=x", "b.htm target=_top",
                                        "c.gif width=3", "{x}", "a;b", "href=/in.htm", "x src=/in.gif", "x'y",
                                        "x\ty", "www.example.org/w.htm", "#", "\xDE.htm", "a<b", "\"", "a=b",
                                        "JAVASCRIPT:win('A\\b.htm','x')", "javascript:void(0)", "javascript:f(\tp q.htm)",
                                        "javascript:go(a.htm) onclick=go(b.htm)", "javascript:x(\"y.htm\")",
                                        "/abcdefghijklm/onmouse.htm", "longer/path/to/OnMouse/x.htm",
                                        "c.htmonmouseover=go()target=_top", "d#xtarget=_top", "xailto:x@y",
                                        "kavascript:go('a.htm')"};
  static const char* const kSeparators[] = {" ", " ", " ", "  ", "\t", "\r\n", ""};
  static const char* const kQuotes[] = {"\"", "\"", "", "'"};
  auto pick = [&random](const auto& list) { return std::string(list[random() % std::size(list)]); };
  std::string out;
  for (std::size_t t = 0; t < tags; ++t) {
    out += "<" + pick(kElements);
    for (std::size_t n = random() % 5; n > 0; --n) {
      out += pick(kSeparators) + pick(kNames);
      if (random() % 8 == 0) continue;  // a name without a value
      const std::string quote = pick(kQuotes);
      out += "=" + quote + pick(kValues);
      if (random() % 16 != 0) out += quote;  // now and then left open
    }
    static const char* const kTagEnds[] = {">", ">", ">", " >", "/>", " />"};
    out += pick(kTagEnds);
    if (random() % 3 == 0) out += "text \"/q.htm\" more";
  }
  return out;
}

TEST(AnalysisRobustness, RandomPagesThroughEveryHandler) {
  std::mt19937 random(9001);
  project::ProjectSettings settings;
  settings.kind = project::kKindSite;
  CountingOfferer offerer;
  PageLinkHandler handler(settings, offerer);
  TCDSParser parser;
  parser.OnTag = [&](TCDSParser&, std::string_view, std::span<const std::string_view> p) { handler.onTag(p); };
  parser.OnText = [&](TCDSParser&, std::string_view text) { handler.onText(text); };
  const char* const bases[] = {"http://h/", "http://h/dir/page.htm", "http://h", "", "garbage"};
  for (int round = 0; round < 3000; ++round) {
    settings.findEmails = round % 2;
    settings.backgroundImages = round % 3 == 0;
    settings.autoSub = round % 5 == 0;
    handler.beginPage(bases[round % 5], round % 7 ? PageOrigin::Stream : PageOrigin::StartPage);
    const std::string page = randomText(random, random() % 120);
    parser.Parse(page);
    ScanStyleSheetText(page, bases[round % 5], offerer);
  }
  EXPECT_GT(offerer.count, 0);
}

// Pages where the two roads once parted: the "/" of a self-closing tag after a quoted
// value, in every place a link rule reads it, and the slashes that are values' own.
const char* const kPagesWhereTheRoadsParted[] = {
    "<img src=\"a.gif\"/>",
    "<img src='a.gif'/>",
    "<link rel=\"alternate\" href=\"feed.xml\"/>",
    "<a href=x/>",
    "<a href=\"x/\">",
    "<br/><img src=\"a.gif\" />",
    "<a href=\"javascript:go('p.htm')\"/>",
    "<a onclick=\"go('p.htm')\" href=\"javascript:void(0)\"/>",
    "<body background=\"bg.gif\"/>",
    "<a href=\"mailto:me@example.org\"/>",
    "<img src=\"a.gif\"\r\n/>",
    "<a title=\"x\" href=y\"/>",
    "<a b=\"/>",
    "<img src=\"a b.gif\"/>",
};

// The page analysis hands the handler each tag's whole text (attachTo), and on most
// pages only the tags that hold "=" or ":". That road must give the parameter texts of
// the parameter lists, and the same offers, e-mail texts and hook calls: on the pages
// above, then on random pages.
void expectTagTextRoadMatchesTheParameterListRoad(std::string (*randomPage)(std::mt19937&, std::size_t)) {
  std::mt19937 random(31337);
  project::ProjectSettings settings;
  settings.kind = project::kKindSite;
  test::RecordingOfferer listOffers, textOffers;
  PageLinkHandler listHandler(settings, listOffers);
  PageLinkHandler textHandler(settings, textOffers);
  int listHooks = 0, textHooks = 0;
  listHandler.setStartPageTagHook([&] { ++listHooks; });
  textHandler.setStartPageTagHook([&] { ++textHooks; });
  TCDSParser listParser, textParser, tagTextParser;
  std::vector<std::string> listTexts, textTexts;
  std::string scratch;
  std::size_t offerCount = 0;
  listParser.OnTag = [&](TCDSParser&, std::string_view, std::span<const std::string_view> p) {
    BuildParameterText(p, scratch);
    listTexts.push_back(scratch);
    listHandler.onTag(p);
  };
  listParser.OnText = [&](TCDSParser&, std::string_view text) { listHandler.onText(text); };
  textHandler.attachTo(textParser);
  tagTextParser.OnTagText = [&](TCDSParser&, std::string_view, std::string_view tagText) {
    BuildParameterTextOfTag(tagText, scratch);
    textTexts.push_back(scratch);
  };
  const int fixedRounds = 4 * static_cast<int>(std::size(kPagesWhereTheRoadsParted));
  for (int round = 0; round < fixedRounds + 3000; ++round) {
    // Each fixed page with e-mail texts and background images on and off.
    settings.findEmails = round < fixedRounds ? round % 4 < 2 : round % 2;
    settings.backgroundImages = round < fixedRounds ? round % 2 : round % 3 == 0;
    const char* base = round % 2 ? "http://h/dir/page.htm" : "http://h/";
    const PageOrigin origin = round % 7 ? PageOrigin::Stream : PageOrigin::StartPage;
    listHandler.beginPage(base, origin);
    textHandler.beginPage(base, origin);
    const std::string page =
        round < fixedRounds ? kPagesWhereTheRoadsParted[round / 4] : randomPage(random, random() % 120);
    listParser.Parse(page);
    textParser.Parse(page);
    tagTextParser.Parse(page);
    ASSERT_EQ(textTexts.size(), listTexts.size()) << page;
    for (std::size_t k = 0; k < listTexts.size(); ++k) ASSERT_EQ(textTexts[k], listTexts[k]) << page;
    textTexts.clear();
    listTexts.clear();
    ASSERT_EQ(textOffers.offers, listOffers.offers) << page;
    offerCount += listOffers.offers.size();
    textOffers.offers.clear();
    listOffers.offers.clear();
  }
  EXPECT_EQ(textOffers.emails, listOffers.emails);
  EXPECT_EQ(textHooks, listHooks);
  EXPECT_GT(offerCount, 100u);
}

TEST(AnalysisRobustness, TagTextRoadMatchesTheParameterListRoad) {
  expectTagTextRoadMatchesTheParameterListRoad(randomText);
  expectTagTextRoadMatchesTheParameterListRoad(randomTagPage);
}

// With trigger bytes set, the tags that hold one raise OnTagText as before, the others
// nothing; texts, comments and declarations are reported as without them, or only those
// holding a double quote when asked (alone or with the triggers, as the crawl asks).
// Trigger bytes may be any bytes, "<" and ">" too.
TEST(AnalysisRobustness, TagTextTriggersOnlyLeaveOutTagsWithoutThem) {
  using Event = std::tuple<bool, std::string, std::string>;  // tag?, tag name, text
  std::mt19937 random(2718);
  auto events = [](TCDSParser& parser, const std::string& page) {
    std::vector<Event> out;
    parser.OnTagText = [&](TCDSParser&, std::string_view tag, std::string_view text) {
      out.emplace_back(true, tag, text);
    };
    parser.OnText = [&](TCDSParser&, std::string_view text) { out.emplace_back(false, "", text); };
    parser.Parse(page);
    return out;
  };
  // A receiver of tag texts gets the texts OnTagText gets, without the tag names.
  struct Receiver : TagTextReceiver {
    std::vector<Event>* out = nullptr;
    void onTagText(std::string_view text, const TriggerBits&) override { out->emplace_back(true, "", text); }
  };
  auto received = [](TCDSParser& parser, const std::string& page) {
    std::vector<Event> out;
    Receiver receiver;
    receiver.out = &out;
    parser.setTagTextReceiver(&receiver);
    parser.OnText = [&](TCDSParser&, std::string_view text) { out.emplace_back(false, "", text); };
    parser.Parse(page);
    parser.setTagTextReceiver(nullptr);
    return out;
  };
  auto withoutNames = [](std::vector<Event> events) {
    for (Event& event : events) std::get<1>(event).clear();
    return events;
  };
  const char* const triggerPairs[] = {"=:", "<!", "x>"};
  TCDSParser all, triggered, quotedTexts, both;
  quotedTexts.setQuotedTextsOnly(true);
  both.setQuotedTextsOnly(true);
  const auto check = [&](const std::string& page, const char* triggers) {
    triggered.setTagTextTriggers(triggers[0], triggers[1]);
    both.setTagTextTriggers(triggers[0], triggers[1]);
    std::vector<Event> tagsWithTriggers, textsWithQuotes, bothFilters;
    for (const Event& event : events(all, page)) {
      const auto& [tag, name, text] = event;
      const bool hasTrigger = text.find_first_of(triggers) != std::string::npos;
      const bool hasQuote = text.find('"') != std::string::npos;
      if (!tag || hasTrigger) tagsWithTriggers.push_back(event);
      if (tag || hasQuote) textsWithQuotes.push_back(event);
      if (tag ? hasTrigger : hasQuote) bothFilters.push_back(event);
    }
    ASSERT_EQ(events(triggered, page), tagsWithTriggers) << triggers << "\n" << page;
    ASSERT_EQ(events(quotedTexts, page), textsWithQuotes) << page;
    ASSERT_EQ(events(both, page), bothFilters) << triggers << "\n" << page;
    ASSERT_EQ(received(all, page), withoutNames(events(all, page))) << page;
    ASSERT_EQ(received(both, page), withoutNames(bothFilters)) << triggers << "\n" << page;
  };
  // A piece whose name starts with "!" is a comment or declaration, one that starts with
  // a space has no name (and is a tag like any other).
  // The last: a comment whose "!" starts a block without "<" or ">".
  const std::string pages[] = {"x> !y>",     " !>",       "<!x>",     "> !-- \"q\" -->", "a>!b>",   "<! >",
                               "<>!>",       "> !\r\nx>", "> \r\n!x>", "<\r\n!x>",
                               std::string(63, 'x') + "<!" + std::string(30, 'y') + "\"q\"" + std::string(40, 'y') + ">"};
  for (const std::string& page : pages) {
    check(page, "=:");
    if (HasFatalFailure()) return;
  }
  for (int round = 0; round < 3000; ++round) {
    // Some pages hold more pieces than the tokenizer collects before raising them.
    std::string page = randomText(random, round % 100 == 0 ? 8000 : random() % 200);
    if (round % 3 == 1) page = withFewEvents(random, std::move(page));
    check(page, round % 5 == 0 ? triggerPairs[round / 5 % 3] : triggerPairs[0]);
    if (HasFatalFailure()) return;
  }
}

// With preceding bytes set, a trigger byte counts only right after one of them in the
// page: the reading is that of the page with the other trigger bytes made plain letters
// (which cut nothing), the tag texts compared with every trigger byte made plain.
TEST(AnalysisRobustness, TriggerBytesCountOnlyAfterThePrecedingBytes) {
  using Event = std::tuple<bool, std::string>;  // tag?, text with trigger bytes made plain
  const auto events = [](TCDSParser& parser, const std::string& page) {
    std::vector<Event> out;
    const auto plain = [](std::string_view text) {
      std::string out(text);
      for (char& c : out)
        if (c == '=' || c == ':') c = 'x';
      return out;
    };
    parser.OnTagText = [&](TCDSParser&, std::string_view, std::string_view text) { out.emplace_back(true, plain(text)); };
    parser.OnText = [&](TCDSParser&, std::string_view text) { out.emplace_back(false, plain(text)); };
    parser.Parse(page);
    return out;
  };
  const std::string preceding = "fo\"\n\xC0";  // only ASCII bytes count
  std::mt19937 random(1618);
  int knownTags = 0;
  {
    TCDSParser preceded, plainPage;
    for (TCDSParser* parser : {&preceded, &plainPage}) {
      parser->setTagTextTriggers('=', ':');
      parser->setQuotedTextsOnly(true);
    }
    preceded.setTriggerPrecedingBytes(preceding);
    for (int round = 0; round < 2000; ++round) {
      std::string page = randomText(random, round % 100 == 0 ? 8000 : random() % 200);
      if (round % 2 == 1) {
        // Trigger bytes and the bytes before them on every side of the 64-byte blocks.
        static const char* const kBits[] = {"f=", "o:", "x=", "\"=", "\n:", "<a ", ">", "\""};
        page.clear();
        while (page.size() < 400) {
          page.append(random() % 70, 'a');
          page += kBits[random() % (sizeof kBits / sizeof kBits[0])];
        }
      }
      std::string plain = page;
      std::vector<bool> counted(page.size());
      for (std::size_t i = 0; i < plain.size(); ++i) {
        const bool counts = i > 0 && static_cast<unsigned char>(page[i - 1]) < 128 &&
                            preceding.find(page[i - 1]) != std::string::npos;
        counted[i] = (page[i] == '=' || page[i] == ':') && counts;
        if ((page[i] == '=' || page[i] == ':') && !counts) plain[i] = 'x';
      }
      ASSERT_EQ(events(preceded, page), events(plainPage, plain)) << page;

      // A receiver is told where the counted trigger bytes of each tag's text stand.
      struct Receiver : TagTextReceiver {
        std::string_view page;
        const std::vector<bool>* counted = nullptr;
        int known = 0;
        void onTagText(std::string_view text, const TriggerBits& triggers) override {
          if (!triggers.known()) return;
          ++known;
          const auto first = static_cast<std::size_t>(text.data() - page.data());
          for (std::size_t i = 0; i < text.size(); ++i)
            ASSERT_EQ(((triggers.at(i - i % 64) >> (i % 64)) & 1) != 0, (*counted)[first + i]) << i << "\n" << text;
        }
      } receiver;
      receiver.page = page;
      receiver.counted = &counted;
      preceded.setTagTextReceiver(&receiver);
      preceded.OnText = nullptr;
      preceded.Parse(page);
      preceded.setTagTextReceiver(nullptr);
      if (HasFatalFailure()) return;
      knownTags += receiver.known;
    }
  }
  EXPECT_GT(knownTags, 1000);
}

// A receiver may parse another page with the same tokenizer while it is called; the
// trigger bits it is told of afterwards still stand for its own page.
TEST(AnalysisRobustness, AReceiverMayParseAnotherPageMeanwhile) {
  struct Receiver : TagTextReceiver {
    TCDSParser* parser = nullptr;
    std::string inner;
    std::vector<std::string> seen;
    bool nested = false;
    void onTagText(std::string_view text, const TriggerBits& triggers) override {
      if (nested) return;
      std::string marks;
      for (std::size_t i = 0; i < text.size(); ++i) marks += (triggers.at(i - i % 64) >> (i % 64)) & 1 ? '^' : '.';
      seen.push_back(marks);
      nested = true;
      parser->Parse(inner);  // a far larger page than the outer one
      nested = false;
    }
  } receiver;
  TCDSParser parser;
  parser.setTagTextTriggers('=', ':');
  parser.setQuotedTextsOnly(true);
  parser.setTagTextReceiver(&receiver);
  receiver.parser = &parser;
  receiver.inner = std::string(100000, 'x') + "<a b=c>";
  parser.Parse("<a href=x> <b c=d e:f>");
  EXPECT_EQ(receiver.seen, (std::vector<std::string>{".......^..", "....^...^.."}));
}

}  // namespace
}  // namespace korvex::analysis
