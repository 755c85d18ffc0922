// The browser handler: the command table and its id rules, window.external
// driven by Wine's JScript engine, navigation errors and host flags.
#include "bridge/CWebEventHandler.h"

#include <gtest/gtest.h>

#include "tests/support/JScriptHost.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestWindows.h"
#include "ui/CustomMessages.h"

using namespace testing_support;
using ui::wx::CWebEventHandler;

namespace {

// Resolves one name the way a script engine does: a one-element name array, IID_NULL and locale 0,
// with the DISPID written to id.
HRESULT ResolveName(CWebEventHandler& handler, const wchar_t* name, DISPID* id) {
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    return handler.GetIDsOfNames(IID_NULL, names, 1, 0, id);
}

// window.external as a page sees it: the browser control's own object with
// our handler registered, played by the JScript engine.
class ExternalFromScript : public ::testing::Test {
protected:
    // The order matters. The host window must exist before its browser does. The handler is
    // registered and given the recorder's window so posted messages land in m_owner. Then the
    // browser's own external object becomes the script global "external", so script calls reach
    // the handler through the browser. A failed ASSERT here stops the test before its body runs.
    void SetUp() override {
        ASSERT_NE(m_host.Create(nullptr, L"host", WS_OVERLAPPEDWINDOW, 0), nullptr);
        ASSERT_NE(m_host.Browser(), nullptr);
        m_host.Browser()->SetWebBrowserEventHandler(&m_handler);
        m_handler.ownerWindow = m_owner.GetHWND();
        ASSERT_TRUE(m_page.Ready());
        m_page.AddNamedItem(L"external", m_host.Browser()->GetExternalDispatch());
    }
    // Pumps for 50 ms with a predicate that never holds, so every message already posted is
    // dispatched to the recorder before its list is copied out.
    std::vector<RecordedMessage> Posted() {
        PumpUntil([] { return false; }, 50);
        return m_owner.messages;
    }

    // Members are built in declaration order and destroyed in reverse. The log capture therefore
    // exists before anything can write and outlives everything. The script host, declared last, is
    // torn down first and drops "external" before the handler and browser go away.
    LogCapture m_log;
    BrowserHost m_host;
    MessageRecorder m_owner;
    CWebEventHandler m_handler;
    JScriptHost m_page;
};

}  // namespace

// Rows must appear in this order with consecutive DISPIDs from 2049, so row i has 2049 + i; for
// example, app_start_with_windows at i = 7 gets 2056.
TEST(CommandTable, EightConsecutiveCommands) {
    struct Row {
        const wchar_t* name;
        unsigned args;
    } expected[] = {{L"app_close", 0},       {L"app_minimize", 0},    {L"app_maxmize", 0},
                    {L"app_show_pop", 3},    {L"app_doc_ok", 0},      {L"app_window_size", 2},
                    {L"app_exec_js_fun", 2}, {L"app_start_with_windows", 1}};
    const ui::wx::ScriptCommand* table = CWebEventHandler::Commands();
    for (size_t i = 0; i < ui::wx::kCommandCount; ++i) {
        EXPECT_STREQ(table[i].pszName, expected[i].name);
        EXPECT_EQ(table[i].dispid, static_cast<DISPID>(2049 + i));
        EXPECT_EQ(table[i].nArgs, expected[i].args);
        EXPECT_NE(table[i].pfnHandler, nullptr);
    }
}

