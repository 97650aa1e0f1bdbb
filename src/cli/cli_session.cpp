/*
 * Gives every command a shared session and the console plumbing it needs. The session finds the
 * program folders from the running executable, reads the settings and the language table, and
 * opens projects under a lock that it keeps. The console interface prints state texts and
 * messages, and it keeps tasks posted by worker threads in a deque guarded by a mutex; the
 * command's loop calls waitForTasks and then runPostedTasks to drain it. Arguments removes options
 * from its word list as they are taken, so positional must be called after every take.
 */
#include "cli/cli_session.h"

#include <iconv.h>

#include <cstdio>
#include <memory>

#include "analysis/page_type_list.h"
#include "cli/exit_codes.h"
#include "common/file_io.h"
#include "common/control_characters.h"

namespace korvex::cli {

void ConsoleUserInterface::setStatusPanel(int panel, const std::string& text) {
  // Only panel 1 is printed, only when its text is not empty, and only when the interface was
  // built with printStateTexts. Escaping keeps control characters in a text from moving the cursor
  // or splitting the line.
  if (m_printStateTexts && panel == 1 && !text.empty()) std::printf("%s\n", escapeControlCharacters(text).c_str());
}

MessageAnswer ConsoleUserInterface::showMessage(MessageKind, const std::string& text, MessageButtons buttons) {
  // Every message goes to stderr, whatever its kind. The answer depends only on the buttons: Ok
  // and OkCancel get Ok, and any other set gets No.
  std::fprintf(stderr, "%s\n", escapeControlCharacters(text, true).c_str());
  return buttons == MessageButtons::Ok || buttons == MessageButtons::OkCancel ? MessageAnswer::Ok : MessageAnswer::No;
}

void ConsoleUserInterface::postToInterfaceThread(std::function<void()> task) {
  {
    std::lock_guard guard(m_mutex);
    m_posted.push_back(std::move(task));
  }
  // The notify comes after the lock is released, so the woken thread does not block at once on the
  // mutex that is still held.
  m_postedSignal.notify_one();
}

void ConsoleUserInterface::waitForTasks(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(m_mutex);
  // The predicate returns at once when tasks are already queued and makes spurious wakeups
  // harmless. It also returns at the deadline with nothing posted, so the caller still has to run
  // or check the queue.
  m_postedSignal.wait_until(lock, deadline, [this] { return !m_posted.empty(); });
}

void ConsoleUserInterface::runPostedTasks() {
  // One task at a time from the front. Only those already posted are run, so that
  // workers posting without pause cannot keep the command's loop from its other work.
  std::size_t due = 0;
  {
    std::lock_guard guard(m_mutex);
    due = m_posted.size();
  }
  for (; due > 0; --due) {
    std::function<void()> task;
    {
      std::lock_guard guard(m_mutex);
      // Under the lock again for each task, because tasks posted after the count was taken stay
      // queued for the next call.
      if (m_posted.empty()) return;  // a nested call ran them
      task = std::move(m_posted.front());
      m_posted.pop_front();
    }
    // The task runs outside the lock, so it can post more tasks or call runPostedTasks again
    // without deadlocking on m_mutex.
    task();
  }
}

CliSession::CliSession()
    : m_paths(settings::resolveProgramPaths(settings::currentExecutablePath("korvex-cli"))),
      m_settings(m_paths.iniPath),
      m_protector(settings::PasswordProtector::defaultKeyFilePath()) {
  // The settings are written in English or Russian depending on the process environment. The
  // result is ignored, so a settings file that cannot be written does not stop the command.
  if (!m_settings.exists()) (void)m_settings.writeFirstStartValues(m_paths, settings::isRussianLocale(settings::processEnvironment));
  std::string language = m_settings.readText("language");
  // An empty language setting falls back to English. A language file that fails to load is also
  // ignored.
  if (language.empty()) language = std::string(settings::kLanguageEnglish);
  (void)m_language.loadLanguageFile(settings::languageFilePath(m_paths, language));
}

TextLookup CliSession::text() const {
  std::string language = m_settings.readText("language");
  // The language is read once per text() call and captured by value, so the lookup keeps that code
  // page. It also captures this, so it must not outlive the session.
  return [this, language](int section, int entry) { return toConsoleText(m_language.entry(section, entry), language); };
}

Result<project::OpenedProject> CliSession::openProject(const std::string& path, project::ProjectSettings& project,
                                                       model::UrlQueue& queue, UserInterface& ui) const {
  if (!fileExists(path)) return makeError(ErrorCode::NotFound, "No such project file", path);
  // Reopening the same path keeps the held lock. Opening another path releases the old lock first,
  // so the session holds at most one project lock. m_lock is mutable because this method is const.
  if (!m_lock.held() || m_lock.projectPath() != path) {
    m_lock.release();
    auto lock = project::ProjectLock::take(path, text());
    // When the new lock cannot be taken, the earlier lock is already gone.
    if (!lock) return lock.error();
    m_lock = std::move(*lock);
  }
  project.projectPath = path;
  return project::OpenProject(project, queue, ui, m_protector, text(), "Korvex", project::mirrorOpenHooks(path));
}

Result<std::string> CliSession::pageTypes() const {
  auto types = analysis::PageTypeList::load(m_paths.dataDir + "/Data/parser.db");
  if (!types) return types.error();
  return types->text();
}

Result<std::unique_ptr<CommandProject>> CliSession::openForCommand(const std::string& path) const {
  auto opened = std::make_unique<CommandProject>();
  // The settings, queue and console live in one heap object, so the references given to
  // openProject stay valid after the pointer moves to the caller.
  auto result = openProject(path, opened->settings, opened->queue, opened->ui);
  if (!result) return result.error();
  return opened;
}

std::string toConsoleText(const std::string& text, std::string_view languageName) {
  // Russian texts are read as CP1251 and German texts as CP1252; any other language name returns
  // the text unchanged.
  const char* from = languageName == settings::kLanguageRussian ? "CP1251"
                     : languageName == settings::kLanguageGerman ? "CP1252"
                                                              : nullptr;
  if (!from) return text;
  iconv_t cd = ::iconv_open("UTF-8", from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return text;
  std::unique_ptr<void, int (*)(iconv_t)> owner(cd, ::iconv_close);
  // Each byte of these single-byte code pages becomes a few UTF-8 bytes at most, so four per byte
  // plus four cannot run out: a 10-byte text gets a 44-byte buffer.
  std::string out(text.size() * 4 + 4, '\0');
  // iconv takes a non-const char** for its input but only reads through it.
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char* outPtr = out.data();
  std::size_t outLeft = out.size();
  // Any conversion failure returns the original bytes, never a half-converted text.
  if (::iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) return text;
  out.resize(out.size() - outLeft);
  return out;
}

// Only the first match is taken, and both words are removed. The next word becomes the value even
// if it starts with '-'. For example, {"-o", "x.kxp", "URL"} with take("--output", "-o") gives
// "x.kxp" and leaves {"URL"}.
std::optional<std::string> Arguments::take(std::string_view name, std::string_view shortName) {
  for (std::size_t i = 0; i < m_args.size(); ++i) {
    if (m_args[i] == name || (!shortName.empty() && m_args[i] == shortName)) {
      if (i + 1 >= m_args.size()) {
        // A missing value returns nothing, just as an absent option does. The caller learns of it
        // only through error() or positional(), and a later missing value overwrites this text.
        m_error = "option " + std::string(name) + " needs a value";
        m_args.erase(m_args.begin() + static_cast<std::ptrdiff_t>(i));
        return std::nullopt;
      }
      std::string value = m_args[i + 1];
      m_args.erase(m_args.begin() + static_cast<std::ptrdiff_t>(i), m_args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
      return value;
    }
  }
  return std::nullopt;
}

bool Arguments::takeFlag(std::string_view name) {
  for (std::size_t i = 0; i < m_args.size(); ++i) {
    if (m_args[i] == name) {
      m_args.erase(m_args.begin() + static_cast<std::ptrdiff_t>(i));
      return true;
    }
  }
  return false;
}

std::vector<std::string> Arguments::takeAll(std::string_view name) {
  std::vector<std::string> values;
  while (auto value = take(name)) values.push_back(std::move(*value));
  return values;
}

std::optional<bool> Arguments::takeSwitch(std::string_view name) {
  for (std::size_t i = 0; i < m_args.size(); ++i) {
    if (m_args[i] != name) continue;
    const auto at = m_args.begin() + static_cast<std::ptrdiff_t>(i);
    if (i + 1 < m_args.size() && (m_args[i + 1] == "0" || m_args[i + 1] == "1")) {
      const bool on = m_args[i + 1] == "1";
      m_args.erase(at, at + 2);
      return on;
    }
    m_args.erase(at);
    return true;
  }
  return std::nullopt;
}

Result<std::vector<std::string>> Arguments::positional() const {
  // An error recorded by take is reported before any unknown option.
  if (!m_error.empty()) return makeError(ErrorCode::Refused, m_error);
  for (const auto& a : m_args)
    if (a.size() > 1 && a[0] == '-') return makeError(ErrorCode::Refused, "unknown option " + a);
  return m_args;
}

int fail(const std::string& message, int exitCode) {
  std::fprintf(stderr, "korvex-cli: %s\n", escapeControlCharacters(message).c_str());
  return exitCode;
}

int usageError(const std::string& message) { return fail(message, kExitUsage); }

}  // namespace korvex::cli
