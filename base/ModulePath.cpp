// Executable path helpers.
#include "base/ModulePath.h"

#include <windows.h>

#include "base/StringHelpers.h"

namespace us {

std::wstring ModulePathW() {
    wchar_t buffer[MAX_PATH] = {};
    // A full buffer means the path was cut short: treat it as no path at all.
    const DWORD length = ::GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return std::wstring();
    return std::wstring(buffer, length);
}

std::string ModulePathA() { return ToNarrow(ModulePathW()); }

std::wstring ModuleDirectoryW() { return DirectoryOf(ModulePathW()); }

std::string ModuleDirectoryA() { return ToNarrow(ModuleDirectoryW()); }

std::wstring TrimTrailingBackslashes(const std::wstring& path) {
    const size_t last = path.find_last_not_of(L'\\');
    return last == std::wstring::npos ? std::wstring() : path.substr(0, last + 1);
}

std::wstring DirectoryOf(const std::wstring& path) {
    const std::wstring trimmed = TrimTrailingBackslashes(path);
    const size_t slash = trimmed.rfind(L'\\');
    return slash == std::wstring::npos ? std::wstring() : trimmed.substr(0, slash);
}

}  // namespace us
