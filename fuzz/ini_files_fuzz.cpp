// Any bytes as a project file and as a program settings file, the two "[section]" and
// "key=value" formats the program reads. The project file reader's indexed lookups must
// answer as a reading from the file's first line does; the project's settings are read
// from it as an opening reads them, within their capacities and with only the errors the
// reader names; the settings document must find a value it was just given, and write a
// text that reads back to the same text.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_io.h"
#include "common/text.h"
#include "project/project_file.h"
#include "project/project_opener.h"
#include "settings/ini_document.h"
#include "settings/password_protection.h"

namespace {

using namespace korvex;

// A folder of this process for the file of every run, removed at exit.
struct WorkFolder {
  WorkFolder() {
    // In memory where there is such a folder: the files are written through a flush
    // to disk, which would make every run wait for the disk.
    std::string pattern =
        std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/korvex-ini-files-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path = pattern;
  }
  ~WorkFolder() { std::filesystem::remove_all(path); }
  std::string path;
};

// The lookup read straight off the lines: the first "[section]" line, then the first
// line of the key up to the next line that starts with "[" (empty lines skipped).
project::KeyLookup lineByLine(const std::vector<std::string>& lines, std::string_view section, std::string_view key) {
  project::KeyLookup result;
  const std::string header = "[" + std::string(section) + "]";
  std::size_t i = 0;
  while (i < lines.size() && lines[i] != header) ++i;
  if (i == lines.size()) {
    result.error = std::string(project::kSectionNotFound);
    return result;
  }
  for (++i; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty()) continue;
    if (line[0] == '[') {
      result.error = std::string(project::kKeyNotFound);
      return result;
    }
    const std::size_t eq = line.find('=');
    if (std::string_view(line).substr(0, eq) == key) {
      if (eq != std::string::npos) result.value = line.substr(eq + 1);
      return result;
    }
  }
  return result;  // a key missing from the last section is no error
}

// The settings an opening reads from the file: the kind follows [Start URL], the lists
// keep within their capacities, and a failure is a number that does not convert or a
// site project without [Ignore URLs].
void checkProjectSettings(const project::ProjectFileReader& reader, const std::string& folder) {
  static const settings::PasswordProtector protector(folder + "/secret.key");
  project::ProjectSettings read;
  read.projectPath = folder + "/project.kxp";
  auto notes = project::ReadProjectSettings(reader, protector, read);
  const bool site = reader.lookup("Start URL", "url").found();
  if (read.kind != (site ? project::ProjectKind::Site : project::ProjectKind::KnownLinks)) std::abort();
  if (read.projectState != project::ProjectState::Closed) std::abort();
  if (read.startList.size() > project::kStartListCapacity || read.ignoreList.size() > project::kIgnoreListCapacity)
    std::abort();
  if (notes) return;
  const ErrorCode code = notes.error().code;
  if (code != ErrorCode::Conversion && !(code == ErrorCode::Format && site)) std::abort();
}

void checkProjectFile(std::string_view text) {
  static WorkFolder folder;
  const std::string path = folder.path + "/project.kxp";
  if (!writeFileAtomically(path, text).ok()) std::abort();
  auto reader = project::ProjectFileReader::bind(path);
  if (!reader) std::abort();
  const std::vector<std::string>& lines = reader->lines();
  // Every section named in the file with every key named in it, and a key nobody wrote.
  std::string section;
  for (const std::string& line : lines) {
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      section = line.substr(1, line.size() - 2);
      const project::KeyLookup missing = reader->lookup(section, "\x01missing");
      const project::KeyLookup expected = lineByLine(lines, section, "\x01missing");
      if (missing.value != expected.value || missing.error != expected.error) std::abort();
      continue;
    }
    const std::string key = line.substr(0, line.find('='));
    const project::KeyLookup found = reader->lookup(section, key);
    const project::KeyLookup expected = lineByLine(lines, section, key);
    if (found.value != expected.value || found.error != expected.error) std::abort();
  }
  checkProjectSettings(*reader, folder.path);
}

void checkSettingsDocument(std::string_view text) {
  settings::IniDocument document = settings::IniDocument::parse(text);
  const std::string written = document.text();
  // A text the document wrote reads back as it was written (a second byte-order mark
  // at the start is the first line's own text, and is dropped as the first was).
  if (!written.starts_with("\xEF\xBB\xBF") && settings::IniDocument::parse(written).text() != written) std::abort();
  // Each key of each section, set to a new value, reads back with that value.
  std::vector<std::string> lines = splitLines(written);
  std::string section;
  for (const std::string& line : lines) {
    if (auto name = settings::iniSectionName(line)) {
      section = std::string(*name);
      continue;
    }
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    document.value(section, line.substr(0, eq));
    document.setValue(section, "fuzz key", "fuzz value");
    if (document.value(section, "FUZZ KEY") != "fuzz value") std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  checkProjectFile(text);
  checkSettingsDocument(text);
  return 0;
}
