// Common base of the client's two windows: their skins come from the archive
// embedded in the program, so no skin files are needed on disk.
#pragma once
#include <string>

#include "bridge/CWebEventHandler.h"
#include "toolkit/CWebBrowserUI.h"
#include "toolkit/WindowImplBase.h"

namespace ui {
namespace wx {

constexpr int kSkinArchiveResourceId = 106;

class CDlgCashierBase : public tk::WindowImplBase {
public:
    ~CDlgCashierBase() override = default;

    // The title the window is created with.
    virtual std::wstring GetWindowTitle() const { return std::wstring(); }

protected:
    std::wstring GetSkinFolder() override { return L"skin\\VelkorOLUpdateSkin"; }
    int GetResourceType() const override { return UILIB_ZIPRESOURCE; }
    const wchar_t* GetResourceID() const override { return MAKEINTRESOURCEW(kSkinArchiveResourceId); }

    // Finds the skin's "web_browser" control and registers the handler with
    // it; the handler then knows this window. Null when the skin has none.
    tk::CWebBrowserUI* AttachBrowser(CWebEventHandler& handler);
};

}  // namespace wx
}  // namespace ui
