// A second DWebBrowserEvents2 sink on a browser control: tests see where the
// control is sent without taking the place of the window's own handler.
#pragma once
#include <windows.h>
#include <exdisp.h>
#include <ocidl.h>
#include <wrl/client.h>

#include <string>
#include <vector>

namespace testing_support {

class NavigationSink final : public IDispatch {
public:
    explicit NavigationSink(IWebBrowser2* browser);
    ~NavigationSink();
    NavigationSink(const NavigationSink&) = delete;
    NavigationSink& operator=(const NavigationSink&) = delete;

    // The URLs of BeforeNavigate2, in order.
    std::vector<std::wstring> urls;

    STDMETHODIMP QueryInterface(REFIID riid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }   // lives on the test's stack
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override;

private:
    Microsoft::WRL::ComPtr<IConnectionPoint> m_point;
    DWORD m_cookie = 0;
};

}  // namespace testing_support
