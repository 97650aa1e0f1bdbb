/*
 * Tests three steps. Parameter lists are joined into one comma text, ExtractHref and ExtractSrc
 * pull an address out of that text, and PageLinkHandler turns a tokenized page into link offers.
 * The PageLinks fixture wires a TCDSParser's tag and text callbacks to the handler by hand. Other
 * tests use attachTo, the tag-text road, and both roads must give the same offers. Each recorded
 * offer reads as the tested address, " | ", then the stored one, and e-mail addresses are
 * collected apart.
 */
#include "analysis/tag_links.h"

#include <gtest/gtest.h>

#include "analysis/html_tokenizer.h"
#include "project/project_settings.h"
#include "support/recording_offerer.h"

namespace korvex::analysis {
namespace {

using Offers = std::vector<std::string>;

// BuildParameterText writes into a string the caller supplies, so each case gets a fresh empty
// one.
std::string parameterTextOf(std::vector<std::string_view> params) {
  std::string out;
  BuildParameterText(params, out);
  return out;
}

// An item with a space, a comma or a quote is quoted and its inner quotes are doubled. A tab also
// makes the item quoted but is then dropped, and an empty item leaves a trailing comma.
TEST(TagLinks, ParameterTextIsCommaTextWithoutTabs) {
  struct Case { std::vector<std::string_view> params; std::string expected; };
  const Case cases[] = {
      {{"a", "href=Page.htm", "target=_blank"}, "a,href=Page.htm,target=_blank"},
      {{"img", "src=my pic.gif"}, "img,\"src=my pic.gif\""},
      {{"a", "onclick=f(x,y)"}, "a,\"onclick=f(x,y)\""},
      {{"a", "t=say \"hi\""}, "a,\"t=say \"\"hi\"\"\""},
      {{"a\thref=x"}, "\"ahref=x\""},  // quoted for the tab, which is then removed
      {{"p", ""}, "p,"},
  };
  for (const auto& c : cases) EXPECT_EQ(parameterTextOf(c.params), c.expected);
}

// The cases show the rules. href is found in any letter case and anywhere, even inside xhref. The
// value is cut at its last "#", and backslashes become slashes. Glued-on words such as
// onmouseover= or target= end the value. Braces or ";" give nothing, as do mailto:, file: and
// javascript:, except that a javascript: value gives the dotted argument of a call or of a later
// window.open.
TEST(TagLinks, ExtractHref) {
  struct Case { const char* text; const char* expected; };
  const Case cases[] = {
      {"a,href=page.htm", "page.htm"},
      {"a,href=page.htm#part", "page.htm"},
      {"a,href=#top", ""},
      {"a,href=a#b#c", "a#b"},
      {"a,href=sub\\x.htm", "sub/x.htm"},
      {"A,HREF=Up.htm,target=_top", "Up.htm"},
      {"a,\"href=my page.htm\"", "my"},  // a quoted item: the value stops at the space
      {"a,href=\"x.htm\",b", "x.htm"},     // a quote right after href= reads to the next one
      {"a,href=x.htm>y", "x.htm"},
      {"a,href=x.htm\"y", "x.htm"},
      {"a,href=mailto:x@y.org", ""},
      {"a,href=file:///c:/x.htm", ""},
      {"a,href=x/file:/", ""},      // a scheme word at the very end of the value
      {"a,href=x/file:", "x/file:"},
      {"a,href=a:b/MailTo:x", ""},  // the second ":" holds it
      {"a,href=javascript:void(0)", ""},
      {"a,href=x.htmonmouseover=f", "x.htm"},
      {"a,href=x.htmtarget=_blank", "x.htm"},
      {"a,href=x.htmonmouseover=f()target=_top", "x.htm"},  // each cut leaves the later words out
      {"a,href=x.htm#target=_top", "x.htm"},
      {"a,href=x.htm#y;z", "x.htm"},
      {"a,href=x.htmonmouseover=f;g", "x.htm"},  // the cut comes before the ";" test
      {"a,href=/a-long-path/to/a/page/that/runs/past/sixty-four/bytes.htm#part", "/a-long-path/to/a/page/that/runs/past/sixty-four/bytes.htm"},
      {"a,href=/a-long-path/to/a/page/that/runs/past/sixty-four/bytes/mailto:x", ""},
      {"a,href=x{y}.htm", ""},
      {"a,href=x;y.htm", ""},
      {"a,href=javascript:void(0),\"onclick=window.open(page.htm,win,width=100)\"", "page.htm"},
      {"a,href=javascript:go(dir/p.htm)", "dir/p.htm"},
      {"a,href=javascript:go(win,p.htm,x)", "p.htm"},
      {"a,href=javascript:go(a\xDEp.htm\xDEq)", "p.htm"},
      {"a,href=javascript:go(nodot)", ""},
      {"a,href=javascript:go)(", ""},
      {"img,src=a.gif", ""},
      {"a,xhref=y.htm", "y.htm"},  // a plain text search, as the tag's own words show
  };
  for (const auto& c : cases) EXPECT_EQ(ExtractHref(c.text), c.expected) << c.text;
  // The explicit length 14 lets the NUL and the "y" after it reach ExtractHref.
  EXPECT_EQ(ExtractHref(std::string_view("a,href=x.htm\0y", 14)), "x.htm");  // NUL ends a value
}

// Unlike href, a src keeps its fragment and a javascript: value, and it does not stop at ">" or a
// quote. It does stop at a glued width=, height=, alt= or onmouseover=, and file:, mailto: or ";"
// still give nothing.
TEST(TagLinks, ExtractSrc) {
  struct Case { const char* text; const char* expected; };
  const Case cases[] = {
      {"img,src=a.gif", "a.gif"},
      {"img,src=a.gifwidth=100,height=20", "a.gif"},
      {"img,src=a.gifalt=Big", "a.gif"},
      {"img,src=a.gifheight=2", "a.gif"},
      {"img,src=a.gifonmouseover=x", "a.gif"},
      {"img,\"src=my pic.gif\"", "my"},
      {"img,src=\"a b.gif\"", "a b.gif"},
      {"img,src=pic.gif#x", "pic.gif#x"},       // a src keeps its fragment
      {"script,src=javascript:x.js", "javascript:x.js"},
      {"img,src=file:/c:/a.gif", ""},
      {"img,src=a;b.gif", ""},
      {"img,src=mailto:a", ""},
      {"img,src=dir\\a.gif", "dir/a.gif"},
      {"img,alt=x", ""},
      {"img,src=a.gif>b\"c", "a.gif>b\"c"},  // a src value does not stop at ">" or a quote
  };
  for (const auto& c : cases) EXPECT_EQ(ExtractSrc(c.text), c.expected) << c.text;
}

// Every run uses a site project on the example host. Tests change settings before calling run, and
// emails and hookCalls carry over from run to run.
class PageLinks : public ::testing::Test {
 protected:
  PageLinks() {
    settings.kind = project::kKindSite;
    settings.startUrl = "http://www.example.org/";
  }
  // Tokenizes `page` found at `base` and returns the offers.
  Offers run(const std::string& page, const std::string& base = "http://www.example.org/dir/page.htm",
             PageOrigin origin = PageOrigin::Stream) {
    test::RecordingOfferer offerer;
    PageLinkHandler handler(settings, offerer);
    // The base address and origin are set before parsing, since links resolve against the base and
    // the start-page rules hang on the origin.
    handler.beginPage(base, origin);
    handler.setStartPageTagHook([this] { ++hookCalls; });
    TCDSParser parser;
    // This road hands the handler only the parsed parameter list, not the tag's text.
    parser.OnTag = [&](TCDSParser&, std::string_view, std::span<const std::string_view> p) { handler.onTag(p); };
    parser.OnText = [&](TCDSParser&, std::string_view text) { handler.onText(text); };
    parser.Parse(page);
    // E-mails are appended, so one test can check those of several runs together.
    emails.insert(emails.end(), offerer.emails.begin(), offerer.emails.end());
    return offerer.offers;
  }

