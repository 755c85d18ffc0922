// Browser site. No exception leaves a COM method: the handler's code is ours
// but runs behind these calls, so every forward is guarded.
#include "toolkit/BrowserSite.h"

#include <exdispid.h>

#include "base/Log.h"
#include "toolkit/CWebBrowserEventHandler.h"
#include "toolkit/CWebBrowserUI.h"

namespace tk {
namespace {

// Shared fallback used by HandlerOrDefault when the site is detached or its owner has no handler.
// Its base-class methods supply the answers.
CWebBrowserEventHandler g_defaultHandler;

// CGID_DocHostCommandHandler; mingw's uuid library does not define it.
constexpr GUID kDocHostCommandGroup = {0xf38bc242, 0xb950, 0x11d1, {0x89, 0x18, 0x00, 0xc0, 0x4f, 0xc2, 0xc8, 0x36}};

// DWebBrowserEvents2 passes some parameters as VT_BYREF|VT_VARIANT.
VARIANT* Deref(VARIANT* v) {
    while (v && V_VT(v) == (VT_BYREF | VT_VARIANT)) v = V_VARIANTREF(v);
    // Follows any chain of by-reference variants down to the innermost one; a null pointer stays
    // null.
    return v;
}

// The index counts parameters in declaration order. For example, with cArgs 7, index 0 reads
// rgvarg[6] and index 6 reads rgvarg[0]. It returns null when params or rgvarg is missing or the
// index is out of range.
VARIANT* Arg(DISPPARAMS* params, UINT index) {
    // rgvarg holds the parameters in reverse: parameter 0 is the last element.
    if (!params || !params->rgvarg || index >= params->cArgs) return nullptr;
    return Deref(&params->rgvarg[params->cArgs - 1 - index]);
}

// Null unless the dereferenced variant holds exactly VT_DISPATCH; the pointer is borrowed, with no
// AddRef.
IDispatch* ArgDispatch(DISPPARAMS* params, UINT index) {
    VARIANT* v = Arg(params, index);
    return v && V_VT(v) == VT_DISPATCH ? V_DISPATCH(v) : nullptr;
}

// Returns a pointer into the caller's variant so the handler can write back through it, for
// example to cancel. It returns null unless the type is exactly VT_BYREF|VT_BOOL.
VARIANT_BOOL* ArgBoolRef(DISPPARAMS* params, UINT index) {
    VARIANT* v = Arg(params, index);
    return v && V_VT(v) == (VT_BYREF | VT_BOOL) ? V_BOOLREF(v) : nullptr;
}

// Converts any type that VariantChangeType accepts to VT_I4. A missing or unconvertible argument
// yields 0, which looks the same as a real 0. The converted copy is cleared after use.
LONG ArgLong(DISPPARAMS* params, UINT index) {
    VARIANT* v = Arg(params, index);
    if (!v) return 0;
    VARIANT converted;
    ::VariantInit(&converted);
    LONG value = 0;
    if (SUCCEEDED(::VariantChangeType(&converted, v, 0, VT_I4))) value = V_I4(&converted);
    ::VariantClear(&converted);
    return value;
}

// The BSTR is borrowed from the caller's DISPPARAMS. It is not freed here and is only valid during
// the call.
BSTR ArgBstr(DISPPARAMS* params, UINT index) {
    VARIANT* v = Arg(params, index);
    return v && V_VT(v) == VT_BSTR ? V_BSTR(v) : nullptr;
}

// Runs call and returns its HRESULT. Any exception is turned into one error log line and
// onException (E_UNEXPECTED by default), so nothing escapes the noexcept COM method.
template <typename F>
HRESULT Guarded(F&& call, HRESULT onException = E_UNEXPECTED) noexcept {
    try {
        return call();
    } catch (...) {
        us::LogPlain(us::LOG_ERROR, "browser host call failed with an exception");
        return onException;
    }
}

}  // namespace

// m_refs starts at 1, so the creator holds the first reference.
BrowserSite::BrowserSite(CWebBrowserUI* owner) : m_owner(owner) {}

// Null when the site is detached or the owner has no handler registered.
CWebBrowserEventHandler* BrowserSite::Handler() const { return m_owner ? m_owner->GetWebBrowserEventHandler() : nullptr; }

CWebBrowserEventHandler& BrowserSite::HandlerOrDefault() const {
    CWebBrowserEventHandler* handler = Handler();
    return handler ? *handler : g_defaultHandler;
}

// Each interface id maps to the matching base subobject, and IOleWindow goes through
// IOleInPlaceSite. IDispatch and DWebBrowserEvents2 share one IDispatch, so browser events and
// window.external calls both arrive at Invoke. Success adds a reference; failure leaves *object
// null.
STDMETHODIMP BrowserSite::QueryInterface(REFIID riid, void** object) noexcept {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid == IID_IUnknown || riid == IID_IOleClientSite)
        *object = static_cast<IOleClientSite*>(this);
    else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceSite)
        *object = static_cast<IOleInPlaceSite*>(this);
    else if (riid == IID_IOleInPlaceUIWindow || riid == IID_IOleInPlaceFrame)
        *object = static_cast<IOleInPlaceFrame*>(this);
    else if (riid == IID_IDocHostUIHandler)
        *object = static_cast<IDocHostUIHandler*>(this);
    else if (riid == IID_IOleCommandTarget)
        *object = static_cast<IOleCommandTarget*>(this);
    else if (riid == IID_IServiceProvider)
        *object = static_cast<IServiceProvider*>(this);
    else if (riid == __uuidof(IDownloadManager))
        *object = static_cast<IDownloadManager*>(this);
    else if (riid == IID_IDispatch || riid == DIID_DWebBrowserEvents2)
        *object = static_cast<IDispatch*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) BrowserSite::AddRef() noexcept { return ++m_refs; }

