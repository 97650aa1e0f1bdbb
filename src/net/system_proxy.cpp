// The desktop's proxy setting; see system_proxy.h.
#include "net/system_proxy.h"

#include <chrono>
#include <cstdlib>

#include "common/process_runner.h"

namespace korvex::net {
namespace {

std::string trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

// gsettings prints strings in single quotes ('proxy.example') and numbers bare.
std::string unquote(std::string text) {
  text = trim(text);
  if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'') return text.substr(1, text.size() - 2);
  return text;
}

}  // namespace

SystemProxy splitProxyValue(std::string_view value) {
  const auto colon = value.rfind(':');
  if (colon == std::string_view::npos) return {"", std::string(value)};
  return {std::string(value.substr(0, colon)), std::string(value.substr(colon + 1))};
}

SystemProxy proxyFromAddress(std::string_view address) {
  const std::string text = trim(address);
  std::string_view view = text;
  if (const auto scheme = view.find("://"); scheme != std::string_view::npos) view.remove_prefix(scheme + 3);
  if (const auto slash = view.find('/'); slash != std::string_view::npos) view = view.substr(0, slash);
  if (const auto at = view.rfind('@'); at != std::string_view::npos) view.remove_prefix(at + 1);
  return splitProxyValue(view);
}

EnvironmentReader processEnvironment() {
  return [](const std::string& name) -> std::optional<std::string> {
    const char* value = std::getenv(name.c_str());
    if (!value) return std::nullopt;
    return std::string(value);
  };
}

GsettingsReader runGsettings() {
  return [](const std::vector<std::string>& arguments) -> std::optional<std::string> {
    std::vector<std::string> argv{"gsettings"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    if (findExecutable(argv.front()).empty()) return std::nullopt;
    std::string output;
    ProcessOptions options;
    options.output = &output;
    options.timeout = std::chrono::seconds(5);
    auto code = runAndWait(argv, options);
    if (!code || *code != 0) return std::nullopt;
    return output;
  };
}

std::optional<SystemProxy> findSystemProxy(const EnvironmentReader& environment, const GsettingsReader& gsettings) {
  for (const char* name : {"http_proxy", "HTTP_PROXY"}) {
    if (auto value = environment(name); value && !trim(*value).empty()) return proxyFromAddress(*value);
  }
  if (!gsettings) return std::nullopt;
  auto mode = gsettings({"get", "org.gnome.system.proxy", "mode"});
  if (!mode || unquote(*mode) != "manual") return std::nullopt;
  auto host = gsettings({"get", "org.gnome.system.proxy.http", "host"});
  if (!host || unquote(*host).empty()) return std::nullopt;
  auto port = gsettings({"get", "org.gnome.system.proxy.http", "port"});
  SystemProxy proxy{unquote(*host), port ? unquote(*port) : std::string()};
  if (proxy.port == "0") proxy.port.clear();
  return proxy;
}

}  // namespace korvex::net
