// A link checker for localised mirrors.
#include "support/link_checker.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace korvex::test {

namespace {

namespace fs = std::filesystem;

std::string lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// rfind starting at position 0 can only match at the start.
bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The values of href= and src= attributes: the word must start an attribute (after a
// space, a quote or the tag's name), "=" may have spaces around it.
std::vector<std::string> attributeValues(const std::string& text) {
  std::vector<std::string> values;
  std::string low = lower(text);
  for (const std::string word : {"href", "src"}) {
    // Searching again from at + 1 finds every occurrence, including ones that follow closely.
    for (std::size_t at = low.find(word); at != std::string::npos; at = low.find(word, at + 1)) {
      // The character before the word must be a space or a quote, so "data-src" and "xhref" are
      // skipped, and so is a word at position 0.
      if (at == 0 || !(isSpace(low[at - 1]) || low[at - 1] == '"' || low[at - 1] == '\'')) continue;
      std::size_t i = at + word.size();
      while (i < text.size() && isSpace(text[i])) ++i;
      // A word with no "=" after it, such as "href" in plain text, is not an attribute.
      if (i >= text.size() || text[i] != '=') continue;
      ++i;
      while (i < text.size() && isSpace(text[i])) ++i;
      if (i >= text.size()) continue;
      // A quoted value runs to the next matching quote; a value whose quote is never closed is
      // dropped.
      if (text[i] == '"' || text[i] == '\'') {
        std::size_t close = text.find(text[i], i + 1);
        if (close == std::string::npos) continue;
        values.push_back(text.substr(i + 1, close - i - 1));
      } else {
        std::size_t end = i;
        while (end < text.size() && !isSpace(text[end]) && text[end] != '>') ++end;
        values.push_back(text.substr(i, end - i));
      }
    }
  }
  return values;
}

bool isInside(const fs::path& path, const fs::path& root) {
  auto rel = path.lexically_relative(root);
  // lexically_relative returns an empty path when the two paths cannot be related (for example one
  // relative and one absolute), so such a path counts as outside; a leading ".." means above the
  // root.
  return !rel.empty() && *rel.begin() != "..";
}

}  // namespace

std::string LinkCheckReport::describe() const {
  std::ostringstream out;
  out << "pages " << pages << ", links " << links << ", local " << localLinks << " (broken " << brokenLocal
      << "), still at the start site " << startSiteLinks << ", external " << externalLinks << ", other "
      << otherLinks << "\n";
  for (const auto& f : faults) out << "  " << f.page << ": " << f.link << " -- " << f.reason << "\n";
  return out.str();
}

LinkCheckReport CheckMirrorLinks(const std::string& mirrorRoot, const std::vector<std::string>& pages,
                                 const std::vector<std::string>& startHosts) {
  LinkCheckReport report;
  const fs::path root = fs::path(mirrorRoot).lexically_normal();
  for (const auto& page : pages) {
    std::ifstream in(page, std::ios::binary);
    // An unreadable page is recorded as a fault but not counted in pages.
    if (!in) {
      report.faults.push_back({page, "", "page cannot be read"});
      continue;
    }
    ++report.pages;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const std::string& value : attributeValues(text)) {
      ++report.links;
      std::string low = lower(value);
      // An empty value is counted as other, not as local.
      if (value.empty() || value[0] == '#' || startsWith(low, "mailto:") || startsWith(low, "javascript:")) {
        ++report.otherLinks;
        continue;
      }
      if (startsWith(low, "http://") || startsWith(low, "https://") || startsWith(low, "//")) {
        std::string rest = low.substr(low.find("//") + 2);
        std::string host = rest.substr(0, rest.find_first_of("/?#"));
        bool startSite = false;
        for (const auto& h : startHosts) startSite = startSite || host == lower(h);
        if (startSite) {
          ++report.startSiteLinks;
          report.faults.push_back({page, value, "still points at the start site"});
        } else {
          ++report.externalLinks;
        }
        continue;
      }
      // These schemes are counted as external with no start-site check.
      if (startsWith(low, "ftp:") || startsWith(low, "news:")) {
        ++report.externalLinks;
        continue;
      }
      ++report.localLinks;
      // The fragment is dropped, but a query stays part of the file name that is looked up.
      std::string target = value.substr(0, value.find('#'));
      fs::path file;
      if (startsWith(low, "file://"))
        file = fs::path(target.substr(7));
      else if (!target.empty() && target[0] == '/')
        file = fs::path(target);  // a rooted link on disk names the file system's root
      else
        file = fs::path(page).parent_path() / target;
      // Normalising first resolves ".." segments before the inside check.
      file = file.lexically_normal();
      std::error_code ec;
      if (!isInside(file, root)) {
        ++report.brokenLocal;
        report.faults.push_back({page, value, "leads outside the mirror"});
      } else if (!fs::is_regular_file(file, ec)) {
        ++report.brokenLocal;
        report.faults.push_back({page, value, "no such file: " + file.string()});
      }
    }
  }
  return report;
}

}  // namespace korvex::test