// Matching is exact apart from ASCII letter case. A prefix ("app_show"), a trailing space, an
// empty name and the spelling "app_maximize" all fail. Only "app_maxmize" is in the table. A
// non-ASCII first letter is not folded and fails.
TEST(CommandTable, NamesResolveIgnoringAsciiCaseOnly) {
    CWebEventHandler handler;
    struct Case {
        const wchar_t* name;
        HRESULT hr;
        DISPID id;
    } cases[] = {
        {L"app_close", S_OK, 2049},      {L"APP_CLOSE", S_OK, 2049},       {L"App_Close", S_OK, 2049},
        {L"app_maxmize", S_OK, 2051},    {L"app_start_with_windows", S_OK, 2056},
        {L"app_show", E_INVALIDARG, -1}, {L"app_close ", E_INVALIDARG, -1}, {L"", E_INVALIDARG, -1},
        {L"app_maximize", E_INVALIDARG, -1},
        {L"\u0130pp_close", E_INVALIDARG, -1},  // not ASCII: no folding
    };
    // id starts at -1 each time, so a failed lookup is expected to leave it at that value.
    for (const Case& c : cases) {
        DISPID id = -1;
        EXPECT_EQ(ResolveName(handler, c.name, &id), c.hr) << ::testing::PrintToString(std::wstring(c.name));
        EXPECT_EQ(id, c.id);
    }
    // With two names only the first is looked up; the second output slot stays -1 and the call
    // still returns S_OK.
    LPOLESTR two[] = {const_cast<LPOLESTR>(L"app_close"), const_cast<LPOLESTR>(L"extra")};
    DISPID ids[2] = {-1, -1};
    EXPECT_EQ(handler.GetIDsOfNames(IID_NULL, two, 2, 0, ids), S_OK);
    EXPECT_EQ(ids[1], -1) << "only the first name is resolved";
    // A null name, a zero count, a null name array and a null output pointer each give
    // E_INVALIDARG.
    LPOLESTR none[] = {nullptr};
    EXPECT_EQ(handler.GetIDsOfNames(IID_NULL, none, 1, 0, ids), E_INVALIDARG);
    EXPECT_EQ(handler.GetIDsOfNames(IID_NULL, two, 0, 0, ids), E_INVALIDARG);
    EXPECT_EQ(handler.GetIDsOfNames(IID_NULL, nullptr, 1, 0, ids), E_INVALIDARG);
    EXPECT_EQ(handler.GetIDsOfNames(IID_NULL, two, 1, 0, nullptr), E_INVALIDARG);
}

// Invoke rejects without logging. DISPIDs outside 2049..2056 (here 2048, 2057 and 0) give
// E_NOTIMPL. A wrong argument count or type on a known command gives E_INVALIDARG.
TEST(CommandTable, InvokeChecksIdsCountsAndTypesWithoutLogging) {
    LogCapture log;
    CWebEventHandler handler;
    VARIANT number;
    ::VariantInit(&number);
    V_VT(&number) = VT_I4;
    V_I4(&number) = 5;
    DISPPARAMS none{};
    // DISPPARAMS fields are in the order rgvarg, rgdispidNamedArgs, cArgs, cNamedArgs, so this is
    // one positional argument and no named ones.
    DISPPARAMS one{&number, nullptr, 1, 0};
    struct Case {
        DISPID id;
        DISPPARAMS* params;
        HRESULT hr;
    } cases[] = {
        {2048, &none, E_NOTIMPL}, {2057, &none, E_NOTIMPL},   {0, &none, E_NOTIMPL},
        {2049, &one, E_INVALIDARG},  // app_close with one argument
        {2052, &none, E_INVALIDARG}, // app_show_pop without its three
        {2056, &one, E_INVALIDARG},  // a number where a string belongs
    };
    for (const Case& c : cases)
        EXPECT_EQ(handler.Invoke(c.id, IID_NULL, 0, DISPATCH_METHOD, c.params, nullptr, nullptr, nullptr), c.hr)
            << c.id;
    // LogCapture::Lines reads an empty list when nothing was written, so any log line from a
    // rejected call fails this check.
    EXPECT_TRUE(log.Lines().empty()) << "rejected calls write nothing";
}

