/*
 * Writes and removes the per-user files that tie the program into the desktop. install and remove
 * switch on one DesktopItem and build their paths from the DesktopFolders given at construction.
 * They copy templates and icons from the data folder through writeWhole and copyWhole, then call
 * helper programs through the injected CommandRunner, so tests can replace real processes. A
 * failing step does not stop the rest: it adds a text to the returned list and the later steps
 * still run.
 */
#include "shell/ui/desktop_integration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace korvex::shell {
namespace {

constexpr const char* kMenuEntry = "korvex.desktop";
constexpr const char* kHandlerEntry = "korvex-url-handler.desktop";
constexpr const char* kMimePackage = "korvex.xml";
constexpr const char* kProjectType = "application/x-korvex-project";
constexpr const char* kAddressScheme = "x-scheme-handler/korvex";
constexpr int kIconSizes[] = {16, 32, 48, 64, 128, 256};
// Each helper may run for up to a minute before it counts as failed.
constexpr int kHelperTimeoutMs = 60000;

// Creates the parent folders first, then writes through QSaveFile, which replaces the target only
// on commit. If the open, the write or the commit fails, the result is false and the error names
// the path with Qt's error text.
bool writeWhole(const QString& path, const QByteArray& content, QString* error) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
    *error = path + ": " + file.errorString();
    return false;
  }
  return true;
}

bool copyWhole(const QString& from, const QString& to, QString* error) {
  QFile source(from);
  if (!source.open(QIODevice::ReadOnly)) {
    *error = from + ": " + source.errorString();
    return false;
  }
  return writeWhole(to, source.readAll(), error);
}

// A file that is already absent is not a problem; only a removal that fails is listed.
void removeFile(const QString& path, QStringList& problems) {
  if (QFile::exists(path) && !QFile::remove(path)) problems << path;
}

}  // namespace

DesktopFolders userDesktopFolders() {
  // A relative XDG_DATA_HOME is ignored, as the XDG base directory rules say, and ~/.local/share
  // is used instead.
  QString data = qEnvironmentVariable("XDG_DATA_HOME");
  if (data.isEmpty() || QDir::isRelativePath(data)) data = QDir::homePath() + "/.local/share";
  DesktopFolders folders;
  folders.applications = data + "/applications";
  folders.mime = data + "/mime";
  folders.icons = data + "/icons/hicolor";
  folders.desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  return folders;
}

CommandRunner processRunner() {
  return [](const QString& program, const QStringList& arguments, QString* error) {
    QProcess process;
    // The channels are merged so that a failure's text holds both the helper's standard output and
    // its error output.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // A program that cannot start, such as one that is not installed, fails here with Qt's error
    // text, before any waiting.
    if (!process.waitForStarted()) {
      *error = program + ": " + process.errorString();
      return false;
    }
    // A timeout, a crash and a nonzero exit code all count as failure; the error then gives the
    // command line and the helper's trimmed output.
    if (!process.waitForFinished(kHelperTimeoutMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
      *error = program + " " + arguments.join(' ') + ": " + QString::fromLocal8Bit(process.readAll()).trimmed();
      return false;
    }
    return true;
  };
}

QString desktopExecQuote(const QString& path) {
  static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
  bool quote = false;
  // The first pass only decides whether to quote, because escaping depends on that choice for
  // every character.
  for (QChar c : path) quote = quote || reserved.contains(c);
  QString escaped;
  for (QChar c : path) {
    if (c == '%') {
      escaped += "%%";
      continue;
    }
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) escaped += '\\';
    escaped += c;
  }
  // A desktop entry's string values escape the back-slash once more.
  escaped.replace("\\", "\\\\");
  return quote ? "\"" + escaped + "\"" : escaped;
}

DesktopIntegration::DesktopIntegration(QString executablePath, QString dataDir, DesktopFolders folders,
                                       CommandRunner runner, std::function<bool(const QString&)> openPage)
    : m_executable(std::move(executablePath)),
      m_dataDir(std::move(dataDir)),
      m_folders(std::move(folders)),
      m_runner(std::move(runner)),
      m_openPage(std::move(openPage)) {}

QString DesktopIntegration::menuEntryPath() const { return m_folders.applications + "/" + kMenuEntry; }
QString DesktopIntegration::handlerEntryPath() const { return m_folders.applications + "/" + kHandlerEntry; }
QString DesktopIntegration::shortcutPath() const { return m_folders.desktop + "/" + kMenuEntry; }
QString DesktopIntegration::mimePackagePath() const { return m_folders.mime + "/packages/" + kMimePackage; }
QString DesktopIntegration::iconPath() const { return m_folders.icons + "/scalable/apps/korvex.svg"; }

// Failures are added to the list rather than returned, so one missing helper does not stop the
// remaining steps.
void DesktopIntegration::run(const QString& program, const QStringList& arguments, QStringList& problems) {
  QString error;
  if (!m_runner(program, arguments, &error)) problems << error;
}

