// Window base: the browser control of the skin and its handler.
#include "ui/CDlgCashierBase.h"

namespace ui {
namespace wx {

tk::CWebBrowserUI* CDlgCashierBase::AttachBrowser(CWebEventHandler& handler) {
    auto* browser = dynamic_cast<tk::CWebBrowserUI*>(m_pm.FindControl(L"web_browser"));
    if (!browser) return nullptr;
    browser->SetWebBrowserEventHandler(&handler);
    handler.ownerWindow = m_hWnd;
    return browser;
}

}  // namespace wx
}  // namespace ui
