// The application framework's shell: an application object with a start hook
// and an exit hook, run by the process entry point.
#pragma once
#include <windows.h>

#include <string>

namespace app {

// Restart support only: no recovery callback, no autosave.
constexpr DWORD RESTART_SUPPORT_RESTART = 0x1;

class CWinApp {
public:
    CWinApp() = default;
    virtual ~CWinApp() = default;
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // Start hook. The base registers for restart when the flags ask for it.
    virtual BOOL InitInstance();
    // Exit hook; its result is the process exit code.
    virtual int ExitInstance() { return 0; }

    HINSTANCE m_hInstance = nullptr;
    DWORD m_dwRestartManagerSupportFlags = 0;
};

// The framework entry: start hook, then exit hook, in both outcomes. The
// framework owns no window, so there is no run step beyond the start hook.
int RunApplication(HINSTANCE instance, CWinApp& application);

// The arguments part of a command line: what follows the program name
// (quoted or not) and the blanks after it.
std::wstring CommandLineArguments(const wchar_t* commandLine);

}  // namespace app