// The object deletes itself when the last reference goes; the private destructor makes Release the
// only way to destroy it.
STDMETHODIMP_(ULONG) BrowserSite::Release() noexcept {
    const ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
}

STDMETHODIMP BrowserSite::GetMoniker(DWORD, DWORD, IMoniker** moniker) noexcept {
    if (moniker) *moniker = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP BrowserSite::GetContainer(IOleContainer** container) noexcept {
    if (container) *container = nullptr;
    return E_NOINTERFACE;
}

// Reports E_FAIL with a null window when the site is detached or the owner has no host window.
STDMETHODIMP BrowserSite::GetWindow(HWND* window) noexcept {
    if (!window) return E_POINTER;
    *window = m_owner ? m_owner->GetHostWindow() : nullptr;
    return *window ? S_OK : E_FAIL;
}

// Hands back this object as the frame with an added reference that the caller must release. No
// separate document window is given. Position and clip are both the owner's rectangle, which is
// empty after Detach. No accelerator table is given.
STDMETHODIMP BrowserSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                           LPRECT clip, LPOLEINPLACEFRAMEINFO frameInfo) noexcept {
    if (!frame || !document || !position || !clip || !frameInfo) return E_POINTER;
    *frame = static_cast<IOleInPlaceFrame*>(this);
    AddRef();
    *document = nullptr;
    const RECT rect = m_owner ? m_owner->GetPos() : RECT{};
    *position = rect;
    *clip = rect;
    frameInfo->fMDIApp = FALSE;
    frameInfo->hwndFrame = m_owner ? m_owner->GetHostWindow() : nullptr;
    frameInfo->haccel = nullptr;
    frameInfo->cAccelEntries = 0;
    return S_OK;
}

STDMETHODIMP BrowserSite::EnableModeless(BOOL enable) noexcept {
    // Like every forward below, this passes m_owner, which is null after Detach. Handler methods
    // must accept a null owner.
    return Guarded([&] { return HandlerOrDefault().EnableModeless(m_owner, enable); });
}

STDMETHODIMP BrowserSite::ShowContextMenu(DWORD id, POINT* point, IUnknown* target, IDispatch* object) noexcept {
    return Guarded([&] { return HandlerOrDefault().ShowContextMenu(m_owner, id, point, target, object); });
}

STDMETHODIMP BrowserSite::GetHostInfo(DOCHOSTUIINFO* info) noexcept {
    return Guarded([&] { return HandlerOrDefault().GetHostInfo(m_owner, info); });
}

STDMETHODIMP BrowserSite::ShowUI(DWORD id, IOleInPlaceActiveObject* active, IOleCommandTarget* target,
                                 IOleInPlaceFrame* frame, IOleInPlaceUIWindow* document) noexcept {
    return Guarded([&] { return HandlerOrDefault().ShowUI(m_owner, id, active, target, frame, document); });
}

STDMETHODIMP BrowserSite::HideUI() noexcept {
    return Guarded([&] { return HandlerOrDefault().HideUI(m_owner); });
}

STDMETHODIMP BrowserSite::UpdateUI() noexcept {
    return Guarded([&] { return HandlerOrDefault().UpdateUI(m_owner); });
}

