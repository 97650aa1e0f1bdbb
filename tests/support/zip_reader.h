// Reading back archives in export tests: every entry's name and bytes, through libzip.
#pragma once

#include <zip.h>

#include <map>
#include <string>

namespace korvex::test {

struct ArchiveContents {
  bool opened = false;
  std::map<std::string, std::string> files;  // name -> bytes; folders end with "/" and hold ""
  bool allDeflated = true;                   // every non-empty file is stored with deflate
};

inline ArchiveContents readArchive(const std::string& path) {
  ArchiveContents contents;
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (!archive) return contents;
  contents.opened = true;
  zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) != 0) continue;
    std::string data;
    if (st.size > 0) {
      if (st.comp_method != ZIP_CM_DEFLATE) contents.allDeflated = false;
      zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
      if (file) {
        data.resize(st.size);
        zip_int64_t got = zip_fread(file, data.data(), st.size);
        data.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
        zip_fclose(file);
      }
    }
    contents.files[st.name] = data;
  }
  zip_discard(archive);
  return contents;
}

}  // namespace korvex::test
