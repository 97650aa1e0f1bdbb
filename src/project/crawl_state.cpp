#include "project/crawl_state.h"

#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "common/file_io.h"
#include "common/text.h"

namespace korvex::project {
namespace {

constexpr char kNumero = '\xB9';  // the numero sign of Windows-1251
constexpr int kLinesPerMessagePump = 1000;

// Walks the lines of a text without copying it; past the end every line reads empty.
class LineCursor {
 public:
  explicit LineCursor(std::string_view text) : m_text(text) {}
  std::string_view next() {
    if (m_pos >= m_text.size()) return {};
    // Two memchr scans (LF, then a CR before it) are far faster than find_first_of.
    const char* begin = m_text.data() + m_pos;
    std::size_t rest = m_text.size() - m_pos;
    // The next LF is remembered, so a file of lone CR line ends is not rescanned per line.
    if (!m_lfKnown || m_nextLf < m_pos) {
      m_lfKnown = true;
      const void* lf = std::memchr(begin, '\n', rest);
      m_nextLf = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - m_text.data()) : m_text.size();
    }
    std::size_t end = m_nextLf;
    if (const void* cr = std::memchr(begin, '\r', end - m_pos))
      end = static_cast<std::size_t>(static_cast<const char*>(cr) - m_text.data());
    std::string_view line = m_text.substr(m_pos, end - m_pos);
    m_pos = end;
    if (m_pos < m_text.size() && m_text[m_pos] == '\r') ++m_pos;
    if (m_pos < m_text.size() && m_text[m_pos] == '\n') ++m_pos;
    return line;
  }
  void skip() { next(); }

 private:
  std::string_view m_text;
  std::size_t m_pos = 0;
  std::size_t m_nextLf = 0;
  bool m_lfKnown = false;
};

Result<std::int64_t> readCount(LineCursor& cursor, const std::string& path, const char* what) {
  std::string_view value = valueAfterEquals(cursor.next());
  auto number = parseDecimal(value);
  if (!number)
    return makeError(ErrorCode::Conversion,
                     std::string("The crawl state file is damaged: '") + std::string(value) +
                         "' is not a valid number (" + what + ")",
                     path);
  return *number;
}

model::UrlStatus readMark(std::string_view value, bool updateLinks) {
  if (value.empty()) return model::kNoMark;
  switch (value[0]) {
    case '#': return model::kDone;
    case '!':
    case '.': return model::kWaiting;
    case '-':
    case 't':
    case 'r':
    case 's': return updateLinks ? model::kWaiting : value[0];
    default: return model::kNoMark;
  }
}

void appendNumbered(std::string& out, std::size_t number, std::string_view value) {
  out.push_back(kNumero);
  out.append(std::to_string(number));
  out.push_back('=');
  out.append(value);
  out.append(kCrLf);
}

// A mark as written: one character, or nothing for an empty mark.
std::string_view markText(const char& mark) {
  return mark == model::kNoMark ? std::string_view() : std::string_view(&mark, 1);
}

void appendTail(std::string& out, std::int64_t bytesTotal) {
  out.append("[Byte In]\r\nByte=").append(std::to_string(bytesTotal)).append("\r\n[Replace files]\r\nRazm=0\r\n");
}

// The redirections met so far (an address, the address it redirected to), after the
// tail, so that a later run or localisation still points links to a redirecting address
// at its target's file. Written only when there are some: a state without redirections
// reads as it always did, and a reader that stops at the tail never sees them.
constexpr std::string_view kRedirectsSection = "[Redirects]";

void appendRedirects(std::string& out, const std::vector<std::pair<std::string, std::string>>& redirects) {
  std::set<std::pair<std::string, std::string>> seen;
  std::vector<const std::pair<std::string, std::string>*> unique;
  for (const auto& redirect : redirects)
    if (seen.insert(redirect).second) unique.push_back(&redirect);
  if (unique.empty()) return;
  out.append(kRedirectsSection).append(kCrLf).append("Razm=").append(std::to_string(unique.size())).append(kCrLf);
  std::size_t n = 0;
  for (const auto* redirect : unique) {
    ++n;
    out.append("from").append(std::to_string(n)).append("=").append(redirect->first).append(kCrLf);
    out.append("to").append(std::to_string(n)).append("=").append(redirect->second).append(kCrLf);
  }
}

// Reads the redirections after the tail, when the file has them.
Status readRedirects(LineCursor& cursor, model::UrlQueue& queue, const std::string& path) {
  cursor.skip();  // [Replace files]
  cursor.skip();  // Razm=0
  if (cursor.next() != kRedirectsSection) return Status::success();
  auto count = readCount(cursor, path, "redirections");
  if (!count) return count.error();
  if (*count < 0 || *count > model::kQueueCapacity)
    return makeError(ErrorCode::Format, "The crawl state file holds more redirections than a queue can hold", path);
  for (std::int64_t i = 0; i < *count; ++i) {
    const std::string_view from = valueAfterEquals(cursor.next());
    const std::string_view to = valueAfterEquals(cursor.next());
    if (!from.empty() && !to.empty()) queue.recordRedirect(from, to);
  }
  return Status::success();
}

}  // namespace

