// The one COM object a browser control talks to: client site, in-place site
// and frame, document host UI handler, command target, service provider,
// download manager, and the IDispatch that is both the DWebBrowserEvents2
// sink and window.external.
#pragma once
#include <windows.h>
#include <docobj.h>
#include <downloadmgr.h>
#include <exdisp.h>
#include <mshtmhst.h>
#include <oleidl.h>
#include <servprov.h>

#include <atomic>

namespace tk {

class CWebBrowserUI;
class CWebBrowserEventHandler;

// The lifetime is set by m_refs alone, so the site can outlive its CWebBrowserUI, which calls
// Detach when it goes away. Every COM method is noexcept, and each one that runs handler code goes
// through Guarded.
class BrowserSite final : public IOleClientSite,
                          public IOleInPlaceSite,
                          public IOleInPlaceFrame,
                          public IDocHostUIHandler,
                          public IOleCommandTarget,
                          public IServiceProvider,
                          public IDownloadManager,
                          public IDispatch {
public:
    // owner is not owned. A null owner behaves like a detached site.
    explicit BrowserSite(CWebBrowserUI* owner);
    // The control is going away: answer with defaults from now on.
    void Detach() noexcept { m_owner = nullptr; }

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID riid, void** object) noexcept override;
    // m_refs is atomic, so references may be added and released from any thread.
    STDMETHODIMP_(ULONG) AddRef() noexcept override;
    STDMETHODIMP_(ULONG) Release() noexcept override;

