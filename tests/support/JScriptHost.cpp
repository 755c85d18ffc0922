// JScript host for tests.
#include "tests/support/JScriptHost.h"

namespace testing_support {
namespace {
// {f414c260-6ac0-11cf-b6d1-00aa00bbbb58}
constexpr CLSID kJScript = {0xf414c260, 0x6ac0, 0x11cf, {0xb6, 0xd1, 0x00, 0xaa, 0x00, 0xbb, 0xbb, 0x58}};
}  // namespace

// Any failed step leaves m_engine null, which makes Ready() false and turns Run and Eval into
// no-ops. Moving to SCRIPTSTATE_STARTED makes parsed text run at once.
JScriptHost::JScriptHost() {
    if (FAILED(::CoCreateInstance(kJScript, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&m_engine)))) return;
    if (FAILED(m_engine.As(&m_parse)) || FAILED(m_parse->InitNew()) ||
        FAILED(m_engine->SetScriptSite(this))) {
        m_engine.Reset();
        return;
    }
    m_engine->SetScriptState(SCRIPTSTATE_STARTED);
}

// Close comes first so the engine lets go of the site and its named items before the pointers and
// the item map are released.
JScriptHost::~JScriptHost() {
    if (m_engine) m_engine->Close();
    m_parse.Reset();
    m_engine.Reset();
    m_items.clear();
}

// The map keeps the object alive; the engine asks for it by name through GetItemInfo when script
// first uses it. Adding the same name again replaces the map entry.
void JScriptHost::AddNamedItem(const std::wstring& name, IUnknown* item) {
    m_items[name] = item;
    if (m_engine) m_engine->AddNamedItem(name.c_str(), SCRIPTITEM_ISVISIBLE);
}

// Runtime errors reach the site through OnScriptError rather than only through the HRESULT, so the
// run counts as good only if both are clean. The error text is cleared first so an earlier failure
// does not fail this run.
bool JScriptHost::Run(const std::wstring& code) {
    if (!m_parse) return false;
    m_lastError.clear();
    EXCEPINFO exception{};
    const HRESULT hr = m_parse->ParseScriptText(code.c_str(), nullptr, nullptr, nullptr, 0, 0, 0, nullptr, &exception);
    return SUCCEEDED(hr) && m_lastError.empty();
}

// SCRIPTTEXT_ISEXPRESSION makes the engine return the value. It is converted to text with
// VariantChangeType. A null BSTR becomes an empty string, and a failed conversion leaves
// "undefined".
std::wstring JScriptHost::Eval(const std::wstring& expression) {
    if (!m_parse) return L"<no engine>";
    VARIANT result;
    ::VariantInit(&result);
    EXCEPINFO exception{};
    if (FAILED(m_parse->ParseScriptText(expression.c_str(), nullptr, nullptr, nullptr, 0, 0, SCRIPTTEXT_ISEXPRESSION,
                                        &result, &exception)))
        return L"<error>";
    std::wstring text = L"undefined";
    if (V_VT(&result) != VT_EMPTY) {
        VARIANT asText;
        ::VariantInit(&asText);
        if (SUCCEEDED(::VariantChangeType(&asText, &result, 0, VT_BSTR))) text = V_BSTR(&asText) ? V_BSTR(&asText) : L"";
        ::VariantClear(&asText);
    }
    ::VariantClear(&result);
    return text;
}

Microsoft::WRL::ComPtr<IDispatch> JScriptHost::GlobalObject() {
    Microsoft::WRL::ComPtr<IDispatch> global;
    // A null item name asks for the engine's global object.
    if (m_engine) m_engine->GetScriptDispatch(nullptr, &global);
    return global;
}

STDMETHODIMP JScriptHost::QueryInterface(REFIID riid, void** object) {
    if (riid == IID_IUnknown || riid == IID_IActiveScriptSite) {
        *object = static_cast<IActiveScriptSite*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP JScriptHost::GetLCID(LCID* lcid) {
    *lcid = LOCALE_USER_DEFAULT;
    return S_OK;
}

// Only the IUnknown is handed out, and only when both requested and wanted; type info is never
// supplied. Unknown names give TYPE_E_ELEMENTNOTFOUND.
STDMETHODIMP JScriptHost::GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown** item, ITypeInfo** info) {
    if (info) *info = nullptr;
    if (item) *item = nullptr;
    const auto it = m_items.find(name);
    if (it == m_items.end()) return TYPE_E_ELEMENTNOTFOUND;
    if ((mask & SCRIPTINFO_IUNKNOWN) && item) {
        *item = it->second.Get();
        (*item)->AddRef();
    }
    return S_OK;
}

STDMETHODIMP JScriptHost::GetDocVersionString(BSTR* version) {
    *version = nullptr;
    return E_NOTIMPL;
}

// Records the scode as 0x plus eight hex digits and a space, then the description if any. The
// strings in EXCEPINFO are freed here because the caller owns them.
STDMETHODIMP JScriptHost::OnScriptError(IActiveScriptError* error) {
    EXCEPINFO info{};
    error->GetExceptionInfo(&info);
    wchar_t text[64];
    std::swprintf(text, 64, L"0x%08lX ", static_cast<unsigned long>(info.scode));
    m_lastError = text;
    if (info.bstrDescription) m_lastError += info.bstrDescription;
    ::SysFreeString(info.bstrSource);
    ::SysFreeString(info.bstrDescription);
    ::SysFreeString(info.bstrHelpFile);
    return S_OK;
}

}  // namespace testing_support