Status ReadCrawlState(const std::string& path, model::UrlQueue& queue, const CrawlStateReadOptions& options) {
  auto content = readWholeFile(path);
  if (!content) return content.error();
  queue.reset();
  LineCursor cursor(*content);
  UserInterface* ui = options.ui;

  cursor.skip();
  auto filesDone = readCount(cursor, path, "downloaded files");
  if (!filesDone) return filesDone.error();
  if (*filesDone < 0 || *filesDone > model::kOnDiskCapacity)
    return makeError(ErrorCode::Format, "The crawl state file lists more downloaded files than a project can hold", path);

  std::vector<std::string> onDisk(static_cast<std::size_t>(*filesDone));
  int lastPercent = -1;
  for (std::int64_t k = 0; k < *filesDone; ++k) {
    std::string address(valueAfterEquals(cursor.next()));
    if (!options.storedFileExists || options.storedFileExists(address)) {
      if (options.listDownloadedFile) options.listDownloadedFile(address);
      onDisk[static_cast<std::size_t>(k)] = std::move(address);
    }
    if (ui) {
      int percent = static_cast<int>((k + 1) * 100 / *filesDone);
      if (percent != lastPercent) ui->setProgress(lastPercent = percent);
    }
  }
  if (ui && lastPercent >= 0) ui->setProgress(-1);
  queue.setOnDisk(std::move(onDisk));

  cursor.skip();
  auto count = readCount(cursor, path, "queue length");
  if (!count) return count.error();
  if (*count < 0 || *count > model::kQueueCapacity)
    return makeError(ErrorCode::Format, "The crawl state file holds more addresses than a queue can hold", path);

  std::string marks(static_cast<std::size_t>(*count), model::kNoMark);
  for (std::int64_t i = 0; i < *count; ++i) {
    marks[static_cast<std::size_t>(i)] = readMark(valueAfterEquals(cursor.next()), options.updateLinks);
    if (ui && i % kLinesPerMessagePump == 0) ui->processPendingMessages();
  }
  if (options.updateFiles)
    for (char& m : marks)
      if (m == model::kDone) m = model::kWaiting;

  cursor.skip();
  queue.reserve(static_cast<std::int32_t>(*count));
  for (std::int64_t i = 0; i < *count; ++i) {
    if (!queue.appendRaw(valueAfterEquals(cursor.next()), marks[static_cast<std::size_t>(i)]))
      return makeError(ErrorCode::Format, "The queue is full", path);
    if (ui && i % kLinesPerMessagePump == 0) ui->processPendingMessages();
  }

  cursor.skip();
  auto bytes = readCount(cursor, path, "byte counter");
  if (!bytes) return bytes.error();
  auto counters = queue.counters();
  counters.bytesTotal = *bytes;
  queue.setCounters(counters);
  return readRedirects(cursor, queue, path);
}

