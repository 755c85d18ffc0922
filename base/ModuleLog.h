// Mix-in that stamps a class's log lines with its module name.
#pragma once

namespace us {

class ModuleLog {
protected:
    // Names longer than 259 characters are cut.
    explicit ModuleLog(const char* moduleName);
    ~ModuleLog() = default;

    void Log(unsigned level, const char* format, ...) const __attribute__((format(ms_printf, 3, 4)));
    // The module name is widened from the ANSI code page for the tag.
    void LogW(unsigned level, const wchar_t* format, ...) const;

    const char* ModuleName() const { return m_moduleName; }

private:
    char m_moduleName[260];
};

}  // namespace us
