// Test windows.
#include "tests/support/TestWindows.h"

#include "app/UIInterface.h"
#include "ui/CDlgMain.h"
#include "ui/CDlgPopWindow.h"

namespace testing_support {

// The HWNDs are read before the resets because the objects are deleted first and their windows
// destroyed afterwards, popup before main, each only when its object existed.
void DestroyClientWindows() {
    HWND main = g_pDlgMain ? g_pDlgMain->GetHWND() : nullptr;
    HWND popup = g_pDlgPopWindow ? g_pDlgPopWindow->GetHWND() : nullptr;
    g_pDlgPopWindow.reset();
    g_pDlgMain.reset();
    if (popup) ::DestroyWindow(popup);
    if (main) ::DestroyWindow(main);
}

BrowserHost::~BrowserHost() {
    if (::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

tk::CWebBrowserUI* BrowserHost::Browser() {
    return dynamic_cast<tk::CWebBrowserUI*>(m_pm.FindControl(L"web_browser"));
}

MessageRecorder::MessageRecorder() { Create(nullptr, L"recorder", WS_OVERLAPPED, 0, 0, 0, 100, 100); }

MessageRecorder::~MessageRecorder() {
    if (::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

// Messages from 0x0800 up to but not including 0xC000, e.g. 0x0801, are recorded and answered with
// 0 instead of reaching default handling; 0xC000 and above, the range RegisterWindowMessage hands
// out, falls through.
LRESULT MessageRecorder::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= 0x0800 && message < 0xC000) {
        messages.push_back({message, wParam, lParam});
        return 0;
    }
    // WM_SYSCOMMAND is swallowed after recording, so a recorded close or minimize command never
    // acts on the recorder window itself.
    if (message == WM_SYSCOMMAND) {
        messages.push_back({message, wParam, lParam});
        return 0;
    }
    return CWindowWnd::HandleMessage(message, wParam, lParam);
}

}  // namespace testing_support