Status WriteCrawlState(const std::string& path, model::UrlQueue& queue, bool removeDuplicates, UserInterface* ui) {
  std::string text = queue.withLock([&] {
    if (removeDuplicates) queue.removeDuplicates();
    auto onDisk = queue.onDiskList();
    auto counters = queue.counters();
    std::int32_t count = queue.count();

    std::string out;
    out.reserve(static_cast<std::size_t>(count) * 64 + onDisk.size() * 64 + 256);
    std::size_t listed = 0;
    std::size_t limit = std::min<std::size_t>(onDisk.size(), static_cast<std::size_t>(counters.filesDone));
    for (std::size_t k = 0; k < limit; ++k)
      if (!onDisk[k].empty()) ++listed;
    out.append("[OnDisk]\r\nKol URLs=").append(std::to_string(listed)).append(kCrLf);
    std::size_t n = 0;
    for (std::size_t k = 0; k < limit; ++k)
      if (!onDisk[k].empty()) out.append("url").append(std::to_string(++n)).append("=").append(onDisk[k]).append(kCrLf);

    std::size_t written = 0;
    queue.forEachEntry([&](std::int32_t, std::string_view address, char) { written += !address.empty(); });
    out.append("[Turn INF]\r\nRazm=").append(std::to_string(written)).append(kCrLf);
    n = 0;
    queue.forEachEntry([&](std::int32_t, std::string_view address, char mark) {
      if (!address.empty()) appendNumbered(out, ++n, markText(mark));
    });
    out.append("[Turn]\r\n");
    n = 0;
    queue.forEachEntry([&](std::int32_t, std::string_view address, char) {
      if (!address.empty()) appendNumbered(out, ++n, address);
    });
    appendTail(out, counters.bytesTotal);
    appendRedirects(out, queue.redirects());
    return out;
  });
  if (ui) ui->processPendingMessages();
  return writeFileAtomically(path, text);
}

Status RewriteCrawlState(const std::string& path, const model::UrlQueue& queue, UserInterface* ui) {
  std::string text = queue.withLock([&] {
    auto onDisk = queue.onDiskList();
    std::int32_t count = queue.count();
    std::string out;
    out.reserve(static_cast<std::size_t>(count) * 64 + onDisk.size() * 64 + 256);
    std::size_t listed = 0;
    for (const auto& a : onDisk)
      if (!a.empty()) ++listed;
    out.append("[OnDisk]\r\nKol URLs=").append(std::to_string(listed)).append(kCrLf);
    std::size_t n = 0;
    for (const auto& a : onDisk)
      if (!a.empty()) out.append("url").append(std::to_string(++n)).append("=").append(a).append(kCrLf);
    out.append("[Turn INF]\r\nRazm=").append(std::to_string(count)).append(kCrLf);
    queue.forEachEntry([&](std::int32_t i, std::string_view, char mark) {
      appendNumbered(out, static_cast<std::size_t>(i) + 1, markText(mark));
    });
    out.append("[Turn]\r\n");
    queue.forEachEntry([&](std::int32_t i, std::string_view address, char) {
      appendNumbered(out, static_cast<std::size_t>(i) + 1, address);
    });
    appendTail(out, queue.counters().bytesTotal);
    appendRedirects(out, queue.redirects());
    return out;
  });
  if (ui) ui->processPendingMessages();
  return writeFileAtomically(path, text);
}

std::string cleanEmail(std::string email) {
  if (auto at = email.find("mailto:="); at != std::string::npos) email.erase(at, 8);
  if (auto at = email.find("mailto:"); at != std::string::npos) email.erase(at, 7);
  if (auto cut = email.find_first_of(" ?"); cut != std::string::npos) email.erase(cut);
  return email;
}

Status WriteEmailFile(const std::string& path, model::UrlQueue& queue) {
  auto emails = queue.emails();
  std::unordered_set<std::string> seen;
  for (auto& e : emails) {
    if (e.empty()) continue;
    if (!seen.insert(e).second) e.clear();
  }
  queue.setEmails(emails);
  LineWriter w;
  for (const auto& e : emails) {
    if (e.empty()) continue;
    std::string cleaned = cleanEmail(e);
    if (!cleaned.empty()) w.line(cleaned);
  }
  return writeFileAtomically(path, w.text());
}

Status WriteBackups(const std::string& projectPath, const std::string& crawlStatePath) {
  if (auto s = copyFile(projectPath, projectPath + ".bak"); !s) return s;
  if (fileExists(crawlStatePath)) return copyFile(crawlStatePath, crawlStatePath + ".bak");
  return Status::success();
}

}  // namespace korvex::project
