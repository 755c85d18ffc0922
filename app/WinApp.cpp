// Application framework shell.
#include "app/WinApp.h"

namespace app {

BOOL CWinApp::InitInstance() {
    if (m_dwRestartManagerSupportFlags & RESTART_SUPPORT_RESTART) {
        // Windows restarts us with the same arguments (--server=... among them)
        // after an update or a crash; a failure only loses that convenience.
        const std::wstring arguments = CommandLineArguments(::GetCommandLineW());
        ::RegisterApplicationRestart(arguments.empty() ? nullptr : arguments.c_str(), 0);
    }
    return TRUE;
}

int RunApplication(HINSTANCE instance, CWinApp& application) {
    application.m_hInstance = instance;
    application.InitInstance();
    return application.ExitInstance();
}

std::wstring CommandLineArguments(const wchar_t* commandLine) {
    if (!commandLine) return std::wstring();
    const wchar_t* p = commandLine;
    // The program name follows its own rules: a quote runs to the next quote,
    // with no escapes.
    if (*p == L'"') {
        ++p;
        while (*p && *p != L'"') ++p;
        if (*p == L'"') ++p;
    } else {
        while (*p && *p != L' ' && *p != L'\t') ++p;
    }
    while (*p == L' ' || *p == L'\t') ++p;
    return p;
}

}  // namespace app
