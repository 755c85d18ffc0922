// The main cashier window: the cashier page in the browser control below a
// green caption strip, the custom messages' effects, and the task worker.
#pragma once
#include <string>

#include "base/ModuleLog.h"
#include "bridge/CWebEventHandler.h"
#include "tasks/TaskThreadImpl.h"
#include "toolkit/CWebBrowserUI.h"
#include "ui/CDlgCashierBase.h"

namespace ui {
namespace wx {

// Path of the cashier page below the interface server's base address.
constexpr char kCashierPagePath[] = "/tovrin-client/index.htm";

class CDlgMain : public CDlgCashierBase, private us::ModuleLog {
public:
    // Starts the task worker; the window itself is created later.
    CDlgMain(int width, int height);
    // The browser control goes first: it must not call the handler after the
    // handler is gone. Then the worker (last member) is stopped and joined.
    ~CDlgMain() override;

    std::wstring GetWindowTitle() const override { return L"tovrin"; }

    // Runs on the worker thread: 1 registers the client for start-up, other values remove it.
    void OnTask(int value);
    // Calls a global function of the page shown, with one string argument.
    void ExecJsFunction(const std::string& function, const std::string& argument);
    // Shows local\error.html beside the executable, if it is there.
    void ShowErrorPage();

    tk::CWebBrowserUI* Browser() const { return m_pBrowser; }
    CWebEventHandler& EventHandler() { return m_eventHandler; }

protected:
    const wchar_t* GetWindowClassName() const override { return L"CDlgMain"; }
    std::wstring GetSkinFile() override { return L"DlgMain.xml"; }
    void InitWindow() override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int m_nWidth;
    int m_nHeight;
    tk::CWebBrowserUI* m_pBrowser = nullptr;  // owned by the skin's control tree
    CWebEventHandler m_eventHandler;
    us::TaskThreadImpl<int> m_taskThread;  // last: destroyed first
};

// The address of the cashier page for a base address.
std::string CashierPageUrl(const std::string& baseAddress);

}  // namespace wx
}  // namespace ui
