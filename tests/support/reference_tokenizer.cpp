// The plain byte-at-a-time reading of the tokenizer rules, and a recorder of the real one.
#include "support/reference_tokenizer.h"

#include "analysis/html_tokenizer.h"

namespace korvex::test {
namespace {

// For name "a" and parameters "href=x" and "id=1" this gives "T[a|href=x;id=1]"; with no
// parameters it gives "T[a|]".
std::string renderTag(std::string_view name, const std::vector<std::string>& params) {
  std::string out = "T[";
  out.append(name);
  out.push_back('|');
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (i) out.push_back(';');
    out += params[i];
  }
  out.push_back(']');
  return out;
}

std::string renderText(std::string_view text) { return "X[" + std::string(text) + "]"; }

// Lower-cases only the part before the first "=" (all of it when there is none), then drops every
// single and double quote: "HREF='A.htm'" becomes "href=A.htm".
std::string finish(const std::string& param) {
  std::string out;
  const std::size_t equals = param.find('=');
  for (std::size_t i = 0; i < param.size(); ++i) {
    char c = param[i];
    if (equals == std::string::npos || i < equals)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    out.push_back(c);
  }
  std::string clean;
  for (char c : out)
    if (c != '"' && c != '\'') clean.push_back(c);
  return clean;
}

// A tag's text ending in a quote character, "/" and ">" closes itself: that "/" cuts as a
// blank does.
bool isSelfClosingSlash(const std::string& text, std::size_t i) {
  const std::size_t n = text.size();
  return i + 2 == n && n >= 3 && text[n - 1] == '>' && text[n - 2] == '/' && (text[n - 3] == '"' || text[n - 3] == '\'');
}

std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> list;
  std::string current;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Only double quotes toggle quoting, so a blank inside single quotes still splits. The whole
    // tag text is split, so the first entry is the tag name itself, lower-cased by finish.
    if (c == '"') quoted = !quoted;
    if ((c == ' ' || c == '<' || c == '>' || isSelfClosingSlash(text, i)) && !quoted) {
      // Empty pieces from runs of blanks are skipped, and text after the last cut character is
      // never added.
      if (!current.empty()) list.push_back(finish(current));
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  return list;
}

}  // namespace

std::vector<std::string> referenceTokenize(std::string_view page) {
  std::vector<std::string> events;
  std::string buffer;
  bool quoted = false;
  for (char c : page) {
    // Quotes are tracked in text as well, so a "<" inside double quotes in text does not start a
    // tag.
    if (c == '"') quoted = !quoted;
    if (c == '<' && !quoted) {
      if (!buffer.empty()) events.push_back(renderText(buffer));
      buffer.clear();
    }
    // Line breaks are dropped from text and tags alike. Every other byte is kept, including the
    // "<" that opens a tag.
    if (c != '\r' && c != '\n') buffer.push_back(c);
    // Any ">" ends a tag event, even one without a "<" before it: "a>" gives an empty name and
    // renders "T[|a]".
    if (c == '>') {
      quoted = false;
      std::size_t end = buffer.find(' ');
      if (end == std::string::npos) end = buffer.find('>');
      // The name runs from the second byte to the first blank, or to the ">" when there is no
      // blank. A buffer of only ">" gives an empty name.
      std::string name = end >= 1 ? buffer.substr(1, end - 1) : std::string();
      // Tags whose name starts with "!" are reported as text, brackets included.
      if (!name.empty() && name[0] == '!')
        events.push_back(renderText(buffer));
      else
        events.push_back(renderTag(name, split(buffer)));
      buffer.clear();
    }
  }
  // Text left after the last ">" is never emitted.
  return events;
}

// Each parameter view is copied into a string, so the real tokenizer's events render exactly like
// referenceTokenize's.
std::vector<std::string> tokenizeToEvents(std::string_view page) {
  std::vector<std::string> events;
  analysis::TCDSParser parser;
  parser.OnTag = [&](analysis::TCDSParser&, std::string_view name, std::span<const std::string_view> params) {
    std::vector<std::string> copies(params.begin(), params.end());
    events.push_back(renderTag(name, copies));
  };
  parser.OnText = [&](analysis::TCDSParser&, std::string_view text) { events.push_back(renderText(text)); };
  parser.Parse(page);
  return events;
}

}  // namespace korvex::test
