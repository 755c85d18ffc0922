// The skin's WebBrowser control: hosts the ActiveX control of its clsid in
// place and forwards what it reports to a registered handler.
#pragma once
#include <windows.h>
#include <exdisp.h>
#include <ocidl.h>
#include <wrl/client.h>

#include <string>
#include <vector>

#include "toolkit/CControlUI.h"

namespace tk {

class BrowserSite;
class CWebBrowserEventHandler;

class CWebBrowserUI : public CControlUI {
public:
    CWebBrowserUI();
    ~CWebBrowserUI() override;

    const wchar_t* GetClass() const override { return L"WebBrowser"; }
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;
    // Joining a window creates the control unless it is to be created later.
    void SetManager(CPaintManagerUI* manager) override;
    void SetPos(const RECT& rect) override;

    // Creates and activates the control in the manager's window. False when
    // the control cannot be made (no such class, activation refused).
    bool CreateControl();
    // Tears the control down, in this order: in-place deactivation, event
    // connection, client site, close, release.
    void ReleaseControl();

    // A null handler, or the one already registered, changes nothing.
    void SetWebBrowserEventHandler(CWebBrowserEventHandler* handler);
    CWebBrowserEventHandler* GetWebBrowserEventHandler() const { return m_handler; }

    // Navigates to an address (URL or file path); nothing without a browser.
    void Navigate2(const std::wstring& url);
    // Calls a global script function of the current document with string
    // arguments, the first string as the first parameter. True when the
    // function ran without error.
    bool InvokeScript(const std::wstring& function, const std::vector<std::wstring>& arguments);
    // The same, on a document object given directly.
    static bool InvokeScriptOn(IDispatch* document, const std::wstring& function,
                               const std::vector<std::wstring>& arguments);

    // A document to use instead of the browser's own: where no HTML engine
    // shows pages (Wine), tests hand in a stand-in for the page's document.
    void SetDocumentOverride(IDispatch* document) { m_documentOverride = document; }

    // Key messages for the control's active object; true when it used one.
    bool TranslateAccelerator(const MSG* message);

    HWND GetHostWindow() const;
    IWebBrowser2* GetWebBrowser2() const { return m_browser.Get(); }
    // The site's IDispatch: the events sink and window.external.
    IDispatch* GetExternalDispatch() const;
    IUnknown* GetSite() const;

private:
    CLSID m_clsid{};
    bool m_haveClsid = false;
    bool m_delayCreate = true;
    CWebBrowserEventHandler* m_handler = nullptr;
    BrowserSite* m_site = nullptr;  // holds one reference while the control lives
    Microsoft::WRL::ComPtr<IOleObject> m_object;
    Microsoft::WRL::ComPtr<IWebBrowser2> m_browser;
    Microsoft::WRL::ComPtr<IConnectionPoint> m_eventPoint;
    DWORD m_eventCookie = 0;
    Microsoft::WRL::ComPtr<IDispatch> m_documentOverride;
};

}  // namespace tk
