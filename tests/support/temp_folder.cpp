/*
 * Owns one uniquely named folder under the system temporary folder. The folder is made by mkdtemp
 * on construction and removed with its contents on destruction, and files are written and read by
 * name below it, with write creating any missing parent folders first.
 */
#include "support/temp_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace korvex::test {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "korvex-test-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  m_path = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(m_path, ignored);
}

std::string TempFolder::write(const std::string& name, const std::string& content) const {
  std::filesystem::path full = std::filesystem::path(m_path) / name;
  std::filesystem::create_directories(full.parent_path());
  // Output mode alone truncates, so an existing file is replaced.
  std::ofstream out(full, std::ios::binary);
  out << content;
  return full.string();
}

std::string TempFolder::read(const std::string& name) const {
  std::ifstream in(std::filesystem::path(m_path) / name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace korvex::test
