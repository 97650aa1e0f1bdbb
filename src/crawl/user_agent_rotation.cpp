// The browser-name rotation and the per-hand-out client settings.
#include "crawl/user_agent_rotation.h"

#include <string>

#include "net/http_client.h"
#include "project/project_settings.h"

namespace korvex::crawl {

// Steps first, so a fresh rotation yields index 1; past index 8 it wraps to 1, so index 0 is never
// returned.
std::string_view UserAgentRotation::next() {
  ++m_index;
  if (m_index >= kBrowserNames.size()) m_index = 1;
  return kBrowserNames[m_index];
}

void configureClientForHandOut(net::HttpClient& client, const project::ProjectSettings& settings,
                               UserAgentRotation& rotation) {
  // Without morphing the client's user agent is left unchanged.
  if (settings.morphing) client.setUserAgent(std::string(rotation.next()));
  client.setReferrer(settings.isKnownLinks() ? settings.referer : std::string());
}

}  // namespace korvex::crawl
