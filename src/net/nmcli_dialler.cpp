// NetworkManager as the dial-up layer; see nmcli_dialler.h.
#include "net/nmcli_dialler.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "common/process_runner.h"

namespace korvex::net {
namespace {

// The kinds of connection a user dials; the others (ethernet, Wi-Fi ...) come up by
// themselves and are listed only on request.
constexpr std::string_view kDialKinds[] = {"gsm", "cdma", "bluetooth", "pppoe", "vpn"};

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

bool contains(const std::string& haystack, std::string_view needle) { return haystack.find(needle) != std::string::npos; }

// Overwrites a secret before its memory is given back.
void scrub(std::string& secret) {
  volatile char* p = secret.data();
  for (std::size_t i = 0; i < secret.size(); ++i) p[i] = 0;
  secret.clear();
}

// A folder of mode 0700 holding one file of mode 0600; both removed when it ends.
class PrivatePasswordFile {
 public:
  PrivatePasswordFile() {
    std::string base = std::filesystem::temp_directory_path().string() + "/korvex-dial-XXXXXX";
    if (::mkdtemp(base.data()) != nullptr) m_folder = base;
  }
  ~PrivatePasswordFile() {
    if (!m_path.empty()) ::unlink(m_path.c_str());
    if (!m_folder.empty()) ::rmdir(m_folder.c_str());
  }
  PrivatePasswordFile(const PrivatePasswordFile&) = delete;
  PrivatePasswordFile& operator=(const PrivatePasswordFile&) = delete;

