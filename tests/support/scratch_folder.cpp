// Temporary folders for tests.
#include "support/scratch_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace korvex::test {

ScratchFolder::ScratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "korvex-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place and creates the folder, so pattern then holds the created
  // path.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create " + pattern);
  m_path = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(m_path, ignored);
}

std::string ScratchFolder::file(std::string_view relative) const {
  return m_path + "/" + std::string(relative);
}

std::string ScratchFolder::write(std::string_view relative, std::string_view content) const {
  std::filesystem::path full = file(relative);
  // Without an error_code this throws std::filesystem::filesystem_error when a folder cannot be
  // made.
  std::filesystem::create_directories(full.parent_path());
  std::ofstream out(full, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  // The stream state is checked only after the write, so a failed open and a failed write raise
  // the same error.
  if (!out) throw std::runtime_error("cannot write " + full.string());
  return full.string();
}

std::string ScratchFolder::read(std::string_view relative) const {
  std::ifstream in(file(relative), std::ios::binary);
  // When the file cannot be opened, both iterators are at the end at once, giving empty text.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace korvex::test
