// Process-wide state of the window toolkit and its message loop.
#pragma once
#include <windows.h>

namespace tk {

class CPaintManagerUI {
public:
    // The module whose resources hold the skins.
    static void SetInstance(HINSTANCE instance);
    static HINSTANCE GetInstance();

    // Pumps every window of the calling thread until WM_QUIT is retrieved.
    // Each message is first offered to TranslateMessage's hook, then translated
    // and dispatched.
    static void MessageLoop();
    // Returns true when the message was consumed and must not be dispatched.
    static bool TranslateMessage(const MSG* message);
};

}  // namespace tk