  project::ProjectSettings settings;
  std::vector<std::string> emails;  // of every run
  int hookCalls = 0;
};

// Each tag gives at most one offer: an a tag with both href and src offers only the href. A base
// tag is offered itself, yet later links still resolve against the page. Form actions, meta
// refresh, a bare fragment and mailto give nothing here.
TEST_F(PageLinks, OffersOneLinkPerTagResolvedAgainstThePage) {
  struct Case { const char* page; Offers expected; };
  const Case cases[] = {
      {"<a href=#top>", {}},
      {"<a href=page2.htm#part>", {"http://www.example.org/dir/page2.htm | http://www.example.org/dir/page2.htm"}},
      {"<a href=a.htm><img src=b.gif>",
       {"http://www.example.org/dir/a.htm | http://www.example.org/dir/a.htm",
        "http://www.example.org/dir/b.gif | http://www.example.org/dir/b.gif"}},
      {"<a href=a.htm src=b.gif>", {"http://www.example.org/dir/a.htm | http://www.example.org/dir/a.htm"}},
      {"<A HREF=\"http://www.example.net/a.htm\">", {"http://www.example.net/a.htm | http://www.example.net/a.htm"}},
      {"<a href=www.example.org/x.htm>", {"http://www.example.org/x.htm | http://www.example.org/x.htm"}},
      {"<img src=pic.gif\r\nwidth=100>", {"http://www.example.org/dir/pic.gif | http://www.example.org/dir/pic.gif"}},
      {"<base href=http://www.example.org/other/><a href=x.htm>",
       {"http://www.example.org/other/ | http://www.example.org/other/",
        "http://www.example.org/dir/x.htm | http://www.example.org/dir/x.htm"}},
      {"<form action=send.cgi><meta http-equiv=refresh content=\"0;url=next.htm\">", {}},
      {"<a href=/a/../b.htm>", {"http://www.example.org/a/../b.htm | http://www.example.org/b.htm"}},
      {"<a href=../up.htm>", {"http://www.example.org/up.htm | http://www.example.org/up.htm"}},
      {"<a href=mailto:me@example.org>", {}},
      {"<body background=bg.gif>", {}},  // background images off: no href, no src
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.page), c.expected) << c.page;
}

// Both roads: the tag-text road the crawl takes and the parameter lists.
TEST_F(PageLinks, ASelfClosingTagsSlashIsNoPartOfAQuotedValue) {
  // A quoted value ends at its closing quote, so the "/" of a self-closing tag stays out; an
  // unquoted value keeps it.
  struct Case { const char* page; const char* expected; };
  const Case cases[] = {
      {"<link rel=\"alternate\" href=\"feed.xml\"/>", "feed.xml"},
      {"<img src='a.gif'/>", "a.gif"},
      {"<a href=b/>", "b/"},  // unquoted, the slash belongs to the value, as browsers read it
      {"<img alt=x src=\"c.gif\" />", "c.gif"},
      {"<img src=\"d.gif\"\r\n/>", "d.gif"},
      {"<a href=\"javascript:go('e.htm')\"/>", "e.htm"},
      {"<a href=\"f/\"/>", "f/"},
  };
  for (const auto& c : cases) {
    const std::string link = std::string("http://www.example.org/dir/") + c.expected;
    const Offers expected = {link + " | " + link};
    EXPECT_EQ(run(c.page), expected) << c.page;

    // The same page again through attachTo, so the two roads must agree on every case.
    test::RecordingOfferer offerer;
    PageLinkHandler handler(settings, offerer);
    handler.beginPage("http://www.example.org/dir/page.htm", PageOrigin::Stream);
    TCDSParser parser;
    handler.attachTo(parser);
    parser.Parse(c.page);
    EXPECT_EQ(offerer.offers, expected) << "tag-text road: " << c.page;
  }
}

// srcset candidates come before the tag's src, each without its density word. DATA is matched in
// any case on OBJECT, but a div's data attribute is ignored.
TEST_F(PageLinks, SrcsetCandidatesAndObjectDataAreFollowed) {
  test::RecordingOfferer offerer;
  PageLinkHandler handler(settings, offerer);
  handler.beginPage("http://www.example.org/dir/page.htm", PageOrigin::Stream);
  TCDSParser parser;
  handler.attachTo(parser);
  parser.Parse("<img src=\"a.png\" srcset=\"a2.png 2x, /b3.png 3x\"><OBJECT DATA=\"fig.svg\" type=\"image/svg+xml\">"
               "<div data=\"no.svg\"><source srcset='c.webp'>");
  const auto stored = [](const std::string& a) { return a + " | " + a; };
  const Offers expected = {stored("http://www.example.org/dir/a2.png"), stored("http://www.example.org/b3.png"),
                           stored("http://www.example.org/dir/a.png"), stored("http://www.example.org/dir/fig.svg"),
                           stored("http://www.example.org/dir/c.webp")};
  EXPECT_EQ(offerer.offers, expected);
}

// With findEmails set, mailto links go to the e-mail list exactly as written, scheme case kept,
// and none is offered as a link.
TEST_F(PageLinks, MailtoFeedsTheEmailListWhenCollecting) {
  settings.findEmails = true;
  EXPECT_EQ(run("<a href=mailto:me@example.org>Me</a><a href=\"MAILTO:You@x.org\">"), Offers{});
  EXPECT_EQ(emails, (std::vector<std::string>{"mailto:me@example.org", "MAILTO:You@x.org"}));
}

// The td and a tags give one offer each, so the a tag with both href and background does not give
// two. A background value keeps its fragment, yet on the start page at the host root the same td
// tag offers nothing.
TEST_F(PageLinks, BackgroundImagesComeFirstWhenWanted) {
  settings.backgroundImages = true;
  EXPECT_EQ(run("<body background=bg.gif>"), Offers{"http://www.example.org/dir/bg.gif | http://www.example.org/dir/bg.gif"});
  EXPECT_EQ(run("<td background=x.gif><a href=a.htm background=b.gif>").size(), 2u);
  EXPECT_EQ(run("<td background=bg.gif#x>"), Offers{"http://www.example.org/dir/bg.gif#x | http://www.example.org/dir/bg.gif#x"});
  EXPECT_EQ(run("<td background=bg.gif#x>", "http://www.example.org/", PageOrigin::StartPage), Offers{});
}

TEST_F(PageLinks, StartPageDifferences) {
  settings.autoSub = false;  // the start address names a file although it looks like a folder
  // On the start page a rooted link is stored with its ".." kept. With autoSub off, "dir" counts
  // as a file, so x.htm resolves against the host root.
  EXPECT_EQ(run("<a href=/a/../b.htm>", "http://www.example.org/dir", PageOrigin::StartPage),
            Offers{"http://www.example.org/a/../b.htm | http://www.example.org/a/../b.htm"});
  EXPECT_EQ(run("<a href=x.htm>", "http://www.example.org/dir", PageOrigin::StartPage),
            Offers{"http://www.example.org/x.htm | http://www.example.org/x.htm"});
  // Text runs decide the folder from the address itself.
  EXPECT_EQ(run("<script>open(\"x.htm\")</script>", "http://www.example.org/dir", PageOrigin::StartPage),
            Offers{"http://www.example.org/dir/x.htm | http://www.example.org/dir/x.htm"});
  // A streamed page at the same address treats dir as a folder.
  EXPECT_EQ(run("<a href=x.htm>", "http://www.example.org/dir", PageOrigin::Stream),
            Offers{"http://www.example.org/dir/x.htm | http://www.example.org/dir/x.htm"});
  // Earlier runs in this test also called the hook, so the count starts again here.
  hookCalls = 0;
  run("<p><a href=x.htm></p>", "http://www.example.org/", PageOrigin::StartPage);
  // Three tags, <p>, <a> and </p>, give three calls, the closing tag included.
  EXPECT_EQ(hookCalls, 3);
  run("<p><a href=x.htm></p>");
  EXPECT_EQ(hookCalls, 3);  // only the start page's tags call it
}

TEST_F(PageLinks, TextRunsAndCommentsOfferQuotedFileNames) {
  // Only double-quoted names in script text and comments are offered, and a tag written inside a
  // comment still gives its link.
  const Offers popup = {"http://www.example.org/dir/popup.htm | http://www.example.org/dir/popup.htm"};
  EXPECT_EQ(run("<script>window.open(\"popup.htm\",\"w\")</script>"), popup);
  EXPECT_EQ(run("<script>window.open('popup.htm','w')</script>"), Offers{});
  EXPECT_EQ(run("<!-- see \"popup.htm\" -->"), popup);
  EXPECT_EQ(run("<!-- <a href=popup.htm> -->"), popup);
}

}  // namespace
}  // namespace korvex::analysis
