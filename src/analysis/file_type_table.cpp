// The file-type table and its loading from [Retri files]; see file_type_table.h.
#include "analysis/file_type_table.h"

#include <limits>

#include "common/text.h"
#include "project/project_file.h"
#include "project/project_writer.h"

namespace korvex::analysis {
namespace {

constexpr std::string_view kSection = "Retri files";

// The value from parseDecimal is kept only when it fits in 32 bits: "2147483648" gives nullopt,
// and so does any text that parseDecimal rejects.
std::optional<std::int32_t> parseLimit(std::string_view text) {
  auto value = parseDecimal(text);
  if (!value || *value < std::numeric_limits<std::int32_t>::min() || *value > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<std::int32_t>(*value);
}

}  // namespace

std::string_view categoryName(FileCategory category) {
  switch (category) {
    case FileCategory::Text: return "Text";
    case FileCategory::Graph: return "Graph";
    case FileCategory::Video: return "Video";
    case FileCategory::Audio: return "Audio";
    case FileCategory::Arch: return "Arch";
    case FileCategory::Other: return "Other";
  }
  // This line is reached only for a value outside the enumerators, which gets an empty name.
  return {};
}

// m_firstRow maps an extension to the index of its first row in m_rows.
const FileTypeRow* FileTypeTable::find(std::string_view extension) const {
  auto it = m_firstRow.find(extension);
  return it == m_firstRow.end() ? nullptr : &m_rows[it->second];
}

bool FileTypeTable::add(FileTypeRow row) {
  if (m_rows.size() >= kCapacity) return false;
  // try_emplace keeps an existing entry, so a repeated extension still finds its first row; the
  // stored index is the size before the push, which is the new row's index.
  m_firstRow.try_emplace(row.extension, m_rows.size());
  m_rows.push_back(std::move(row));
  return true;
}

void FileTypeTable::clear() {
  m_rows.clear();
  m_firstRow.clear();
}

Status LoadFileTypeTable(const std::string& projectPath, FileTypeTable& table) {
  auto file = project::ProjectFileReader::bind(projectPath);
  if (!file) return file.error();
  // Any value other than "0" leaves the table as it is and returns success.
  if (file->lookup(kSection, "Retri All").value != "0") return Status::success();

  // Rows are gathered in a local table, so a conversion error in a later category leaves `table`
  // untouched.
  FileTypeTable rebuilt;
  for (std::size_t c = 0; c < kFileCategoryCount; ++c) {
    const auto& keys = project::kFileTypeLines[c];
    std::string lowerText = file->lookup(kSection, keys.minKey).value;
    std::string upperText = file->lookup(kSection, keys.maxKey).value;
    auto lower = parseLimit(lowerText);
    auto upper = parseLimit(upperText);
    // The lower limit is checked first, so when both limits fail, the lower limit's text and key
    // are reported.
    if (!lower || !upper)
      return makeError(ErrorCode::Conversion,
                       "'" + (lower ? upperText : lowerText) + "' is not a valid integer value",
                       std::string(lower ? keys.maxKey : keys.minKey));
    std::string name(categoryName(static_cast<FileCategory>(c)));
    // The false that add returns is ignored, so items past the 300th are dropped; each row holds
    // the limits as rewritten by to_string.
    for (auto& item : splitListValue(file->lookup(kSection, keys.key).value))
      rebuilt.add(FileTypeRow{std::move(item), std::to_string(*lower), std::to_string(*upper), name});
  }
  table = std::move(rebuilt);
  return Status::success();
}

}  // namespace korvex::analysis
