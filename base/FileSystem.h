// Directory walking, directory creation and path joining for the log and the dumps.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

namespace us {

// Return false to stop the walk.
using WalkCallback = std::function<bool(const char* path, const WIN32_FIND_DATAA& entry)>;

// Calls back for every file in the directory (and its subdirectories when
// recursive), skipping system, temporary and virtual entries. False only when
// the enumeration cannot start; a walk stopped by the callback is still true.
bool WalkDirectory(const char* directory, bool recursive, const WalkCallback& callback);

// Creates the directory and every missing parent. Null fails, empty succeeds,
// an existing directory is success.
bool EnsureDirectoryPath(const char* path);

// directory + one backslash + name without its leading backslashes; the name
// alone when the directory is empty.
std::string JoinPath(const std::string& directory, const std::string& name);
std::wstring JoinPathW(const std::wstring& directory, const std::wstring& name);

}  // namespace us
