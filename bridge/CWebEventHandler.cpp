// Browser events, host flags and the window.external commands.
#include "bridge/CWebEventHandler.h"

#include <cstdlib>
#include <cstring>

#include "app/UIInterface.h"
#include "base/Log.h"
#include "ui/CDlgMain.h"
#include "ui/CDlgPopWindow.h"
#include "ui/CustomMessages.h"

namespace ui {
namespace wx {
namespace {

// Consecutive ids from kFirstCommandId: Invoke indexes this table by id.
const ScriptCommand kCommands[kCommandCount] = {
    {L"app_close", 2049, 0, &CWebEventHandler::on_js_close},
    {L"app_minimize", 2050, 0, &CWebEventHandler::on_js_minimize},
    {L"app_maxmize", 2051, 0, &CWebEventHandler::on_js_maxmize},
    {L"app_show_pop", 2052, 3, &CWebEventHandler::on_js_show_pop},
    {L"app_doc_ok", 2053, 0, &CWebEventHandler::on_js_doc_ok},
    {L"app_window_size", 2054, 2, &CWebEventHandler::on_js_window_size},
    {L"app_exec_js_fun", 2055, 2, &CWebEventHandler::on_js_exec_js_func},
    {L"app_start_with_windows", 2056, 1, &CWebEventHandler::on_js_set_start_width_windows},
};

// Case folded for ASCII letters only: names are ASCII, and a locale-aware
// comparison could match unexpected characters.
bool SameNameIgnoringAsciiCase(const wchar_t* a, const wchar_t* b) {
    // Both strings advance together until a difference or a shared terminator; a shorter string
    // differs at its terminator. Example: "App_Close" matches "app_close", "app_clos" does not.
    for (;; ++a, ++b) {
        wchar_t x = *a, y = *b;
        if (x >= L'A' && x <= L'Z') x = static_cast<wchar_t>(x - L'A' + L'a');
        if (y >= L'A' && y <= L'Z') y = static_cast<wchar_t>(y - L'A' + L'a');
        if (x != y) return false;
        if (x == L'\0') return true;
    }
}

HWND MainWindow() { return g_pDlgMain ? g_pDlgMain->GetHWND() : nullptr; }

}  // namespace

std::string BstrToAnsi(BSTR text) {
    if (!text) return std::string();
    // SysStringLen gives the stored length, so embedded zeros are converted and no terminator
    // enters the result.
    const int units = static_cast<int>(::SysStringLen(text));
    if (units == 0) return std::string();
    // With flags 0, characters missing from the ANSI code page become its default character
    // instead of failing the conversion.
    const int bytes = ::WideCharToMultiByte(CP_ACP, 0, text, units, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0) ::WideCharToMultiByte(CP_ACP, 0, text, units, &result[0], bytes, nullptr, nullptr);
    return result;
}

CWebEventHandler::CWebEventHandler() : ModuleLog("CWebEventHandler") {}

const ScriptCommand* CWebEventHandler::Commands() { return kCommands; }

void CWebEventHandler::NavigateError(tk::CWebBrowserUI*, IDispatch*, VARIANT* url, VARIANT*, VARIANT* statusCode,
                                     VARIANT_BOOL* cancel) {
    // Only a string URL is logged; any other variant type logs an empty URL.
    const std::string address = url && V_VT(url) == VT_BSTR ? BstrToAnsi(V_BSTR(url)) : std::string();
    LONG status = 0;
    if (statusCode) {
        VARIANT converted;
        ::VariantInit(&converted);
        // The browser's value, number or numeric string, is coerced to a 32-bit integer; if it
        // cannot be, status stays 0 and nothing is cancelled.
        if (SUCCEEDED(::VariantChangeType(&converted, statusCode, 0, VT_I4))) status = V_I4(&converted);
        ::VariantClear(&converted);
    }
    Log(us::LOG_INFO, "NavigateError url:[%s] error code:[%d]", address.c_str(), static_cast<int>(status));
    // Negative codes are the browser's network and protocol failures, not HTTP statuses.
    if (status >= 400) {
        // Example: a 404 cancels the navigation when a flag is supplied and notifies the owner
        // window; a 200 or a negative code is only logged.
        if (cancel) *cancel = VARIANT_TRUE;
        ::PostMessageA(ownerWindow, WM_CASHIER_NAV_ERROR, 0, 0);
    }
}

HRESULT CWebEventHandler::GetHostInfo(tk::CWebBrowserUI*, DOCHOSTUIINFO* info) {
    if (!info) return E_POINTER;
    // The browser's flags are replaced by kHostFlags, not merged with them.
    info->dwFlags = kHostFlags;
    info->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
    return S_OK;
}

HRESULT CWebEventHandler::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    if (count == 0 || !names || !ids) return E_INVALIDARG;
    // Only the first name is resolved; any named-argument names after it get no ids.
    if (!names[0]) return E_INVALIDARG;
    for (const ScriptCommand& command : kCommands) {
        if (SameNameIgnoringAsciiCase(names[0], command.pszName)) {
            ids[0] = command.dispid;
            return S_OK;
        }
    }
    return E_INVALIDARG;
}

HRESULT CWebEventHandler::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                                 UINT*) {
    // Ids outside the table give E_NOTIMPL; inside, the id minus kFirstCommandId is the table
    // position, so table order must follow the ids.
    if (id < kFirstCommandId || id >= kFirstCommandId + static_cast<DISPID>(kCommandCount)) return E_NOTIMPL;
    const ScriptCommand& command = kCommands[id - kFirstCommandId];
    // Script engines always pass a parameter block; without one the command
    // itself answers (its "null params" line for the commands with arguments).
    if (params) {
        // With a parameter block, count and string type are checked here, so the handlers' own
        // count and type checks then always pass and only their null-string test can still fail.
        if (params->cArgs != command.nArgs) return E_INVALIDARG;
        if (params->cArgs && !params->rgvarg) return E_INVALIDARG;
        for (UINT i = 0; i < params->cArgs; ++i)
            if (V_VT(&params->rgvarg[i]) != VT_BSTR) return E_INVALIDARG;
    }
    return (this->*command.pfnHandler)(id, params, result);
}

