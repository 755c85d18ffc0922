// Main cashier window.
#include "ui/CDlgMain.h"

#include "app/ServerSetting.h"
#include "base/FileSystem.h"
#include "base/Log.h"
#include "base/ModulePath.h"
#include "base/StringHelpers.h"
#include "tasks/AutostartTask.h"
#include "ui/CustomMessages.h"

namespace ui {
namespace wx {

// Plain concatenation: a base of "base" yields "base/tovrin-client/index.htm", and a base ending
// in a slash gives a double slash.
std::string CashierPageUrl(const std::string& baseAddress) { return baseAddress + kCashierPagePath; }

CDlgMain::CDlgMain(int width, int height) : ModuleLog("DlgMain"), m_nWidth(width), m_nHeight(height) {
    // The worker calls OnTask with each posted value. If the worker cannot start, the failure is
    // only logged and construction goes on.
    if (!m_taskThread.Start([this](const int& value) { OnTask(value); })) Log(us::LOG_ERROR, "Bind task thread failed");
}

CDlgMain::~CDlgMain() {
    if (m_pBrowser) m_pBrowser->ReleaseControl();
}

void CDlgMain::InitWindow() {
    m_pBrowser = AttachBrowser(m_eventHandler);
    if (!m_pBrowser) {
        Log(us::LOG_ERROR, "null web browser pointer");
        return;
    }
    const std::string url = CashierPageUrl(app::ServerBaseAddress());
    Log(us::LOG_INFO, "Navigating to %s", url.c_str());
    m_pBrowser->Navigate2(us::ToWide(url));
    // The size given to the constructor wins over the skin's. A skin of 800x600 with 1024x768
    // requested is resized to 1024x768, keeping its position.
    const SIZE skin = m_pm.GetInitSize();
    if (skin.cx != m_nWidth || skin.cy != m_nHeight)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, m_nWidth, m_nHeight, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
}

LRESULT CDlgMain::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CLOSE:
            // Not destroyed: the message loop ends and the process with it.
            ::PostMessageW(nullptr, WM_QUIT, 0, 0);
            return 0;
        case WM_CASHIER_CLOSE:
            ::PostMessageW(m_hWnd, WM_QUIT, 0, 0);
            return 0;
        case WM_CASHIER_NAV_ERROR:
            ShowErrorPage();
            return 0;
        case WM_CASHIER_WINDOW_SIZE:
            ::SetWindowPos(m_hWnd, nullptr, 0, 0, static_cast<int>(wParam), static_cast<int>(lParam),
                           SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
            CenterWindow();
            return 0;
        case WM_CASHIER_SET_AUTOSTART:
            // The value is handed to the worker thread, where OnTask runs the autostart task away
            // from the window's thread.
            m_taskThread.PostTask(static_cast<int>(wParam));
            return 0;
        default:
            return CDlgCashierBase::HandleMessage(message, wParam, lParam);
    }
}

void CDlgMain::OnTask(int value) { us::AutostartTask().Run(value); }

void CDlgMain::ExecJsFunction(const std::string& function, const std::string& argument) {
    const std::vector<std::wstring> arguments{us::ToWide(argument)};
    const std::wstring name = us::ToWide(function);
    // The call is logged even when there is no browser control to run it.
    LogW(us::LOG_INFO, L"exec %s", name.c_str());
    if (!m_pBrowser) return;
    m_pBrowser->InvokeScript(name, arguments);  // a missing function is not the caller's concern
}

void CDlgMain::ShowErrorPage() {
    const std::wstring path = us::JoinPathW(us::JoinPathW(us::ModuleDirectoryW(), L"local"), L"error.html");
    // A missing file is logged, and the current page stays as it is.
    if (::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        LogW(us::LOG_ERROR, L"File [%s] does not exist", path.c_str());
        return;
    }
    if (m_pBrowser) m_pBrowser->Navigate2(path);
}

}  // namespace wx
}  // namespace ui
