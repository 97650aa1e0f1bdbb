// The desktop's proxy setting: splitting values, the environment's forms and GNOME's
// settings, read through a fake environment and a fake gsettings.
#include "net/system_proxy.h"

#include <gtest/gtest.h>

#include <map>

namespace korvex::net {
namespace {

// Only the last colon separates: "a:b:3128" keeps "a:b" as the host. A value with no colon is
// taken as a port alone, and an empty value gives two empty parts.
TEST(SystemProxy, ValuesSplitAtTheLastColon) {
  struct Case {
    const char* value;
    const char* host;
    const char* port;
  } cases[] = {
      {"proxy.example:8080", "proxy.example", "8080"},
      {"a:b:3128", "a:b", "3128"},
      {"8080", "", "8080"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    const SystemProxy got = splitProxyValue(c.value);
    EXPECT_EQ(got.host, c.host) << c.value;
    EXPECT_EQ(got.port, c.port) << c.value;
  }
}

TEST(SystemProxy, EnvironmentAddressesLoseSchemeLogInAndPath) {
  struct Case {
    const char* value;
    const char* host;
    const char* port;
  } cases[] = {
      {"http://proxy.lan:3128/", "proxy.lan", "3128"},
      {"http://user:p@ss:w@proxy.lan:8080", "proxy.lan", "8080"},
      {"proxy.lan:81", "proxy.lan", "81"},
      {"  http://10.0.0.1:8000  ", "10.0.0.1", "8000"},
  };
  for (const auto& c : cases) {
    const SystemProxy got = proxyFromAddress(c.value);
    EXPECT_EQ(got.host, c.host) << c.value;
    EXPECT_EQ(got.port, c.port) << c.value;
  }
}

// The lower-case variable wins over the upper-case one, and GNOME is consulted only when no
// variable gives a proxy. Only GNOME's 'manual' mode yields one; 'auto', 'none', no gsettings or a
// blank variable give nullopt.
TEST(SystemProxy, EnvironmentFirstThenGnomeManualProxy) {
  using Env = std::map<std::string, std::string>;
  using Gs = std::map<std::string, std::string>;
  struct Case {
    const char* name;
    Env env;
    Gs gsettings;  // "schema key" -> printed value
    std::optional<std::pair<std::string, std::string>> expected;
  };
  // gsettings prints strings in single quotes with a newline and the port bare, so the code under
  // test must strip both.
  const Gs gnomeManual{{"org.gnome.system.proxy mode", "'manual'\n"},
                       {"org.gnome.system.proxy.http host", "'gnome.proxy'\n"},
                       {"org.gnome.system.proxy.http port", "8080\n"}};
  const Case cases[] = {
      {"lower-case variable", {{"http_proxy", "http://low:1"}, {"HTTP_PROXY", "http://up:2"}}, gnomeManual,
       std::pair<std::string, std::string>{"low", "1"}},
      {"upper-case variable", {{"HTTP_PROXY", "http://up:2"}}, gnomeManual, std::pair<std::string, std::string>{"up", "2"}},
      {"GNOME manual", {}, gnomeManual, std::pair<std::string, std::string>{"gnome.proxy", "8080"}},
      {"GNOME automatic", {}, {{"org.gnome.system.proxy mode", "'auto'\n"}}, std::nullopt},
      {"GNOME none", {}, {{"org.gnome.system.proxy mode", "'none'\n"}}, std::nullopt},
      {"no gsettings", {}, {}, std::nullopt},
      {"empty variable", {{"http_proxy", " "}}, {}, std::nullopt},
  };
  for (const auto& c : cases) {
    std::vector<std::vector<std::string>> calls;
    // Names missing from the case's map read as unset.
    auto environment = [&c](const std::string& name) -> std::optional<std::string> {
      auto it = c.env.find(name);
      if (it == c.env.end()) return std::nullopt;
      return it->second;
    };
    // Records every call and answers only "get <schema> <key>"; any other form reads as gsettings
    // failing.
    auto gsettings = [&c, &calls](const std::vector<std::string>& args) -> std::optional<std::string> {
      calls.push_back(args);
      if (args.size() != 3 || args[0] != "get") return std::nullopt;
      auto it = c.gsettings.find(args[1] + " " + args[2]);
      if (it == c.gsettings.end()) return std::nullopt;
      return it->second;
    };
    const auto got = findSystemProxy(environment, gsettings);
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.name;
    if (got) {
      EXPECT_EQ(got->host, c.expected->first) << c.name;
      EXPECT_EQ(got->port, c.expected->second) << c.name;
    }
    // When a variable supplied the answer, gsettings must not have been run even once.
    if (!c.env.empty() && c.expected) {
      EXPECT_TRUE(calls.empty()) << c.name << ": the environment comes first";
    }
  }
}

}  // namespace
}  // namespace korvex::net
