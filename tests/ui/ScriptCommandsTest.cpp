// Every command from page script (Wine's JScript engine as the page) with the
// real windows of a started client.
#include <gtest/gtest.h>

#include "app/ServerSetting.h"
#include "app/UIInterface.h"
#include "tests/support/FakeDocument.h"
#include "tests/support/JScriptHost.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestWindows.h"
#include "ui/CDlgMain.h"
#include "ui/CDlgPopWindow.h"

using Microsoft::WRL::ComPtr;
using namespace testing_support;

namespace {

// Fixture for script-command tests. Each test gets freshly started client windows and one JScript
// host per page. In each host, window.external is bound to that window's browser site. The main
// page's document is a FakeDocument over the main host's global object, so calls made from script
// run through the real dialog code.
class Pages : public ::testing::Test {
protected:
    // The server base address is set before InitUI, so requests made while the client starts go to
    // m_server. The calls array and refresh function are defined in the main host before the
    // document override is installed, so app_exec_js_fun can find refresh through the fake
    // document.
    void SetUp() override {
        app::SetServerBaseAddress(m_server.BaseUrl());
        InitUI(::GetModuleHandleW(nullptr));
        ASSERT_TRUE(g_pDlgMain && g_pDlgPopWindow);
        ASSERT_TRUE(m_main.Ready() && m_popup.Ready());
        m_main.AddNamedItem(L"external", g_pDlgMain->Browser()->GetExternalDispatch());
        m_popup.AddNamedItem(L"external", g_pDlgPopWindow->Browser()->GetExternalDispatch());
        // refresh records each call as "argument:argument count". For example, refresh('x') pushes
        // "x:1", and refresh('') pushes ":1".
        ASSERT_TRUE(m_main.Run(L"var calls = []; function refresh(x) { calls.push(x + ':' + arguments.length); }"));
        m_document.reset(new FakeDocument(m_main.GlobalObject().Get()));
        g_pDlgMain->Browser()->SetDocumentOverride(m_document.get());
        m_log.reset(new LogCapture());
    }
    // The document override is cleared before the windows are destroyed, so the browser never
    // points at m_document after the fixture frees it. QuitPosted is called until it reports
    // false, so no quit from this test reaches the next one. The autostart Run value is deleted so
    // the registration cases do not carry over.
    void TearDown() override {
        g_pDlgMain->Browser()->SetDocumentOverride(nullptr);
        DestroyClientWindows();
        while (QuitPosted()) {
        }
        ::RegDeleteKeyValueA(HKEY_CURRENT_USER, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", "tovrin");
    }
    // The condition never holds, so this always waits the full 100 while messages are pumped,
    // giving posted work time to run.
    static void Pump() { PumpUntil([] { return false; }, 100); }
    // The screen rectangle of the window; the result of GetWindowRect is not checked.
    static RECT Rect(HWND window) {
        RECT rect;
        ::GetWindowRect(window, &rect);
        return rect;
    }
    // True only when some captured log line equals line exactly, with no substring matching.
    bool Logged(const std::string& line) const {
        for (const std::string& l : m_log->Lines())
            if (l == line) return true;
        return false;
    }

    // A target counts as a getWindowScale request when it starts with that path (rfind at 0), so
    // query strings still match. Those requests get a 1024 by 768 size in JSON, and every other
    // target gets an empty HTML page.
    LoopbackHttpServer m_server{[](const std::string& target) {
        HttpReply reply;
        reply.body = target.rfind("/tovrin-client/getWindowScale.html", 0) == 0
                         ? "{\"code\":0,\"data\":{\"width\":1024,\"height\":768}}"
                         : "<html></html>";
        return reply;
    }};
    JScriptHost m_main;
    JScriptHost m_popup;
    std::unique_ptr<FakeDocument> m_document;  // the main page's document
    std::unique_ptr<LogCapture> m_log;
};

}  // namespace

// From the popup, app_close only hides the popup and the client keeps running. From the main page,
// app_close posts a message, and dispatching that message posts the quit.
TEST_F(Pages, CloseFromThePopupHidesItAndFromTheMainPageEndsTheClient) {
    g_pDlgPopWindow->ShowPage("tip.htm", 0, 0);
    ASSERT_TRUE(m_popup.Run(L"external.app_doc_ok();"));
    Pump();
    ASSERT_TRUE(::IsWindowVisible(g_pDlgPopWindow->GetHWND()));
    ASSERT_TRUE(m_popup.Run(L"external.app_close();"));
    Pump();
    EXPECT_FALSE(::IsWindowVisible(g_pDlgPopWindow->GetHWND()));
    EXPECT_FALSE(QuitPosted()) << "the client runs on";
    EXPECT_TRUE(::IsWindowVisible(g_pDlgMain->GetHWND()));

    ASSERT_TRUE(m_main.Run(L"external.app_close();"));
    // The close message is posted; its handling posts the quit.
    MSG msg;
    // Takes only that one message id from the main window's queue. The assert fails if the script
    // call did not post it.
    ASSERT_TRUE(::PeekMessageW(&msg, g_pDlgMain->GetHWND(), 2049, 2049, PM_REMOVE));
    ::DispatchMessageW(&msg);
    EXPECT_TRUE(QuitPosted());
}

TEST_F(Pages, ShowPopKeepsOrPlacesThePositionAndLogsItsArgumentsAsReceived) {
    const int left = g_pDlgPopWindow->Left();
    const int top = g_pDlgPopWindow->Top();
    ASSERT_TRUE(m_main.Run(L"external.app_show_pop('0', '0', 'first.htm');"));
    Pump();
    // app_show_pop only loads the page; the popup becomes visible once the popup page calls
    // app_doc_ok.
    EXPECT_FALSE(::IsWindowVisible(g_pDlgPopWindow->GetHWND())) << "shown only when its page is ready";
    ASSERT_TRUE(m_popup.Run(L"external.app_doc_ok();"));
    Pump();
    RECT rect = Rect(g_pDlgPopWindow->GetHWND());
    EXPECT_EQ(rect.left, left);
    EXPECT_EQ(rect.top, top);

    // With ('120', '0'), the window is moved to top 120 and left 0. With both values '0', as
    // above, the previous left and top are kept.
    ASSERT_TRUE(m_main.Run(L"external.app_show_pop('120', '0', 'second.htm');"));
    ASSERT_TRUE(m_popup.Run(L"external.app_doc_ok();"));
    Pump();
    rect = Rect(g_pDlgPopWindow->GetHWND());
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 120);
    EXPECT_EQ(rect.right - rect.left, 302);
    EXPECT_EQ(rect.bottom - rect.top, 198);
    EXPECT_EQ(g_pDlgPopWindow->Url(), "second.htm");