TEST_F(ExternalFromScript, CommandsWithoutArgumentsPostToTheHostingWindow) {
    // "APP_MINIMIZE" reaches the same command as "app_minimize" through the case-insensitive name
    // lookup.
    ASSERT_TRUE(m_page.Run(L"external.app_close(); external.APP_MINIMIZE(); external.app_maxmize(); external.app_doc_ok();"))
        << m_page.LastError();
    // A property read with no call still runs the command, which is why a second minimize appears
    // at the end of the expected list.
    ASSERT_TRUE(m_page.Run(L"external.app_minimize;")) << "a bare member read runs the command too";
    // Messages must arrive in call order. Close and doc_ok post the custom messages with zero
    // parameters. Minimize and maximize post WM_SYSCOMMAND with the matching SC_ code.
    EXPECT_EQ(Posted(), (std::vector<RecordedMessage>{{ui::wx::WM_CASHIER_CLOSE, 0, 0},
                                                      {WM_SYSCOMMAND, SC_MINIMIZE, 0},
                                                      {WM_SYSCOMMAND, SC_MAXIMIZE, 0},
                                                      {ui::wx::WM_CASHIER_DOC_OK, 0, 0},
                                                      {WM_SYSCOMMAND, SC_MINIMIZE, 0}}));
    // Each command that runs writes exactly one Info line naming its handler method, in the same
    // order as the messages.
    EXPECT_EQ(m_log.Lines(), (std::vector<std::string>{
                                 "[Info]|[CWebEventHandler] on_js_close", "[Info]|[CWebEventHandler] on_js_minimize",
                                 "[Info]|[CWebEventHandler] on_js_maxmize", "[Info]|[CWebEventHandler] on_js_doc_ok",
                                 "[Info]|[CWebEventHandler] on_js_minimize"}));
}

// The calls are either unknown names or known commands with a wrong count or argument type.
TEST_F(ExternalFromScript, RejectedCallsAreCatchableScriptErrorsAndLogNothing) {
    const wchar_t* calls[] = {
        L"external.app_show()",              // a prefix of a command
        L"external.no_such_command()",       //
        L"external.app_close('x')",          // too many arguments
        L"external.app_show_pop('1', 'u')",  // too few
        L"external.app_window_size(690, 990)",
        L"external.app_start_with_windows(true)",
        L"external.app_exec_js_fun(undefined, 'f')",
    };
    for (const wchar_t* call : calls) {
        // JScript's e.number is a signed 32-bit value. ">>> 0" makes it unsigned, so a failing
        // HRESULT prints as eight hex digits without a minus sign.
        const std::wstring script = std::wstring(L"var caught; try { ") + call +
                                    L"; caught = 'none'; } catch (e) { caught = (e.number >>> 0).toString(16); }";
        ASSERT_TRUE(m_page.Run(script)) << m_page.LastError();
        // Unknown names and bad arguments must all surface as the same error code, and each is
        // caught by the page's own try/catch.
        EXPECT_EQ(m_page.Eval(L"caught"), L"80070057") << call;
    }
    // None of these calls may post a message or write a log line.
    EXPECT_TRUE(Posted().empty());
    EXPECT_TRUE(m_log.Lines().empty());
}

// Only statuses of 400 and above set cancel and post WM_CASHIER_NAV_ERROR. 399, 200 and the
// negative code do neither. Every case, reported or not, writes one Info line with the URL and the
// status.
TEST(NavigateError, OnlyHttpStatusesFrom400CancelAndReport) {
    struct Case {
        LONG status;
        bool reported;
    } cases[] = {{404, true}, {400, true}, {500, true}, {399, false}, {200, false}, {-2146697211, false}};
    for (const Case& c : cases) {
        // A fresh log, recorder window and handler per case keep counts and lines from one status
        // out of the next.
        LogCapture log;
        MessageRecorder owner;
        CWebEventHandler handler;
        handler.ownerWindow = owner.GetHWND();
        // frame stays VT_EMPTY; only url and status carry values.
        VARIANT url, frame, status;
        ::VariantInit(&url);
        ::VariantInit(&frame);
        ::VariantInit(&status);
        V_VT(&url) = VT_BSTR;
        V_BSTR(&url) = ::SysAllocString(L"http://cafe/tovrin-client/index.htm");
        V_VT(&status) = VT_I4;
        V_I4(&status) = c.status;
        VARIANT_BOOL cancel = VARIANT_FALSE;
        handler.NavigateError(nullptr, nullptr, &url, &frame, &status, &cancel);
        ::VariantClear(&url);
        // The report is a posted message, so it reaches the recorder only after this pump.
        PumpUntil([] { return false; }, 20);
        EXPECT_EQ(cancel, c.reported ? VARIANT_TRUE : VARIANT_FALSE) << c.status;
        EXPECT_EQ(owner.messages.size(), c.reported ? 1u : 0u) << c.status;
        if (c.reported) {
            EXPECT_EQ(owner.messages[0].message, ui::wx::WM_CASHIER_NAV_ERROR);
        }
        EXPECT_EQ(log.Lines(), (std::vector<std::string>{"[Info]|[CWebEventHandler] NavigateError "
                                                         "url:[http://cafe/tovrin-client/index.htm] error code:[" +
                                                         std::to_string(c.status) + "]"}));
    }
}