HRESULT CWebEventHandler::on_js_close(DISPID, DISPPARAMS*, VARIANT*) {
    Log(us::LOG_INFO, "on_js_close");
    ::PostMessageA(ownerWindow, WM_CASHIER_CLOSE, 0, 0);
    return S_OK;
}

HRESULT CWebEventHandler::on_js_minimize(DISPID, DISPPARAMS*, VARIANT*) {
    Log(us::LOG_INFO, "on_js_minimize");
    ::PostMessageA(ownerWindow, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    return S_OK;
}

HRESULT CWebEventHandler::on_js_maxmize(DISPID, DISPPARAMS*, VARIANT*) {
    Log(us::LOG_INFO, "on_js_maxmize");
    ::PostMessageA(ownerWindow, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    return S_OK;
}

HRESULT CWebEventHandler::on_js_doc_ok(DISPID, DISPPARAMS*, VARIANT*) {
    Log(us::LOG_INFO, "on_js_doc_ok");
    ::PostMessageA(ownerWindow, WM_CASHIER_DOC_OK, 0, 0);
    return S_OK;
}

bool CWebEventHandler::ReadArguments(const ArgumentLines& lines, DISPPARAMS* params, UINT count,
                                     std::vector<std::string>* out) {
    // The command name is logged before any check, so every call leaves a line even when rejected.
    Log(us::LOG_INFO, "%s", lines.name);
    if (!params) {
        Log(us::LOG_ERROR, "%s", lines.nullParams);
        return false;
    }
    // The type of rgvarg[0], the script's last argument, is tested before the count, so a wrong
    // count with a non-string last argument logs the type line.
    if (params->cArgs == 0 || !params->rgvarg || V_VT(&params->rgvarg[0]) != VT_BSTR) {
        Log(us::LOG_ERROR, "%s", lines.wrongType);
        return false;
    }
    if (params->cArgs != count) {
        Log(us::LOG_ERROR, "%s", lines.wrongCount);
        return false;
    }
    out->clear();
    // rgvarg holds the script's arguments last first.
    for (UINT i = count; i-- > 0;) {
        const VARIANT& v = params->rgvarg[i];
        // A string argument can still be a null BSTR; it is rejected here.
        if (V_VT(&v) != VT_BSTR || !V_BSTR(&v)) {
            Log(us::LOG_ERROR, "%s", lines.missingValue);
            return false;
        }
        out->push_back(BstrToAnsi(V_BSTR(&v)));
    }
    return true;
}

HRESULT CWebEventHandler::on_js_show_pop(DISPID, DISPPARAMS* params, VARIANT*) {
    static const ArgumentLines lines{"on_js_show_pop", "on js show pop null params pointer",
                                     "on js show pop,wrong param type", "on js show pop,parameters does not equals 3",
                                     "on js show pop, param is null"};
    std::vector<std::string> args;  // top, left, url
    // Rejected arguments return S_FALSE, a success code, so the script sees no exception; the
    // reason is logged.
    if (!ReadArguments(lines, params, 3, &args)) return S_FALSE;
    Log(us::LOG_TRACE, "js show pop url:%s, width:%s,height:%s", args[2].c_str(), args[1].c_str(), args[0].c_str());
    // atoi gives 0 for text not starting with a number, so "abc" places the popup at 0.
    const int left = std::atoi(args[1].c_str());
    const int top = std::atoi(args[0].c_str());
    if (g_pDlgPopWindow) g_pDlgPopWindow->ShowPage(args[2], left, top);
    return S_OK;
}

HRESULT CWebEventHandler::on_js_window_size(DISPID, DISPPARAMS* params, VARIANT*) {
    static const ArgumentLines lines{"on_js_window_size", "on_js_window_size, null params pointer",
                                     "on_js_window_size,wrong param type",
                                     "on_js_window_size,parameters does not equals 2",
                                     "on_js_window_size, param is null"};
    std::vector<std::string> args;  // height, width
    if (!ReadArguments(lines, params, 2, &args)) return S_FALSE;
    const int width = std::atoi(args[1].c_str());
    // Script order is height then width; the width passes through INT_PTR so a negative value
    // keeps its sign. Example: ("600", "800") posts width 800, height 600.
    const int height = std::atoi(args[0].c_str());
    ::PostMessageA(MainWindow(), WM_CASHIER_WINDOW_SIZE, static_cast<WPARAM>(static_cast<INT_PTR>(width)),
                   static_cast<LPARAM>(height));
    return S_OK;
}

HRESULT CWebEventHandler::on_js_exec_js_func(DISPID, DISPPARAMS* params, VARIANT*) {
    static const ArgumentLines lines{"on_js_exec_js_func", "on_js_exec_js_func, null params pointer",
                                     "on_js_exec_js_func,wrong param type",
                                     "on_js_exec_js_func,parameters does not equals 2",
                                     "on_js_exec_js_func, param,or func is null"};
    std::vector<std::string> args;  // argument, function name
    if (!ReadArguments(lines, params, 2, &args)) return S_FALSE;
    if (g_pDlgMain) g_pDlgMain->ExecJsFunction(args[1], args[0]);
    return S_OK;
}

HRESULT CWebEventHandler::on_js_set_start_width_windows(DISPID, DISPPARAMS* params, VARIANT*) {
    static const ArgumentLines lines{"on_js_set_start_width_windows",
                                     "on_js_set_start_width_windows, null params pointer",
                                     "on_js_set_start_width_windows,wrong param type",
                                     "on_js_set_start_width_windows,parameters does not equals 1",
                                     "on_js_set_start_width_windows, param,or func is null"};
    std::vector<std::string> args;
    if (!ReadArguments(lines, params, 1, &args)) return S_FALSE;
    // Only the exact text "1" enables start with Windows; "true", " 1" or "01" give 0.
    const WPARAM flag = args[0] == "1" ? 1 : 0;
    ::PostMessageA(MainWindow(), WM_CASHIER_SET_AUTOSTART, flag, 0);
    return S_OK;
}

}  // namespace wx
}  // namespace ui
