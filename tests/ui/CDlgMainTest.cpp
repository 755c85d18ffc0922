// The main window's messages, its error page and its worker.
#include "ui/CDlgMain.h"

#include <gtest/gtest.h>

#include "app/ServerSetting.h"
#include "base/FileSystem.h"
#include "base/ModulePath.h"
#include "base/StringHelpers.h"
#include "tests/support/EventSink.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestSupport.h"
#include "ui/CustomMessages.h"

using namespace testing_support;
using ui::wx::CDlgMain;

namespace {

RECT WindowRect(HWND window) {
    RECT rect;
    ::GetWindowRect(window, &rect);
    return rect;
}

RECT WorkArea() {
    RECT work;
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

// The page is deleted in both SetUp and TearDown, so each test starts without it.
std::wstring ErrorPagePath() {
    return us::JoinPathW(us::JoinPathW(us::ModuleDirectoryW(), L"local"), L"error.html");
}

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // The server address is set before the window is created, so the window's navigations
        // reach the loopback server.
        app::SetServerBaseAddress(m_server.BaseUrl());
        m_window.reset(new CDlgMain(990, 690));
        ASSERT_NE(m_window->Create(nullptr, L"tovrin", WS_OVERLAPPEDWINDOW, WS_EX_WINDOWEDGE), nullptr);
        m_window->ShowWindow(true, false);
        ::DeleteFileW(ErrorPagePath().c_str());
    }
    // Saves the handle, frees the C++ object, then destroys the window. RemoveDirectoryW only
    // removes the folder if it is empty. The loop repeats until QuitPosted reports false, so a
    // quit left behind by a close test cannot end a later message pump.
    void TearDown() override {
        HWND window = m_window->GetHWND();
        m_window.reset();
        ::DestroyWindow(window);
        ::DeleteFileW(ErrorPagePath().c_str());
        ::RemoveDirectoryW(us::JoinPathW(us::ModuleDirectoryW(), L"local").c_str());
        while (QuitPosted()) {
        }
    }
    HWND Hwnd() const { return m_window->GetHWND(); }

    LogCapture m_log;
    // The server reads this field on every request, so a test can switch the index page's status
    // before it navigates.
    int m_indexStatus = 200;
    LoopbackHttpServer m_server{[this](const std::string&) {
        HttpReply reply;
        reply.status = m_indexStatus;
        reply.body = "<html></html>";
        return reply;
    }};
    std::unique_ptr<CDlgMain> m_window;
};

}  // namespace

TEST_F(MainWindow, WindowSizeMessageResizesAndCentres) {
    ::SendMessageW(Hwnd(), ui::wx::WM_CASHIER_WINDOW_SIZE, 800, 600);
    const RECT rect = WindowRect(Hwnd());
    EXPECT_EQ(rect.right - rect.left, 800);
    EXPECT_EQ(rect.bottom - rect.top, 600);
    const RECT work = WorkArea();
    // The window is centred in the work area. For example, a 1920 by 1040 work area at the origin
    // gives left (1920-800)/2 = 560 and top (1040-600)/2 = 220.
    EXPECT_EQ(rect.left, work.left + (work.right - work.left - 800) / 2);
    EXPECT_EQ(rect.top, work.top + (work.bottom - work.top - 600) / 2);
}

TEST_F(MainWindow, DocOkChangesNothing) {
    const RECT before = WindowRect(Hwnd());
    EXPECT_EQ(::SendMessageW(Hwnd(), ui::wx::WM_CASHIER_DOC_OK, 0, 0), 0);
    const RECT after = WindowRect(Hwnd());
    EXPECT_TRUE(::EqualRect(&before, &after));
    EXPECT_TRUE(::IsWindowVisible(Hwnd()));
    EXPECT_FALSE(QuitPosted());
}

TEST_F(MainWindow, CloseMessagesEndTheLoopWithoutDestroyingTheWindow) {
    // Both messages run against the same window, so the first one must leave the window alive and
    // visible for the second.
    for (UINT message : {static_cast<UINT>(WM_CLOSE), ui::wx::WM_CASHIER_CLOSE}) {
        EXPECT_EQ(::SendMessageW(Hwnd(), message, 0, 0), 0);
        EXPECT_TRUE(QuitPosted()) << message;
        EXPECT_TRUE(::IsWindow(Hwnd())) << message;
        EXPECT_TRUE(::IsWindowVisible(Hwnd())) << message;
    }
}