  // Writes `content`; false when the file cannot be made.
  bool write(const std::string& content) {
    if (m_folder.empty()) return false;
    const std::string path = m_folder + "/secrets";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    m_path = path;
    std::size_t done = 0;
    while (done < content.size()) {
      const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return done == content.size();
  }
  const std::string& path() const { return m_path; }

 private:
  std::string m_folder;
  std::string m_path;
};

}  // namespace

std::vector<std::string> splitTerseLine(std::string_view line) {
  std::vector<std::string> fields(1);
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\\' && i + 1 < line.size()) {
      fields.back() += line[++i];
    } else if (c == ':') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

DialResult classifyDialOutput(int exitCode, std::string_view output) {
  // The last line that says what went wrong ("Error: Connection activation failed: ...").
  std::string text;
  std::string rest(output);
  std::size_t start = 0;
  while (start < rest.size()) {
    std::size_t end = rest.find('\n', start);
    if (end == std::string::npos) end = rest.size();
    const std::string line = trimmed(std::string_view(rest).substr(start, end - start));
    if (!line.empty()) text = line;
    start = end + 1;
  }
  if (exitCode == 0) return {DialOutcome::Connected, text};
  const std::string said = lower(output);
  if (exitCode == 8 || contains(said, "networkmanager is not running"))
    return {DialOutcome::Failed, text.empty() ? "NetworkManager is not running" : text};
  if (contains(said, "busy")) return {DialOutcome::Busy, text};
  if (contains(said, "dial tone")) return {DialOutcome::NoDialTone, text};
  if (contains(said, "already")) return {DialOutcome::AlreadyDialling, text};
  if (contains(said, "secrets were required") || contains(said, "no secrets") || contains(said, "no agents"))
    return {DialOutcome::NeedsLogIn, text};
  if (contains(said, "no carrier") || contains(said, "no answer") || contains(said, "timed out") ||
      contains(said, "timeout") || exitCode == 3)
    return {DialOutcome::NoAnswer, text};
  if (contains(said, "ppp") || contains(said, "authentication") || contains(said, "negotiat"))
    return {DialOutcome::NegotiationFailed, text};
  if (contains(said, "no suitable device") || contains(said, "not available") || contains(said, "no device") ||
      contains(said, "modem") || contains(said, "device"))
    return {DialOutcome::PortUnavailable, text};
  return {DialOutcome::Failed, text.empty() ? "nmcli ended with exit code " + std::to_string(exitCode) : text};
}

std::optional<DialProgress> progressOfState(std::string_view state) {
  const std::string said = trimmed(state);
  if (said == "connecting") return DialProgress::Authenticating;
  if (said == "connected (local only)" || said == "connected (site only)") return DialProgress::Registering;
  if (said == "connected") return DialProgress::Registered;
  return std::nullopt;
}

NmcliDialler::NmcliDialler(std::string program, std::chrono::seconds dialWait)
    : m_program(std::move(program)), m_dialWait(dialWait) {}

Result<int> NmcliDialler::run(const std::vector<std::string>& arguments, std::string& output,
                              std::chrono::seconds limit) const {
  std::vector<std::string> argv{m_program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  ProcessOptions options;
  options.output = &output;
  options.timeout = limit;
  options.environment = {"LC_ALL=C"};  // its texts in English, as they are matched here
  return runAndWait(argv, options);
}

Status NmcliDialler::checkAvailable() {
  if (findExecutable(m_program).empty())
    return makeError(ErrorCode::Unsupported, "NetworkManager's command-line tool is not installed", m_program);
  std::string output;
  auto code = run({"-t", "-f", "RUNNING", "general"}, output);
  if (!code) return code.error();
  if (*code != 0 || trimmed(output) != "running")
    return makeError(ErrorCode::Refused, "NetworkManager is not running", trimmed(output));
  return Status::success();
}

Result<std::vector<PhoneBookEntry>> NmcliDialler::listEntries(bool allKinds) {
  std::string output;
  auto code = run({"-t", "-f", "NAME,TYPE", "connection", "show"}, output);
  if (!code) return code.error();
  if (*code != 0) return makeError(ErrorCode::Refused, "The connections could not be listed", trimmed(output));
  std::vector<PhoneBookEntry> entries;
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    const auto fields = splitTerseLine(std::string_view(output).substr(start, end - start));
    start = end + 1;
    if (fields.size() < 2 || fields[0].empty()) continue;
    const bool dialKind = std::find(std::begin(kDialKinds), std::end(kDialKinds), fields[1]) != std::end(kDialKinds);
    if (allKinds || dialKind) entries.push_back({fields[0], fields[1]});
  }
  return entries;
}

Result<std::string> NmcliDialler::loginSetting(const std::string& entry) const {
  std::string output;
  auto code = run({"-g", "connection.type", "connection", "show", "id", entry}, output);
  if (!code) return code.error();
  if (*code != 0) return makeError(ErrorCode::NotFound, "No such connection", entry);
  const std::string type = trimmed(output);
  if (type == "bluetooth") return std::string("gsm");  // a phone's dial-up network
  return type;
}

Result<EntryLogIn> NmcliDialler::readLogIn(const std::string& entry) {
  auto setting = loginSetting(entry);
  if (!setting) return setting.error();
  if (*setting == "vpn") return EntryLogIn{{}, true};  // its plug-in asks for what it lacks
  std::string output;
  auto code = run({"-s", "-g", *setting + ".username," + *setting + ".password", "connection", "show", "id", entry},
                  output);
  if (!code) return code.error();
  EntryLogIn login;
  if (*code == 0) {
    const auto newline = output.find('\n');
    login.userName = trimmed(output.substr(0, newline));
    login.passwordStored = newline != std::string::npos && !trimmed(output.substr(newline + 1)).empty();
  }
  scrub(output);
  return login;
}

Status NmcliDialler::storeUserName(const std::string& entry, const std::string& userName) {
  auto setting = loginSetting(entry);
  if (!setting) return setting.error();
  const std::string key = *setting == "vpn" ? "vpn.user-name" : *setting + ".username";
  std::string output;
  auto code = run({"connection", "modify", "id", entry, key, userName}, output);
  if (!code) return code.error();
  if (*code != 0) return makeError(ErrorCode::Refused, "The user name could not be stored: " + trimmed(output), entry);
  return Status::success();
}

DialResult NmcliDialler::dial(const std::string& entry, const std::string& password,
                              const DialProgressReport& progress) {
  std::vector<std::string> arguments{"--wait", std::to_string(m_dialWait.count()), "connection", "up", "id", entry};
  PrivatePasswordFile secrets;  // removed when this call ends
  if (!password.empty()) {
    auto setting = loginSetting(entry);
    if (!setting) return {DialOutcome::Failed, setting.error().describe()};
    const std::string key = *setting == "vpn" ? "vpn.secrets.password" : *setting + ".password";
    std::string line = key + ":" + password + "\n";
    const bool written = secrets.write(line);
    scrub(line);
    if (!written) return {DialOutcome::Failed, "The password could not be handed to NetworkManager"};
    arguments.push_back("passwd-file");
    arguments.push_back(secrets.path());
  }
  std::vector<std::string> argv{m_program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::string output;
  ProcessOptions options;
  options.output = &output;
  options.timeout = m_dialWait + std::chrono::seconds(15);
  options.environment = {"LC_ALL=C"};
  // While nmcli waits for the connection, its stage is asked about once a second.
  std::optional<DialProgress> reported;
  if (progress) {
    options.whileWaiting = [this, &progress, &reported] {
      std::string state;
      auto asked = run({"-t", "-f", "STATE", "general"}, state, std::chrono::seconds(5));
      if (!asked || *asked != 0) return;
      const auto stage = progressOfState(state);
      if (stage && stage != reported) {
        reported = stage;
        progress(*stage);
      }
    };
  }
  auto code = runAndWait(argv, options);
  if (!code) {
    if (code.error().code == ErrorCode::NotFound) return {DialOutcome::PortUnavailable, code.error().describe()};
    return {DialOutcome::NoAnswer, code.error().describe()};
  }
  return classifyDialOutput(*code, output);
}

Status NmcliDialler::hangUp(const std::string& entry) {
  std::string output;
  auto code = run({"connection", "down", "id", entry}, output, std::chrono::seconds(30));
  if (!code) return code.error();
  if (*code != 0) return makeError(ErrorCode::Refused, trimmed(output), entry);
  return Status::success();
}

bool NmcliDialler::online() {
  std::string output;
  auto code = run({"networking", "connectivity"}, output);
  // A tool that cannot answer does not end a crawl; only a clear "none" does.
  if (!code || *code != 0) return true;
  return trimmed(output) != "none";
}

}  // namespace korvex::net
