// The check that a creating window writes the same project as korvex-cli given
// the same input, shared by the window tests of the creating dialogs.
#pragma once

#include <QStringList>
#include <QTest>

#include <string>

#include "common/file_io.h"
#include "common/text.h"
#include "support/cli_runner.h"
#include "support/temp_folder.h"

namespace korvex::test {

// The lines of a project file with its own path and folder replaced, so that
// two files written for the same input at different paths compare equal line
// by line.
inline QStringList projectLines(const std::string& path) {
  auto content = readWholeFile(path);
  QStringList lines;
  if (!content) return lines;
  std::string folder = parentFolder(path);
  for (std::string line : splitLines(*content)) {
    for (const std::string& own : {path, folder})
      for (std::size_t at; (at = line.find(own)) != std::string::npos;) line.replace(at, own.size(), "<here>");
    lines << QString::fromStdString(line);
  }
  return lines;
}

// Runs `korvex-cli <arguments>` in `home`, which must write the project
// `cliProject` (a .kxp path); it must equal the window's project `written`:
// the project file line by line (paths aside), the crawl state (.dat) byte for
// byte. A failure is recorded in the running test.
inline void compareWithCliProject(const TempFolder& home, const std::string& written, const std::string& arguments,
                                  const std::string& cliProject) {
  auto state = [](const std::string& project) { return project.substr(0, project.size() - 4) + ".dat"; };
  auto cli = runCli(home, arguments);
  QCOMPARE(cli.exitCode, 0);
  QCOMPARE(projectLines(written), projectLines(cliProject));
  QCOMPARE(readWholeFile(state(written)).value(), readWholeFile(state(cliProject)).value());
}

}  // namespace korvex::test
