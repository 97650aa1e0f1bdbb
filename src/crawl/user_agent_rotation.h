// The browser names a client announces, and the rotation through them that varies the
// user agent of each request when the project asks for it.
#pragma once

#include <array>
#include <string_view>

namespace korvex::project {
struct ProjectSettings;
}
namespace korvex::net {
class HttpClient;
}

namespace korvex::crawl {

// The browser names of the project options, in their order.
inline constexpr std::array<std::string_view, 9> kBrowserNames = {
    "Microsoft Internet Explorer 4.0", "Microsoft Internet Explorer 5.0", "Microsoft Internet Explorer 6.0",
    "Netscape Navigator 3.0",          "Netscape Navigator 4.0",          "Netscape Navigator 5.0",
    "Opera 5.0",                       "Opera 6.0",                       "Opera 7.54",
};

// One rotation serves every client for the program's life. Each use steps on first; past
// the last name it goes back to the second, so the first name is only ever used when the
// project names it itself.
class UserAgentRotation {
 public:
  std::string_view next();

 private:
  std::size_t m_index = 0;
};

// Sets a slot's client up for one hand-out: the next name of the rotation when the project
// varies its user agent, and the project's referrer for a known-links project (none
// otherwise). Interface thread.
void configureClientForHandOut(net::HttpClient& client, const project::ProjectSettings& settings,
                               UserAgentRotation& rotation);

}  // namespace korvex::crawl
