// Skinned windows from the embedded archive: creation order, rendering by
// pixels, hit testing and the size box.
#include <gtest/gtest.h>

#include <objbase.h>
#include <gdiplus.h>

#include <memory>

#include "tests/support/TestSupport.h"
#include "toolkit/CControlUI.h"
#include "toolkit/CWebBrowserUI.h"
#include "ui/CDlgCashierBase.h"

using namespace testing_support;

namespace {

// Set only while CreateFrom is inside Create, so InitWindow can record whether it ran before
// Create returned.
bool g_creating = false;

// Records at InitWindow whether it ran during creation and whether the skin's control tree already
// held "web_browser". OnSkinFailure keeps the reason so a failed Create can be explained in the
// assertion message.
class SkinWindow : public ui::wx::CDlgCashierBase {
public:
    SkinWindow(const wchar_t* className, const wchar_t* skin) : m_className(className), m_skin(skin) {}
    // Destroys the window when the test object goes out of scope; the IsWindow check skips handles
    // that are already gone.
    ~SkinWindow() override {
        if (::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
    }

    bool initRan = false;
    bool initInsideCreate = false;
    bool skinAttachedAtInit = false;
    std::string failure;

    tk::CPaintManagerUI& Manager() { return m_pm; }

protected:
    const wchar_t* GetWindowClassName() const override { return m_className; }
    std::wstring GetSkinFile() override { return m_skin; }
    void InitWindow() override {
        initRan = true;
        initInsideCreate = g_creating;
        // A non-null result means the skin's controls were built before InitWindow was called.
        skinAttachedAtInit = m_pm.FindControl(L"web_browser") != nullptr;
    }
    void OnSkinFailure(const std::string& reason) override { failure = reason; }

private:
    const wchar_t* m_className;
    std::wstring m_skin;
};

// Never created: it is only used to read the title a subclass gets when it supplies none.
class BareWindow : public ui::wx::CDlgCashierBase {
protected:
    const wchar_t* GetWindowClassName() const override { return L"TovrinTestBare"; }
    std::wstring GetSkinFile() override { return L"DlgMain.xml"; }
};

// Brackets Create with g_creating so that only an InitWindow called synchronously from Create sees
// true; it returns null when creation fails.
HWND CreateFrom(SkinWindow& window, DWORD style, DWORD exStyle) {
    g_creating = true;
    HWND hwnd = window.Create(nullptr, L"test", style, exStyle);
    g_creating = false;
    return hwnd;
}

// The window drawn by PrintWindow into a top-down 32-bit bitmap.
class Capture {
public:
    // Uses the window rectangle rather than the client rectangle, so the capture includes the
    // non-client area. The negative height makes the DIB top-down, so row 0 is the top of the
    // window. PrintWindow with flag 0 draws the whole window into the selected bitmap.
    explicit Capture(HWND window) {
        RECT rect;
        ::GetWindowRect(window, &rect);
        m_width = rect.right - rect.left;
        m_height = rect.bottom - rect.top;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = m_width;
        info.bmiHeader.biHeight = -m_height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        m_dc = ::CreateCompatibleDC(nullptr);
        m_bitmap = ::CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        m_old = ::SelectObject(m_dc, m_bitmap);
        m_bits = static_cast<const uint32_t*>(bits);
        m_ok = ::PrintWindow(window, m_dc, 0) != FALSE;
    }
    ~Capture() {
        ::SelectObject(m_dc, m_old);
        ::DeleteObject(m_bitmap);
        ::DeleteDC(m_dc);
    }
    bool ok() const { return m_ok; }
    // A 32-bit row has no padding, so the pixel index is y*width+x. Masking with 0xFFFFFF leaves
    // 0xRRGGBB for comparison with colour literals. There is no bounds check, so callers keep x
    // and y inside the captured size.
    uint32_t Rgb(int x, int y) const { return m_bits[y * m_width + x] & 0xFFFFFF; }

private:
    HDC m_dc;
    HBITMAP m_bitmap;
    HGDIOBJ m_old;
    const uint32_t* m_bits = nullptr;
    int m_width = 0;
    int m_height = 0;
    bool m_ok = false;
};

// The grey level a pixel of the background image gives over white.
int OverWhite(Gdiplus::Bitmap& image, int x, int y) {
    Gdiplus::Color c;
    image.GetPixel(x, y, &c);
    // Composites one pixel over white using only its red channel as the grey level:
    // white*(255-A)/255 plus R*A/255. For example, A=128 and R=0 gives (255*127+0)/255 = 127.
    return (255 * (255 - c.GetA()) + c.GetR() * c.GetA()) / 255;
}

// WM_NCHITTEST takes screen coordinates, so the client-relative test point is converted and packed
// into an LPARAM.
LPARAM ScreenPoint(HWND window, int x, int y) {
    POINT pt{x, y};
    ::ClientToScreen(window, &pt);
    return MAKELPARAM(pt.x, pt.y);
}

}  // namespace

TEST(SkinWindow, BuiltFromTheEmbeddedArchiveAndInitialisedInsideCreation) {
    // With no skin folder beside the executable, a successful Create shows that the skin came from
    // the embedded archive.
    EXPECT_FALSE(FileExists(ThisExecutable().substr(0, ThisExecutable().rfind('\\')) + "\\skin")) << "no skin folder on disk";
    SkinWindow window(L"TovrinTestMain", L"DlgMain.xml");
    ASSERT_NE(CreateFrom(window, WS_OVERLAPPEDWINDOW, WS_EX_WINDOWEDGE), nullptr) << window.failure << " error " << ::GetLastError();
    EXPECT_TRUE(window.initRan);
    EXPECT_TRUE(window.initInsideCreate);
    EXPECT_TRUE(window.skinAttachedAtInit) << "the skin is attached before the initialisation step";
    // The skin's initial size, 990 by 690, becomes the outer window size.
    EXPECT_EQ(window.Manager().GetInitSize().cx, 990);
    EXPECT_EQ(window.Manager().GetInitSize().cy, 690);
    RECT rect;
    ::GetWindowRect(window.GetHWND(), &rect);
    EXPECT_EQ(rect.right - rect.left, 990);
    EXPECT_EQ(rect.bottom - rect.top, 690);
    const LONG_PTR style = ::GetWindowLongPtrW(window.GetHWND(), GWL_STYLE);
    EXPECT_EQ(style & WS_CAPTION, 0) << "caption style removed";
    EXPECT_EQ(style & (WS_CLIPSIBLINGS | WS_CLIPCHILDREN), WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    EXPECT_TRUE(BareWindow().GetWindowTitle().empty());
}

TEST(SkinWindow, UnknownSkinFileIsAClearFailure) {
    SkinWindow window(L"TovrinTestMissing", L"Missing.xml");
    // Creation fails, the failure carries the archive's "no member" text, and InitWindow is never
    // reached.
    EXPECT_EQ(CreateFrom(window, WS_POPUP, 0), nullptr);
    EXPECT_NE(window.failure.find("no member \"Missing.xml\""), std::string::npos) << window.failure;
    EXPECT_FALSE(window.initRan);
}

TEST(SkinWindow, MainSkinRendersStripBodyAndImageCorners) {
    SkinWindow window(L"TovrinTestMainRender", L"DlgMain.xml");
    ASSERT_NE(CreateFrom(window, WS_OVERLAPPEDWINDOW, WS_EX_WINDOWEDGE), nullptr);
    window.ShowWindow(true, false);
    // The predicate never holds, so this only pumps messages for 200 ms to let painting finish
    // before the capture.
    PumpUntil([] { return false; }, 200);
    Capture capture(window.GetHWND());
    ASSERT_TRUE(capture.ok());

    // The green strip covers rows 0 to 24, matching the caption rows that the hit-test cases
    // expect.
    for (POINT p : {POINT{1, 0}, POINT{495, 12}, POINT{988, 24}})
        EXPECT_EQ(capture.Rgb(p.x, p.y), 0x2ecc71u) << "strip at " << p.x << "," << p.y;
    for (POINT p : {POINT{495, 345}, POINT{300, 400}, POINT{700, 300}})
        EXPECT_EQ(capture.Rgb(p.x, p.y), 0xffffffu) << "white body at " << p.x << "," << p.y;

    // Expected greys are computed from the source PNG, which must be 33 by 33 pixels for the probe
    // coordinates to hold.
    Gdiplus::Bitmap image((Widen(SKIN_SOURCE_DIR) + L"\\pop_wnd_bg.png").c_str());
    ASSERT_EQ(image.GetWidth(), 33u);
    ASSERT_EQ(image.GetHeight(), 33u);
    // Edges outside the browser: the image's corners at their size, its edges stretched.
    struct Probe {
        int x, y, imageX, imageY;
    } probes[] = {{0, 0, 0, 0},       {0, 689, 0, 32},   {4, 689, 4, 32},   {0, 685, 0, 28},  {989, 689, 32, 32},
                  {985, 689, 28, 32}, {0, 400, 0, 16},   {500, 689, 16, 32}, {989, 400, 32, 16}};
    for (const Probe& p : probes) {
        const int grey = OverWhite(image, p.imageX, p.imageY);
        const uint32_t rgb = capture.Rgb(p.x, p.y);
        EXPECT_NEAR(static_cast<int>(rgb & 0xFF), grey, 3) << "pixel " << p.x << "," << p.y;
        // Equal red and blue channels show that the pixel is grey, not tinted.
        EXPECT_EQ(rgb & 0xFF, (rgb >> 16) & 0xFF) << "a grey, not a colour";
    }
    // These two checks guard the image itself, so that the probes above compare distinct shadow
    // and panel levels.
    EXPECT_LT(OverWhite(image, 4, 16), 0xE0) << "the shadow is visible next to the panel";
    EXPECT_EQ(OverWhite(image, 16, 16), 0xFF) << "the panel is white";
}

TEST(SkinWindow, PopupSkinIsPlainAndHasNoStrip) {
    SkinWindow window(L"TovrinTestPopupRender", L"DlgPopWindow.xml");
    ASSERT_NE(CreateFrom(window, WS_POPUP, WS_EX_TOPMOST), nullptr);
    RECT rect;
    ::GetWindowRect(window.GetHWND(), &rect);
    // The popup skin gives a 302 by 198 window.
    EXPECT_EQ(rect.right - rect.left, 302);
    EXPECT_EQ(rect.bottom - rect.top, 198);
    window.ShowWindow(true, false);
    PumpUntil([] { return false; }, 200);
    Capture capture(window.GetHWND());
    ASSERT_TRUE(capture.ok());
    // The pixel at (150,10) lies inside the main skin's strip rows, and the popup must not draw
    // the strip there.
    EXPECT_NE(capture.Rgb(150, 10), 0x2ecc71u);
}

TEST(SkinWindow, CaptionDragsAndTheSizeBoxResizes) {
    SkinWindow main(L"TovrinTestMainHit", L"DlgMain.xml");
    ASSERT_NE(CreateFrom(main, WS_OVERLAPPEDWINDOW, 0), nullptr);
    SkinWindow popup(L"TovrinTestPopupHit", L"DlgPopWindow.xml");
    ASSERT_NE(CreateFrom(popup, WS_POPUP, WS_EX_TOPMOST), nullptr);
    // In the main window, rows 0 to 24 are caption and row 25 is client; its far corner is client,
    // so it has no sizing border. The popup has sizing edges: x=2 is HTLEFT but x=4 is HTCLIENT.
    // Its caption runs down to y=49, and (301,197), its last pixel, is HTBOTTOMRIGHT.
    struct Case {
        SkinWindow* window;
        int x, y;
        LRESULT expected;
    } cases[] = {
        {&main, 0, 0, HTCAPTION},      {&main, 500, 24, HTCAPTION},   {&main, 500, 25, HTCLIENT},
        {&main, 989, 689, HTCLIENT},   {&popup, 0, 0, HTTOPLEFT},     {&popup, 150, 2, HTTOP},
        {&popup, 150, 10, HTCAPTION},  {&popup, 150, 49, HTCAPTION},  {&popup, 150, 50, HTCLIENT},
        {&popup, 2, 100, HTLEFT},      {&popup, 298, 100, HTRIGHT},   {&popup, 150, 195, HTBOTTOM},
        {&popup, 301, 197, HTBOTTOMRIGHT}, {&popup, 4, 100, HTCLIENT},
    };
    for (const Case& c : cases)
        EXPECT_EQ(::SendMessageW(c.window->GetHWND(), WM_NCHITTEST, 0, ScreenPoint(c.window->GetHWND(), c.x, c.y)),
                  c.expected)
            << (c.window == &main ? "main " : "popup ") << c.x << "," << c.y;

    ::SetWindowPos(popup.GetHWND(), nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // After the resize, the browser control's position spans the full 400 by 300 window.
    auto* browser = static_cast<tk::CWebBrowserUI*>(popup.Manager().FindControl(L"web_browser"));
    ASSERT_NE(browser, nullptr);
    const RECT pos = browser->GetPos();
    EXPECT_EQ(pos.right - pos.left, 400) << "the browser follows the new size";
    EXPECT_EQ(pos.bottom - pos.top, 300);
}
