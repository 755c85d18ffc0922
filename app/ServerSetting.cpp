// Reading and checking the server setting.
#include "app/ServerSetting.h"

#include <windows.h>
#include <shellapi.h>

#include <cctype>
#include <cstdlib>

#include "base/StringHelpers.h"

namespace app {
namespace {

// A function-local static, built on first use, so it holds the compiled-in default until
// SetServerBaseAddress replaces it; both accessors go through this one object and take no lock of
// their own.
std::string& CurrentAddress() {
    static std::string address = TOVRIN_DEFAULT_SERVER;
    return address;
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
    const size_t n = std::char_traits<char>::length(prefix);
    return text.size() >= n && _strnicmp(text.c_str(), prefix, n) == 0;
}

std::string WithoutTrailingSlashes(std::string address) {
    while (!address.empty() && address.back() == '/') address.pop_back();
    return address;
}

}  // namespace

bool IsUsableServerAddress(const std::string& address) {
    // Index just past the scheme, where the authority begins.
    size_t hostStart;
    if (StartsWithNoCase(address, "http://"))
        hostStart = 7;
    else if (StartsWithNoCase(address, "https://"))
        hostStart = 8;
    else
        return false;
    // Scans the whole address, scheme included: any control character, blank, DEL, quote, angle
    // bracket, backslash, '?' or '#' refuses it, so no query or fragment can come before a path
    // the caller appends.
    for (unsigned char c : address)
        if (c <= ' ' || c == 0x7F || c == '"' || c == '\'' || c == '<' || c == '>' || c == '\\' || c == '?' ||
            c == '#')
            return false;
    // The authority runs from hostStart to the first '/' after it, or to the end when there is
    // none.
    const size_t hostEnd = address.find('/', hostStart);
    const std::string authority = address.substr(hostStart, hostEnd == std::string::npos ? std::string::npos
                                                                                         : hostEnd - hostStart);
    std::string host = authority;
    const size_t colon = authority.rfind(':');
    // A colon with no ']' after it marks a port; in "[::1]" the last colon is followed by ']', so
    // the bracketed text stays the host. "h:8080" gives port "8080" and host "h"; "h:" refuses.
    if (colon != std::string::npos && authority.find(']', colon) == std::string::npos) {
        const std::string port = authority.substr(colon + 1);
        // At most five digits, so strtol cannot overflow; the range check then refuses "0" and
        // "70000".
        if (port.empty() || port.size() > 5) return false;
        for (char c : port)
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        const long value = std::strtol(port.c_str(), nullptr, 10);
        if (value < 1 || value > 65535) return false;
        host = authority.substr(0, colon);
    }
    return !host.empty();
}

ServerSetting ReadServerSetting(const wchar_t* commandLine, const std::string& defaultAddress) {
    ServerSetting setting;
    // The default is stripped as well, so baseAddress never ends in '/' whatever the caller
    // passes.
    setting.baseAddress = WithoutTrailingSlashes(defaultAddress);
    if (!commandLine || !*commandLine) return setting;
    int count = 0;
    // argv[0] is the program name, so the loop starts at 1; a null result keeps the default.
    LPWSTR* argv = ::CommandLineToArgvW(commandLine, &count);
    if (!argv) return setting;
    const std::wstring option = L"--server=";
    bool found = false;
    std::wstring value;
    // Each match overwrites value, so the last --server= wins; the prefix comparison is
    // case-sensitive.
    for (int i = 1; i < count; ++i) {
        const std::wstring argument = argv[i];
        if (argument.compare(0, option.size(), option) == 0) {
            found = true;
            value = argument.substr(option.size());
        }
    }
    ::LocalFree(argv);
    if (!found) return setting;
    // An empty result from a non-empty value is taken as a failed conversion and logged with a
    // placeholder; a bare "--server=" is refused with an empty refusedValue.
    const std::string narrow = us::ToNarrow(value);
    if (!narrow.empty() && IsUsableServerAddress(narrow)) {
        setting.baseAddress = WithoutTrailingSlashes(narrow);
    } else {
        setting.refused = true;
        if (!value.empty() && narrow.empty())
            setting.refusedValue = "(not representable in the ANSI code page)";
        else
            setting.refusedValue = narrow;
    }
    return setting;
}

const std::string& ServerBaseAddress() { return CurrentAddress(); }

void SetServerBaseAddress(const std::string& address) { CurrentAddress() = address; }

}  // namespace app
