// Browser control hosting and the script-call operation.
#include "toolkit/CWebBrowserUI.h"

#include <mshtml.h>

#include "toolkit/BrowserSite.h"
#include "toolkit/CPaintManagerUI.h"
#include "toolkit/CWebBrowserEventHandler.h"

using Microsoft::WRL::ComPtr;

namespace tk {
namespace {

// Owns a BSTR for the length of a call.
class ScopedBstr {
public:
    // The length is passed, so embedded nulls are kept. If allocation fails, the BSTR is null,
    // which SysFreeString accepts.
    explicit ScopedBstr(const std::wstring& text) : m_value(::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
    ~ScopedBstr() { ::SysFreeString(m_value); }
    ScopedBstr(const ScopedBstr&) = delete;
    ScopedBstr& operator=(const ScopedBstr&) = delete;
    BSTR Get() const { return m_value; }

private:
    BSTR m_value;
};

}  // namespace

CWebBrowserUI::CWebBrowserUI() = default;

// Tearing down here ends the event connection and frees the site before the COM pointers are
// destroyed.
CWebBrowserUI::~CWebBrowserUI() { ReleaseControl(); }

void CWebBrowserUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
    if (name == L"clsid") {
        // A value that does not parse clears m_haveClsid, so CreateControl refuses. The last clsid
        // attribute decides.
        m_haveClsid = SUCCEEDED(::CLSIDFromString(value.c_str(), &m_clsid));
    } else if (name == L"delaycreate") {
        // Only the exact text "true" delays creation; any other value makes SetManager create the
        // control.
        m_delayCreate = value == L"true";
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

void CWebBrowserUI::SetManager(CPaintManagerUI* manager) {
    CControlUI::SetManager(manager);
    // m_delayCreate starts true, so without a delaycreate attribute that sets it to false, the
    // control is made only by an explicit CreateControl.
    if (manager && !m_delayCreate && !m_object) CreateControl();
}

HWND CWebBrowserUI::GetHostWindow() const { return m_manager ? m_manager->GetPaintWindow() : nullptr; }

// The site is returned as a borrowed pointer; no reference is added.
IDispatch* CWebBrowserUI::GetExternalDispatch() const { return m_site ? static_cast<IDispatch*>(m_site) : nullptr; }

IUnknown* CWebBrowserUI::GetSite() const { return m_site ? static_cast<IOleClientSite*>(m_site) : nullptr; }

bool CWebBrowserUI::CreateControl() {
    if (m_object || !m_haveClsid || !GetHostWindow()) return false;
    ComPtr<IOleObject> object;
    if (FAILED(::CoCreateInstance(m_clsid, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&object)))) return false;
    // The site and the registration come before SetClientSite, so each failure path below can undo
    // both through ReleaseControl.
    m_site = new BrowserSite(this);
    m_object = object;
    CPaintManagerUI::AddBrowser(this);
    if (FAILED(object->SetClientSite(static_cast<IOleClientSite*>(m_site)))) {
        ReleaseControl();
        return false;
    }
    // If SetPos has not run yet, m_rcItem may still be empty; a later SetPos moves the control.
    RECT rect = m_rcItem;
    if (FAILED(object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, static_cast<IOleClientSite*>(m_site), 0,
                              GetHostWindow(), &rect))) {
        ReleaseControl();
        return false;
    }
    // If the query fails, m_browser stays null and the control counts as created, but Navigate2
    // does nothing and InvokeScript returns false unless a document override is set.
    object.As(&m_browser);
    ComPtr<IConnectionPointContainer> container;
    if (SUCCEEDED(object.As(&container)) &&
        SUCCEEDED(container->FindConnectionPoint(DIID_DWebBrowserEvents2, &m_eventPoint))) {
        // If Advise fails, the point is dropped, so ReleaseControl does not Unadvise; the control
        // then runs without events.
        if (FAILED(m_eventPoint->Advise(static_cast<IDispatch*>(m_site), &m_eventCookie))) {
            m_eventPoint.Reset();
            m_eventCookie = 0;
        }
    }
    return true;
}

// Each step checks its own member, so a second call, or a call after a partly finished
// CreateControl, skips what is already gone.
void CWebBrowserUI::ReleaseControl() {
    if (m_object) {
        ComPtr<IOleInPlaceObject> inPlace;
        if (SUCCEEDED(m_object.As(&inPlace))) inPlace->InPlaceDeactivate();
    }
    if (m_eventPoint) {
        m_eventPoint->Unadvise(m_eventCookie);
        m_eventPoint.Reset();
        m_eventCookie = 0;
    }
    if (m_object) {
        m_object->SetClientSite(nullptr);
        m_object->Close(OLECLOSE_NOSAVE);
    }
    m_browser.Reset();
    m_object.Reset();
    // m_site is set exactly when AddBrowser has run, so the RemoveBrowser here always pairs with
    // it.
    if (m_site) {
        CPaintManagerUI::RemoveBrowser(this);
        m_site->Detach();
        m_site->Release();
        m_site = nullptr;
    }
}

void CWebBrowserUI::SetPos(const RECT& rect) {
    CControlUI::SetPos(rect);
    ComPtr<IOleInPlaceObject> inPlace;
    // Position and clip rectangle are both the control's own rectangle.
    if (m_object && SUCCEEDED(m_object.As(&inPlace))) inPlace->SetObjectRects(&m_rcItem, &m_rcItem);
}

void CWebBrowserUI::SetWebBrowserEventHandler(CWebBrowserEventHandler* handler) {
    if (handler && handler != m_handler) m_handler = handler;
}

void CWebBrowserUI::Navigate2(const std::wstring& url) {
    if (!m_browser) return;
    ScopedBstr address(url);
    // VT_EMPTY variants stand for the default flags, target frame, post data and headers.
    VARIANT empty;
    ::VariantInit(&empty);
    m_browser->Navigate(address.Get(), &empty, &empty, &empty, &empty);
}

bool CWebBrowserUI::TranslateAccelerator(const MSG* message) {
    HWND host = GetHostWindow();
    // IsChild covers descendants at any depth, so keys for the control's inner windows qualify.
    if (!m_object || !host || !::IsChild(host, message->hwnd)) return false;
    ComPtr<IOleInPlaceActiveObject> active;
    if (FAILED(m_object.As(&active))) return false;
    // Only S_OK counts as consumed; S_FALSE sends the message on to normal dispatch.
    return active->TranslateAccelerator(const_cast<MSG*>(message)) == S_OK;
}

bool CWebBrowserUI::InvokeScript(const std::wstring& function, const std::vector<std::wstring>& arguments) {
    // The override is used even when a real browser exists.
    if (m_documentOverride) return InvokeScriptOn(m_documentOverride.Get(), function, arguments);
    if (!m_browser) return false;
    ComPtr<IDispatch> document;
    if (FAILED(m_browser->get_Document(&document)) || !document) return false;
    return InvokeScriptOn(document.Get(), function, arguments);
}

bool CWebBrowserUI::InvokeScriptOn(IDispatch* document, const std::wstring& function,
                                   const std::vector<std::wstring>& arguments) {
    if (!document) return false;
    ComPtr<IHTMLDocument2> html;
    if (FAILED(document->QueryInterface(IID_PPV_ARGS(&html)))) return false;
    ComPtr<IDispatch> script;
    if (FAILED(html->get_Script(&script)) || !script) return false;

    ScopedBstr name(function);
    LPOLESTR names[] = {name.Get()};
    DISPID id = DISPID_UNKNOWN;
    // Failure here usually means the document has no global function of that name.
    if (FAILED(script->GetIDsOfNames(IID_NULL, names, 1, LOCALE_SYSTEM_DEFAULT, &id))) return false;

    // Reverse order: the first string becomes the function's first parameter.
    const size_t n = arguments.size();
    // Example: arguments {"a","b"} give values[0] = "b" and values[1] = "a", because IDispatch
    // expects rgvarg in reverse order.
    std::vector<VARIANT> values(n);
    for (size_t i = 0; i < n; ++i) {
        ::VariantInit(&values[i]);
        V_VT(&values[i]) = VT_BSTR;
        V_BSTR(&values[i]) =
            ::SysAllocStringLen(arguments[n - 1 - i].data(), static_cast<UINT>(arguments[n - 1 - i].size()));
    }
    DISPPARAMS params{};
    params.cArgs = static_cast<UINT>(n);
    params.rgvarg = n ? values.data() : nullptr;
    VARIANT result;
    ::VariantInit(&result);
    EXCEPINFO exception{};
    UINT argumentError = static_cast<UINT>(-1);
    const HRESULT hr = script->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, &result, &exception, &argumentError);
    // The argument strings, the result and the exception strings are freed whether or not Invoke
    // succeeded. The zeroed EXCEPINFO means unset strings are null, which SysFreeString accepts.
    for (VARIANT& v : values) ::VariantClear(&v);
    ::VariantClear(&result);
    ::SysFreeString(exception.bstrSource);
    ::SysFreeString(exception.bstrDescription);
    ::SysFreeString(exception.bstrHelpFile);
    // An exception thrown by the script comes back as a failing HRESULT, so it gives false.
    return SUCCEEDED(hr);
}

}  // namespace tk
