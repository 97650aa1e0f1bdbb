// TCDSParser: cuts a page into tags and text runs. The page is held in memory and every
// piece is handed out as a view of it; a copy is made only when a piece spans a line
// break (CR and LF never belong to a piece) or a parameter needs rewriting.
#include "analysis/html_tokenizer.h"

#include <array>
#include <cstring>
#include <vector>

#include "common/file_io.h"

namespace korvex::analysis {
namespace {

enum ByteClass : unsigned char { kPlain = 0, kQuote, kOpen, kClose, kDropped };

constexpr std::array<unsigned char, 256> makeByteClasses() {
  std::array<unsigned char, 256> classes{};
  classes['"'] = kQuote;
  classes['<'] = kOpen;
  classes['>'] = kClose;
  classes['\r'] = kDropped;
  classes['\n'] = kDropped;
  return classes;
}
constexpr std::array<unsigned char, 256> kByteClasses = makeByteClasses();

bool isSeparator(char c) { return c == ' ' || c == '<' || c == '>'; }

// Working storage of one parse, reused from piece to piece so that a page costs a few
// allocations, not one per tag.
class PieceCutter {
 public:
  PieceCutter(TCDSParser& parser, std::string_view page) : m_parser(parser), m_page(page) {}

  void run() {
    const auto* bytes = reinterpret_cast<const unsigned char*>(m_page.data());
    const std::size_t size = m_page.size();
    std::size_t start = 0;    // where the current buffer began in the page
    std::size_t dropped = 0;  // CR and LF bytes inside [start, i): not part of the buffer
    bool quoted = false;
    for (std::size_t i = 0; i < size; ++i) {
      // Most bytes only lengthen the buffer: skip them in a tight loop.
      while (kByteClasses[bytes[i]] == kPlain) {
        if (++i == size) return;  // text after the last ">" is never reported
      }
      switch (kByteClasses[bytes[i]]) {
        case kQuote:
          quoted = !quoted;
          break;
        case kDropped:
          ++dropped;
          break;
        case kOpen:
          if (!quoted) {
            if (i - start > dropped) emitText(piece(start, i, dropped));
            start = i;
            dropped = 0;
          }
          break;
        case kClose:
          quoted = false;  // a ">" always closes, also inside quotes
          endTag(piece(start, i + 1, dropped));
          start = i + 1;
          dropped = 0;
          break;
        default:
          break;
      }
    }
  }

 private:
  // The buffer as the byte-at-a-time reading would have built it: the page's bytes from
  // `begin` to `end` without CR and LF.
  std::string_view piece(std::size_t begin, std::size_t end, std::size_t dropped) {
    std::string_view span = m_page.substr(begin, end - begin);
    if (dropped == 0) return span;
    m_joined.clear();
    m_joined.reserve(span.size());
    for (char c : span)
      if (c != '\r' && c != '\n') m_joined.push_back(c);
    return m_joined;
  }

  void emitText(std::string_view text) {
    if (m_parser.OnText) m_parser.OnText(m_parser, text);
  }

  // `buffer` ends with the ">" that closed it.
  void endTag(std::string_view buffer) {
    std::size_t nameEnd = buffer.find(' ');
    if (nameEnd == std::string_view::npos) nameEnd = buffer.size() - 1;
    std::string_view name = nameEnd >= 1 ? buffer.substr(1, nameEnd - 1) : std::string_view{};
    if (!name.empty() && name.front() == '!') {
      emitText(buffer);
      return;
    }
    if (!m_parser.OnTag) return;
    splitParameters(buffer);
    m_parser.OnTag(m_parser, name, std::span<const std::string_view>(m_params));
  }

  // Parameters are cut at spaces, "<" and ">" outside double quotes. A parameter is only
  // taken when such a separator follows it, so text after an unclosed quote is lost.
  void splitParameters(std::string_view buffer) {
    m_params.clear();
    m_rewritten.clear();
    // Every rewritten parameter is no longer than its source, so this one reservation
    // keeps the views handed out below valid.
    m_rewritten.reserve(buffer.size());
    bool quoted = false;
    std::size_t paramStart = 0;
    for (std::size_t i = 0; i < buffer.size(); ++i) {
      const char c = buffer[i];
      if (c == '"') {
        quoted = !quoted;
      } else if (!quoted && isSeparator(c)) {
        if (i > paramStart) m_params.push_back(finishParameter(buffer.substr(paramStart, i - paramStart)));
        paramStart = i + 1;
      }
    }
  }

  // Lower-cases the part before the first "=" and removes every double quote and
  // apostrophe. Parameters that need neither are handed out as they stand.
  std::string_view finishParameter(std::string_view param) {
    const std::size_t equals = param.find('=');
    const std::size_t nameLength = equals == std::string_view::npos ? param.size() : equals;
    bool needsRewrite = false;
    for (std::size_t i = 0; i < param.size() && !needsRewrite; ++i) {
      const char c = param[i];
      needsRewrite = c == '"' || c == '\'' || (i < nameLength && c >= 'A' && c <= 'Z');
    }
    if (!needsRewrite) return param;
    const std::size_t begin = m_rewritten.size();
    for (std::size_t i = 0; i < param.size(); ++i) {
      char c = param[i];
      if (c == '"' || c == '\'') continue;
      if (i < nameLength && c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
      m_rewritten.push_back(c);
    }
    return std::string_view(m_rewritten).substr(begin);
  }

  TCDSParser& m_parser;
  std::string_view m_page;
  std::string m_joined;
  std::string m_rewritten;
  std::vector<std::string_view> m_params;
};

}  // namespace

void TCDSParser::Parse(std::string_view page) {
  if (page.empty()) return;
  PieceCutter(*this, page).run();
}

Status TCDSParser::ParseFile(const std::string& path) {
  auto content = readWholeFile(path);
  if (!content) return content.error();
  Parse(*content);
  return Status::success();
}

}  // namespace korvex::analysis