// The shipped entry with its Exec= line pointing at this executable, so that an entry
// written by a copy outside the system folders starts that copy.
QStringList DesktopIntegration::writeEntry(const QString& templateName, const QString& target, bool executable) {
  QFile source(m_dataDir + "/desktop/" + templateName);
  if (!source.open(QIODevice::ReadOnly)) return {source.fileName() + ": " + source.errorString()};
  QStringList lines = QString::fromUtf8(source.readAll()).split('\n');
  for (QString& line : lines) {
    // "Exec=korvex" is eleven characters, so mid(11) keeps the template's arguments: "Exec=korvex
    // %u" becomes "Exec=", then the quoted executable, then " %u".
    if (line.startsWith("Exec=korvex")) line = "Exec=" + desktopExecQuote(m_executable) + line.mid(11);
    // TryExec takes the path as it stands; only the Exec value is quoted and escaped.
    if (line.startsWith("TryExec=")) line = "TryExec=" + m_executable;
  }
  QString error;
  if (!writeWhole(target, lines.join('\n').toUtf8(), &error)) return {error};
  // Only the desktop shortcut asks for the execute bits, and a failure to set them is not
  // reported.
  if (executable)
    QFile::setPermissions(target, QFile::permissions(target) | QFile::ExeOwner | QFile::ExeUser);
  return {};
}

// Copies the scalable SVG and one PNG for each size in kIconSizes. Each size that fails is listed
// separately, and the other sizes are still copied.
QStringList DesktopIntegration::installIcons() {
  QStringList problems;
  QString error;
  if (!copyWhole(m_dataDir + "/icons/korvex.svg", iconPath(), &error)) problems << error;
  for (int size : kIconSizes) {
    QString name = QString("%1x%1").arg(size);
    if (!copyWhole(m_dataDir + "/icons/" + name + "/korvex.png", m_folders.icons + "/" + name + "/apps/korvex.png", &error))
      problems << error;
  }
  return problems;
}

QStringList DesktopIntegration::install(DesktopItem item) {
  QStringList problems;
  switch (item) {
    case DesktopItem::DesktopShortcut:
      problems << installIcons();
      // The shortcut is the menu entry's template under the same file name, written into the
      // desktop folder.
      problems << writeEntry(kMenuEntry, shortcutPath(), true);
      break;
    case DesktopItem::MenuEntry:
      problems << installIcons();
      problems << writeEntry(kMenuEntry, menuEntryPath(), false);
      run("update-desktop-database", {m_folders.applications}, problems);
      break;
    case DesktopItem::AddressHandler:
      problems << writeEntry(kHandlerEntry, handlerEntryPath(), false);
      run("update-desktop-database", {m_folders.applications}, problems);
      // Makes the handler entry the default application for "korvex:" links through the
      // x-scheme-handler type.
      run("xdg-mime", {"default", kHandlerEntry, kAddressScheme}, problems);
      break;
    case DesktopItem::BookmarkletPage: {
      QString page = m_dataDir + "/menu.htm";
      // The page is the program's own file and is only opened, never copied. A missing file, a
      // missing opener or an opener that returns false all report the page's path.
      if (!QFileInfo::exists(page))
        problems << page;
      else if (!m_openPage || !m_openPage(page))
        problems << page;
      break;
    }
    case DesktopItem::ProjectFiles: {
      problems << installIcons();
      // Project files need the menu entry as well, because xdg-mime below names it as the default
      // for the project type.
      problems << writeEntry(kMenuEntry, menuEntryPath(), false);
      QString error;
      if (!copyWhole(m_dataDir + "/desktop/" + kMimePackage, mimePackagePath(), &error)) problems << error;
      // update-mime-database rebuilds the MIME cache from the copied package before xdg-mime names
      // the default application for the type.
      run("update-mime-database", {m_folders.mime}, problems);
      run("update-desktop-database", {m_folders.applications}, problems);
      run("xdg-mime", {"default", kMenuEntry, kProjectType}, problems);
      break;
    }
  }
  return problems;
}

// Removal deletes only each item's own file. Icons stay in place. Removing ProjectFiles leaves the
// menu entry and the xdg-mime default as they are.
QStringList DesktopIntegration::remove(DesktopItem item) {
  QStringList problems;
  switch (item) {
    case DesktopItem::DesktopShortcut: removeFile(shortcutPath(), problems); break;
    case DesktopItem::MenuEntry:
      removeFile(menuEntryPath(), problems);
      run("update-desktop-database", {m_folders.applications}, problems);
      break;
    case DesktopItem::AddressHandler:
      removeFile(handlerEntryPath(), problems);
      run("update-desktop-database", {m_folders.applications}, problems);
      break;
    case DesktopItem::BookmarkletPage: break;  // nothing was installed: the page is the program's own
    case DesktopItem::ProjectFiles:
      removeFile(mimePackagePath(), problems);
      run("update-mime-database", {m_folders.mime}, problems);
      break;
  }
  return problems;
}

}  // namespace korvex::shell
