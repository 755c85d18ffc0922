// Navigation sink for tests.
#include "tests/support/EventSink.h"

#include <exdispid.h>

namespace testing_support {

// Joins the browser's DWebBrowserEvents2 connection point as an extra listener. If the browser is
// null or has no such point, nothing is advised and m_cookie stays 0.
NavigationSink::NavigationSink(IWebBrowser2* browser) {
    Microsoft::WRL::ComPtr<IConnectionPointContainer> container;
    if (browser && SUCCEEDED(browser->QueryInterface(IID_PPV_ARGS(&container))) &&
        SUCCEEDED(container->FindConnectionPoint(DIID_DWebBrowserEvents2, &m_point)))
        m_point->Advise(this, &m_cookie);
}

NavigationSink::~NavigationSink() {
    // A zero cookie means Advise never succeeded, so there is nothing to undo.
    if (m_point && m_cookie) m_point->Unadvise(m_cookie);
}

STDMETHODIMP NavigationSink::QueryInterface(REFIID riid, void** object) {
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == DIID_DWebBrowserEvents2) {
        *object = static_cast<IDispatch*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP NavigationSink::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) {
    // BeforeNavigate2 has seven arguments, and DISPPARAMS stores them last-first, so the URL (the
    // second parameter) sits at index 5.
    if (id == DISPID_BEFORENAVIGATE2 && params && params->cArgs == 7) {
        VARIANT* url = &params->rgvarg[5];
        while (V_VT(url) == (VT_BYREF | VT_VARIANT)) url = V_VARIANTREF(url);
        if (V_VT(url) == VT_BSTR && V_BSTR(url)) urls.emplace_back(V_BSTR(url));
    }
    // Every event, recorded or not, is acknowledged with S_OK.
    return S_OK;
}

}  // namespace testing_support
