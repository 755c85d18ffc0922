// The tips popup: a small topmost window near the bottom-right corner that
// loads a page while hidden and appears when that page reports it is ready.
#pragma once
#include <string>

#include "base/ModuleLog.h"
#include "bridge/CWebEventHandler.h"
#include "toolkit/CWebBrowserUI.h"
#include "ui/CDlgCashierBase.h"

namespace ui {
namespace wx {

class CDlgPopWindow : public CDlgCashierBase, private us::ModuleLog {
public:
    CDlgPopWindow();
    // The browser control goes before the handler it calls.
    ~CDlgPopWindow() override;

    std::wstring GetWindowTitle() const override { return L"tovrin tips"; }

    // Stores the address (and the position, unless both parts are 0) and
    // starts loading the page; the popup stays hidden until the page is ready.
    void ShowPage(const std::string& url, int left, int top);

    int Left() const { return m_nLeft; }
    int Top() const { return m_nTop; }
    const std::string& Url() const { return m_strUrl; }
    tk::CWebBrowserUI* Browser() const { return m_pBrowser; }
    CWebEventHandler& EventHandler() { return m_eventHandler; }

protected:
    const wchar_t* GetWindowClassName() const override { return L"CDlgPopWindow"; }
    std::wstring GetSkinFile() override { return L"DlgPopWindow.xml"; }
    void InitWindow() override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    tk::CWebBrowserUI* m_pBrowser = nullptr;
    CWebEventHandler m_eventHandler;
    std::string m_strUrl;
    int m_nLeft = 0;
    int m_nTop = 0;
};

// Bottom edge on the work area's bottom, 50 pixels left of its right edge.
POINT DefaultPopupPosition(const RECT& workArea, SIZE popup);

}  // namespace wx
}  // namespace ui
