// printf-style formatting and the narrow (ANSI code page) / wide (UTF-16) conversions.
#pragma once
#include <string>

namespace us {

// No length limit; an invalid format gives an empty string.
std::string FormatString(const char* format, ...);

// Both give an empty string when any character does not convert: no
// replacement characters, no partial results.
std::string ToNarrow(const std::wstring& text);
std::wstring ToWide(const std::string& text);

}  // namespace us
