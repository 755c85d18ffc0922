// The interface server's base address: compiled-in default, --server=URL override.
#pragma once
#include <string>

namespace app {

struct ServerSetting {
    std::string baseAddress;    // what the client uses, without a trailing slash
    bool refused = false;       // a --server value was given and was not usable
    std::string refusedValue;   // that value, for the log
};

// An http or https URL with a host, an optional port and path, and nothing
// that would change what is appended to it (no query, fragment, blanks or quotes).
bool IsUsableServerAddress(const std::string& address);

// Reads the last --server=URL of the command line; the default when there is
// none or it is refused.
ServerSetting ReadServerSetting(const wchar_t* commandLine, const std::string& defaultAddress);

// The address in force for this process (the default until set).
const std::string& ServerBaseAddress();
void SetServerBaseAddress(const std::string& address);

}  // namespace app
