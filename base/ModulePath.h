// Path and directory of the running executable, and the path splitting they need.
#pragma once
#include <string>

namespace us {

// Empty when the path does not fit in 260 UTF-16 units.
std::wstring ModulePathW();
std::string ModulePathA();
std::wstring ModuleDirectoryW();
std::string ModuleDirectoryA();

// All trailing backslashes removed; a path of backslashes only becomes empty.
std::wstring TrimTrailingBackslashes(const std::wstring& path);
// Everything before the last backslash (after trimming trailing ones); empty
// when there is none. "C:\app.exe" gives "C:".
std::wstring DirectoryOf(const std::wstring& path);

}  // namespace us