STDMETHODIMP BrowserSite::OnDocWindowActivate(BOOL activate) noexcept {
    return Guarded([&] { return HandlerOrDefault().OnDocWindowActivate(m_owner, activate); });
}

STDMETHODIMP BrowserSite::OnFrameWindowActivate(BOOL activate) noexcept {
    return Guarded([&] { return HandlerOrDefault().OnFrameWindowActivate(m_owner, activate); });
}

STDMETHODIMP BrowserSite::ResizeBorder(LPCRECT border, IOleInPlaceUIWindow* window, BOOL frameWindow) noexcept {
    return Guarded([&] { return HandlerOrDefault().ResizeBorder(m_owner, border, window, frameWindow); });
}

STDMETHODIMP BrowserSite::TranslateAccelerator(LPMSG message, const GUID* group, DWORD command) noexcept {
    return Guarded([&] { return HandlerOrDefault().TranslateAccelerator(m_owner, message, group, command); });
}

STDMETHODIMP BrowserSite::GetOptionKeyPath(LPOLESTR* key, DWORD reserved) noexcept {
    return Guarded([&] { return HandlerOrDefault().GetOptionKeyPath(m_owner, key, reserved); });
}

STDMETHODIMP BrowserSite::GetDropTarget(IDropTarget* target, IDropTarget** replacement) noexcept {
    return Guarded([&] { return HandlerOrDefault().GetDropTarget(m_owner, target, replacement); });
}

// window.external is this object itself, whatever the handler says.
STDMETHODIMP BrowserSite::GetExternal(IDispatch** dispatch) noexcept {
    // The added reference belongs to the caller.
    if (!dispatch) return E_POINTER;
    *dispatch = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
}

STDMETHODIMP BrowserSite::TranslateUrl(DWORD translate, LPWSTR url, LPWSTR* out) noexcept {
    return Guarded([&] { return HandlerOrDefault().TranslateUrl(m_owner, translate, url, out); });
}

STDMETHODIMP BrowserSite::FilterDataObject(IDataObject* object, IDataObject** out) noexcept {
    return Guarded([&] { return HandlerOrDefault().FilterDataObject(m_owner, object, out); });
}

STDMETHODIMP BrowserSite::QueryStatus(const GUID* group, ULONG, OLECMD*, OLECMDTEXT*) noexcept {
    // Command groups other than the document-host group are reported as unknown, and no command of
    // the document-host group is reported as supported.
    if (group && *group == kDocHostCommandGroup) return OLECMDERR_E_NOTSUPPORTED;
    return OLECMDERR_E_UNKNOWNGROUP;
}

// A script error in a page shows no dialog: the page's scripts keep running.
STDMETHODIMP BrowserSite::Exec(const GUID* group, DWORD command, DWORD, VARIANT*, VARIANT* out) noexcept {
    // Only OLECMDID_SHOWSCRIPTERROR in the document-host group is handled. out is cleared before
    // VARIANT_TRUE is written, so an earlier value in it is released.
    if (!group || *group != kDocHostCommandGroup) return OLECMDERR_E_UNKNOWNGROUP;
    if (command != OLECMDID_SHOWSCRIPTERROR) return OLECMDERR_E_NOTSUPPORTED;
    if (out) {
        ::VariantClear(out);
        V_VT(out) = VT_BOOL;
        V_BOOL(out) = VARIANT_TRUE;
    }
    return S_OK;
}

STDMETHODIMP BrowserSite::QueryService(REFGUID service, REFIID riid, void** object) noexcept {
    if (!object) return E_POINTER;
    *object = nullptr;
    // Only the IDownloadManager service is offered, and it is answered with whatever
    // QueryInterface gives for riid. So asking that service for IDispatch also returns this
    // object.
    if (service == __uuidof(IDownloadManager)) return QueryInterface(riid, object);
    return E_NOINTERFACE;
}

STDMETHODIMP BrowserSite::Download(IMoniker* moniker, IBindCtx* context, DWORD verb, LONG flags, BINDINFO* info,
                                   LPCOLESTR headers, LPCOLESTR redirect, UINT codePage) noexcept {
    return Guarded([&] {
        return HandlerOrDefault().Download(m_owner, moniker, context, verb, flags, info, headers, redirect, codePage);
    });
}

STDMETHODIMP BrowserSite::GetTypeInfoCount(UINT* count) noexcept {
    // Without a handler this reports zero type infos and E_NOTIMPL.
    if (CWebBrowserEventHandler* handler = Handler()) return Guarded([&] { return handler->GetTypeInfoCount(count); });
    if (count) *count = 0;
    return E_NOTIMPL;
}

