// Start-up of the windows: the size reply, the query, both windows.
#include "app/UIInterface.h"

#include <gtest/gtest.h>

#include "app/ServerSetting.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestWindows.h"
#include "toolkit/CWindowWnd.h"
#include "ui/CDlgMain.h"
#include "ui/CDlgPopWindow.h"

using namespace testing_support;

namespace {

// Sizes requested for the main window (WM_WINDOWPOSCHANGING without SWP_NOSIZE).
std::vector<SIZE> g_sizes;
// Runs on this thread for each WM_WINDOWPOSCHANGING sent to a window of class "CDlgMain", and
// records the requested size unless SWP_NOSIZE is set. The class name is read into 32 characters.
// Every call is passed on to the next hook.
LRESULT CALLBACK WatchSizes(int code, WPARAM wParam, LPARAM lParam) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && call->message == WM_WINDOWPOSCHANGING) {
        wchar_t name[32] = {};
        ::GetClassNameW(call->hwnd, name, 32);
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(call->lParam);
        if (std::wstring(name) == L"CDlgMain" && !(pos->flags & SWP_NOSIZE)) g_sizes.push_back(SIZE{pos->cx, pos->cy});
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

struct StartResult {
    SIZE size;
    POINT position;
    std::vector<SIZE> requested;
    std::vector<std::string> log;
    std::vector<std::string> targets;
};

StartResult StartAgainst(const std::string& reply, bool reachable = true) {
    // Only the window-size path gets the test's reply; every other target gets an empty page.
    LoopbackHttpServer server([&](const std::string& target) {
        HttpReply r;
        r.body = target.rfind("/tovrin-client/getWindowScale.html", 0) == 0 ? reply : "<html></html>";
        return r;
    });
    // The unreachable case points at a closed port, so the size request fails.
    app::SetServerBaseAddress(reachable ? server.BaseUrl()
                                        : "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::ClosedPort()));
    StartResult result;
    {
        // The log capture and the hook live only around InitUI, so only start-up lines and
        // start-up resizes are counted.
        LogCapture log;
        g_sizes.clear();
        HHOOK hook = ::SetWindowsHookExW(WH_CALLWNDPROC, &WatchSizes, nullptr, ::GetCurrentThreadId());
        InitUI(::GetModuleHandleW(nullptr));
        ::UnhookWindowsHookEx(hook);
        result.requested = g_sizes;
        result.log = log.Lines();
    }
    RECT rect;
    ::GetWindowRect(g_pDlgMain->GetHWND(), &rect);
    result.size = SIZE{rect.right - rect.left, rect.bottom - rect.top};
    result.position = POINT{rect.left, rect.top};
    result.targets = server.Targets();
    return result;
}

class Startup : public ::testing::Test {
protected:
    void TearDown() override { DestroyClientWindows(); }
};

}  // namespace

// A code of 0, false or absent uses the data, while any other valid code gives 990 by 690.
// Fractions are truncated, for example 800.9 becomes 800. A missing dimension becomes 0, and a
// leading comment is tolerated. Wrong types and numbers outside the int range fall back to the
// default.
TEST(WindowSizeReply, Table) {
    struct Case {
        const char* reply;
        int width, height;
    } cases[] = {
        {"{\"code\":0,\"data\":{\"width\":1024,\"height\":768}}", 1024, 768},
        {"{\"code\":1,\"data\":{\"width\":1024,\"height\":768}}", 990, 690},
        {"{\"data\":{\"width\":800,\"height\":600}}", 800, 600},
        {"{\"code\":0,\"data\":{\"width\":800.9,\"height\":600.2}}", 800, 600},
        {"{\"code\":0,\"data\":{\"width\":800}}", 800, 0},
        {"{\"code\":0}", 0, 0},
        {"{\"code\":false,\"data\":{\"width\":640,\"height\":480}}", 640, 480},
        {"{\"code\":true,\"data\":{\"width\":640,\"height\":480}}", 990, 690},
        {"/* comment */ {\"code\":0,\"data\":{\"width\":1280,\"height\":720}}", 1280, 720},
        {"", 990, 690},
        // Malformed: never a crash, always the default size.
        {"{\"code\":\"0\",\"data\":{\"width\":800,\"height\":600}}", 990, 690},
        {"{\"code\":0,\"data\":{\"width\":\"800\",\"height\":600}}", 990, 690},
        {"{\"code\":[0],\"data\":{}}", 990, 690},
        {"{\"code\":{},\"data\":{}}", 990, 690},
        {"{\"code\":0,\"data\":[800,600]}", 990, 690},
        {"{\"code\":0,\"data\":\"800x600\"}", 990, 690},
        {"{\"code\":0,\"data\":{\"width\":1e20,\"height\":600}}", 990, 690},
        {"{\"code\":0,\"data\":{\"width\":3000000000,\"height\":600}}", 990, 690},
        {"{\"code\":99999999999,\"data\":{}}", 990, 690},
        {"[1,2]", 990, 690},
        {"null", 990, 690},
        {"42", 990, 690},
        {"{\"code\":0,", 990, 690},
        {"\x01\x02garbage\xff", 990, 690},
    };
    for (const Case& c : cases) {
        const app::WindowSize size = app::ReadWindowSize(c.reply);
        EXPECT_EQ(size.width, c.width) << c.reply;
        EXPECT_EQ(size.height, c.height) << c.reply;
    }
    // Deep nesting must not exhaust the stack.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const app::WindowSize size = app::ReadWindowSize(deep);
    EXPECT_EQ(size.width, 990);
    EXPECT_EQ(size.height, 690);
}

// Only the low 32 bits of the time are kept, read as signed: 4294967296+5 gives 5, and 2147483648
// gives -2147483648.
TEST(WindowSizeReply, UrlCarriesTheLow32BitsOfTheTime) {
    EXPECT_EQ(app::WindowSizeUrl("http://cafe", 1500000000), "http://cafe/tovrin-client/getWindowScale.html?time=1500000000");
    EXPECT_EQ(app::WindowSizeUrl("http://cafe", 4294967296LL + 5), "http://cafe/tovrin-client/getWindowScale.html?time=5");
    EXPECT_EQ(app::WindowSizeUrl("http://cafe", 2147483648LL),
              "http://cafe/tovrin-client/getWindowScale.html?time=-2147483648");
}

TEST_F(Startup, BothWindowsExistAndTheLinesComeInOrder) {
    const StartResult r = StartAgainst("{\"code\":0,\"data\":{\"width\":1024,\"height\":768}}");
    ASSERT_TRUE(g_pDlgMain && g_pDlgPopWindow);
    EXPECT_TRUE(::IsWindowVisible(g_pDlgMain->GetHWND()));
    EXPECT_TRUE(::IsWindow(g_pDlgPopWindow->GetHWND()));
    EXPECT_FALSE(::IsWindowVisible(g_pDlgPopWindow->GetHWND()));
    wchar_t title[64];
    ::GetWindowTextW(g_pDlgMain->GetHWND(), title, 64);
    EXPECT_STREQ(title, L"tovrin");
    ::GetWindowTextW(g_pDlgPopWindow->GetHWND(), title, 64);
    EXPECT_STREQ(title, L"tovrin tips");
    EXPECT_TRUE(::GetWindowLongPtrW(g_pDlgPopWindow->GetHWND(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_NE(::SendMessageW(g_pDlgMain->GetHWND(), WM_GETICON, ICON_BIG, 0), 0) << "icon 102 set";

    EXPECT_EQ(r.size.cx, 1024);
    EXPECT_EQ(r.size.cy, 768);
    RECT work;
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // The expected position comes from CenteredPosition with the work area passed as both of its
    // last two arguments.
    const POINT centred = tk::CenteredPosition(RECT{0, 0, 1024, 768}, work, work);
    EXPECT_EQ(r.position.x, centred.x);
    EXPECT_EQ(r.position.y, centred.y);

    // These are the first three lines InitUI logs, in this order: the start, the raw reply, and
    // the navigation to the index page.
    ASSERT_GE(r.log.size(), 3u);
    EXPECT_EQ(r.log[0], "[Info]|[UIInterface] Init UI");
    EXPECT_EQ(r.log[1], "[Info] get window size return:{\"code\":0,\"data\":{\"width\":1024,\"height\":768}}");
    EXPECT_EQ(r.log[2], "[Info]|[DlgMain] Navigating to " + app::ServerBaseAddress() + "/tovrin-client/index.htm");
    ASSERT_FALSE(r.targets.empty());
    // The first target the server saw must end with '?'.
    EXPECT_EQ(r.targets[0].back(), '?') << "the query as the server receives it: " << r.targets[0];
}

// The skin's own 990 by 690 counts as one resize. A reply that changes the size adds a second,
// while the default size, an unchanged 990 by 690, or a failed request leaves only one.
TEST_F(Startup, SizeCasesAndTheirResizes) {
    struct Case {
        const char* reply;
        bool reachable;
        int width, height;
        size_t resizes;  // the skin's own size counts as one
    } cases[] = {
        {"{\"code\":0,\"data\":{\"width\":1024,\"height\":768}}", true, 1024, 768, 2},
        {"{\"code\":1,\"data\":{\"width\":1024,\"height\":768}}", true, 990, 690, 1},
        {"{\"data\":{\"width\":800,\"height\":600}}", true, 800, 600, 2},
        {"{\"code\":0,\"data\":{\"width\":800.9,\"height\":600}}", true, 800, 600, 2},
        {"{\"code\":0,\"data\":{\"width\":990,\"height\":690}}", true, 990, 690, 1},
        {"", true, 990, 690, 1},
        {"{\"code\":0,\"data\":[1,2]}", true, 990, 690, 1},
        {"", false, 990, 690, 1},
    };
    for (const Case& c : cases) {
        const StartResult r = StartAgainst(c.reply, c.reachable);
        EXPECT_EQ(r.size.cx, c.width) << c.reply;
        EXPECT_EQ(r.size.cy, c.height) << c.reply;
        EXPECT_EQ(r.requested.size(), c.resizes) << c.reply;
        // Each case creates new client windows, so those from the previous case are destroyed
        // first.
        DestroyClientWindows();
    }
}
