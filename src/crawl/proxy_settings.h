// The proxy and the CA file the crawl's HTTP clients use, as stored in the program
// settings file. Read here, above the network layer, so that net knows nothing of the
// settings file or of how a stored password is protected.
#pragma once

#include "net/client_configuration.h"

namespace korvex::settings {
class PasswordProtector;
class ProgramSettings;
}  // namespace korvex::settings

namespace korvex::crawl {

// The proxy in force at a start: read from the settings file each time, so it is always
// the one last stored. When the "proxy" flag is off, host, log-in and password are empty
// and the port 0. A stored password that cannot be unprotected is used as it stands.
net::ProxySettings readProxySettings(const settings::ProgramSettings& ini, const settings::PasswordProtector& protector);

// The CA file named in the settings file ("certificates" / "ca file"), read at each start;
// empty for the system's certificate store.
std::string readCaFile(const settings::ProgramSettings& ini);

}  // namespace korvex::crawl
