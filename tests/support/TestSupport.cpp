// Test helpers over Win32.
#include "tests/support/TestSupport.h"

#include <cstring>
#include <map>
#include <stdexcept>

#include "base/Log.h"

namespace testing_support {

// The name joins the process id and a shared counter bumped with InterlockedIncrement. Up to 1000
// attempts are made before giving up with an exception.
TempDir::TempDir() {
    char base[MAX_PATH];
    ::GetTempPathA(MAX_PATH, base);
    static LONG counter = 0;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        char name[MAX_PATH];
        std::snprintf(name, sizeof name, "%stovrin-test-%lu-%ld", base, ::GetCurrentProcessId(),
                      ::InterlockedIncrement(&counter));
        if (::CreateDirectoryA(name, nullptr)) {
            m_path = name;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() { RemoveTree(m_path); }

// Deletes files and recurses into subfolders, skipping "." and "..", then removes the folder
// itself. On a missing path every call fails quietly.
void RemoveTree(const std::string& path) {
    WIN32_FIND_DATAA entry;
    HANDLE find = ::FindFirstFileA((path + "\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = entry.cFileName;
            if (name == "." || name == "..") continue;
            const std::string child = path + "\\" + name;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(child);
            else
                ::DeleteFileA(child.c_str());
        } while (::FindNextFileA(find, &entry));
        ::FindClose(find);
    }
    ::RemoveDirectoryA(path.c_str());
}

bool FileExists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string ReadWholeFile(const std::string& path) {
    // The broad sharing flags let this read a file another handle still has open, such as a log
    // being written.
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // A file that cannot be opened reads as empty; LogCapture::Lines then returns no lines.
    if (file == INVALID_HANDLE_VALUE) return std::string();
    std::string content;
    char chunk[65536];
    DWORD read = 0;
    while (::ReadFile(file, chunk, sizeof chunk, &read, nullptr) && read > 0) content.append(chunk, read);
    ::CloseHandle(file);
    return content;
}

void WriteWholeFile(const std::string& path, const std::string& content) {
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot write " + path);
    DWORD written = 0;
    ::WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    ::CloseHandle(file);
}

// Moving the file pointer and calling SetEndOfFile sets the length without writing data;
// OPEN_ALWAYS also resizes an existing file.
void MakeFileOfSize(const std::string& path, uint64_t size) {
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create " + path);
    LARGE_INTEGER position;
    position.QuadPart = static_cast<LONGLONG>(size);
    ::SetFilePointerEx(file, position, nullptr, FILE_BEGIN);
    ::SetEndOfFile(file);
    ::CloseHandle(file);
}

// Sets the creation and last-write times to the same value; the last-access time is left alone.
void SetFileTimes(const std::string& path, const FILETIME& time) {
    HANDLE file = ::CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + path);
    ::SetFileTime(file, &time, nullptr, &time);
    ::CloseHandle(file);
}

// FILETIME counts 100 ns ticks, so each second is 10,000,000 ticks; for example, -60 moves the
// time back 600,000,000 ticks.
FILETIME FileTimeFromNow(int64_t seconds) {
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER v;
    v.LowPart = now.dwLowDateTime;
    v.HighPart = now.dwHighDateTime;
    v.QuadPart = static_cast<ULONGLONG>(static_cast<LONGLONG>(v.QuadPart) + seconds * 10000000LL);
    FILETIME result;
    result.dwLowDateTime = v.LowPart;
    result.dwHighDateTime = v.HighPart;
    return result;
}

// Returns bare names of plain files only; subfolders are neither listed nor searched.
std::vector<std::string> ListFiles(const std::string& directory) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry;
    HANDLE find = ::FindFirstFileA((directory + "\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(entry.cFileName);
    } while (::FindNextFileA(find, &entry));
    ::FindClose(find);
    return names;
}

// Splits on CR LF only. A trailing CR LF adds no empty last line, and empty text gives an empty
// list. For example, "a\r\nb\r\n" gives "a" and "b".
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

ChildProcess::ChildProcess(const std::wstring& commandLine) : ChildProcess(std::wstring(), commandLine) {}

ChildProcess::ChildProcess(const std::wstring& application, const std::wstring& commandLine) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    std::wstring mutableLine = commandLine;
    // CreateProcessW may write into the command line buffer, hence the copy. On failure the
    // handles are zeroed so Wait and the destructor see no process.
    if (!::CreateProcessW(application.empty() ? nullptr : application.c_str(), &mutableLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &m_info))
        m_info = PROCESS_INFORMATION{};
}

ChildProcess::~ChildProcess() {
    if (m_info.hProcess) {
        // A child still running when the object goes away is terminated with exit code 1.
        if (::WaitForSingleObject(m_info.hProcess, 0) == WAIT_TIMEOUT) ::TerminateProcess(m_info.hProcess, 1);
        ::CloseHandle(m_info.hProcess);
        ::CloseHandle(m_info.hThread);
    }
}

// finished stays false when there is no process or it does not end within the wait.
ProcessResult ChildProcess::Wait(DWORD milliseconds) {
    ProcessResult result;
    if (!m_info.hProcess) return result;
    if (::WaitForSingleObject(m_info.hProcess, milliseconds) != WAIT_OBJECT_0) return result;
    result.finished = true;
    ::GetExitCodeProcess(m_info.hProcess, &result.exitCode);
    return result;
}

// Retries posting WM_QUIT until it succeeds or time runs out, since posting to a thread fails
// until that thread has a message queue.
bool ChildProcess::PostQuit(DWORD milliseconds) {
    return WaitFor([&] { return ::PostThreadMessageW(m_info.dwThreadId, WM_QUIT, 0, 0) != FALSE; }, milliseconds);
}

// The writer logs into this object's own temporary folder and is attached as the current writer,
// so Lines sees only what was written while it was attached.
LogCapture::LogCapture() : m_writer(new us::LogWriter()) {
    m_writer->Open(m_dir.Path().c_str(), "tovrin");
    us::AttachLogWriter(m_writer.get());
}

LogCapture::~LogCapture() {
    // Uninitializes only when its writer is still the attached one.
    if (us::CurrentLogWriter() == m_writer.get()) us::UninitLog();
}

std::vector<std::string> LogCapture::Lines() const {
    std::vector<std::string> lines;
    // The stamp part of each line is stripped, so tests compare lines like "[Info]|[Name] text".
    for (const std::string& line : SplitLines(ReadWholeFile(TodaysLogFile(m_dir.Path()))))
        lines.push_back(WithoutStamp(line));
    return lines;
}

std::string TodaysLogFile(const std::string& directory) {
    SYSTEMTIME today;
    ::GetLocalTime(&today);
    return us::LogFileName(directory, "tovrin", today, 0);
}

// The WM_QUIT is removed from the queue, so a second call without a new post returns false.
bool QuitPosted() {
    MSG msg;
    return ::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
}

bool AutostartValueExists() {
    char data[1024];
    DWORD size = sizeof data;
    return ::RegGetValueA(HKEY_CURRENT_USER, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", "tovrin",
                          RRF_RT_ANY, nullptr, data, &size) == ERROR_SUCCESS;
}

// Keeps the text from the second "]|[" onward, starting at its "[". For example,
// "[A]|[B]|[Info]|[X] m" becomes "[Info]|[X] m". A line with fewer than two markers is returned
// unchanged.
std::string WithoutStamp(const std::string& line) {
    const size_t first = line.find("]|[");
    const size_t second = first == std::string::npos ? first : line.find("]|[", first + 1);
    return second == std::string::npos ? line : line.substr(second + 2);
}

// Dispatches every queued message before each check, so posted messages and browser events are
// delivered while waiting. A predicate that never holds turns this into a plain pump for the full
// time.
bool PumpUntil(const std::function<bool()>& predicate, DWORD milliseconds) {
    const ULONGLONG deadline = ::GetTickCount64() + milliseconds;
    MSG msg;
    for (;;) {
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        if (predicate()) return true;
        if (::GetTickCount64() >= deadline) return false;
        ::Sleep(10);
    }
}

// Unlike PumpUntil, this does not dispatch messages; use it only when the awaited condition does
// not depend on this thread's message loop.
bool WaitFor(const std::function<bool()>& predicate, DWORD milliseconds) {
    const ULONGLONG deadline = ::GetTickCount64() + milliseconds;
    for (;;) {
        if (predicate()) return true;
        if (::GetTickCount64() >= deadline) return false;
        ::Sleep(20);
    }
}

std::wstring Widen(const std::string& text) {
    // Empty input returns early; the size-query call would fail on a zero length.
    if (text.empty()) return std::wstring();
    // The first call only measures the result length in wide characters; the second fills a buffer
    // of exactly that size.
    const int n = ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &result[0], n);
    return result;
}

std::string ThisExecutable() {
    char path[MAX_PATH * 2];
    const DWORD n = ::GetModuleFileNameA(nullptr, path, sizeof path);
    return std::string(path, n);
}

namespace {
// A function-local static is built on first use, so registrations made during static
// initialization find the map ready.
std::map<std::string, ChildMode>& Modes() {
    static std::map<std::string, ChildMode> modes;
    return modes;
}
}  // namespace

ChildModeRegistration::ChildModeRegistration(const char* name, ChildMode mode) { Modes()[name] = mode; }

// argv[1] must match a registered name exactly. handled is set only then, and the mode's return
// value becomes the exit code, before GoogleTest is started.
int RunChildModeIfAsked(int argc, char** argv, bool* handled) {
    *handled = false;
    if (argc < 2) return 0;
    const auto it = Modes().find(argv[1]);
    if (it == Modes().end()) return 0;
    *handled = true;
    return it->second(argc, argv);
}

}  // namespace testing_support
