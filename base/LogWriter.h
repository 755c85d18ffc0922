// The daily log file: line formatting, file naming, rotation and clean-up.
#pragma once
#include <windows.h>

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

#include "base/ScopedHandle.h"

namespace us {

constexpr unsigned LOG_STARTUP = 1;
constexpr unsigned LOG_SHUTDOWN = 2;
constexpr unsigned LOG_INFO = 4;
constexpr unsigned LOG_WARNING = 8;
constexpr unsigned LOG_TRACE = 16;
constexpr unsigned LOG_ERROR = 32;
constexpr unsigned LOG_DEBUG = 64;
constexpr unsigned LOG_FATAL = 128;

// The name written into a line; anything but a single known bit is "Unkown"
// (sic: existing log readers match that spelling).
const char* LevelName(unsigned level);

// "<dir>\<base>_YYYYMMDD_<index>.log"; empty if it does not fit the 512-byte path buffer.
std::string LogFileName(const std::string& directory, const std::string& baseName, const SYSTEMTIME& date,
                        int index);

// Whole days from creation to now, both local, truncated toward zero
// (negative for a file created after now).
int64_t LogAgeInDays(const SYSTEMTIME& nowLocal, const FILETIME& creationUtc);

// Whether the clean-up deletes this file: any name ending in ".log" in any
// case, older than the retention or created in the future.
bool IsExpiredLogFile(const char* fileName, const FILETIME& creationUtc, const SYSTEMTIME& nowLocal,
                      int retentionDays);

// The index a file name carries for the restart search, or false when the
// name does not take part (too short, no ".log", no base name, no underscore
// with text before ".log"). The creation-date test is the caller's.
bool LogIndexOfName(const char* fileName, const std::string& baseName, int* index);

class LogWriter {
public:
    LogWriter();
    ~LogWriter();
    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

    // Sets the defaults, creates the directory, removes expired files, picks
    // the day's file index and opens the file. False when no file could be opened.
    bool Open(const char* directory, const char* baseName);
    void Close();

    void WriteLine(unsigned level, const char* tag, const char* format, va_list args);
    void WriteLineW(unsigned level, const wchar_t* tag, const wchar_t* format, va_list args);

    // Observers for diagnostics and tests; take the lock.
    int FileIndex() const;
    size_t NarrowBufferSize() const;
    size_t WideBufferSize() const;

private:
    class Lock;

    bool OpenFile();
    void Emit(size_t length);
    void RemoveExpiredFiles(const SYSTEMTIME& now);
    void ChooseIndex();
    static void GrowTo(size_t needed, std::vector<char>& narrow, std::vector<wchar_t>& wide);

    UniqueHandle m_file;
    mutable CRITICAL_SECTION m_lock;
    uint32_t m_levelMask = 0;
    int32_t m_retentionDays = 0;
    uint32_t m_sizeLimitMiB = 0;
    int32_t m_fileIndex = 0;
    SYSTEMTIME m_fileDate = {};
    std::string m_directory;
    std::string m_baseName;
    std::vector<char> m_narrow;
    std::vector<wchar_t> m_wide;
};

}  // namespace us
