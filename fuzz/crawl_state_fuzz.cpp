// Any bytes as a crawl state file: read into a queue, or refused with an error. What was
// read, written and read again must write the same text again: nothing read is lost or
// changed on the second round.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/file_io.h"
#include "model/url_queue.h"
#include "project/crawl_state.h"

namespace {

using namespace korvex;

// A folder of this process for the files of every run, removed at exit.
struct WorkFolder {
  WorkFolder() {
    // In memory where there is such a folder: the files are written through a flush
    // to disk, which would make every run wait for the disk.
    std::string pattern =
        std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/korvex-crawl-state-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path = pattern;
  }
  ~WorkFolder() { std::filesystem::remove_all(path); }
  std::string path;
};

// The text WriteCrawlState writes for the queue read from `path`; nothing when the file
// is refused.
bool readAndWrite(const std::string& path, const std::string& written, std::string& text) {
  model::UrlQueue queue;
  if (!project::ReadCrawlState(path, queue, {}).ok()) return false;
  if (!project::WriteCrawlState(written, queue, false).ok()) std::abort();
  auto content = readWholeFile(written);
  if (!content) std::abort();
  text = std::move(*content);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const WorkFolder folder;
  const std::string input = folder.path + "/input.dat";
  const std::string first = folder.path + "/first.dat";
  const std::string second = folder.path + "/second.dat";
  if (!writeFileAtomically(input, std::string_view(reinterpret_cast<const char*>(data), size)).ok()) std::abort();
  std::string firstText, secondText;
  if (!readAndWrite(input, first, firstText)) return 0;
  // A file this program wrote is always read back.
  if (!readAndWrite(first, second, secondText)) std::abort();
  if (firstText != secondText) std::abort();
  return 0;
}