// Drives a real browser control against the loopback server, which answers every request with 404,
// to check the whole path from the browser's NavigateError event to the posted message.
TEST(NavigateError, RealBrowserReporting404EndsInTheNavErrorMessage) {
    LoopbackHttpServer server([](const std::string&) {
        HttpReply reply;
        reply.status = 404;
        reply.body = "missing";
        return reply;
    });
    BrowserHost host;
    ASSERT_NE(host.Create(nullptr, L"host", WS_OVERLAPPEDWINDOW, 0), nullptr);
    MessageRecorder owner;
    CWebEventHandler handler;
    host.Browser()->SetWebBrowserEventHandler(&handler);
    handler.ownerWindow = owner.GetHWND();
    host.Browser()->Navigate2(Widen(server.BaseUrl() + "/tovrin-client/index.htm"));
    // Pumps for up to 30 seconds, since the browser delivers its events through this thread's
    // message loop; the test passes once any recorded message is the nav-error one.
    EXPECT_TRUE(PumpUntil(
        [&] {
            for (const RecordedMessage& m : owner.messages)
                if (m.message == ui::wx::WM_CASHIER_NAV_ERROR) return true;
            return false;
        },
        30000));
}

// GetHostInfo replaces dwFlags outright rather than OR-ing into the preset all-ones value. It
// resets dwDoubleClick and leaves cbSize and both string pointers as they were. The pointers are
// only compared, never dereferenced.
TEST(HostInfo, WritesTheFlagsAndDoubleClickOnly) {
    CWebEventHandler handler;
    DOCHOSTUIINFO info{};
    info.cbSize = 1234;
    info.dwFlags = 0xFFFFFFFF;
    info.dwDoubleClick = 7;
    info.pchHostCss = reinterpret_cast<OLECHAR*>(0x1000);
    info.pchHostNS = reinterpret_cast<OLECHAR*>(0x2000);
    EXPECT_EQ(handler.GetHostInfo(nullptr, &info), S_OK);
    EXPECT_EQ(info.dwFlags, 0x0020000Cu);
    EXPECT_EQ(info.dwDoubleClick, static_cast<DWORD>(DOCHOSTUIDBLCLK_DEFAULT));
    EXPECT_EQ(info.cbSize, 1234u);
    EXPECT_EQ(info.pchHostCss, reinterpret_cast<OLECHAR*>(0x1000));
    EXPECT_EQ(info.pchHostNS, reinterpret_cast<OLECHAR*>(0x2000));
}

