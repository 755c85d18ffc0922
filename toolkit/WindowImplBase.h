// A skinned window: while it is created, its skin is read from the skin
// archive, its controls are built and attached, and then its own
// initialisation step runs.
#pragma once
#include <windows.h>

#include <string>

#include "toolkit/CPaintManagerUI.h"
#include "toolkit/CWindowWnd.h"

namespace tk {

class WindowImplBase : public CWindowWnd {
public:
    // Where skins come from; only the ZIP archive in the program's resources is supported.
    enum SkinSource { UILIB_FILE = 1, UILIB_ZIP = 2, UILIB_RESOURCE = 3, UILIB_ZIPRESOURCE = 4 };

    // Detached before the controls go: tearing down the browser control may
    // still send messages to the window.
    ~WindowImplBase() override { DetachWindow(); }

    CPaintManagerUI& PaintManager() { return m_pm; }

protected:
    virtual std::wstring GetSkinFolder() { return std::wstring(); }
    virtual std::wstring GetSkinFile() = 0;
    virtual int GetResourceType() const { return UILIB_FILE; }
    // Integer resource id in a pointer (MAKEINTRESOURCE), for UILIB_ZIPRESOURCE.
    virtual const wchar_t* GetResourceID() const { return nullptr; }
    // Runs once inside creation, after the skin is attached.
    virtual void InitWindow() {}
    // A skin that cannot be read or built. The window is useless without it:
    // the default logs the reason and ends the process with exit code 1.
    virtual void OnSkinFailure(const std::string& reason);

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    CPaintManagerUI m_pm;

private:
    LRESULT OnCreate();
};

}  // namespace tk
