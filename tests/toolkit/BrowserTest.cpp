// The hosted WebBrowser control: creation in place, the forwarding contract
// through the control's own site interfaces, and a real 404 navigation.
#include <gtest/gtest.h>

#include <downloadmgr.h>
#include <exdispid.h>
#include <mshtmhst.h>
#include <wrl/client.h>

#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestWindows.h"
#include "toolkit/CWebBrowserEventHandler.h"
#include "toolkit/CWebBrowserUI.h"

using Microsoft::WRL::ComPtr;
using namespace testing_support;

namespace {

// The command group for the doc-host commands that Exec is asked about below; any other group is
// expected to be reported as unknown.
constexpr GUID kDocHostCommandGroup = {0xf38bc242, 0xb950, 0x11d1, {0x89, 0x18, 0x00, 0xc0, 0x4f, 0xc2, 0xc8, 0x36}};

// Answers with values of its own so that forwarding can be told from defaults.
class RecordingHandler : public tk::CWebBrowserEventHandler {
public:
    // Names of the slots reached, in call order, so a test can tell which calls were forwarded and
    // which were not.
    std::vector<std::string> calls;
    long navigateErrorStatus = 0;
    tk::CWebBrowserUI* lastControl = nullptr;

    void BeforeNavigate2(tk::CWebBrowserUI* c, IDispatch*, VARIANT*, VARIANT*, VARIANT*, VARIANT*, VARIANT*,
                         VARIANT_BOOL*) override {
        lastControl = c;
        calls.push_back("BeforeNavigate2");
    }
    void NavigateError(tk::CWebBrowserUI* c, IDispatch*, VARIANT*, VARIANT*, VARIANT* status,
                       VARIANT_BOOL* cancel) override {
        lastControl = c;
        calls.push_back("NavigateError");
        // Only the first VT_I4 status is kept, so a later error cannot overwrite it; cancel is set
        // to VARIANT_TRUE, asking the control to cancel the navigation.
        if (status && V_VT(status) == VT_I4 && !navigateErrorStatus) navigateErrorStatus = V_I4(status);
        if (cancel) *cancel = VARIANT_TRUE;
    }
    // Each slot returns its own value from 0x111 to 0x117, so a test can see which slot answered
    // and that its result came back unchanged rather than as a default.
    HRESULT ShowContextMenu(tk::CWebBrowserUI*, DWORD, POINT*, IUnknown*, IDispatch*) override { return 0x111; }
    HRESULT GetHostInfo(tk::CWebBrowserUI* c, DOCHOSTUIINFO* info) override {
        lastControl = c;
        // The marker flags 0x42 show that the handler, not the default, filled in the host info.
        info->dwFlags = 0x42;
        return 0x112;
    }
    HRESULT TranslateAccelerator(tk::CWebBrowserUI*, LPMSG, const GUID*, DWORD) override { return 0x113; }
    HRESULT Download(tk::CWebBrowserUI*, IMoniker*, IBindCtx*, DWORD, LONG, BINDINFO*, LPCOLESTR, LPCOLESTR,
                     UINT) override {
        calls.push_back("Download");
        return 0x114;
    }
    HRESULT GetTypeInfoCount(UINT* count) override {
        *count = 7;
        return 0x115;
    }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID* ids) override {
        ids[0] = 4242;
        return 0x116;
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        calls.push_back("Invoke " + std::to_string(id));
        return 0x117;
    }
};

class Browser : public ::testing::Test {
protected:
    // The site is taken from the control's own IOleObject, so the tests call the very interfaces
    // the browser calls, not a wrapper around them.
    void SetUp() override {
        ASSERT_NE(m_window.Create(nullptr, L"browser test", WS_OVERLAPPEDWINDOW, 0), nullptr);
        m_browser = m_window.Browser();
        ASSERT_NE(m_browser, nullptr);
        ASSERT_NE(m_browser->GetWebBrowser2(), nullptr) << "the control was created in place";
        // The site, as the control itself sees it.
        ComPtr<IOleObject> object;
        ASSERT_HRESULT_SUCCEEDED(m_browser->GetWebBrowser2()->QueryInterface(IID_PPV_ARGS(&object)));
        ComPtr<IOleClientSite> site;
        ASSERT_HRESULT_SUCCEEDED(object->GetClientSite(&site));
        ASSERT_NE(site, nullptr);
        ASSERT_HRESULT_SUCCEEDED(site.As(&m_ui));
        ASSERT_HRESULT_SUCCEEDED(site.As(&m_commands));
        ASSERT_HRESULT_SUCCEEDED(site.As(&m_services));
        // window.external is fetched through the site's GetExternal, the same path a page's script
        // takes.
        ASSERT_HRESULT_SUCCEEDED(m_ui->GetExternal(&m_external));
    }

