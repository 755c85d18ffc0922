// The application object: start-up and shutdown of the client.
#pragma once
#include <windows.h>

#include "app/WinApp.h"

namespace app {

// Session-local (no Global\ prefix): another user's session may run its own client.
constexpr wchar_t kSingleInstanceMutexName[] = L"TovrinMutex{7C3E9A14-5B2D-4F80-9E61-D24A8B0F3C57}";

class VelkorOLUpdate : public CWinApp {
public:
    VelkorOLUpdate();

    // Runs the whole client: FALSE when another instance already runs,
    // TRUE once the message loop has ended.
    BOOL InitInstance() override;
    // Closing lines, log closed; always 0.
    int ExitInstance() override;

    // Never closed: the system frees the name when the process ends.
    HANDLE m_hMutex = nullptr;
};

}  // namespace app
