// The tips popup: default corner, stored position and address, show and hide.
#include "ui/CDlgPopWindow.h"

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"
#include "ui/CustomMessages.h"

using namespace testing_support;
using ui::wx::CDlgPopWindow;

// The popup sits 50 pixels left of the work area's right edge and flush with its bottom. For 1920
// by 1040, that gives x = 1920-302-50 = 1568 and y = 1040-198 = 842. The third case uses negative
// coordinates: x = -352 and y = 826.
TEST(PopupPosition, BottomRightCornerOfTheWorkArea) {
    struct Case {
        RECT work;
        POINT expected;
    } cases[] = {
        {{0, 0, 1920, 1040}, {1568, 842}},
        {{0, 0, 1920, 1080}, {1568, 882}},
        {{-1280, 40, 0, 1024}, {-1280 + 1280 - 302 - 50, 1024 - 198}},
    };
    for (const Case& c : cases) {
        const POINT p = ui::wx::DefaultPopupPosition(c.work, SIZE{302, 198});
        EXPECT_EQ(p.x, c.expected.x);
        EXPECT_EQ(p.y, c.expected.y);
    }
}

class Popup : public ::testing::Test {
protected:
    // The popup is created and then hidden, so every test starts with it invisible.
    void SetUp() override {
        ASSERT_NE(m_popup.Create(nullptr, L"tovrin tips", WS_POPUP, WS_EX_TOPMOST), nullptr);
        m_popup.ShowWindow(false);
    }
    void TearDown() override {
        if (::IsWindow(m_popup.GetHWND())) ::DestroyWindow(m_popup.GetHWND());
    }
    HWND Hwnd() { return m_popup.GetHWND(); }
    void Pump() { PumpUntil([] { return false; }, 100); }

    LogCapture m_log;
    CDlgPopWindow m_popup;
};

TEST_F(Popup, StartsHiddenAtTheDefaultCorner) {
    RECT work;
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const POINT corner = ui::wx::DefaultPopupPosition(work, SIZE{302, 198});
    EXPECT_EQ(m_popup.Left(), corner.x);
    EXPECT_EQ(m_popup.Top(), corner.y);
    EXPECT_FALSE(::IsWindowVisible(Hwnd()));
    EXPECT_EQ(m_popup.GetWindowTitle(), L"tovrin tips");
}

// ShowPage only stores and logs. A zero coordinate is stored as given, but two zeros keep the
// previous position. WM_CASHIER_DOC_OK shows the popup at the stored position with the fixed 302
// by 198 size. WM_CASHIER_CLOSE only hides it, and a later WM_CASHIER_DOC_OK shows it again at the
// same place.
TEST_F(Popup, ShowPageStoresAndOnlyDocOkShows) {
    m_popup.ShowPage("tip.htm", 100, 0);
    EXPECT_EQ(m_popup.Left(), 100);
    EXPECT_EQ(m_popup.Top(), 0) << "a zero part is stored as given";
    EXPECT_EQ(m_popup.Url(), "tip.htm");
    m_popup.ShowPage("next.htm", 0, 0);
    EXPECT_EQ(m_popup.Left(), 100) << "two zeros keep the position";
    EXPECT_EQ(m_popup.Top(), 0);
    EXPECT_EQ(m_popup.Url(), "next.htm");
    Pump();
    EXPECT_FALSE(::IsWindowVisible(Hwnd())) << "loading a page never shows the popup";
    std::vector<std::string> popupLines;  // the browser adds its own lines about pages it cannot load
    for (const std::string& line : m_log.Lines())
        if (line.find("[CDlgPopWindow]") != std::string::npos) popupLines.push_back(line);
    EXPECT_EQ(popupLines, (std::vector<std::string>{"[Info]|[CDlgPopWindow] show tip.htm,100:0",
                                                    "[Info]|[CDlgPopWindow] show next.htm,0:0"}));

    ::SendMessageW(Hwnd(), ui::wx::WM_CASHIER_DOC_OK, 0, 0);
    RECT rect;
    ::GetWindowRect(Hwnd(), &rect);
    EXPECT_TRUE(::IsWindowVisible(Hwnd()));
    EXPECT_EQ(rect.left, 100);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right - rect.left, 302);
    EXPECT_EQ(rect.bottom - rect.top, 198);
    EXPECT_TRUE(::GetWindowLongPtrW(Hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST);

    ::SendMessageW(Hwnd(), ui::wx::WM_CASHIER_CLOSE, 0, 0);
    EXPECT_FALSE(::IsWindowVisible(Hwnd()));
    EXPECT_TRUE(::IsWindow(Hwnd())) << "hidden, not destroyed";
    ::SendMessageW(Hwnd(), ui::wx::WM_CASHIER_DOC_OK, 0, 0);
    ::GetWindowRect(Hwnd(), &rect);
    EXPECT_TRUE(::IsWindowVisible(Hwnd()));
    EXPECT_EQ(rect.left, 100) << "shown again where it was";
    EXPECT_EQ(m_popup.Url(), "next.htm");
}

TEST_F(Popup, NavErrorIsIgnoredAndCloseDestroysOnlyThePopup) {
    // The navigation error returns 0 and leaves the popup hidden; unlike WM_CASHIER_CLOSE,
    // WM_CLOSE destroys the window.
    EXPECT_EQ(::SendMessageW(Hwnd(), ui::wx::WM_CASHIER_NAV_ERROR, 0, 0), 0);
    EXPECT_FALSE(::IsWindowVisible(Hwnd()));
    HWND window = Hwnd();
    ::SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(::IsWindow(window));
    // After destruction, ShowPage still updates the stored position and writes its log line.
    m_popup.ShowPage("later.htm", 5, 6);  // still logged and stored, nothing to show
    Pump();
    EXPECT_EQ(m_popup.Left(), 5);
    EXPECT_EQ(m_log.Lines().back(), "[Info]|[CDlgPopWindow] show later.htm,5:6");
}
