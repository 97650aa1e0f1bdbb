// Address to mirror path mapping, folder creation and the stored-file lookups; see
// local_paths.h.
#include "model/local_paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "common/file_io.h"
#include "common/web_scheme.h"
#include "model/file_address.h"
#include "model/url_queue.h"

namespace korvex::model {
namespace {

bool isFileNameReplaced(char c) {
  return c == '?' || c == '&' || c == '*' || c == '"' || c == '<' || c == '>' || c == '|' || c == ':';
}

bool isQueryPage(std::string_view path) {
  for (std::string_view marker : {".php?", ".asp?", ".cgi?", ".php3?", ".aspx?", ".pl?"})
    if (path.find(marker) != std::string_view::npos) return true;
  return false;
}

// The type of a query document taken from its path before the query ("css" of
// "a.css?v=2.1"): its stored name gets it again at its end, so that the file opens by its
// type from disk ("a.css_v=2.1.css") and is analysed as what it is. Empty when the path
// has no short extension of letters and digits, or the query holds a "/".
std::string_view typeBeforeQuery(std::string_view text) {
  const std::size_t question = text.find('?');
  if (question == std::string_view::npos) return {};
  if (text.find('/', question) != std::string_view::npos) return {};
  std::string_view name = text.substr(0, question);
  name = name.substr(name.rfind('/') + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string_view type = name.substr(dot + 1);
  if (type.empty() || type.size() > 5) return {};
  for (char c : type)
    if (!std::isalnum(static_cast<unsigned char>(c))) return {};
  return type;
}

bool endsWithTypeIgnoreCase(std::string_view text, std::string_view type) {
  if (text.size() < type.size() + 1 || text[text.size() - type.size() - 1] != '.') return false;
  std::string_view tail = text.substr(text.size() - type.size());
  return std::equal(tail.begin(), tail.end(), type.begin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

bool isServerScriptType(std::string_view type) {
  std::string lowered(type);
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (std::string_view script : {"php", "asp", "cgi", "php3", "aspx", "pl"})
    if (lowered == script) return true;
  return false;
}

bool isDotsOnly(std::string_view piece) {
  return !piece.empty() && std::all_of(piece.begin(), piece.end(), [](char c) { return c == '.'; });
}

std::string joinToFolder(std::string_view projectFolder, std::string_view relative) {
  std::string full(projectFolder);
  full.push_back(kPathSeparator);
  full.append(relative);
  return full;
}

Error refusal(std::string_view address) {
  return makeError(ErrorCode::Refused, "The address has no place inside the project folder", std::string(address));
}

}  // namespace

std::string ToLocalPath(std::string_view address, bool appendName) {
  // Both schemes of a host share its folder. Only the all-lower and all-upper spellings
  // are dropped: an address of other spelling comes from no resolver.
  std::string text;
  std::size_t scheme = 0;
  for (std::string_view known : {"http://", "HTTP://", "https://", "HTTPS://"})
    if (address.substr(0, known.size()) == known) scheme = known.size();
  text.append(address.substr(scheme));
  if (appendName) text.append(kFolderFileName);
  bool queryPage = isQueryPage(text);
  const std::string type(typeBeforeQuery(text));
  for (char& c : text)
    if (isFileNameReplaced(c)) c = '_';
  if (queryPage) {
    text.append(".html");
  } else if (isServerScriptType(type)) {
    text.append(".html");  // a script's answer is a page, whatever the case of its name
  } else if (!type.empty() && !endsWithTypeIgnoreCase(text, type)) {
    text.push_back('.');
    text.append(type);
  }
  return text;
}

bool IsContainedPath(std::string_view relativePath) {
  if (relativePath.empty() || relativePath.find('\0') != std::string_view::npos) return false;
  if (std::count(relativePath.begin(), relativePath.end(), '/') > static_cast<std::ptrdiff_t>(kMaxPathSeparators))
    return false;
  std::size_t firstSlash = relativePath.find('/');
  if (firstSlash == std::string_view::npos) return false;  // a file beside the project file
  std::string_view host = relativePath.substr(0, firstSlash);
  if (host.empty() || isDotsOnly(host)) return false;

  std::size_t lastSlash = relativePath.rfind('/');
  std::string_view name = relativePath.substr(lastSlash + 1);
  if (name == "." || name == "..") return false;

  // Depth below the host folder, walked as the file system resolves the pieces.
  std::size_t depth = 0;
  std::size_t start = firstSlash + 1;
  while (start <= relativePath.size()) {
    std::size_t end = relativePath.find('/', start);
    if (end == std::string_view::npos) end = relativePath.size();
    std::string_view piece = relativePath.substr(start, end - start);
    if (piece == "..") {
      if (depth == 0) return false;
      --depth;
    } else if (!piece.empty() && piece != ".") {
      ++depth;
    }
    start = end + 1;
  }
  return true;
}

Result<std::string> StoredFilePath(std::string_view projectFolder, std::string_view address) {
  std::string relative = ToLocalPath(ToFileAddress(address), false);
  if (projectFolder.empty() || !IsContainedPath(relative)) return refusal(address);
  return joinToFolder(projectFolder, relative);
}

Status EnsureLocalFolders(std::string_view projectFolder, std::string_view relativePath) {
  if (projectFolder.empty() || !IsContainedPath(relativePath)) return refusal(relativePath);
  // Most documents go into a folder made for an earlier one: one look at the deepest
  // folder then spares a look at every level above it.
  const std::size_t last = relativePath.rfind('/');
  if (last != std::string_view::npos && folderExists(joinToFolder(projectFolder, relativePath.substr(0, last))))
    return Status::success();
  for (std::size_t slash = relativePath.find('/'); slash != std::string_view::npos;
       slash = relativePath.find('/', slash + 1)) {
    std::string folder = joinToFolder(projectFolder, relativePath.substr(0, slash));
    if (!folderExists(folder)) ::mkdir(folder.c_str(), 0755);  // failures show when the file is written
  }
  return Status::success();
}

namespace {

bool isOnDiskUnderScheme(const model::UrlQueue& queue, std::string_view address) {
  if (queue.onDiskContains(address)) return true;
  if (address.back() == '/' && queue.onDiskContains(address.substr(0, address.size() - 1))) return true;
  std::string withSlash(address);
  withSlash.push_back('/');
  return queue.onDiskContains(withSlash);
}

}  // namespace

bool IsOnDisk(const model::UrlQueue& queue, std::string_view address) {
  if (address.empty() || address == "/") {
    // These two can match an empty entry, which the index does not hold: walk the list.
    auto entries = queue.onDiskList();
    return std::any_of(entries.begin(), entries.end(), [&](const std::string& e) {
      return e == address || e + "/" == address || e == std::string(address) + "/";
    });
  }
  if (isOnDiskUnderScheme(queue, address)) return true;
  // The document stored under the other scheme is the same file of the host folder.
  const std::string other = OtherSchemeForm(address);
  return !other.empty() && isOnDiskUnderScheme(queue, other);
}

Result<std::string> LocalFilePath(std::string_view projectFolder, std::string_view address) {
  std::string r = ToLocalPath(address, false);
  if (r.find('/') == std::string::npos) r.push_back('/');
  std::string relative;
  std::size_t lastSlash = r.rfind('/');
  if (lastSlash + 1 == r.size()) {
    relative = r;  // folder r less its "/", then "/" and the folder file's name
  } else if (r.find('.', lastSlash + 1) != std::string::npos) {
    relative = r;  // folder before the last "/", the last segment as name
  } else {
    relative = r + "/";
  }
  if (relative.back() == '/') relative.append(kFolderFileName);
  if (projectFolder.empty() || !IsContainedPath(relative)) return refusal(address);
  return joinToFolder(projectFolder, relative);
}

bool LocalFileExists(std::string_view projectFolder, std::string_view address) {
  if (ToLocalPath(address, false).empty()) return false;
  auto path = LocalFilePath(projectFolder, address);
  return path.ok() && fileExists(*path);
}

std::int64_t LocalFileSize(const std::string& fullPath) {
  int fd = ::open(fullPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);  // a FIFO must not block
  if (fd < 0) return -1;
  struct stat st{};
  std::int64_t size = -1;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) size = static_cast<std::int64_t>(st.st_size);
  ::close(fd);
  return size;
}

std::int64_t StoredFileSize(std::string_view projectFolder, const model::UrlQueue& queue, std::string_view address) {
  if (!IsOnDisk(queue, address)) return 0;
  auto path = LocalFilePath(projectFolder, address);
  if (!path.ok()) return 0;
  return std::max<std::int64_t>(LocalFileSize(*path), 0);
}

}  // namespace korvex::model
