// Tips popup window.
#include "ui/CDlgPopWindow.h"

#include "base/Log.h"
#include "base/StringHelpers.h"
#include "ui/CustomMessages.h"

namespace ui {
namespace wx {

// For a 1920x1040 work area and a 300x200 popup, this gives (1920-300-50, 1040-200) = (1570, 840).
POINT DefaultPopupPosition(const RECT& workArea, SIZE popup) {
    return POINT{workArea.right - popup.cx - 50, workArea.bottom - popup.cy};
}

CDlgPopWindow::CDlgPopWindow() : ModuleLog("CDlgPopWindow") {}

CDlgPopWindow::~CDlgPopWindow() {
    // This runs in the destructor body, so the control is released before the m_eventHandler
    // member is destroyed.
    if (m_pBrowser) m_pBrowser->ReleaseControl();
}

void CDlgPopWindow::InitWindow() {
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const POINT position = DefaultPopupPosition(work, m_pm.GetInitSize());
    m_nLeft = position.x;
    m_nTop = position.y;
    m_pBrowser = AttachBrowser(m_eventHandler);
    // The default position is already stored, and a later show-pop message does nothing while
    // m_pBrowser is null.
    if (!m_pBrowser) {
        Log(us::LOG_ERROR, "null web browser pointer");
        return;
    }
}

void CDlgPopWindow::ShowPage(const std::string& url, int left, int top) {
    Log(us::LOG_INFO, "show %s,%d:%d", url.c_str(), left, top);
    // A nonzero value in either part replaces both; (0, 0) keeps the earlier position.
    if (left != 0 || top != 0) {
        m_nLeft = left;
        m_nTop = top;
    }
    m_strUrl = url;
    // Posting moves Navigate2 into HandleMessage on the window's thread.
    if (m_hWnd) ::PostMessageA(m_hWnd, WM_CASHIER_SHOW_POP, 0, 0);
}

LRESULT CDlgPopWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CASHIER_CLOSE:
            ShowWindow(false);  // the page stays loaded for the next doc-ok
            return 0;
        case WM_CASHIER_SHOW_POP:
            if (m_pBrowser) m_pBrowser->Navigate2(us::ToWide(m_strUrl));
            return 0;
        case WM_CASHIER_DOC_OK: {
            const SIZE size = m_pm.GetInitSize();
            ::SetWindowPos(m_hWnd, HWND_TOP, m_nLeft, m_nTop, size.cx, size.cy, SWP_SHOWWINDOW);
            return 0;
        }
        default:
            return CDlgCashierBase::HandleMessage(message, wParam, lParam);
    }
}

}  // namespace wx
}  // namespace ui