STDMETHODIMP BrowserSite::GetTypeInfo(UINT, LCID, ITypeInfo** info) noexcept {
    if (info) *info = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP BrowserSite::GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) noexcept {
    // window.external member names are resolved by the handler; without a handler every name fails
    // with E_NOTIMPL.
    if (CWebBrowserEventHandler* handler = Handler())
        return Guarded([&] { return handler->GetIDsOfNames(riid, names, count, locale, ids); });
    return E_NOTIMPL;
}

bool BrowserSite::IsEventId(DISPID id) {
    switch (id) {
        case DISPID_STATUSTEXTCHANGE:
        case DISPID_COMMANDSTATECHANGE:
        case DISPID_TITLECHANGE:
        case DISPID_BEFORENAVIGATE2:
        case DISPID_NAVIGATECOMPLETE2:
        case DISPID_DOCUMENTCOMPLETE:
        case DISPID_NAVIGATEERROR:
        case DISPID_NEWWINDOW3:
            return true;
        default:
            return false;
    }
}

// Only IID_NULL is accepted. Event ids go to DispatchEvent and report S_OK even with no handler,
// or E_UNEXPECTED if an exception escapes. Every other id is forwarded whole to the handler's
// Invoke, or fails with DISP_E_MEMBERNOTFOUND when there is none.
STDMETHODIMP BrowserSite::Invoke(DISPID id, REFIID riid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                                 EXCEPINFO* exception, UINT* argumentError) noexcept {
    if (riid != IID_NULL) return E_INVALIDARG;
    if (IsEventId(id)) {
        return Guarded([&] {
            DispatchEvent(id, params);
            return S_OK;
        });
    }
    CWebBrowserEventHandler* handler = Handler();
    if (!handler) return DISP_E_MEMBERNOTFOUND;
    return Guarded([&] { return handler->Invoke(id, riid, locale, flags, params, result, exception, argumentError); });
}

// Unpacks the positional event parameters with the Arg helpers. A missing or mistyped parameter
// reaches the handler as null, 0 or VARIANT_FALSE and never as an error.
void BrowserSite::DispatchEvent(DISPID id, DISPPARAMS* params) {
    CWebBrowserEventHandler* handler = Handler();
    if (!handler) return;
    switch (id) {
        case DISPID_BEFORENAVIGATE2:
            handler->BeforeNavigate2(m_owner, ArgDispatch(params, 0), Arg(params, 1), Arg(params, 2), Arg(params, 3),
                                     Arg(params, 4), Arg(params, 5), ArgBoolRef(params, 6));
            break;
        case DISPID_NAVIGATEERROR:
            handler->NavigateError(m_owner, ArgDispatch(params, 0), Arg(params, 1), Arg(params, 2), Arg(params, 3),
                                   ArgBoolRef(params, 4));
            break;
        case DISPID_NAVIGATECOMPLETE2:
            handler->NavigateComplete2(m_owner, ArgDispatch(params, 0), Arg(params, 1));
            break;
        case DISPID_NEWWINDOW3: {
            // Arg's Deref unwraps only by-reference variants, so this still holds
            // VT_BYREF|VT_DISPATCH. The handler gets the inner pointer-to-pointer and can write a
            // window object through it, or null if the type differs.
            VARIANT* target = Arg(params, 0);
            IDispatch** dispatch =
                target && V_VT(target) == (VT_BYREF | VT_DISPATCH) ? V_DISPATCHREF(target) : nullptr;
            handler->NewWindow3(m_owner, dispatch, ArgBoolRef(params, 1), static_cast<DWORD>(ArgLong(params, 2)),
                                ArgBstr(params, 3), ArgBstr(params, 4));
            break;
        }
        case DISPID_COMMANDSTATECHANGE: {
            // The enable flag is read only when it is a plain VT_BOOL; any other type counts as
            // VARIANT_FALSE.
            VARIANT* enable = Arg(params, 1);
            handler->CommandStateChange(m_owner, ArgLong(params, 0),
                                        enable && V_VT(enable) == VT_BOOL ? V_BOOL(enable) : VARIANT_FALSE);
            break;
        }
        case DISPID_TITLECHANGE:
            handler->TitleChange(m_owner, ArgBstr(params, 0));
            break;
        case DISPID_DOCUMENTCOMPLETE:
            handler->DocumentComplete(m_owner, ArgDispatch(params, 0), Arg(params, 1));
            break;
        default:
            break;  // status text: nothing to do
    }
}

}  // namespace tk