// The remaining handler slots keep the base class answers. GetTypeInfoCount still writes 0 to its
// output even while returning E_NOTIMPL.
TEST(HostInfo, OtherSlotsKeepTheBaseAnswers) {
    CWebEventHandler handler;
    POINT pt{};
    MSG msg{};
    UINT count = 9;
    IDispatch* external = nullptr;
    EXPECT_EQ(handler.ShowContextMenu(nullptr, 0, &pt, nullptr, nullptr), S_OK);
    EXPECT_EQ(handler.ShowUI(nullptr, 0, nullptr, nullptr, nullptr, nullptr), S_FALSE);
    EXPECT_EQ(handler.HideUI(nullptr), S_OK);
    EXPECT_EQ(handler.TranslateAccelerator(nullptr, &msg, nullptr, 0), S_FALSE);
    EXPECT_EQ(handler.GetExternal(nullptr, &external), E_NOTIMPL);
    EXPECT_EQ(handler.GetDropTarget(nullptr, nullptr, nullptr), E_NOTIMPL);
    EXPECT_EQ(handler.Download(nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, 0), S_OK);
    EXPECT_EQ(handler.GetTypeInfoCount(&count), E_NOTIMPL);
    EXPECT_EQ(count, 0u);
}

// Each handler method is called directly, skipping Invoke's own checks. Each bad input must return
// S_FALSE and log an Info line with the method's name, then an Error line with the exact text
// below.
TEST(CommandValidation, DirectCallsCheckTheirArgumentsAndSayWhy) {
    using Command = HRESULT (CWebEventHandler::*)(DISPID, DISPPARAMS*, VARIANT*);
    VARIANT number, text, empty[2];
    ::VariantInit(&number);
    V_VT(&number) = VT_I4;
    ::VariantInit(&text);
    V_VT(&text) = VT_BSTR;
    V_BSTR(&text) = ::SysAllocString(L"1");
    for (VARIANT& v : empty) {
        ::VariantInit(&v);
        // After VariantInit the BSTR is null, so each of these counts as a missing value rather
        // than an empty string.
        V_VT(&v) = VT_BSTR;  // a null string: a missing value
    }
    DISPPARAMS wrongType{&number, nullptr, 1, 0};
    DISPPARAMS oneString{&text, nullptr, 1, 0};
    DISPPARAMS twoMissing{empty, nullptr, 2, 0};
    struct Case {
        Command command;
        const char* name;
        DISPPARAMS* params;
        const char* error;
    } cases[] = {
        {&CWebEventHandler::on_js_show_pop, "on_js_show_pop", nullptr, "on js show pop null params pointer"},
        {&CWebEventHandler::on_js_show_pop, "on_js_show_pop", &wrongType, "on js show pop,wrong param type"},
        {&CWebEventHandler::on_js_show_pop, "on_js_show_pop", &oneString, "on js show pop,parameters does not equals 3"},
        {&CWebEventHandler::on_js_window_size, "on_js_window_size", nullptr, "on_js_window_size, null params pointer"},
        {&CWebEventHandler::on_js_window_size, "on_js_window_size", &wrongType, "on_js_window_size,wrong param type"},
        {&CWebEventHandler::on_js_window_size, "on_js_window_size", &oneString,
         "on_js_window_size,parameters does not equals 2"},
        {&CWebEventHandler::on_js_window_size, "on_js_window_size", &twoMissing, "on_js_window_size, param is null"},
        {&CWebEventHandler::on_js_exec_js_func, "on_js_exec_js_func", nullptr, "on_js_exec_js_func, null params pointer"},
        {&CWebEventHandler::on_js_exec_js_func, "on_js_exec_js_func", &twoMissing,
         "on_js_exec_js_func, param,or func is null"},
        {&CWebEventHandler::on_js_set_start_width_windows, "on_js_set_start_width_windows", &twoMissing,
         "on_js_set_start_width_windows,parameters does not equals 1"},
        {&CWebEventHandler::on_js_set_start_width_windows, "on_js_set_start_width_windows", &wrongType,
         "on_js_set_start_width_windows,wrong param type"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        CWebEventHandler handler;
        // A null result pointer is passed, so none of these paths may write a result.
        EXPECT_EQ((handler.*c.command)(0, c.params, nullptr), S_FALSE) << c.error;
        EXPECT_EQ(log.Lines(), (std::vector<std::string>{std::string("[Info]|[CWebEventHandler] ") + c.name,
                                                         std::string("[Error]|[CWebEventHandler] ") + c.error}));
    }
    ::VariantClear(&text);
}
