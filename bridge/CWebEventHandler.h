// The handler behind each window's browser control: what happens on a failed
// navigation, how documents are hosted, and the eight window.external commands.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "base/ModuleLog.h"
#include "toolkit/CWebBrowserEventHandler.h"

namespace ui {
namespace wx {

class CWebEventHandler;

struct ScriptCommand {
    const wchar_t* pszName;
    DISPID dispid;
    unsigned nArgs;
    HRESULT (CWebEventHandler::*pfnHandler)(DISPID, DISPPARAMS*, VARIANT*);
};

constexpr DISPID kFirstCommandId = 2049;
constexpr size_t kCommandCount = 8;
// No borders, no 3-D outer border, no scroll bars.
constexpr DWORD kHostFlags = DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_SCROLL_NO | DOCHOSTUIFLAG_NO3DOUTERBORDER;

class CWebEventHandler : public tk::CWebBrowserEventHandler, private us::ModuleLog {
public:
    CWebEventHandler();

    // The window that owns this handler; null until it is registered.
    HWND ownerWindow = nullptr;

    static const ScriptCommand* Commands();

    void NavigateError(tk::CWebBrowserUI* control, IDispatch* dispatch, VARIANT* url, VARIANT* targetFrameName,
                       VARIANT* statusCode, VARIANT_BOOL* cancel) override;
    HRESULT GetHostInfo(tk::CWebBrowserUI* control, DOCHOSTUIINFO* info) override;
    HRESULT Invoke(DISPID id, REFIID riid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, UINT* argumentError) override;
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;

    // The commands (window.external members), public so the table can name them.
    HRESULT on_js_close(DISPID, DISPPARAMS*, VARIANT*);
    HRESULT on_js_minimize(DISPID, DISPPARAMS*, VARIANT*);
    HRESULT on_js_maxmize(DISPID, DISPPARAMS*, VARIANT*);
    HRESULT on_js_show_pop(DISPID, DISPPARAMS* params, VARIANT*);
    HRESULT on_js_doc_ok(DISPID, DISPPARAMS*, VARIANT*);
    HRESULT on_js_window_size(DISPID, DISPPARAMS* params, VARIANT*);
    HRESULT on_js_exec_js_func(DISPID, DISPPARAMS* params, VARIANT*);
    HRESULT on_js_set_start_width_windows(DISPID, DISPPARAMS* params, VARIANT*);

private:
    struct ArgumentLines {
        const char* name;
        const char* nullParams;
        const char* wrongType;
        const char* wrongCount;
        const char* missingValue;
    };
    // The checks every command with arguments starts with; the arguments in
    // script order on success.
    bool ReadArguments(const ArgumentLines& lines, DISPPARAMS* params, UINT count, std::vector<std::string>* out);
};

// The platform's BSTR-to-ANSI conversion: characters outside the code page
// become its default character.
std::string BstrToAnsi(BSTR text);

}  // namespace wx
}  // namespace ui
