// Window object plumbing.
#include "toolkit/CWindowWnd.h"

#include "base/Log.h"
#include "toolkit/CPaintManagerUI.h"

namespace tk {

// Checking for an existing class first lets every instance and every later Create reuse the class,
// where RegisterClassW alone would fail once the name is taken. All windows of the class share
// WindowProc.
bool CWindowWnd::RegisterWindowClass() {
    WNDCLASSW existing;
    if (::GetClassInfoW(CPaintManagerUI::GetInstance(), GetWindowClassName(), &existing)) return true;
    WNDCLASSW wc{};
    wc.style = GetClassStyle();
    wc.lpfnWndProc = &CWindowWnd::WindowProc;
    wc.hInstance = CPaintManagerUI::GetInstance();
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = GetWindowClassName();
    return ::RegisterClassW(&wc) != 0;
}

// This object is passed as the creation parameter, and WindowProc binds it to the window on
// WM_NCCREATE. Any message sent before WM_NCCREATE finds no object and goes to the default
// procedure.
HWND CWindowWnd::Create(HWND parent, const wchar_t* title, DWORD style, DWORD exStyle, int x, int y, int width,
                        int height, HMENU menu) {
    if (!RegisterWindowClass()) return nullptr;
    return ::CreateWindowExW(exStyle, GetWindowClassName(), title, style, x, y, width, height, parent, menu,
                             CPaintManagerUI::GetInstance(), this);
}

void CWindowWnd::ShowWindow(bool show, bool takeFocus) {
    if (!::IsWindow(m_hWnd)) return;
    ::ShowWindow(m_hWnd, show ? (takeFocus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE) : SW_HIDE);
}

// Centres first, then clamps each axis into work. Example: a 400x300 window over an area of
// 0,0,200,200 gives x = (200-400)/2 = -100 and y = -50, and work 0,0,1920,1040 raises both to 0.
// When the window is wider than work, the left (or top) edge wins because that test comes first.
POINT CenteredPosition(const RECT& window, const RECT& area, const RECT& work) {
    const LONG width = window.right - window.left;
    const LONG height = window.bottom - window.top;
    POINT pt{area.left + ((area.right - area.left) - width) / 2, area.top + ((area.bottom - area.top) - height) / 2};
    if (pt.x < work.left)
        pt.x = work.left;
    else if (pt.x + width > work.right)
        pt.x = work.right - width;
    if (pt.y < work.top)
        pt.y = work.top;
    else if (pt.y + height > work.bottom)
        pt.y = work.bottom - height;
    return pt;
}

void CWindowWnd::CenterWindow() {
    if (!::IsWindow(m_hWnd)) return;
    RECT window;
    ::GetWindowRect(m_hWnd, &window);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoW(::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor);
    RECT area = monitor.rcWork;
    // An owner replaces the work area as the area to centre on, but clamping still uses the work
    // area of the monitor nearest this window.
    if (HWND owner = ::GetWindow(m_hWnd, GW_OWNER)) ::GetWindowRect(owner, &area);
    const POINT pt = CenteredPosition(window, area, monitor.rcWork);
    ::SetWindowPos(m_hWnd, nullptr, pt.x, pt.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWindowWnd::SetIcon(UINT resourceId) {
    HINSTANCE instance = CPaintManagerUI::GetInstance();
    HICON big = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(resourceId), IMAGE_ICON,
                                                ::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON),
                                                LR_DEFAULTCOLOR));
    HICON small = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(resourceId), IMAGE_ICON,
                                                  ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON),
                                                  LR_DEFAULTCOLOR));
    // Each icon is sent only when it loaded, so a size that fails to load leaves the window's
    // current icon of that kind unchanged.
    if (big) ::SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    if (small) ::SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

void CWindowWnd::DetachWindow() {
    // The pointer is cleared only while it still names this object, and WindowProc then sends
    // every message to the default procedure.
    if (m_hWnd && ::GetWindowLongPtrW(m_hWnd, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(this))
        ::SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
}

LRESULT CWindowWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

LRESULT CALLBACK CWindowWnd::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CWindowWnd* self = nullptr;
    if (message == WM_NCCREATE) {
        self = static_cast<CWindowWnd*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->m_hWnd = window;
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    } else {
        self = reinterpret_cast<CWindowWnd*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    }
    if (!self) return ::DefWindowProcW(window, message, wParam, lParam);
    // The default procedure runs first, then the pointer and m_hWnd are cleared. Nothing of the
    // object is touched after OnFinalMessage, so that handler may free it.
    if (message == WM_NCDESTROY) {
        const LRESULT result = ::DefWindowProcW(window, message, wParam, lParam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->m_hWnd = nullptr;
        self->OnFinalMessage(window);
        return result;
    }
    // No exception may unwind through the system's window code.
    try {
        // A handler's exception stops here: the message number is logged and the default procedure
        // answers instead.
        return self->HandleMessage(message, wParam, lParam);
    } catch (...) {
        us::LogPlain(us::LOG_ERROR, "window message 0x%04x failed with an exception", message);
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace tk
