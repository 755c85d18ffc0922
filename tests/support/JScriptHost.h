// Wine's (or Windows') JScript engine playing a page: named items such as
// "external", script text to run, the global object for calls into the page.
#pragma once
#include <windows.h>
#include <activscp.h>
#include <wrl/client.h>

#include <map>
#include <string>

namespace testing_support {

class JScriptHost final : public IActiveScriptSite {
public:
    JScriptHost();
    ~JScriptHost();
    JScriptHost(const JScriptHost&) = delete;
    JScriptHost& operator=(const JScriptHost&) = delete;

    bool Ready() const { return m_engine != nullptr; }
    // A global name script can use, such as "external".
    void AddNamedItem(const std::wstring& name, IUnknown* item);
    // Runs statements; false when the script threw or did not parse.
    bool Run(const std::wstring& code);
    // The value of an expression, as text ("undefined" for none).
    std::wstring Eval(const std::wstring& expression);
    // The global object: what a document's script object is to the browser.
    Microsoft::WRL::ComPtr<IDispatch> GlobalObject();
    const std::wstring& LastError() const { return m_lastError; }

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID riid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override { return --m_refs; }  // lives on the test's stack
    // IActiveScriptSite
    STDMETHODIMP GetLCID(LCID* lcid) override;
    STDMETHODIMP GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown** item, ITypeInfo** info) override;
    STDMETHODIMP GetDocVersionString(BSTR* version) override;
    STDMETHODIMP OnScriptTerminate(const VARIANT*, const EXCEPINFO*) override { return S_OK; }
    STDMETHODIMP OnStateChange(SCRIPTSTATE) override { return S_OK; }
    STDMETHODIMP OnScriptError(IActiveScriptError* error) override;
    STDMETHODIMP OnEnterScript() override { return S_OK; }
    STDMETHODIMP OnLeaveScript() override { return S_OK; }

private:
    ULONG m_refs = 1;
    Microsoft::WRL::ComPtr<IActiveScript> m_engine;
    Microsoft::WRL::ComPtr<IActiveScriptParse> m_parse;
    std::map<std::wstring, Microsoft::WRL::ComPtr<IUnknown>> m_items;
    std::wstring m_lastError;
};

}  // namespace testing_support
