// Directory helpers over the ANSI Win32 file calls.
#include "base/FileSystem.h"

#include <cstdio>
#include <cstring>

#include "base/ScopedHandle.h"

namespace us {
namespace {

// Any path that does not fit here is treated as unusable rather than cut short.
constexpr size_t kPathBuffer = 512;
// Directories are not in this mask; WalkDirectory handles them on their own.
constexpr DWORD kSkippedAttributes = FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_VIRTUAL;

// A path cut to fit the buffer would name another file: treat it as unusable.
bool BuildPath(char (&out)[kPathBuffer], const char* format, const char* a, const char* b) {
    // snprintf returns the length it would have written, so n >= kPathBuffer means the text was
    // cut.
    const int n = std::snprintf(out, kPathBuffer, format, a, b);
    return n >= 0 && static_cast<size_t>(n) < kPathBuffer;
}

bool CreateOneDirectory(const char* path) {
    // An existing directory counts as success, so the same path can be ensured again.
    return ::CreateDirectoryA(path, nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS;
}

template <typename String>
String Join(const String& directory, const String& name, typename String::value_type backslash) {
    if (directory.empty()) return name;
    String result = directory;
    if (result.back() != backslash) result += backslash;
    const size_t start = name.find_first_not_of(backslash);
    if (start != String::npos) result.append(name, start, String::npos);
    return result;
}

}  // namespace

bool WalkDirectory(const char* directory, bool recursive, const WalkCallback& callback) {
    if (!directory) return false;
    char pattern[kPathBuffer];
    if (!BuildPath(pattern, "%s\\%s", directory, "*")) return false;
    WIN32_FIND_DATAA entry;
    UniqueFind find(::FindFirstFileA(pattern, &entry));
    if (!find) return false;
    do {
        if (_stricmp(entry.cFileName, ".") == 0 || _stricmp(entry.cFileName, "..") == 0) continue;
        if (entry.dwFileAttributes & kSkippedAttributes) continue;
        char path[kPathBuffer];
        if (!BuildPath(path, "%s\\%s", directory, entry.cFileName)) continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // A subdirectory that cannot be enumerated ends the walk of the current directory.
            if (recursive && !WalkDirectory(path, true, callback)) break;
        } else if (!callback(path, entry)) {
            break;
        }
    } while (::FindNextFileA(find.Get(), &entry));
    return true;
}

bool EnsureDirectoryPath(const char* path) {
    if (!path) return false;
    const size_t length = std::strlen(path);
    if (length == 0) return true;
    // Paths too long for the buffer fail before anything is created.
    if (length >= kPathBuffer) return false;
    char buffer[kPathBuffer];
    std::memcpy(buffer, path, length + 1);

    size_t start = 0;
    // For "\\srv\share\logs", start is the index after "srv\", so the first prefix tried is
    // "\\srv\share".
    if (length >= 2 && buffer[0] == '\\' && buffer[1] == '\\') {
        // \\server\...: the server part is no directory of ours to create.
        const char* afterServer = std::strchr(buffer + 2, '\\');
        if (!afterServer) return true;
        start = static_cast<size_t>(afterServer - buffer) + 1;
    }
    for (size_t i = start; i < length; ++i) {
        if (buffer[i] != '\\' || i == 0) continue;
        if (buffer[i - 1] == ':' || buffer[i - 1] == '\\') continue;  // drive prefix or doubled separator
        buffer[i] = '\0';
        const bool ok = CreateOneDirectory(buffer);
        buffer[i] = '\\';
        if (!ok) return false;
    }
    // A bare drive such as "C:" has nothing left to create.
    if (buffer[length - 1] == ':') return true;
    // The full path is created last; with a trailing backslash such as "C:\a\", it names a
    // directory the loop has just made, so the call reports success.
    return CreateOneDirectory(buffer);
}

// Both overloads share one template, so the narrow and wide versions join names the same way.
std::string JoinPath(const std::string& directory, const std::string& name) { return Join(directory, name, '\\'); }

std::wstring JoinPathW(const std::wstring& directory, const std::wstring& name) { return Join(directory, name, L'\\'); }

}  // namespace us
