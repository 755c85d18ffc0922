// ModuleLog: tagged lines through the process-wide writer.
#include "base/ModuleLog.h"

#include <windows.h>

#include <cstdarg>
#include <cstring>

#include "base/Log.h"

namespace us {

ModuleLog::ModuleLog(const char* moduleName) {
    std::memset(m_moduleName, 0, sizeof m_moduleName);
    // The buffer is zeroed and strncpy copies at most 259 characters, so the name always ends in a
    // zero; a null name gives an empty tag field.
    if (moduleName) std::strncpy(m_moduleName, moduleName, sizeof m_moduleName - 1);
}

void ModuleLog::Log(unsigned level, const char* format, ...) const {
    LogWriter* writer = CurrentLogWriter();
    if (!writer) return;
    va_list args;
    va_start(args, format);
    writer->WriteLine(level, m_moduleName, format, args);
    va_end(args);
}

void ModuleLog::LogW(unsigned level, const wchar_t* format, ...) const {
    LogWriter* writer = CurrentLogWriter();
    if (!writer) return;
    wchar_t tag[260] = {};
    ::MultiByteToWideChar(CP_ACP, 0, m_moduleName, -1, tag, 260);
    // A failed conversion leaves the zeroed buffer, giving an empty tag; the forced zero keeps the
    // tag terminated.
    tag[259] = L'\0';
    va_list args;
    va_start(args, format);
    writer->WriteLineW(level, tag, format, args);
    va_end(args);
}

}  // namespace us
