// Shared helpers for the test executables: temporary folders, files, child
// processes and the child-mode switch of the test executables themselves.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/LogWriter.h"

namespace testing_support {

// A fresh folder under the system temp folder, removed with its contents.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "\\" + name; }

private:
    std::string m_path;
};

void RemoveTree(const std::string& path);
bool FileExists(const std::string& path);
// Reads a file that another process may still hold open for writing.
std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& content);
// Extends (sparsely where possible) or creates a file of the given size.
void MakeFileOfSize(const std::string& path, uint64_t size);
// Sets creation and last-write time. Wine reports a file's creation time no
// later than its last-write time, so both must move for an aged file.
void SetFileTimes(const std::string& path, const FILETIME& time);
FILETIME FileTimeFromNow(int64_t seconds);
std::vector<std::string> ListFiles(const std::string& directory);
std::vector<std::string> SplitLines(const std::string& text);  // on CR LF, without them

struct ProcessResult {
    bool finished = false;
    DWORD exitCode = 0;
};

class ChildProcess {
public:
    // commandLine includes the program; environment null = inherit.
    explicit ChildProcess(const std::wstring& commandLine);
    ChildProcess(const std::wstring& application, const std::wstring& commandLine);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    bool Started() const { return m_info.hProcess != nullptr; }
    DWORD ThreadId() const { return m_info.dwThreadId; }
    HANDLE Process() const { return m_info.hProcess; }
    ProcessResult Wait(DWORD milliseconds);
    // Posts WM_QUIT to the main thread, retrying until its queue exists.
    bool PostQuit(DWORD milliseconds);

private:
    PROCESS_INFORMATION m_info{};
};

// Attaches a log writer over a temporary folder for the test's lifetime.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    // The lines so far without their time and thread fields: "[Info]|[tag] text".
    std::vector<std::string> Lines() const;

private:
    TempDir m_dir;
    std::unique_ptr<us::LogWriter> m_writer;
};

// Today's first log file ("tovrin_YYYYMMDD_0.log") in a log directory.
std::string TodaysLogFile(const std::string& directory);

// Takes a WM_QUIT off the thread's queue; false when there is none.
bool QuitPosted();

// Whether the autostart value "tovrin" is under the current user's Run key.
bool AutostartValueExists();

// "[hh:mm:ss.mmm]|[tid]|[Level]..." without the time and thread fields.
std::string WithoutStamp(const std::string& line);

// Runs the thread's messages until the predicate holds or the time is up.
bool PumpUntil(const std::function<bool()>& predicate, DWORD milliseconds);

// Polls until the predicate holds or the time runs out.
bool WaitFor(const std::function<bool()>& predicate, DWORD milliseconds);

std::wstring Widen(const std::string& text);
std::string ThisExecutable();

// Test executables can be started again as helpers: "<exe> <mode> args...".
using ChildMode = int (*)(int argc, char** argv);
struct ChildModeRegistration {
    ChildModeRegistration(const char* name, ChildMode mode);
};
int RunChildModeIfAsked(int argc, char** argv, bool* handled);

}  // namespace testing_support
