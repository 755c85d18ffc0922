// Skinned window creation and the borderless frame.
#include "toolkit/WindowImplBase.h"

#include "base/Log.h"
#include "base/ModulePath.h"
#include "base/StringHelpers.h"
#include "toolkit/CControlUI.h"
#include "toolkit/CDialogBuilder.h"

namespace tk {
namespace {

// The archive is shared by all windows: once it is set, later calls return true without looking up
// id. The resource type name is "ZIPRES".
bool LoadResourceArchive(const wchar_t* id, std::string* error) {
    if (CPaintManagerUI::HasResourceZip()) return true;
    HINSTANCE instance = CPaintManagerUI::GetInstance();
    HRSRC found = ::FindResourceW(instance, id, L"ZIPRES");
    HGLOBAL loaded = found ? ::LoadResource(instance, found) : nullptr;
    const void* data = loaded ? ::LockResource(loaded) : nullptr;
    if (!data) {
        *error = "no ZIPRES resource in the module";
        return false;
    }
    // Resource memory lives as long as the module: the archive may point into it.
    return CPaintManagerUI::SetResourceZip(data, ::SizeofResource(instance, found), error);
}

std::wstring ModuleDirectoryOf(HINSTANCE instance) {
    wchar_t path[MAX_PATH] = {};
    const DWORD n = ::GetModuleFileNameW(instance, path, MAX_PATH);
    // Zero means the call failed, and n == MAX_PATH means the path was cut short. Both give an
    // empty directory.
    return n == 0 || n >= MAX_PATH ? std::wstring() : us::DirectoryOf(std::wstring(path, n));
}

}  // namespace

void WindowImplBase::OnSkinFailure(const std::string& reason) {
    us::LogPlain(us::LOG_ERROR, "skin %s cannot be used: %s", us::ToNarrow(GetSkinFile()).c_str(), reason.c_str());
    ::ExitProcess(1);
}

LRESULT WindowImplBase::OnCreate() {
    // The caption goes so the skin draws the whole window, and the clip flags keep this window's
    // painting off its child windows.
    LONG_PTR style = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    style &= ~static_cast<LONG_PTR>(WS_CAPTION);
    style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, style);
    m_pm.Init(m_hWnd);

    // Set only while empty: module directory, a backslash, the skin folder, and a trailing
    // backslash.
    if (CPaintManagerUI::GetResourcePath().empty())
        CPaintManagerUI::SetResourcePath(ModuleDirectoryOf(CPaintManagerUI::GetInstance()) + L"\\" + GetSkinFolder() +
                                         L"\\");
    std::string error;
    if (GetResourceType() != UILIB_ZIPRESOURCE) {
        OnSkinFailure("only skins from the program's ZIP resource are supported");
        // Returning -1 from WM_CREATE makes CreateWindowExW fail, and the window is destroyed.
        return -1;
    }
    if (!LoadResourceArchive(GetResourceID(), &error)) {
        // Without the archive the window stays empty and is never initialised.
        us::LogPlain(us::LOG_ERROR, "skin archive cannot be used: %s", error.c_str());
        return 0;
    }
    std::unique_ptr<CControlUI> root = CDialogBuilder::Create(GetSkinFile(), m_pm, &error);
    if (!root) {
        OnSkinFailure(error);
        return -1;
    }
    const SIZE size = m_pm.GetInitSize();
    // The skin's initial size is applied before the controls are attached and before InitWindow
    // runs, so a subclass can still change it there.
    if (size.cx > 0 && size.cy > 0)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    m_pm.AttachDialog(std::move(root));
    InitWindow();
    return 0;
}

LRESULT WindowImplBase::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            return OnCreate();
        case WM_NCCALCSIZE:
            // With wParam true, leaving the proposed rectangle untouched makes the client area
            // equal the window rectangle.
            if (wParam) return 0;  // the client area is the whole window: no frame
            break;
        case WM_NCPAINT:
            return 0;
        case WM_NCACTIVATE:
            // Keep the system from painting an active/inactive frame.
            return ::IsIconic(m_hWnd) ? CWindowWnd::HandleMessage(message, wParam, lParam) : TRUE;
        case WM_GETMINMAXINFO: {
            // Maximised, a frameless window would cover the task bar.
            MONITORINFO monitor{};
            monitor.cbSize = sizeof monitor;
            ::GetMonitorInfoW(::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor);
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            // ptMaxPosition is relative to the monitor's origin. Example: monitor 0,0,1920,1080
            // with a 60-pixel task bar on the left has work 60,0,1920,1080, giving a maximised
            // position of 60,0 and a size of 1860x1080.
            info->ptMaxPosition = POINT{monitor.rcWork.left - monitor.rcMonitor.left,
                                        monitor.rcWork.top - monitor.rcMonitor.top};
            info->ptMaxSize = POINT{monitor.rcWork.right - monitor.rcWork.left,
                                    monitor.rcWork.bottom - monitor.rcWork.top};
            return 0;
        }
        default:
            break;
    }
    LRESULT result = 0;
    // The paint manager sees every other message first, and only what it leaves unhandled reaches
    // the default procedure.
    if (m_pm.MessageHandler(message, wParam, lParam, result)) return result;
    return CWindowWnd::HandleMessage(message, wParam, lParam);
}

}  // namespace tk
