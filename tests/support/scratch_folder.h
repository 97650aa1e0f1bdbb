// A temporary folder for one test: created empty under the system's temporary folder and
// removed with everything in it when the test ends. Files are written with their folders.
#pragma once

#include <string>
#include <string_view>

namespace korvex::test {

class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // The folder's absolute path, without a trailing "/".
  const std::string& path() const { return m_path; }
  // path() + "/" + relative.
  std::string file(std::string_view relative) const;
  // Writes `content` to the relative path, creating the missing folders. Returns the
  // full path. Fails the test (and throws) when the file cannot be written.
  std::string write(std::string_view relative, std::string_view content) const;
  // The bytes of the file at the relative path; empty when it cannot be read.
  std::string read(std::string_view relative) const;

 private:
  std::string m_path;
};

}  // namespace korvex::test