    // IOleClientSite
    STDMETHODIMP SaveObject() noexcept override { return E_NOTIMPL; }
    // Clears *moniker and reports E_NOTIMPL; there is no moniker.
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** moniker) noexcept override;
    STDMETHODIMP GetContainer(IOleContainer** container) noexcept override;
    // ShowObject and OnShowWindow accept every request without acting on it.
    STDMETHODIMP ShowObject() noexcept override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) noexcept override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() noexcept override { return E_NOTIMPL; }

    // IOleWindow (shared by the in-place site and frame)
    STDMETHODIMP GetWindow(HWND* window) noexcept override;
    STDMETHODIMP ContextSensitiveHelp(BOOL) noexcept override { return E_NOTIMPL; }

    // IOleInPlaceSite
    STDMETHODIMP CanInPlaceActivate() noexcept override { return S_OK; }
    STDMETHODIMP OnInPlaceActivate() noexcept override { return S_OK; }
    STDMETHODIMP OnUIActivate() noexcept override { return S_OK; }
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                  LPRECT clip, LPOLEINPLACEFRAMEINFO frameInfo) noexcept override;
    STDMETHODIMP Scroll(SIZE) noexcept override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) noexcept override { return S_OK; }
    STDMETHODIMP OnInPlaceDeactivate() noexcept override { return S_OK; }
    STDMETHODIMP DiscardUndoState() noexcept override { return E_NOTIMPL; }
    STDMETHODIMP DeactivateAndUndo() noexcept override { return E_NOTIMPL; }
    STDMETHODIMP OnPosRectChange(LPCRECT) noexcept override { return S_OK; }

    // IOleInPlaceUIWindow / IOleInPlaceFrame
    STDMETHODIMP GetBorder(LPRECT) noexcept override { return E_NOTIMPL; }
    // Always refuses toolbar space, while SetBorderSpace accepts any request.
    STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) noexcept override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) noexcept override { return S_OK; }
    STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) noexcept override { return S_OK; }
    STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) noexcept override { return S_OK; }
    STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) noexcept override { return S_OK; }
    STDMETHODIMP RemoveMenus(HMENU) noexcept override { return S_OK; }
    STDMETHODIMP SetStatusText(LPCOLESTR) noexcept override { return S_OK; }
    // The frame's accelerator hook reports every message as unhandled. The IDocHostUIHandler
    // overload with a group and command is the one that reaches the handler.
    STDMETHODIMP TranslateAccelerator(LPMSG, WORD) noexcept override { return S_FALSE; }
    // Also IDocHostUIHandler::EnableModeless: one signature serves both.
    STDMETHODIMP EnableModeless(BOOL enable) noexcept override;

    // IDocHostUIHandler
    STDMETHODIMP ShowContextMenu(DWORD id, POINT* point, IUnknown* target, IDispatch* object) noexcept override;
    STDMETHODIMP GetHostInfo(DOCHOSTUIINFO* info) noexcept override;
    STDMETHODIMP ShowUI(DWORD id, IOleInPlaceActiveObject* active, IOleCommandTarget* target,
                        IOleInPlaceFrame* frame, IOleInPlaceUIWindow* document) noexcept override;
    STDMETHODIMP HideUI() noexcept override;
    STDMETHODIMP UpdateUI() noexcept override;
    STDMETHODIMP OnDocWindowActivate(BOOL activate) noexcept override;
    STDMETHODIMP OnFrameWindowActivate(BOOL activate) noexcept override;
    STDMETHODIMP ResizeBorder(LPCRECT border, IOleInPlaceUIWindow* window, BOOL frameWindow) noexcept override;
    STDMETHODIMP TranslateAccelerator(LPMSG message, const GUID* group, DWORD command) noexcept override;
    STDMETHODIMP GetOptionKeyPath(LPOLESTR* key, DWORD reserved) noexcept override;
    STDMETHODIMP GetDropTarget(IDropTarget* target, IDropTarget** replacement) noexcept override;
    // Returns this object with an added reference, so window.external calls come back through
    // Invoke.
    STDMETHODIMP GetExternal(IDispatch** dispatch) noexcept override;
    STDMETHODIMP TranslateUrl(DWORD translate, LPWSTR url, LPWSTR* out) noexcept override;
    STDMETHODIMP FilterDataObject(IDataObject* object, IDataObject** out) noexcept override;

    // IOleCommandTarget
    STDMETHODIMP QueryStatus(const GUID* group, ULONG count, OLECMD* commands, OLECMDTEXT* text) noexcept override;
    STDMETHODIMP Exec(const GUID* group, DWORD command, DWORD options, VARIANT* in, VARIANT* out) noexcept override;

    // IServiceProvider
    STDMETHODIMP QueryService(REFGUID service, REFIID riid, void** object) noexcept override;

    // IDownloadManager
    STDMETHODIMP Download(IMoniker* moniker, IBindCtx* context, DWORD verb, LONG flags, BINDINFO* info,
                          LPCOLESTR headers, LPCOLESTR redirect, UINT codePage) noexcept override;

    // IDispatch: browser events and window.external
    STDMETHODIMP GetTypeInfoCount(UINT* count) noexcept override;
    // There is never type information: *info is cleared and E_NOTIMPL returned.
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) noexcept override;
    STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) noexcept override;
    // Serves both roles: ids accepted by IsEventId are unpacked here, and all other ids go to the
    // handler.
    STDMETHODIMP Invoke(DISPID id, REFIID riid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* exception, UINT* argumentError) noexcept override;

    // The DWebBrowserEvents2 ids the control handles itself; every other id is
    // a window.external call.
    static bool IsEventId(DISPID id);

private:
    // Private, so the object cannot be deleted directly or created on the stack; only Release
    // destroys it.
    ~BrowserSite() = default;
    // Null when detached or when the owner has no handler.
    CWebBrowserEventHandler* Handler() const;
    // The handler, or a default one when none is registered.
    CWebBrowserEventHandler& HandlerOrDefault() const;
    void DispatchEvent(DISPID id, DISPPARAMS* params);

    // Starts at 1 for the creator's reference.
    std::atomic<ULONG> m_refs{1};
    // Non-owning and set to null by Detach. Each use in the site checks it before dereferencing
    // it.
    CWebBrowserUI* m_owner;
};

}  // namespace tk
