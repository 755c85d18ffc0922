// Crash filter and dump writer. Runs in a process that has just crashed, so
// it keeps to fixed buffers and plain Win32 calls where it can.
#include "base/CrashDump.h"

#include <dbghelp.h>

#include <cstdio>
#include <cstring>

#include "base/Clock.h"
#include "base/ScopedHandle.h"

namespace us {
namespace {

// Size of every path buffer in this file; DumpLocationOf keeps the directory below it.
constexpr size_t kPathBuffer = 520;
// With five or more dumps present, one is deleted before each new dump is written.
constexpr size_t kMaxDumps = 5;

// What SetUnhandledExceptionFilter returned; when it is null, CrashFilter leaves the exception to
// the system.
LPTOP_LEVEL_EXCEPTION_FILTER g_previousFilter = nullptr;
// A second install would make CrashFilter its own previous filter, so it would call itself.
bool g_filterInstalled = false;

using MiniDumpWriteDumpFn = BOOL(WINAPI*)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE, PMINIDUMP_EXCEPTION_INFORMATION,
                                          PMINIDUMP_USER_STREAM_INFORMATION, PMINIDUMP_CALLBACK_INFORMATION);

// dbghelp.dll is not one of the DLLs Windows always takes from its own
// folder, and café users can often write beside the executable: load it from
// the system folder only, never by the ordinary search.
MiniDumpWriteDumpFn DumpWriter() {
    // The lambda runs once; its result, null included, is reused by every later call.
    static MiniDumpWriteDumpFn writer = [] {
        HMODULE module = ::LoadLibraryExW(L"dbghelp.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (!module && ::GetLastError() == ERROR_INVALID_PARAMETER) {
            // Windows 7 without the loader update does not know the flag.
            wchar_t path[MAX_PATH];
            const UINT n = ::GetSystemDirectoryW(path, MAX_PATH);
            // "\dbghelp.dll" is 12 characters plus the terminator, so the joined path fits in
            // MAX_PATH; a result larger than the buffer is excluded too.
            if (n > 0 && n + 13 < MAX_PATH) {
                std::wcscat(path, L"\\dbghelp.dll");
                // With a full path, LOAD_WITH_ALTERED_SEARCH_PATH looks for the DLL's own
                // dependencies in its folder.
                module = ::LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
            }
        }
        // FARPROC is cast to a plain function pointer type first, then to the writer's signature.
        return module ? reinterpret_cast<MiniDumpWriteDumpFn>(
                            reinterpret_cast<void (*)()>(::GetProcAddress(module, "MiniDumpWriteDump")))
                      : nullptr;
    }();
    return writer;
}

}  // namespace

LONG WINAPI CrashFilter(EXCEPTION_POINTERS* info) {
    WriteCrashDump(info);
    if (g_previousFilter) return g_previousFilter(info);
    return EXCEPTION_CONTINUE_SEARCH;
}

void InstallCrashFilter() {
    if (g_filterInstalled) return;
    // Resolved now, while the process is healthy, not inside a crash.
    DumpWriter();
    g_previousFilter = ::SetUnhandledExceptionFilter(&CrashFilter);
    g_filterInstalled = true;
}

void RestorePreviousCrashFilter() {
    if (g_previousFilter) ::SetUnhandledExceptionFilter(g_previousFilter);
}

bool DumpLocationOf(const char* executablePath, std::string* dumpDirectory, std::string* baseName) {
    // "C:\Games\tovrin.exe" gives directory "C:\Games\Dump" and base "tovrin"; "a.b.exe" gives
    // base "a"; a path with no backslash fails.
    const char* slash = std::strrchr(executablePath, '\\');
    if (!slash) return false;
    const std::string name(slash + 1);
    *baseName = name.substr(0, name.find('.'));
    *dumpDirectory = std::string(executablePath, static_cast<size_t>(slash - executablePath)) + "\\Dump";
    return dumpDirectory->size() < kPathBuffer && baseName->size() < 260;
}

