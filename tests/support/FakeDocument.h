// A page's document where no HTML engine makes one: its script object is a
// script engine's global object (see JScriptHost). Counts its references.
#pragma once
#include "FakeHtmlDocumentBase.h"

namespace testing_support {

class FakeDocument final : public FakeHtmlDocumentBase {
public:
    explicit FakeDocument(IDispatch* script) : m_script(script) {}

    ULONG refs = 1;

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
    STDMETHODIMP_(ULONG) Release() override { return --refs; }  // lives on the test's stack
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }
    STDMETHODIMP get_Script(IDispatch** p) override {
        *p = m_script;
        if (m_script) m_script->AddRef();
        return m_script ? S_OK : E_FAIL;
    }

private:
    IDispatch* m_script;
};

}  // namespace testing_support