    BrowserHost m_window;
    tk::CWebBrowserUI* m_browser = nullptr;
    ComPtr<IDocHostUIHandler> m_ui;
    ComPtr<IOleCommandTarget> m_commands;
    ComPtr<IServiceProvider> m_services;
    ComPtr<IDispatch> m_external;
};

}  // namespace

TEST_F(Browser, HostQuestionsUseDefaultsUntilAHandlerIsRegistered) {
    DOCHOSTUIINFO info{};
    info.cbSize = sizeof info;
    POINT pt{};
    MSG msg{};
    // With no handler registered, the context menu and host info give S_OK, while ShowUI and
    // TranslateAccelerator give S_FALSE.
    EXPECT_EQ(m_ui->ShowContextMenu(0, &pt, nullptr, nullptr), S_OK);
    EXPECT_EQ(m_ui->GetHostInfo(&info), S_OK);
    EXPECT_EQ(m_ui->ShowUI(0, nullptr, nullptr, nullptr, nullptr), S_FALSE);
    EXPECT_EQ(m_ui->TranslateAccelerator(&msg, nullptr, 0), S_FALSE);
    // drop is preset to a non-null value, so the check below shows GetDropTarget clearing the out
    // pointer while returning E_NOTIMPL.
    IDropTarget* drop = reinterpret_cast<IDropTarget*>(1);
    EXPECT_EQ(m_ui->GetDropTarget(nullptr, &drop), E_NOTIMPL);
    EXPECT_EQ(drop, nullptr);

    RecordingHandler handler;
    m_browser->SetWebBrowserEventHandler(&handler);
    // Passing null leaves the registered handler in place instead of clearing it.
    m_browser->SetWebBrowserEventHandler(nullptr);  // changes nothing
    EXPECT_EQ(m_browser->GetWebBrowserEventHandler(), &handler);
    EXPECT_EQ(m_ui->ShowContextMenu(0, &pt, nullptr, nullptr), 0x111);
    EXPECT_EQ(m_ui->GetHostInfo(&info), 0x112);
    EXPECT_EQ(info.dwFlags, 0x42u);
    EXPECT_EQ(handler.lastControl, m_browser) << "the control passes itself first";
    EXPECT_EQ(m_ui->TranslateAccelerator(&msg, nullptr, 0), 0x113);
    // ShowUI still gives S_FALSE after a handler is registered.
    EXPECT_EQ(m_ui->ShowUI(0, nullptr, nullptr, nullptr, nullptr), S_FALSE) << "a slot the handler keeps";
}

TEST_F(Browser, CommandTargetKeepsPageScriptsRunning) {
    VARIANT out;
    ::VariantInit(&out);
    // SHOWSCRIPTERROR in the doc-host group answers VT_BOOL true, which tells the engine to keep
    // running the page's scripts after an error.
    EXPECT_EQ(m_commands->Exec(&kDocHostCommandGroup, OLECMDID_SHOWSCRIPTERROR, 0, nullptr, &out), S_OK);
    EXPECT_EQ(V_VT(&out), VT_BOOL);
    EXPECT_EQ(V_BOOL(&out), VARIANT_TRUE);
    // Other commands in the group are unsupported; a foreign group or a null group is unknown.
    EXPECT_EQ(m_commands->Exec(&kDocHostCommandGroup, OLECMDID_PRINT, 0, nullptr, nullptr),
              static_cast<HRESULT>(OLECMDERR_E_NOTSUPPORTED));
    EXPECT_EQ(m_commands->Exec(&IID_IUnknown, OLECMDID_SHOWSCRIPTERROR, 0, nullptr, nullptr),
              static_cast<HRESULT>(OLECMDERR_E_UNKNOWNGROUP));
    EXPECT_EQ(m_commands->Exec(nullptr, OLECMDID_SHOWSCRIPTERROR, 0, nullptr, nullptr),
              static_cast<HRESULT>(OLECMDERR_E_UNKNOWNGROUP));
}

