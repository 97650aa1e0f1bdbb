// The file types a site crawl fetches: up to 300 rows of extension, size limits and
// category, rebuilt from the project file's [Retri files] section.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/result.h"

namespace korvex::analysis {

enum class FileCategory { Text, Graph, Video, Audio, Arch, Other };
inline constexpr std::size_t kFileCategoryCount = 6;

// "Text", "Graph", "Video", "Audio", "Arch", "Other".
std::string_view categoryName(FileCategory category);

struct FileTypeRow {
  std::string extension;   // as written in the project file, without the dot
  std::string lowerLimit;  // kilobytes, decimal; "0" = no limit
  std::string upperLimit;
  std::string category;    // categoryName of its category
};

class FileTypeTable {
 public:
  static constexpr std::size_t kCapacity = 300;

  const std::vector<FileTypeRow>& rows() const { return m_rows; }
  std::size_t count() const { return m_rows.size(); }
  // The first row whose extension equals `extension` exactly (case-sensitive).
  const FileTypeRow* find(std::string_view extension) const;
  bool contains(std::string_view extension) const { return find(extension) != nullptr; }

  // Appends a row; false (row dropped) when the table already holds kCapacity rows.
  bool add(FileTypeRow row);
  void clear();

 private:
  struct ViewHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::vector<FileTypeRow> m_rows;
  std::unordered_map<std::string, std::size_t, ViewHash, std::equal_to<>> m_firstRow;
};

// Rebuilds `table` from the project file at `projectPath`: nothing happens unless
// [Retri files] "Retri All" is "0"; then for each category in order, its Min_/Max_
// limits (strict 32-bit decimal) and the items of its list become rows, up to the
// table's capacity (further items are dropped). Errors: Io for an unreadable file,
// Conversion for an empty or non-numeric limit. On any error the table keeps its
// previous rows.
Status LoadFileTypeTable(const std::string& projectPath, FileTypeTable& table);

}  // namespace korvex::analysis