// The requests are posted, not sent, so the worker sees them only while PumpUntil pumps. Each
// request logs a start line and an end line; the exact sequence shows the second task starts only
// after the first ends. Because the last request passes 0, no autostart value remains.
TEST_F(MainWindow, AutostartRequestsRunInOrderOnTheWorker) {
    ::PostMessageW(Hwnd(), ui::wx::WM_CASHIER_SET_AUTOSTART, 1, 0);
    ::PostMessageW(Hwnd(), ui::wx::WM_CASHIER_SET_AUTOSTART, 0, 0);
    auto taskLines = [&] {
        std::vector<std::string> lines;
        for (const std::string& line : m_log.Lines())
            if (line.find("on task") != std::string::npos) lines.push_back(line);
        return lines;
    };
    ASSERT_TRUE(PumpUntil([&] { return taskLines().size() == 4; }, 10000));
    EXPECT_EQ(taskLines(), (std::vector<std::string>{"[Info]|[DlgMain] on task", "[Info]|[DlgMain] on task end",
                                                     "[Info]|[DlgMain] on task", "[Info]|[DlgMain] on task end"}));
    EXPECT_FALSE(AutostartValueExists()) << "registered, then removed";
}

TEST_F(MainWindow, NavErrorShowsTheLocalErrorPageOrSaysItIsMissing) {
    NavigationSink sink(m_window->Browser()->GetWebBrowser2());
    ::SendMessageW(Hwnd(), ui::wx::WM_CASHIER_NAV_ERROR, 0, 0);
    // The first error arrives before the page exists, so the window only logs that the file is
    // missing.
    const std::string missing = "[Error]|[DlgMain] File [" + us::ToNarrow(ErrorPagePath()) + "] does not exist";
    bool logged = false;
    for (const std::string& line : m_log.Lines()) logged = logged || line == missing;
    EXPECT_TRUE(logged) << missing;

    us::EnsureDirectoryPath(us::ToNarrow(us::JoinPathW(us::ModuleDirectoryW(), L"local")).c_str());
    WriteWholeFile(us::ToNarrow(ErrorPagePath()), "<html><body>offline</body></html>");
    ::SendMessageW(Hwnd(), ui::wx::WM_CASHIER_NAV_ERROR, 0, 0);
    EXPECT_TRUE(PumpUntil(
        [&] {
            // Either a plain path or a file URL counts as reaching the page.
            for (const std::wstring& url : sink.urls)
                if (url == ErrorPagePath() || url == L"file:///" + ErrorPagePath()) return true;
            return false;
        },
        10000))
        << "navigated to the error page";
}

TEST_F(MainWindow, CashierPageFailingWith404LeadsToTheLocalErrorPage) {
    us::EnsureDirectoryPath(us::ToNarrow(us::JoinPathW(us::ModuleDirectoryW(), L"local")).c_str());
    WriteWholeFile(us::ToNarrow(ErrorPagePath()), "<html><body>offline</body></html>");
    // Every request, including the cashier page, now gets a 404. The handler's NavigateError line
    // and a navigation to error.html must both follow, within 30 seconds.
    m_indexStatus = 404;
    NavigationSink sink(m_window->Browser()->GetWebBrowser2());
    m_window->Browser()->Navigate2(Widen(ui::wx::CashierPageUrl(m_server.BaseUrl())));
    EXPECT_TRUE(PumpUntil(
        [&] {
            for (const std::wstring& url : sink.urls)
                if (url.find(L"error.html") != std::wstring::npos) return true;
            return false;
        },
        30000));
    bool reported = false;
    for (const std::string& line : m_log.Lines())
        reported = reported || line == "[Info]|[CWebEventHandler] NavigateError url:[" +
                                            ui::wx::CashierPageUrl(m_server.BaseUrl()) + "] error code:[404]";
    EXPECT_TRUE(reported);
}
