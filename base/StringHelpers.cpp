// Formatting and code-page conversion. The conversions go through the Win32
// calls with the ANSI code page: mingw's C++ library has no named locales.
#include "base/StringHelpers.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace us {

std::string FormatString(const char* format, ...) {
    if (!format) return std::string();
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    const int n = _vscprintf(format, measure);
    va_end(measure);
    std::string result;
    if (n > 0) {
        std::vector<char> buffer(static_cast<size_t>(n) + 1, '\0');
        _vsnprintf(buffer.data(), buffer.size(), format, args);
        result.assign(buffer.data(), static_cast<size_t>(n));
    }
    va_end(args);
    return result;
}

std::string ToNarrow(const std::wstring& text) {
    if (text.empty()) return std::string();
    const int units = static_cast<int>(text.size());
    // With a UTF-8 ANSI code page the best-fit flags are not allowed; every
    // valid UTF-16 text converts there, and WC_ERR_INVALID_CHARS catches the rest.
    const bool utf8 = ::GetACP() == CP_UTF8;
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* usedDefaultOut = utf8 ? nullptr : &usedDefault;
    const int bytes = ::WideCharToMultiByte(CP_ACP, flags, text.data(), units, nullptr, 0, nullptr, usedDefaultOut);
    if (bytes <= 0 || usedDefault) return std::string();
    std::string result(static_cast<size_t>(bytes), '\0');
    if (::WideCharToMultiByte(CP_ACP, flags, text.data(), units, &result[0], bytes, nullptr, usedDefaultOut) != bytes ||
        usedDefault)
        return std::string();
    return result;
}

std::wstring ToWide(const std::string& text) {
    if (text.empty()) return std::wstring();
    const int bytes = static_cast<int>(text.size());
    const int units = ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), bytes, nullptr, 0);
    if (units <= 0) return std::wstring();
    std::wstring result(static_cast<size_t>(units), L'\0');
    if (::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), bytes, &result[0], units) != units)
        return std::wstring();
    return result;
}

}  // namespace us
