// korvex-cli localize, check, recode and codepages: the mirror commands of the main window
// ("Запустить локализацию", "Сменить кодировку") without windows.
#include <cstdio>
#include <functional>

#include "cli/cli_session.h"
#include "cli/commands.h"
#include "common/file_io.h"
#include "common/text.h"
#include "mirror/code_page_table.h"
#include "mirror/mirror_check.h"
#include "mirror/mirror_localizer.h"
#include "mirror/page_recoder.h"

namespace korvex::cli {

namespace {

// Loads the code page table from the "Data" folder under the session's data directory, using the
// shared file name constant. Both recode and codepages read it afresh on each run.
Result<mirror::CodePageTable> readCodePageTable(const CliSession& session) {
  return mirror::CodePageTable::load(session.paths().dataDir + "/Data/" + std::string(mirror::kCodePageFileName));
}

// Runs `body` on the project named by the command's one argument, opened with the
// page types the main window reads; usage and opening errors end the command first.
int onOpenedProject(std::vector<std::string> args, const char* command,
                    const std::function<int(CliSession&, const std::string&, CommandProject&)>& body) {
  // The arguments are wrapped so that positional() returns whatever the option parsing did not
  // consume.
  Arguments a(std::move(args));
  auto rest = a.positional();
  if (!rest) return usageError(rest.error().describe());
  // Exactly one positional argument, the project file, is accepted; zero or two or more print the
  // usage line built from the command's name.
  if (rest->size() != 1) return usageError(std::string("usage: korvex-cli ") + command + " FILE.kxp");
  CliSession session;
  // The page types are fetched before the project is opened. A failure here ends the command
  // without touching the project.
  auto pageTypes = session.pageTypes();
  if (!pageTypes) return fail(pageTypes.error().describe());
  auto opened = session.openForCommand((*rest)[0]);
  if (!opened) return fail(opened.error().describe());
  // The body's return value becomes the command's exit code. The second dereference reaches the
  // CommandProject that the opened handle holds.
  return body(session, *pageTypes, **opened);
}

int localize(CliSession& session, const std::string& pageTypes, CommandProject& project) {
  // The structured binding relies on CommandProject's members coming in the order ui, settings,
  // queue.
  auto& [ui, settings, queue] = project;
  auto summary = mirror::RunLocalizeCommand(settings, queue, pageTypes, ui, session.text());
  // Only a Refused status means the project is not a site. Any other failure still prints the
  // counts below before it is reported.
  if (!summary.status && summary.status.error().code == ErrorCode::Refused)
    return fail("localisation needs a site project");
  // The counts are printed even when localisation stopped partway, so a script sees how far it
  // got.
  std::printf("localised: %d pages\nentries: %d\n", summary.pagesLocalized, summary.entriesVisited);
  // The window ends a failed localisation silently; a script is told where it stopped.
  if (!summary.status) return fail("localisation stopped: " + summary.status.error().describe());
  return 0;
}

int check(CliSession& session, const std::string& pageTypes, CommandProject& project) {
  auto& [ui, settings, queue] = project;
  // Non-site projects are refused before any check work is done.
  if (!settings.isSite()) return fail("the check needs a site project");
  const mirror::MirrorCheck check = mirror::CheckMirror(settings.projectFolder, queue.onDiskList(), pageTypes);
  const std::string report = mirror::CheckReportPath(settings.projectPath);
  // The report is written before anything is printed, so a failed write ends the command with no
  // summary at all.
  if (Status written = mirror::WriteCheckReport(report, check); !written)
    return fail("cannot write the report: " + written.error().describe());
  std::printf("%s\n", mirror::CheckSummaryLine(check, report, session.language()).c_str());
  // The counts go one per line for scripts to parse. The broken count is the size of the broken
  // list, while the link counts are widened to long long for printf.
  std::printf("pages: %d\nlocal links: %lld\nbroken: %zu\nleft online: %lld\nreport: %s\n", check.pages,
              static_cast<long long>(check.localLinks), check.broken.size(), static_cast<long long>(check.onlineLinks),
              report.c_str());
  // A script learns from the exit status whether the copy is whole.
  return check.broken.empty() ? 0 : 1;
}

}  // namespace

// This is a thin wrapper that supplies the command name for the usage message and the localize
// body.
int runLocalize(std::vector<std::string> args) { return onOpenedProject(std::move(args), "localize", localize); }

int runCheck(std::vector<std::string> args) { return onOpenedProject(std::move(args), "check", check); }

// Both options are taken before positional(), so the only positional argument left is the project
// file.
int runRecode(std::vector<std::string> args) {
  Arguments a(std::move(args));
  auto from = a.take("--from");
  auto to = a.take("--to");
  auto rest = a.positional();
  if (!rest) return usageError(rest.error().describe());
  // Both --from and --to are required. The code pages are resolved in the table before the project
  // file is even looked at.
  if (rest->size() != 1 || !from || !to) return usageError("usage: korvex-cli recode FILE.kxp --from CODEPAGE --to CODEPAGE");
  CliSession session;
  auto table = readCodePageTable(session);
  if (!table) return fail(table.error().describe());
  // An empty result means the name is not one of the table's choices.
  auto source = mirror::CodePageOfChoice(*table, *from);
  if (!source) return fail("unknown code page: " + *from + " (see korvex-cli codepages)");
  auto target = mirror::CodePageOfChoice(*table, *to);
  if (!target) return fail("unknown code page: " + *to + " (see korvex-cli codepages)");
  auto pageTypes = session.pageTypes();
  if (!pageTypes) return fail(pageTypes.error().describe());
  // The file's existence is checked only after the table, both code pages and the page types have
  // succeeded.
  if (!fileExists((*rest)[0])) return fail("No such project file: " + (*rest)[0]);
  ConsoleUserInterface ui(false);
  auto summary = mirror::Decode_pages((*rest)[0], *source, *target, *pageTypes, ui, session.text(), "");
  // The converted count is printed before the status is checked, so a partial conversion still
  // reports its progress.
  std::printf("converted: %d of %d pages\n", summary.converted, summary.pages);
  if (!summary.status) return fail(summary.status.error().describe());
  return 0;
}

int runCodePages(std::vector<std::string> args) {
  Arguments a(std::move(args));
  auto rest = a.positional();
  if (!rest) return usageError(rest.error().describe());
  if (!rest->empty()) return usageError("usage: korvex-cli codepages");
  CliSession session;
  auto table = readCodePageTable(session);
  if (!table) return fail(table.error().describe());
  // Only the choices that the table and the installed code pages together allow are listed, one
  // per line.
  for (const auto& entry : mirror::CodePageChoices(*table, mirror::InstalledCodePages())) {
    auto number = mirror::CodePageOfChoice(*table, entry);
    // A choice that maps to no number is printed with 0 in the number column.
    std::printf("%d\t%s\n", number.value_or(0), entry.c_str());
  }
  return 0;
}

}  // namespace korvex::cli