std::string DumpFileName(const std::string& dumpDirectory, const std::string& baseName, const SYSTEMTIME& time) {
    char path[kPathBuffer];
    // Every time field is zero-padded, so for one base name the string order of dump names is also
    // their time order.
    const int n = std::snprintf(path, sizeof path, "%s\\%s%04d-%02d-%02d-%02d-%02d-%02d.dmp", dumpDirectory.c_str(),
                                baseName.c_str(), time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute,
                                time.wSecond);
    // A cut-off name would point to another file, so it is returned empty and no dump is written.
    if (n < 0 || static_cast<size_t>(n) >= sizeof path) return std::string();
    return path;
}

int WriteCrashDump(EXCEPTION_POINTERS* info) {
    char executable[kPathBuffer] = {};
    const DWORD n = ::GetModuleFileNameA(nullptr, executable, kPathBuffer);
    if (n == 0 || n >= kPathBuffer) return 1;
    std::string directory;
    std::string baseName;
    if (!DumpLocationOf(executable, &directory, &baseName)) return 1;
    ::CreateDirectoryA(directory.c_str(), nullptr);
    // Pruning runs before the new dump, so the new file is never the one deleted.
    PruneDumps(directory.c_str());
    const std::string path = DumpFileName(directory, baseName, LocalTimeNow());
    if (!path.empty()) WriteMiniDump(path.c_str(), info);
    return 1;
}

bool WriteMiniDump(const char* path, EXCEPTION_POINTERS* info) {
    const MiniDumpWriteDumpFn writer = DumpWriter();
    if (!writer) return false;
    // CREATE_ALWAYS overwrites a dump from the same second; share mode 0 keeps other writers out;
    // UniqueHandle closes the file on every return.
    UniqueHandle file(::CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    MINIDUMP_EXCEPTION_INFORMATION exception{};
    exception.ThreadId = ::GetCurrentThreadId();
    exception.ExceptionPointers = info;
    exception.ClientPointers = FALSE;
    // The writer's own result is not checked, so true means the file was created. A null info
    // writes a dump without exception details.
    writer(::GetCurrentProcess(), ::GetCurrentProcessId(), file.Get(), MiniDumpWithFullMemory,
           info ? &exception : nullptr, nullptr, nullptr);
    return true;
}

void PruneDumps(const char* directory) {
    std::vector<std::string> dumps;
    // Exactly one file is deleted per call, so seven dumps become six.
    if (!ListDumpFiles(directory, dumps) || dumps.size() < kMaxDumps) return;
    // Names of one executable sort by time: the smallest is the oldest.
    const std::string* oldest = &dumps.front();
    // All paths share the directory, so comparing whole paths compares names.
    for (const std::string& path : dumps)
        if (path < *oldest) oldest = &path;
    ::DeleteFileA(oldest->c_str());
}

bool ListDumpFiles(const char* directory, std::vector<std::string>& paths) {
    if (!directory) return false;
    char pattern[kPathBuffer];
    const int n = std::snprintf(pattern, sizeof pattern, "%s\\*", directory);
    if (n < 0 || static_cast<size_t>(n) >= sizeof pattern) return false;
    WIN32_FIND_DATAA entry;
    UniqueFind find(::FindFirstFileA(pattern, &entry));
    if (!find) return false;
    // Directories and system, temporary and virtual entries are never counted as dumps.
    constexpr DWORD kSkipped =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_VIRTUAL;
    do {
        if (std::strcmp(entry.cFileName, ".") == 0 || std::strcmp(entry.cFileName, "..") == 0) continue;
        if (entry.dwFileAttributes & kSkipped) continue;
        char path[kPathBuffer];
        const int m = std::snprintf(path, sizeof path, "%s\\%s", directory, entry.cFileName);
        if (m < 0 || static_cast<size_t>(m) >= sizeof path) continue;
        // Case-insensitive, so ".DMP" counts; the check is on the joined path, which ends in the
        // file name.
        if (m >= 4 && _stricmp(path + m - 4, ".dmp") == 0) paths.push_back(path);
    } while (::FindNextFileA(find.Get(), &entry));
    return true;
}

}  // namespace us
