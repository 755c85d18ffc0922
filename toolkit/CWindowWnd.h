// A Win32 window bound to a C++ object: class registration, creation, show,
// centre, icon and the message procedure.
#pragma once
#include <windows.h>

namespace tk {

class CWindowWnd {
public:
    CWindowWnd() = default;
    virtual ~CWindowWnd() { DetachWindow(); }
    CWindowWnd(const CWindowWnd&) = delete;
    CWindowWnd& operator=(const CWindowWnd&) = delete;

    HWND GetHWND() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    // Registers the class named by GetWindowClassName (once) and creates the
    // window; null on failure.
    HWND Create(HWND parent, const wchar_t* title, DWORD style, DWORD exStyle, int x = CW_USEDEFAULT,
                int y = CW_USEDEFAULT, int width = CW_USEDEFAULT, int height = CW_USEDEFAULT, HMENU menu = nullptr);
    // show and take focus: SW_SHOWNORMAL; show without focus: SW_SHOWNOACTIVATE; hide: SW_HIDE.
    void ShowWindow(bool show = true, bool takeFocus = true);
    // Centres on the owner, or on the work area of the nearest monitor, and
    // keeps the window inside that work area. The size does not change.
    void CenterWindow();
    // Big and small icon from an icon resource of the toolkit's module.
    void SetIcon(UINT resourceId);

protected:
    virtual const wchar_t* GetWindowClassName() const = 0;
    virtual UINT GetClassStyle() const { return CS_DBLCLKS; }
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    virtual void OnFinalMessage(HWND) {}
    // The object is going away while its window stays (windows live until the
    // process ends): later messages go to the default procedure.
    void DetachWindow();

    HWND m_hWnd = nullptr;

private:
    bool RegisterWindowClass();
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

// Where CenterWindow puts a window of the given size: centred on area, then
// moved inside work.
POINT CenteredPosition(const RECT& window, const RECT& area, const RECT& work);

}  // namespace tk
