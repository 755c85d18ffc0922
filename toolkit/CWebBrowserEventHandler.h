// What a browser control tells its owner: events, the document host
// questions, downloads and the calls of window.external. Every operation has
// a default; an owner overrides what it wants to decide itself.
#pragma once
#include <windows.h>
#include <docobj.h>
#include <exdisp.h>
#include <mshtmhst.h>
#include <oaidl.h>

namespace tk {

class CWebBrowserUI;

// Every method has a body, so a derived owner overrides only what it decides itself. The
// CWebBrowserUI* parameter tells which control is calling when one handler serves several.
class CWebBrowserEventHandler {
public:
    // --- DWebBrowserEvents2; by-reference parameters arrive dereferenced ---
    virtual void BeforeNavigate2(CWebBrowserUI*, IDispatch*, VARIANT* /*url*/, VARIANT* /*flags*/,
                                 VARIANT* /*targetFrameName*/, VARIANT* /*postData*/, VARIANT* /*headers*/,
                                 VARIANT_BOOL* /*cancel*/) {}
    // Setting *cancel to VARIANT_TRUE keeps the browser from showing its own error page.
    virtual void NavigateError(CWebBrowserUI*, IDispatch*, VARIANT* /*url*/, VARIANT* /*targetFrameName*/,
                               VARIANT* /*statusCode*/, VARIANT_BOOL* /*cancel*/) {}
    virtual void NavigateComplete2(CWebBrowserUI*, IDispatch*, VARIANT* /*url*/) {}
    virtual void ProgressChange(CWebBrowserUI*, LONG /*progress*/, LONG /*progressMax*/) {}  // never raised
    // Setting *cancel to VARIANT_TRUE stops the new window from opening; leaving it alone lets the
    // browser open it.
    virtual void NewWindow3(CWebBrowserUI*, IDispatch** /*dispatch*/, VARIANT_BOOL* /*cancel*/, DWORD /*flags*/,
                            BSTR /*urlContext*/, BSTR /*url*/) {}
    virtual void CommandStateChange(CWebBrowserUI*, long /*command*/, VARIANT_BOOL /*enable*/) {}
    virtual void TitleChange(CWebBrowserUI*, BSTR /*title*/) {}
    virtual void DocumentComplete(CWebBrowserUI*, IDispatch*, VARIANT* /*url*/) {}

    // --- IDocHostUIHandler ---
    virtual HRESULT ShowContextMenu(CWebBrowserUI*, DWORD, POINT*, IUnknown*, IDispatch*) { return S_OK; }
    virtual HRESULT GetHostInfo(CWebBrowserUI*, DOCHOSTUIINFO*) { return S_OK; }
    virtual HRESULT ShowUI(CWebBrowserUI*, DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                           IOleInPlaceUIWindow*) {
        // S_FALSE lets the engine show its own menus and toolbars.
        return S_FALSE;
    }
    virtual HRESULT HideUI(CWebBrowserUI*) { return S_OK; }
    virtual HRESULT UpdateUI(CWebBrowserUI*) { return S_OK; }
    virtual HRESULT EnableModeless(CWebBrowserUI*, BOOL) { return S_OK; }
    virtual HRESULT OnDocWindowActivate(CWebBrowserUI*, BOOL) { return S_OK; }
    virtual HRESULT OnFrameWindowActivate(CWebBrowserUI*, BOOL) { return S_OK; }
    virtual HRESULT ResizeBorder(CWebBrowserUI*, LPCRECT, IOleInPlaceUIWindow*, BOOL) { return S_OK; }
    // S_FALSE reports the key as not handled here, so the engine processes it itself.
    virtual HRESULT TranslateAccelerator(CWebBrowserUI*, LPMSG, const GUID*, DWORD) { return S_FALSE; }
    virtual HRESULT GetOptionKeyPath(CWebBrowserUI*, LPOLESTR* key, DWORD) {
        if (key) *key = nullptr;
        return S_OK;
    }
    virtual HRESULT GetDropTarget(CWebBrowserUI*, IDropTarget*, IDropTarget** target) {
        if (target) *target = nullptr;
        // E_NOTIMPL with a null target leaves drag and drop to the engine's own handling.
        return E_NOTIMPL;
    }
    virtual HRESULT GetExternal(CWebBrowserUI*, IDispatch** dispatch) {
        if (dispatch) *dispatch = nullptr;
        return E_NOTIMPL;
    }
    virtual HRESULT TranslateUrl(CWebBrowserUI*, DWORD, OLECHAR*, OLECHAR** out) {
        if (out) *out = nullptr;
        return S_OK;
    }
    virtual HRESULT FilterDataObject(CWebBrowserUI*, IDataObject*, IDataObject** out) {
        if (out) *out = nullptr;
        return S_OK;
    }

    // --- IDownloadManager ---
    virtual HRESULT Download(CWebBrowserUI*, IMoniker*, IBindCtx*, DWORD, LONG, BINDINFO*, LPCOLESTR, LPCOLESTR,
                             UINT) {
        // S_OK reports the download as handled, so by default the browser starts no download of
        // its own.
        return S_OK;
    }

    // --- IDispatch of window.external ---
    virtual HRESULT GetTypeInfoCount(UINT* count) {
        if (count) *count = 0;
        return E_NOTIMPL;
    }
    virtual HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
        // Every call on window.external fails as an unknown member unless it is overridden.
        // GetIDsOfNames has to be overridden with it, since script looks the name up before
        // calling Invoke.
        return DISP_E_MEMBERNOTFOUND;
    }
    virtual HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

    // Virtual, so a derived handler is destroyed fully through a base pointer.
    virtual ~CWebBrowserEventHandler() = default;
};

}  // namespace tk