    ASSERT_TRUE(m_main.Run(L"external.app_show_pop('20', '10', 'a.htm');"));
    // The log labels the second argument width and the first height, passing on the strings
    // unchanged.
    EXPECT_TRUE(Logged("[Trace]|[CWebEventHandler] js show pop url:a.htm, width:10,height:20"));
    EXPECT_TRUE(Logged("[Info]|[CDlgPopWindow] show a.htm,10:20"));
}

TEST_F(Pages, WindowSizeFromEitherPageResizesTheMainWindow) {
    // The starting width of 1024 comes from m_server's getWindowScale reply.
    ASSERT_EQ(Rect(g_pDlgMain->GetHWND()).right - Rect(g_pDlgMain->GetHWND()).left, 1024);
    // The arguments are height then width: ('690', '990') gives a window 990 wide and 690 high.
    ASSERT_TRUE(m_main.Run(L"external.app_window_size('690', '990');"));
    Pump();
    RECT rect = Rect(g_pDlgMain->GetHWND());
    EXPECT_EQ(rect.right - rect.left, 990);
    EXPECT_EQ(rect.bottom - rect.top, 690);
    ASSERT_TRUE(m_popup.Run(L"external.app_window_size('600', '800');"));
    Pump();
    rect = Rect(g_pDlgMain->GetHWND());
    EXPECT_EQ(rect.right - rect.left, 800);
    EXPECT_EQ(rect.bottom - rect.top, 600);
}

// Only the exact string "1" registers. "true", "01" and strings with a leading or trailing space
// do not. The cases alternate with "1", so each rejected flag meets a value left by the case
// before it and must remove it, not just fail to add one.
TEST_F(Pages, StartWithWindowsRegistersOnlyForExactlyOne) {
    struct Case {
        const wchar_t* flag;
        bool registered;
    } cases[] = {{L"1", true}, {L"true", false}, {L"1", true}, {L"01", false},
                 {L"1", true}, {L" 1", false},   {L"1", true}, {L"1 ", false}};
    for (const Case& c : cases) {
        const size_t before = m_log->Lines().size();
        ASSERT_TRUE(m_main.Run(std::wstring(L"external.app_start_with_windows('") + c.flag + L"');"));
        // Registration runs as a task. The loop waits, for up to 10000, until a new log line has
        // appeared and the newest line is the task-end line.
        ASSERT_TRUE(PumpUntil(
            [&] {
                const std::vector<std::string> lines = m_log->Lines();
                return lines.size() > before && lines.back() == "[Info]|[DlgMain] on task end";
            },
            10000));
        EXPECT_EQ(AutostartValueExists(), c.registered) << ::testing::PrintToString(std::wstring(c.flag));
    }
}

TEST_F(Pages, ExecJsFunRunsTheMainPagesFunctionFromEitherPage) {
    // app_exec_js_fun(argument, name) calls the named function of the main page with that one
    // argument, whichever page makes the call.
    ASSERT_TRUE(m_popup.Run(L"external.app_exec_js_fun('x', 'refresh');"));
    EXPECT_EQ(m_main.Eval(L"calls.join(',')"), L"x:1") << "run once, with the one string";
    ASSERT_TRUE(m_main.Run(L"external.app_exec_js_fun('', 'refresh');"));
    EXPECT_EQ(m_main.Eval(L"calls.join(',')"), L"x:1,:1") << "an empty string is an argument too";
    EXPECT_TRUE(Logged("[Info]|[DlgMain] exec refresh"));

    // An unknown function name is only logged. The calling page gets no error and an undefined
    // result, and calls stays at its two entries.
    ASSERT_TRUE(m_popup.Run(L"var result = external.app_exec_js_fun('x', 'notDefined');")) << m_popup.LastError();
    EXPECT_EQ(m_popup.Eval(L"typeof result"), L"undefined") << "the calling page sees success and no value";
    EXPECT_TRUE(Logged("[Info]|[DlgMain] exec notDefined"));
    EXPECT_EQ(m_main.Eval(L"calls.length"), L"2");
}

// app_doc_ok from the main page neither resizes the main window nor shows the popup.
TEST_F(Pages, DocOkFromTheMainPageChangesNothing) {
    const RECT before = Rect(g_pDlgMain->GetHWND());
    ASSERT_TRUE(m_main.Run(L"external.app_doc_ok();"));
    Pump();
    const RECT after = Rect(g_pDlgMain->GetHWND());
    EXPECT_TRUE(::EqualRect(&before, &after));
    EXPECT_FALSE(::IsWindowVisible(g_pDlgPopWindow->GetHWND()));
}
