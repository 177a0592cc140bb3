#pragma once

#include <string_view>

namespace browser {

// Whether the engine refuses to load url because of its port: the ports of other protocols
// that web pages must not reach (the well-known list of bad ports), except where the scheme
// has its own use of them. url is an address as the engine writes it, with no default port.
// For such an address the engine shows an empty document and reports nothing, so the program
// has to tell why itself.
bool IsOnRestrictedPort(std::string_view url);

}  // namespace browser
