// The desktop's own proxy setting, offered to the connection dialog: the environment's
// http_proxy / HTTP_PROXY, else GNOME's manual proxy (gsettings org.gnome.system.proxy).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvex::net {

// The texts for the dialog's host and port fields.
struct SystemProxy {
  std::string host;
  std::string port;
};

// Splits "host:port" at the last ":". A value without ":" gives an empty host and the
// whole value as the port.
SystemProxy splitProxyValue(std::string_view value);

// A proxy address as the environment holds it ("http://user:secret@host:3128/"): the
// scheme, the log-in and any path are dropped, then split as above.
SystemProxy proxyFromAddress(std::string_view address);

// Looks up an environment variable; empty optional when unset.
using EnvironmentReader = std::function<std::optional<std::string>(const std::string& name)>;
// Runs gsettings with the given arguments (an argument vector, never a shell line) and
// returns its printed value, or nothing when gsettings is missing or fails.
using GsettingsReader = std::function<std::optional<std::string>(const std::vector<std::string>& arguments)>;

EnvironmentReader processEnvironment();
// The real gsettings, with a time limit of a few seconds.
GsettingsReader runGsettings();

// http_proxy, then HTTP_PROXY; then GNOME's proxy when its mode is 'manual'. Nothing when
// none is set.
std::optional<SystemProxy> findSystemProxy(const EnvironmentReader& environment, const GsettingsReader& gsettings);

}  // namespace korvex::net
