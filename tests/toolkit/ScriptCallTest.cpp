// Calling a global function of a page: Wine's JScript engine plays the page,
// a small fake document hands out its global object as the script object.
#include <gtest/gtest.h>

#include "FakeHtmlDocumentBase.h"
#include "tests/support/JScriptHost.h"
#include "toolkit/CWebBrowserUI.h"

using Microsoft::WRL::ComPtr;
using testing_support::JScriptHost;

namespace {

class FakeDocument final : public FakeHtmlDocumentBase {
public:
    explicit FakeDocument(IDispatch* script) : m_script(script) {}

    ULONG refs = 1;
    int scriptRequests = 0;

    STDMETHODIMP QueryInterface(REFIID riid, void** object) override {
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IHTMLDocument || riid == IID_IHTMLDocument2) {
            *object = static_cast<IHTMLDocument2*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override { return --refs; }
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }
    STDMETHODIMP get_Script(IDispatch** p) override {
        ++scriptRequests;
        *p = m_script;
        if (m_script) m_script->AddRef();
        return m_script ? S_OK : E_FAIL;
    }

private:
    IDispatch* m_script;
};

ULONG RefCount(IUnknown* object) {
    object->AddRef();
    return object->Release();
}

const wchar_t kPage[] =
    L"var calls = [];"
    L"function refresh(x) { calls.push(typeof x + ':' + x + ':' + arguments.length); }"
    L"function pair(a, b) { calls.push(a + '|' + b); }"
    L"function boom() { throw new Error('page error'); }";

}  // namespace

TEST(ScriptCall, GlobalFunctionRunsOnceWithItsStringArguments) {
    JScriptHost page;
    ASSERT_TRUE(page.Ready());
    ASSERT_TRUE(page.Run(kPage)) << page.LastError();
    ComPtr<IDispatch> global = page.GlobalObject();
    ASSERT_NE(global, nullptr);
    FakeDocument document(global.Get());
    const ULONG globalRefs = RefCount(global.Get());

    EXPECT_TRUE(tk::CWebBrowserUI::InvokeScriptOn(&document, L"refresh", {L"x"}));
    EXPECT_EQ(page.Eval(L"calls.join(',')"), L"string:x:1");
    EXPECT_TRUE(tk::CWebBrowserUI::InvokeScriptOn(&document, L"refresh", {L""}));
    EXPECT_EQ(page.Eval(L"calls[1]"), L"string::1") << "an empty string is still an argument";
    EXPECT_TRUE(tk::CWebBrowserUI::InvokeScriptOn(&document, L"pair", {L"first", L"second"}));
    EXPECT_EQ(page.Eval(L"calls[2]"), L"first|second") << "the first string is the first parameter";

    EXPECT_EQ(document.refs, 1u) << "every interface released";
    EXPECT_EQ(RefCount(global.Get()), globalRefs);
}

TEST(ScriptCall, MissingOrThrowingFunctionsGiveFalse) {
    JScriptHost page;
    ASSERT_TRUE(page.Ready());
    ASSERT_TRUE(page.Run(kPage)) << page.LastError();
    ComPtr<IDispatch> global = page.GlobalObject();
    FakeDocument document(global.Get());
    const ULONG globalRefs = RefCount(global.Get());

    EXPECT_FALSE(tk::CWebBrowserUI::InvokeScriptOn(&document, L"undefinedFunction", {L"x"}));
    EXPECT_FALSE(tk::CWebBrowserUI::InvokeScriptOn(&document, L"boom", {L"x"}));
    EXPECT_FALSE(tk::CWebBrowserUI::InvokeScriptOn(&document, L"", {L"x"}));
    EXPECT_EQ(page.Eval(L"calls.length"), L"0");

    FakeDocument noScript(nullptr);
    EXPECT_FALSE(tk::CWebBrowserUI::InvokeScriptOn(&noScript, L"refresh", {L"x"}));
    EXPECT_FALSE(tk::CWebBrowserUI::InvokeScriptOn(nullptr, L"refresh", {L"x"}));

    EXPECT_EQ(document.refs, 1u);
    EXPECT_EQ(noScript.refs, 1u);
    EXPECT_EQ(RefCount(global.Get()), globalRefs);
}
