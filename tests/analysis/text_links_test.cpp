/*
 * Tests the plain-text link finders. LooksLikeFileName judges whether a string could name a file,
 * ScanTextForLinks offers double-quoted names found in script or comment text, and
 * ScanStyleSheetText and ScanStyleSheet offer url(...) and @import targets. Each offer is resolved
 * against the given base address and recorded as its tested and stored forms, which are equal in
 * every case here.
 */
#include "analysis/text_links.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

#include <cstdio>
#include <filesystem>

#include "common/file_io.h"
#include "support/recording_offerer.h"

namespace korvex::analysis {
namespace {

using Offers = std::vector<std::string>;
const std::string kPage = "http://www.example.org/dir/index.htm";

Offers scanText(std::string_view text, const std::string& base = kPage) {
  test::RecordingOfferer offerer;
  ScanTextForLinks(text, base, false, offerer);
  return offerer.offers;
}

std::string stored(const std::string& address) { return address + " | " + address; }

TEST(TextLinks, LooksLikeFileName) {
  struct Case { const char* text; bool expected; };
  // The cases pass letter-only extensions in any case, with a query or a trailing slash allowed.
  // Digits in the extension, a.js, x.c, a bare dot and a single letter all fail.
  const Case cases[] = {{"a.gif", true},  {"img/a.jpeg", true}, {"page.html?x=1", true}, {"www.example.org/", true},
                        {"A.GIF", true},  {"1.5", false},       {"a.js", false},         {"x.c", false},
                        {".", false},     {"w", false},         {"a.g1f", false},        {"a.1gif", false}};
  for (const auto& c : cases) EXPECT_EQ(LooksLikeFileName(c.text), c.expected) << c.text;
}

TEST(TextLinks, ScanTextForLinks) {
  struct Case { const char* text; Offers expected; };
  // Quotes are paired in order from the start, and a last unpaired quote is dropped; single quotes
  // never count. A doubled backslash becomes a slash. A name holding a space, brackets, a pipe, a
  // caret, a backtick, a tab or a line break gives nothing.
  const Case cases[] = {
      {"window.open(\"popup.htm\",\"w\")", {stored("http://www.example.org/dir/popup.htm")}},
      {"window.open('popup.htm')", {}},
      {"one \"quote.htm only", {}},
      {"\"a.htm\" x \"b.htm\" \"c.htm", {stored("http://www.example.org/dir/a.htm"), stored("http://www.example.org/dir/b.htm")}},
      {"x=\"a\" + \"b.htm\"", {stored("http://www.example.org/dir/b.htm")}},  // the pairs are "a" and "b.htm"
      {"\"img\\\\pic.gif\"", {stored("http://www.example.org/dir/img/pic.gif")}},
      // Texts no address can be are code, not links.
      {"\"my page.htm\"", {}},
      {"x=\"/de/\"+location.href+\".htm\"", {}},
      {"\"!(%{HTTP_REFERER}-strmatch.x)\"", {}},
      {"\"a<b>.htm\" \"a|b.htm\" \"a^b.htm\" \"a`b.htm\" \"tab\tx.htm\"", {}},
      {"\"line\nbreak.htm\"", {}},
      {"\"/root.htm\"", {stored("http://www.example.org/root.htm")}},
      {"\"http://www.example.net/x.htm\"", {stored("http://www.example.net/x.htm")}},
      {"\"https://secure.example.org/x.htm\"", {stored("https://secure.example.org/x.htm")}},
      {"\"ftp://ftp.example.org/x.htm\"", {}},  // another scheme is never offered
  };
  for (const auto& c : cases) EXPECT_EQ(scanText(c.text), c.expected) << c.text;
}

TEST(TextLinks, ScanTextBoundsArePassedOverNotOverrun) {
  // 600 quoted names: only the first 500 pairs (1,000 quotes) are taken.
  std::string many;
  for (int i = 0; i < 600; ++i) many += "\"p" + std::to_string(i) + ".htm\" ";
  Offers offers = scanText(many);
  // kTextCandidateLimit counts the pairs taken, so the last offer is p499.
  ASSERT_EQ(offers.size(), kTextCandidateLimit);
  EXPECT_EQ(offers.back(), stored("http://www.example.org/dir/p499.htm"));

  // A name beyond the first 65,535 characters is not found; one that straddles the
  // limit loses its closing quote.
  std::string longRun(kTextScanChars - 6, ' ');
  // kTextScanChars - 6 spaces plus seven quoted characters put the closing quote at index
  // kTextScanChars, one past the scanned range; ten fewer spaces bring it inside.
  EXPECT_EQ(scanText(longRun + "\"a.htm\""), Offers{});
  EXPECT_EQ(scanText(longRun.substr(10) + "\"a.htm\"").size(), 1u);
}

Offers scanSheet(std::string_view sheet, const std::string& base = "http://www.example.org/css/site.css") {
  test::RecordingOfferer offerer;
  ScanStyleSheetText(sheet, base, offerer);
  return offerer.offers;
}

TEST(TextLinks, ScanStyleSheet) {
  struct Case { const char* sheet; Offers expected; };
  // "url" is found as plain text in any case and read to the next ")", with quotes stripped. The
  // cases show one value per line, with CR, LF and CRLF all ending a line, so the second url on a
  // line is skipped. A reversed or unclosed pair gives nothing, and so does url(data).
  const Case cases[] = {
      {"body { background: url('img/bg.gif') }", {stored("http://www.example.org/css/img/bg.gif")}},
      {"a { background: URL(\"../i/a.png\") }", {stored("http://www.example.org/i/a.png")}},
      {"x { src: url(data) }", {}},
      {"x { a: url(one.gif), url(two.gif) }", {stored("http://www.example.org/css/one.gif")}},
      {"@import url(a.css);\r\n.b{background:url(b.gif)}\r.c{background:url(c.gif)}\n",
       {stored("http://www.example.org/css/a.css"), stored("http://www.example.org/css/b.gif"),
        stored("http://www.example.org/css/c.gif")}},
      {"x { a: url) ( }", {}},
      {"x { a: url(a.gif }", {}},
      {"curl: (b.gif)", {stored("http://www.example.org/css/b.gif")}},  // a plain text search for "url"
      // An imported sheet named by a string.
      {"@import \"basic.css\";\n@import 'print.css' print;\n@import \"\";",
       {stored("http://www.example.org/css/basic.css"), stored("http://www.example.org/css/print.css")}},
  };
  for (const auto& c : cases) EXPECT_EQ(scanSheet(c.sheet), c.expected) << c.sheet;
}

TEST(TextLinks, StyleSheetValuesAreBounded) {
  std::string sheet;
  for (int i = 0; i < 150; ++i) sheet += ".c" + std::to_string(i) + "{background:url(i" + std::to_string(i) + ".gif)}\n";
  // 150 one-line rules, each holding a url, exceed the limit, so exactly kStyleValueLimit offers
  // come out.
  EXPECT_EQ(scanSheet(sheet).size(), kStyleValueLimit);
}

TEST(TextLinks, ScanStyleSheetFile) {
  test::TempFolder dir;
  const std::string path = dir.file("s.css");
  ASSERT_TRUE(writeFileAtomically(path, "p{background:url(p.gif)}\r\n").ok());
  test::RecordingOfferer offerer;
  ASSERT_TRUE(ScanStyleSheet(path, "http://h/s.css", offerer).ok());
  EXPECT_EQ(offerer.offers, Offers{stored("http://h/p.gif")});
  std::filesystem::remove(path);
  // With the file gone, the same call must report an error rather than quietly offer nothing.
  EXPECT_FALSE(ScanStyleSheet(path, "http://h/s.css", offerer).ok());
}

}  // namespace
}  // namespace korvex::analysis
