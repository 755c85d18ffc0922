// Log file writer. One critical section covers formatting and output of a
// whole line, so lines from the UI thread and the worker never interleave.
#include "base/LogWriter.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "base/Clock.h"
#include "base/FileSystem.h"

namespace us {
namespace {

// Buffers start at this many units and grow in multiples of it: a need of 1500 rounds up to 2048,
// while 1024 stays 1024.
constexpr size_t kBufferStep = 1024;
constexpr uint32_t kDefaultMask = 0xBF;  // every level but Debug
constexpr int32_t kDefaultRetentionDays = 180;
constexpr uint32_t kDefaultSizeLimitMiB = 5;
constexpr int64_t kTicksPerDay = 10000000LL * 86400LL;

size_t RoundUpToStep(size_t n) { return (n + kBufferStep - 1) / kBufferStep * kBufferStep; }

int64_t Ticks(const FILETIME& ft) {
    ULARGE_INTEGER v;
    v.LowPart = ft.dwLowDateTime;
    v.HighPart = ft.dwHighDateTime;
    return static_cast<int64_t>(v.QuadPart);
}

bool CreationDateLocal(const FILETIME& creationUtc, SYSTEMTIME* out) {
    FILETIME local;
    return ::FileTimeToLocalFileTime(&creationUtc, &local) && ::FileTimeToSystemTime(&local, out);
}

bool SameDate(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay;
}

// Characters written by a bounded print that may have been cut short.
size_t Written(int result, size_t room) {
    // The runtime's _snprintf returns a negative value when output is cut short, and a count equal
    // to room leaves no terminator; both count as room - 1 characters. Example: room 10 and result
    // 15 give 9; room 0 gives 0.
    if (result < 0 || static_cast<size_t>(result) >= room) return room ? room - 1 : 0;
    return static_cast<size_t>(result);
}

}  // namespace

class LogWriter::Lock {
public:
    explicit Lock(CRITICAL_SECTION& cs) : m_cs(cs) { ::EnterCriticalSection(&m_cs); }
    ~Lock() { ::LeaveCriticalSection(&m_cs); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    CRITICAL_SECTION& m_cs;
};

const char* LevelName(unsigned level) {
    switch (level) {
        case LOG_STARTUP: return "Startup";
        case LOG_SHUTDOWN: return "Shutdown";
        case LOG_INFO: return "Info";
        case LOG_WARNING: return "Warning";
        case LOG_TRACE: return "Trace";
        case LOG_ERROR: return "Error";
        case LOG_DEBUG: return "Debug";
        case LOG_FATAL: return "Fatal";
        default: return "Unkown";
    }
}

std::string LogFileName(const std::string& directory, const std::string& baseName, const SYSTEMTIME& date,
                        int index) {
    char path[512];
    const int n = std::snprintf(path, sizeof path, "%s\\%s_%04u%02u%02u_%d.log", directory.c_str(),
                                baseName.c_str(), date.wYear, date.wMonth, date.wDay, index);
    if (n < 0 || static_cast<size_t>(n) >= sizeof path) return std::string();
    return path;
}

int64_t LogAgeInDays(const SYSTEMTIME& nowLocal, const FILETIME& creationUtc) {
    FILETIME now;
    FILETIME created;
    // Both times are taken as local before subtracting, and a failed conversion gives age 0, which
    // keeps the file. Example: 181.5 days old gives 181, expired under a retention of 180; exactly
    // 180 days is kept.
    if (!::SystemTimeToFileTime(&nowLocal, &now) || !::FileTimeToLocalFileTime(&creationUtc, &created)) return 0;
    return (Ticks(now) - Ticks(created)) / kTicksPerDay;
}

bool IsExpiredLogFile(const char* fileName, const FILETIME& creationUtc, const SYSTEMTIME& nowLocal,
                      int retentionDays) {
    const size_t length = std::strlen(fileName);
    // Only the last four characters are tested, case-insensitively, so "a.LOG" counts and
    // "a.log.txt" does not; the base name is not checked, so every .log file in the directory
    // faces the age test.
    if (length < 4 || _stricmp(fileName + length - 4, ".log") != 0) return false;
    const int64_t age = LogAgeInDays(nowLocal, creationUtc);
    return age < 0 || age > retentionDays;
}

bool LogIndexOfName(const char* fileName, const std::string& baseName, int* index) {
    const std::string name(fileName);
    if (name.size() <= 15) return false;
    const size_t ext = name.find(".log");
    if (ext == std::string::npos || name.find(baseName) == std::string::npos) return false;
    // The first ".log" ends the index and the last underscore before it starts it:
    // "base_YYYYMMDD_3.log" yields "3", so index 3.
    const size_t underscore = name.rfind('_', ext);
    if (underscore == std::string::npos || underscore >= ext || ext - underscore < 2) return false;
    // atoi-style: blanks, a sign, digits; anything else ends the number.
    *index = std::atoi(name.substr(underscore + 1, ext - underscore - 1).c_str());
    return true;
}

// Both buffers start at one step, zero-filled; each line clears what it used, so everything past
// the current line stays zero, which WriteLineW relies on when it converts one unit past the text.
LogWriter::LogWriter() : m_narrow(kBufferStep, '\0'), m_wide(kBufferStep, L'\0') {
    ::InitializeCriticalSection(&m_lock);
}

LogWriter::~LogWriter() {
    m_file.Reset();
    ::DeleteCriticalSection(&m_lock);
}

bool LogWriter::Open(const char* directory, const char* baseName) {
    // Each call resets the mask, retention and size limit to the defaults, so nothing carries over
    // from an earlier Open.
    Lock lock(m_lock);
    m_levelMask = kDefaultMask;
    m_retentionDays = kDefaultRetentionDays;
    m_sizeLimitMiB = kDefaultSizeLimitMiB;
    m_directory = directory ? directory : "";
    m_baseName = baseName ? baseName : "";
    if (!EnsureDirectoryPath(m_directory.c_str())) return false;
    // The runtime's own conversions (printf's %S, for one) follow the user's locale.
    std::setlocale(LC_ALL, "");
    // The date is read once and shared by the clean-up, the index search and the file name, so all
    // three agree even across midnight.
    m_fileDate = LocalTimeNow();
    RemoveExpiredFiles(m_fileDate);
    ChooseIndex();
    return OpenFile();
}

void LogWriter::Close() {
    Lock lock(m_lock);
    // Only the file is closed; settings and buffers remain, and Emit reopens the file for the next
    // line that reaches it.
    m_file.Reset();
}

int LogWriter::FileIndex() const {
    Lock lock(m_lock);
    return m_fileIndex;
}

size_t LogWriter::NarrowBufferSize() const {
    Lock lock(m_lock);
    return m_narrow.size();
}

size_t LogWriter::WideBufferSize() const {
    Lock lock(m_lock);
    return m_wide.size();
}

void LogWriter::RemoveExpiredFiles(const SYSTEMTIME& now) {
    const int retention = m_retentionDays;
    WalkDirectory(m_directory.c_str(), false, [&](const char* path, const WIN32_FIND_DATAA& entry) {
        if (IsExpiredLogFile(entry.cFileName, entry.ftCreationTime, now, retention)) ::DeleteFileA(path);
        return true;
    });
}

// Continues the highest index among today's files for this base name unless that file already
// reached the limit. Example with 5 MiB: today's top file _1 at 2 MiB is appended to; at 5,242,880
// bytes or more the index becomes 2.
void LogWriter::ChooseIndex() {
    int index = 0;
    uint64_t recordedSize = 0;
    WalkDirectory(m_directory.c_str(), false, [&](const char*, const WIN32_FIND_DATAA& entry) {
        int value = 0;
        SYSTEMTIME created;
        if (!LogIndexOfName(entry.cFileName, m_baseName, &value)) return true;
        if (!CreationDateLocal(entry.ftCreationTime, &created) || !SameDate(created, m_fileDate)) return true;
        if (value > index) {
            index = value;
            recordedSize = (static_cast<uint64_t>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow;
        }
        return true;
    });
    if (recordedSize >= static_cast<uint64_t>(m_sizeLimitMiB) * 1048576ULL) ++index;
    m_fileIndex = index;
}

bool LogWriter::OpenFile() {
    const std::string name = LogFileName(m_directory, m_baseName, m_fileDate, m_fileIndex);
    // The old handle goes first, so any failure below leaves no file and the next Emit tries
    // again.
    m_file.Reset();
    if (name.empty()) return false;
    // OPEN_ALWAYS appends to an existing file of this name or creates it, and FILE_SHARE_READ lets
    // other programs read the log meanwhile.
    UniqueHandle file(::CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    LARGE_INTEGER zero{};
    ::SetFilePointerEx(file.Get(), zero, nullptr, FILE_END);
    m_file = std::move(file);
    return true;
}

void LogWriter::Emit(size_t length) {
    const SYSTEMTIME now = LocalTimeNow();
    if (now.wDay != m_fileDate.wDay) {
        m_file.Reset();
        RemoveExpiredFiles(now);
        m_fileDate = now;
        m_fileIndex = 0;
    }
    if (!m_file && !OpenFile()) return;
    DWORD written = 0;
    ::WriteFile(m_file.Get(), m_narrow.data(), static_cast<DWORD>(length), &written, nullptr);
    LARGE_INTEGER size;
    ::SetLastError(ERROR_SUCCESS);
    if (!::GetFileSizeEx(m_file.Get(), &size) && ::GetLastError() != ERROR_SUCCESS) return;
    // Size is checked after each write, so a file can pass the limit by one line; that line stays
    // there and the next goes to the next index. If that open fails, later lines retry it.
    if (static_cast<uint64_t>(size.QuadPart) >= static_cast<uint64_t>(m_sizeLimitMiB) * 1048576ULL) {
        ++m_fileIndex;
        OpenFile();
    }
}

void LogWriter::GrowTo(size_t needed, std::vector<char>& narrow, std::vector<wchar_t>& wide) {
    const size_t size = RoundUpToStep(needed);
    if (narrow.size() < size) narrow.resize(size, '\0');
    if (wide.size() < size) wide.resize(size, L'\0');
}

void LogWriter::WriteLine(unsigned level, const char* tag, const char* format, va_list args) {
    // A level sharing no bit with the mask is dropped before the lock or any formatting.
    if ((level & m_levelMask) == 0) return;
    Lock lock(m_lock);
    const SYSTEMTIME now = LocalTimeNow();
    char* buf = m_narrow.data();
    size_t size = m_narrow.size();
    // The prefix is [hh:mm:ss.mmm]|[thread id in hex]|[level]; LogPlain's null tag omits the tag
    // field, while LogTagged's "" writes an empty |[].
    size_t used = Written(_snprintf(buf, size, "[%02u:%02u:%02u.%03u]|[%04x]|[%s]", now.wHour, now.wMinute,
                                    now.wSecond, now.wMilliseconds, static_cast<unsigned>(::GetCurrentThreadId()),
                                    LevelName(level)),
                          size);
    if (tag) used += Written(_snprintf(buf + used, size - used, "|[%s]", tag), size - used);
    used += Written(_snprintf(buf + used, size - used, " "), size - used);

    va_list measure;
    // A va_list can be walked only once, so a copy measures and the original prints.
    va_copy(measure, args);
    const int messageLength = format ? _vscprintf(format, measure) : 0;
    va_end(measure);
    // The 3 extra units hold CR, LF and the terminator. Example: a 40-character prefix and a
    // 2000-character message need 2043, rounded to 2048. Only the narrow buffer grows here.
    if (messageLength > 0 && used + static_cast<size_t>(messageLength) + 3 > size) {
        m_narrow.resize(RoundUpToStep(used + static_cast<size_t>(messageLength) + 3), '\0');
        buf = m_narrow.data();
        size = m_narrow.size();
    }
    if (messageLength > 0 && size - used > 3) {
        const size_t room = size - used - 2;  // keep room for CR LF
        used += Written(_vsnprintf(buf + used, room - 1, format, args), room);
    }
    if (size - used >= 3) {
        buf[used++] = '\r';
        buf[used++] = '\n';
    }
    Emit(used);
    // Clears just the bytes this line used, keeping the rest of the buffer zero.
    std::memset(buf, 0, used);
}

void LogWriter::WriteLineW(unsigned level, const wchar_t* tag, const wchar_t* format, va_list args) {
    if ((level & m_levelMask) == 0) return;
    Lock lock(m_lock);
    const SYSTEMTIME now = LocalTimeNow();
    wchar_t* buf = m_wide.data();
    size_t size = m_wide.size();
    // In the Windows runtime's wide printf %hs is a narrow string and %s a wide one.
    size_t used = Written(_snwprintf(buf, size, L"[%02u:%02u:%02u.%03u]|[%04x]|[%hs]", now.wHour, now.wMinute,
                                     now.wSecond, now.wMilliseconds, static_cast<unsigned>(::GetCurrentThreadId()),
                                     LevelName(level)),
                          size);
    if (tag) used += Written(_snwprintf(buf + used, size - used, L"|[%s]", tag), size - used);
    used += Written(_snwprintf(buf + used, size - used, L" "), size - used);

    va_list measure;
    va_copy(measure, args);
    const int messageLength = format ? _vscwprintf(format, measure) : 0;
    va_end(measure);
    if (messageLength > 0 && used + static_cast<size_t>(messageLength) + 3 > size) {
        GrowTo(used + static_cast<size_t>(messageLength) + 3, m_narrow, m_wide);
        buf = m_wide.data();
        size = m_wide.size();
    }
    if (messageLength > 0 && size - used > 3) {
        const size_t room = size - used - 2;
        used += Written(_vsnwprintf(buf + used, room - 1, format, args), room);
    }
    if (size - used >= 3) {
        buf[used++] = L'\r';
        buf[used++] = L'\n';
    }
    // A multi-byte OEM code page can need more bytes than the line has units:
    // grow the narrow buffer rather than lose the line.
    const int bytes = ::WideCharToMultiByte(CP_OEMCP, 0, buf, static_cast<int>(used) + 1, nullptr, 0, nullptr, nullptr);
    // The count passed includes the zero after the line, so the byte count includes a terminator
    // too.
    if (bytes > 0 && static_cast<size_t>(bytes) > m_narrow.size()) GrowTo(static_cast<size_t>(bytes), m_narrow, m_wide);
    // GrowTo may have moved the wide buffer, so the pointer is read again.
    buf = m_wide.data();
    int converted = 0;
    if (bytes > 0)
        converted = ::WideCharToMultiByte(CP_OEMCP, 0, buf, static_cast<int>(used) + 1, m_narrow.data(),
                                          static_cast<int>(m_narrow.size()), nullptr, nullptr);
    // The terminator is counted by the conversion but not written; a failed conversion gives an
    // empty write.
    const size_t narrowLength = converted > 0 ? static_cast<size_t>(converted) - 1 : 0;
    Emit(narrowLength);
    std::memset(m_narrow.data(), 0, narrowLength + 1);
    std::wmemset(buf, 0, used + 1);
}

}  // namespace us
