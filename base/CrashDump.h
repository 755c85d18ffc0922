// Full-memory minidumps of unhandled crashes, kept in "Dump" beside the executable.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace us {

// The unhandled-exception filter: writes a dump, then hands the exception to
// the filter that was installed before it (or lets the system handle it).
LONG WINAPI CrashFilter(EXCEPTION_POINTERS* info);

// Installs CrashFilter once and keeps the filter it replaces.
void InstallCrashFilter();
// Puts the replaced filter back if there was one; otherwise CrashFilter stays.
void RestorePreviousCrashFilter();

// Dump folder, pruning, name and writing for this executable. Always 1.
int WriteCrashDump(EXCEPTION_POINTERS* info);
// Writes a full-memory dump of this process; false when the file cannot be
// created or the system's dump writer is unavailable.
bool WriteMiniDump(const char* path, EXCEPTION_POINTERS* info);
// Deletes the smallest-named dump when five or more are present.
void PruneDumps(const char* directory);
// Paths of the files ending in ".dmp" (any case) in the directory.
bool ListDumpFiles(const char* directory, std::vector<std::string>& paths);

// "<dir>\Dump" and the executable's name up to its first dot, from its full path.
bool DumpLocationOf(const char* executablePath, std::string* dumpDirectory, std::string* baseName);
// "<dir>\<base>YYYY-MM-DD-hh-mm-ss.dmp"; empty if it does not fit 520 bytes.
std::string DumpFileName(const std::string& dumpDirectory, const std::string& baseName, const SYSTEMTIME& time);

}  // namespace us
