#include "analysis/html_tokenizer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <tuple>

#include "support/reference_tokenizer.h"

namespace korvex::analysis {
namespace {

using Events = std::vector<std::string>;
using test::referenceTokenize;
using test::tokenizeToEvents;

struct Case {
  const char* what;
  std::string page;
  Events expected;
};

// Each row is checked against the real tokenizer and against the plain byte-at-a-time
// reading, so the table also pins the yardstick used by the random tests below.
TEST(TCDSParser, EventsFollowTheByteRules) {
  const Case cases[] = {
      {"empty page", "", {}},
      {"no angle brackets at all", "just some text \"quoted\"", {}},
      {"text after the last > is dropped", "<p>tail", {"T[p|p]"}},
      {"name keeps case, params lower-cased names",
       "<A HREF=Page.htm Target=_blank>",
       {"T[A|a;href=Page.htm;target=_blank]"}},
      {"closing tag", "<BR></TD>", {"T[BR|br]", "T[/TD|/td]"}},
      {"text between tags", "<b>bold</b>", {"T[b|b]", "X[bold]", "T[/b|/b]"}},
      {"double quotes protect spaces and vanish", "<img src=\"my pic.gif\">", {"T[img|img;src=my pic.gif]"}},
      {"apostrophes do not protect spaces", "<a href='my page.htm'>", {"T[a|a;href=my;page.htm]"}},
      {"line break joins name and attribute", "<a\r\nhref=x.htm>", {"T[ahref=x.htm|ahref=x.htm]"}},
      {"line breaks never reach text", "a\r\nb<p>", {"X[ab]", "T[p|p]"}},
      {"tab is no separator", "<a\thref=x>", {"T[a\thref=x|a\thref=x]"}},
      {"< inside quotes does not cut", "<a title=\"a<b\" href=x>", {"T[a|a;title=a<b;href=x]"}},
      {"> inside quotes ends the tag", "<a title=\"a>b\" c=d>",
       {"T[a|a]", "T[\"|]"}},  // the open quote swallows the rest of both pieces
      {"quote in text swallows the next tag", "say \"hi<b>x", {"T[ay|say]"}},
      {"comment goes to text up to its first >", "<!-- a > b -->",
       {"X[<!-- a >]", "T[|b;--]"}},
      {"declaration goes to text", "<!DOCTYPE html><p>", {"X[<!DOCTYPE html>]", "T[p|p]"}},
      {"< after < reports the unfinished run", "<<p>", {"X[<]", "T[p|p]"}},
      {"stray > in text", "one two> three", {"T[ne|one;two]"}},
      {"stray > alone", ">", {"T[|]"}},
      {"leading space gives an empty name", " x>", {"T[|x]"}},
      {"attribute-only name part lower-cased, value kept", "<IMG SRC=A.GIF ALT=\"Big Pic\">",
       {"T[IMG|img;src=A.GIF;alt=Big Pic]"}},
      {"unclosed quote loses the last parameter", "<a href=\"x.htm>", {"T[a|a]"}},
      {"empty quoted parameter is kept empty", "<a \"\" b>", {"T[a|a;;b]"}},
      {"< inside a tag separates parameters", "<a<b>", {"X[<a]", "T[b|b]"}},
      {"lone CR LF between tags is no text", "<p>\r\n<p>", {"T[p|p]", "T[p|p]"}},
      {"bytes above 127 pass unchanged", "<P T\xC0=\xC0>", {"T[P|p;t\xC0=\xC0]"}},
      {"a self-closing mark after a quoted value separates", "<img src=\"a.gif\"/>", {"T[img|img;src=a.gif]"}},
      {"so it does after apostrophes", "<img src='a.gif'/>", {"T[img|img;src=a.gif]"}},
      {"and after a quote that a line break parts from it", "<img src=\"a.gif\"\r\n/>", {"T[img|img;src=a.gif]"}},
      {"an unquoted value keeps its slash", "<a href=x/>", {"T[a|a;href=x/]"}},
      {"a slash inside the quotes is the value's", "<a href=\"x/\">", {"T[a|a;href=x/]"}},
      {"a slash after a blank is a parameter", "<br />", {"T[br|br;/]"}},
      {"a slash without a value before it stays", "<br/>", {"T[br/|br/]"}},
      {"a mark inside open quotes is lost with them", "<a b=\"/>", {"T[a|a]"}},
      {"NUL byte is ordinary", std::string("<a\0b>", 5), {"T[a" + std::string(1, '\0') + "b|a" + std::string(1, '\0') + "b]"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tokenizeToEvents(c.page), c.expected) << c.what << "\npage: " << c.page;
    EXPECT_EQ(referenceTokenize(c.page), c.expected) << "reference: " << c.what;
  }
}

TEST(TCDSParser, HandlersSeeParametersOnlyDuringTheCall) {
  TCDSParser parser;
  std::vector<std::string> names;
  parser.OnTag = [&](TCDSParser& sender, std::string_view, std::span<const std::string_view> params) {
    EXPECT_EQ(&sender, &parser);
    names.emplace_back(params.front());
  };
  parser.Parse("<A><B\r\n><C X=\"1\">");
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(TCDSParser, UnsetEventsAreSkipped) {
  TCDSParser parser;
  parser.Parse("text<a href=x>more<!-- c -->");  // no crash, nothing to observe
  int texts = 0;
  parser.OnText = [&](TCDSParser&, std::string_view) { ++texts; };
  parser.Parse("text<a href=x>more<!-- c -->");
  EXPECT_EQ(texts, 3);
}

TEST(TCDSParser, ParseFileReportsAnUnreadableFile) {
  TCDSParser parser;
  int events = 0;
  parser.OnText = [&](TCDSParser&, std::string_view) { ++events; };
  Status status = parser.ParseFile("/nonexistent/korvex/page.htm");
  EXPECT_FALSE(status.ok());
  EXPECT_EQ(events, 0);
}

// Random pages drawn from the bytes that matter agree event for event with the plain
// reading; this runs in every test run and under the sanitizers.
TEST(TCDSParser, RandomPagesMatchTheByteAtATimeReading) {
  std::mt19937 random(20261215);
  const std::string alphabet = std::string("<<>>\"\"'  \r\n\t=aAbZ/!-") + '\0' + "\xC0\xFF";
  for (int round = 0; round < 4000; ++round) {
    // Every other page has few "<" and ">": stretches of more than a block without them.
    const bool fewEvents = round % 2 == 1;
    const std::size_t length = random() % (fewEvents ? 600 : 300);
    std::string page;
    for (std::size_t i = 0; i < length; ++i) {
      if (random() % 8 == 0)
        page.push_back(static_cast<char>(random() % 256));
      else
        page.push_back(alphabet[random() % alphabet.size()]);
      if (fewEvents && (page.back() == '<' || page.back() == '>') && random() % 16 != 0) page.back() = 'a';
    }
    const Events expected = referenceTokenize(page);
    ASSERT_EQ(tokenizeToEvents(page), expected) << "round " << round;
  }
}

// Where the pieces and their contents fall around the 64-byte blocks the page is read
// in: pages made of filler runs of every length with the bytes that matter set among
// them. Read with every tag, they give the events of the byte-at-a-time reading; read
// with only the tags holding trigger bytes, or with only those and the texts holding
// double quotes, they give the whole tag texts' reading left at that.
TEST(TCDSParser, PiecesAroundTheBlockEdgesReadAsTheFullReading) {
  using Event = std::tuple<int, std::string, std::string>;  // kind, tag name, text
  // Mode 1: only the tags holding trigger bytes; mode 2: those and the texts holding a
  // double quote; else every tag's whole text.
  const auto events = [](const std::string& page, int mode) {
    std::vector<Event> out;
    TCDSParser parser;
    parser.OnText = [&](TCDSParser&, std::string_view text) { out.emplace_back(0, "", text); };
    parser.OnTagText = [&](TCDSParser&, std::string_view tag, std::string_view text) { out.emplace_back(1, tag, text); };
    if (mode == 1 || mode == 2) parser.setTagTextTriggers('=', ':');
    parser.setQuotedTextsOnly(mode == 2);
    parser.Parse(page);
    return out;
  };
  std::mt19937 random(64);
  const char* const kBits[] = {"<",   ">",  "\"", "\r\n", "\n", "<!", "<!--", "-->", "=",
                               "a:b", "<a", "\"<\"", "<p>", "</a>", "<a href=\"x\">"};
  for (int round = 0; round < 1500; ++round) {
    std::string page;
    while (page.size() < 400) {
      page.append(random() % 70, round % 3 == 0 ? '\n' : 'x');  // quiet stretches of any length
      page += kBits[random() % (sizeof kBits / sizeof kBits[0])];
    }
    ASSERT_EQ(tokenizeToEvents(page), referenceTokenize(page)) << page;
    std::vector<Event> withTriggers, withTriggersAndQuotes;
    for (const Event& event : events(page, 0)) {
      const auto& [kind, name, text] = event;
      const bool kept = kind != 1 || text.find_first_of("=:") != std::string::npos;
      if (kept) withTriggers.push_back(event);
      if (kept && (kind == 1 || text.find('"') != std::string::npos)) withTriggersAndQuotes.push_back(event);
    }
    ASSERT_EQ(events(page, 1), withTriggers) << page;
    ASSERT_EQ(events(page, 2), withTriggersAndQuotes) << page;
  }
}

}  // namespace
}  // namespace korvex::analysis
