/*
 * Turns the program's arguments into one request. readCommandLine looks only at the first
 * argument, which may be "/browser", a project file or an address. Every address goes through
 * addressArgument. That function strips a "korvex:" prefix, percent-decodes the rest when no "://"
 * remains, and keeps only single-line http, https or www addresses.
 */
#include "shell/ui/command_line_request.h"

#include <QDir>
#include <QUrl>

namespace korvex::shell {
namespace {

bool isWebAddress(const QString& text) {
  return text.startsWith("http://", Qt::CaseInsensitive) || text.startsWith("https://", Qt::CaseInsensitive) ||
         text.startsWith("www.", Qt::CaseInsensitive);
}

}  // namespace

QString addressArgument(const QString& argument) {
  QString address = argument.trimmed();
  if (address.startsWith("korvex:", Qt::CaseInsensitive)) {
    address = address.mid(7);
    // The bookmarklet sends the page's address encoded as one component.
    if (!address.contains("://")) address = QUrl::fromPercentEncoding(address.toUtf8());
  }
  // Text with a carriage return or line feed is refused like a non-web address, and the caller
  // gets an empty string.
  if (!isWebAddress(address) || address.contains('\n') || address.contains('\r')) return {};
  return address;
}

CommandLineRequest readCommandLine(const QStringList& arguments, const QString& workingFolder) {
  CommandLineRequest request;
  if (arguments.isEmpty()) return request;
  const QString& first = arguments.at(0);
  if (first.compare("/browser", Qt::CaseInsensitive) == 0) {
    request.browser = true;
    if (arguments.size() > 1) request.address = addressArgument(arguments.at(1));
    return request;
  }
  if (first.contains(".kxp", Qt::CaseInsensitive) && !first.startsWith("korvex:", Qt::CaseInsensitive)) {
    QString path = first.startsWith("file://") ? QUrl(first).toLocalFile() : first;
    request.projectPath = QDir(workingFolder).absoluteFilePath(path);
    return request;
  }
  request.address = addressArgument(first);
  return request;
}

}  // namespace korvex::shell
