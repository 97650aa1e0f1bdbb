// What every command of korvex-cli shares: the program's folders and settings, the
// language table, password protection, and a console front end for the core.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "common/text_lookup.h"
#include "common/user_interface.h"
#include "model/url_queue.h"
#include "project/project_lock.h"
#include "project/project_opener.h"
#include "project/project_settings.h"
#include "settings/language_table.h"
#include "settings/password_protection.h"
#include "settings/program_paths.h"
#include "settings/program_settings.h"

namespace korvex::cli {

// Prints state texts (status panel 1) as lines when asked to; messages go to stderr.
// Questions are answered with their safe default (No), since no user is there to ask.
class ConsoleUserInterface : public UserInterface {
 public:
  explicit ConsoleUserInterface(bool printStateTexts) : m_printStateTexts(printStateTexts) {}
  void setStatusPanel(int panel, const std::string& text) override;
  void setProgress(int) override {}
  void setCaption(const std::string&) override {}
  void setStreamCell(int, StreamColumn, const std::string&) override {}
  void setStreamProgress(int, int) override {}
  void addDownloadedFile(const std::string&, const std::string&, std::int64_t) override {}
  void clearDownloadedFiles() override {}
  MessageAnswer showMessage(MessageKind kind, const std::string& text, MessageButtons buttons) override;
  void processPendingMessages() override {}
  void postToInterfaceThread(std::function<void()> task) override;
  void setDispatcherTimer(bool) override {}

  // Runs the tasks posted from other threads, in the order they were posted; the
  // command's loop calls it. A task may call it again (a crawl that ends inside a
  // collection saves and reports from there): that call runs the tasks posted next, so
  // none runs after a task posted later, as in a window's event loop.
  void runPostedTasks();
  // Blocks until a task is posted or `deadline` has come, whichever is first.
  void waitForTasks(std::chrono::steady_clock::time_point deadline);

 private:
  bool m_printStateTexts;
  std::mutex m_mutex;
  std::condition_variable m_postedSignal;
  std::deque<std::function<void()>> m_posted;
};

// A project opened for a command that shows nothing while it works.
struct CommandProject {
  ConsoleUserInterface ui{false};
  project::ProjectSettings settings;
  model::UrlQueue queue;
};

class CliSession {
 public:
  // Resolves the folders from the running executable, writes first-start settings when
  // the settings file is missing, and loads the interface language.
  CliSession();

  const settings::ProgramPaths& paths() const { return m_paths; }
  settings::ProgramSettings& settings() { return m_settings; }
  const settings::LanguageTable& language() const { return m_language; }
  TextLookup text() const;
  const settings::PasswordProtector& protector() const { return m_protector; }

  // Opens the project at `path` into `project` and `queue`, as the open command does.
  // The session takes the project's lock first and keeps it to its end: a project that
  // another process holds is refused ("in use by process N").
  Result<project::OpenedProject> openProject(const std::string& path, project::ProjectSettings& project,
                                             model::UrlQueue& queue, UserInterface& ui) const;
  // The page types of Data/parser.db as "|htm|html|...".
  Result<std::string> pageTypes() const;
  // The same for a command: the project, its queue and a silent console together.
  Result<std::unique_ptr<CommandProject>> openForCommand(const std::string& path) const;

 private:
  settings::ProgramPaths m_paths;
  settings::ProgramSettings m_settings;
  settings::LanguageTable m_language;
  settings::PasswordProtector m_protector;
  mutable project::ProjectLock m_lock;  // of the project opened last
};

// Texts of the core are 8-bit in the language file's code page; the console is UTF-8.
std::string toConsoleText(const std::string& text, std::string_view languageName);

// A tiny option parser: "--name value", "--flag", and positional arguments.
class Arguments {
 public:
  explicit Arguments(std::vector<std::string> args) : m_args(std::move(args)) {}
  // Takes "--name VALUE" (or "-n VALUE"); nothing when absent. Error text when VALUE is missing.
  std::optional<std::string> take(std::string_view name, std::string_view shortName = {});
  bool takeFlag(std::string_view name);
  // Every "--name VALUE" of a repeatable option, in order.
  std::vector<std::string> takeAll(std::string_view name);
  // A switch: "--name" alone is on; "--name 0" or "--name 1" says which. Nothing when absent.
  std::optional<bool> takeSwitch(std::string_view name);
  // What is left after the options were taken; options that nobody took are errors.
  Result<std::vector<std::string>> positional() const;
  const std::string& error() const { return m_error; }

 private:
  std::vector<std::string> m_args;
  std::string m_error;
};

// Prints "korvex-cli: MESSAGE" on stderr as one line (control characters escaped) and
// returns `exitCode`.
int fail(const std::string& message, int exitCode = 1);
// The same for a command line that cannot be understood: exit code kExitUsage.
int usageError(const std::string& message);

}  // namespace korvex::cli