TEST_F(Browser, ExternalForwardsCallsButNotEventsAndChecksTheInterfaceId) {
    LPOLESTR name = const_cast<LPOLESTR>(L"app_close");
    DISPID id = 0;
    UINT count = 99;
    DISPPARAMS none{};
    // Without a handler, names are not resolved (E_NOTIMPL), every member is missing
    // (DISP_E_MEMBERNOTFOUND), and the type info count is E_NOTIMPL with count set to 0.
    EXPECT_EQ(m_external->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), E_NOTIMPL);
    EXPECT_EQ(m_external->Invoke(2049, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(m_external->GetTypeInfoCount(&count), E_NOTIMPL);
    EXPECT_EQ(count, 0u);
    ITypeInfo* typeInfo = nullptr;
    EXPECT_EQ(m_external->GetTypeInfo(0, 0, &typeInfo), E_NOTIMPL);

    RecordingHandler handler;
    m_browser->SetWebBrowserEventHandler(&handler);
    EXPECT_EQ(m_external->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), 0x116);
    EXPECT_EQ(id, 4242);
    EXPECT_EQ(m_external->GetTypeInfoCount(&count), 0x115);
    EXPECT_EQ(count, 7u);
    EXPECT_EQ(m_external->Invoke(2049, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), 0x117);
    // A riid other than IID_NULL is rejected with E_INVALIDARG instead of reaching the handler's
    // Invoke.
    EXPECT_EQ(m_external->Invoke(2049, IID_IDispatch, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
              E_INVALIDARG);
    // GetTypeInfo stays E_NOTIMPL even with a handler.
    EXPECT_EQ(m_external->GetTypeInfo(0, 0, &typeInfo), E_NOTIMPL);

    // An event id goes to its event slot, never to Invoke.
    VARIANT args[7];
    // Seven arguments, as BeforeNavigate2 takes; DISPPARAMS lists them in reverse, so args[0] is
    // the last parameter, the by-reference cancel flag.
    for (VARIANT& v : args) ::VariantInit(&v);
    VARIANT_BOOL cancel = VARIANT_FALSE;
    V_VT(&args[0]) = VT_BYREF | VT_BOOL;
    V_BOOLREF(&args[0]) = &cancel;
    DISPPARAMS before{args, nullptr, 7, 0};
    EXPECT_EQ(m_external->Invoke(DISPID_BEFORENAVIGATE2, IID_NULL, 0, DISPATCH_METHOD, &before, nullptr, nullptr, nullptr),
              S_OK);
    // A status-text change returns S_OK yet reaches no slot, so calls holds only the 2049 call and
    // the BeforeNavigate2 event.
    EXPECT_EQ(m_external->Invoke(DISPID_STATUSTEXTCHANGE, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
              S_OK);
    EXPECT_EQ(handler.calls, (std::vector<std::string>{"Invoke 2049", "BeforeNavigate2"}));
}

TEST_F(Browser, DownloadsReachTheHandlerThroughTheServiceProvider) {
    ComPtr<IDownloadManager> downloads;
    // The download manager is reached through the site's QueryService. Without a handler, Download
    // gives S_OK; with one, it gives the handler's 0x114.
    ASSERT_HRESULT_SUCCEEDED(m_services->QueryService(__uuidof(IDownloadManager), IID_PPV_ARGS(&downloads)));
    EXPECT_EQ(downloads->Download(nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, 0), S_OK);
    RecordingHandler handler;
    m_browser->SetWebBrowserEventHandler(&handler);
    EXPECT_EQ(downloads->Download(nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, 0), 0x114);
    ComPtr<IUnknown> other;
    // Any other service id is refused with E_NOINTERFACE.
    EXPECT_EQ(m_services->QueryService(IID_IDispatch, IID_PPV_ARGS(&other)), E_NOINTERFACE);
}

TEST_F(Browser, SiteIsOneObjectWithCountedReferences) {
    ComPtr<IUnknown> a, b, c;
    // Querying IUnknown through three different interfaces must return one pointer, COM's identity
    // rule for a single object.
    ASSERT_HRESULT_SUCCEEDED(m_ui.As(&a));
    ASSERT_HRESULT_SUCCEEDED(m_external.As(&b));
    ASSERT_HRESULT_SUCCEEDED(m_commands.As(&c));
    EXPECT_EQ(a.Get(), b.Get());
    EXPECT_EQ(a.Get(), c.Get());
    // AddRef's result minus one must equal Release's result, showing that all the interfaces share
    // one counter.
    const ULONG count = a->AddRef();
    EXPECT_EQ(a->Release(), count - 1);
    EXPECT_EQ(m_external.Get(), m_browser->GetExternalDispatch()) << "window.external is the site's own IDispatch";
}

// A control never placed in a window has no browser object, so Navigate2 returns quietly and
// InvokeScript gives false.
TEST(BrowserWithoutControl, NavigationAndScriptCallsDoNothing) {
    tk::CWebBrowserUI browser;
    browser.Navigate2(L"http://127.0.0.1/");
    EXPECT_FALSE(browser.InvokeScript(L"refresh", {L"x"}));
    EXPECT_EQ(browser.GetWebBrowser2(), nullptr);
}

TEST_F(Browser, PageServedWith404ReachesTheNavigateErrorSlot) {
    // The server answers every request with status 404 and a small body.
    LoopbackHttpServer server([](const std::string&) {
        HttpReply reply;
        reply.status = 404;
        reply.body = "<html><body>missing</body></html>";
        return reply;
    });
    RecordingHandler handler;
    m_browser->SetWebBrowserEventHandler(&handler);
    m_browser->Navigate2(Widen(server.BaseUrl() + "/tovrin-client/index.htm"));
    // Messages are pumped on this thread so the control's events can arrive, for up to 30 seconds;
    // a time-out shows up below as status 0.
    PumpUntil([&] { return handler.navigateErrorStatus != 0; }, 30000);
    EXPECT_EQ(handler.navigateErrorStatus, 404);
    EXPECT_EQ(handler.lastControl, m_browser);
}
