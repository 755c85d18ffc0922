// Paint manager: skin archive, painting through GDI+, hit testing, message loop.
#include "toolkit/CPaintManagerUI.h"

#include <objbase.h>
#include <gdiplus.h>

#include <algorithm>
#include <cwchar>

#include "base/StringHelpers.h"
#include "toolkit/CControlUI.h"
#include "toolkit/CWebBrowserUI.h"
#include "toolkit/MemoryStream.h"

namespace tk {
namespace {

// When null, GetInstance falls back to the handle of the process's executable module.
HINSTANCE g_instance = nullptr;
std::wstring g_resourcePath;
ZipArchive g_zip;
// Follows the outcome of the latest SetResourceZip call: a failed Open after a good one leaves it
// false, and ReadResourceFile then refuses every name.
bool g_haveZip = false;
// Browsers whose control has been created, in creation order; they are not owned here.
// CreateControl adds each one and ReleaseControl removes it.
std::vector<CWebBrowserUI*> g_browsers;

// GDI+ for the whole process, started on first use by the UI thread.
void EnsureGdiplus() {
    // The lambda runs once, on the first call, under the rules for function-local statics. The
    // startup status is not checked.
    static ULONG_PTR token = [] {
        ULONG_PTR t = 0;
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&t, &input, nullptr);
        return t;
    }();
    (void)token;
}

}  // namespace

CPaintManagerUI::CPaintManagerUI() = default;

CPaintManagerUI::~CPaintManagerUI() = default;

void CPaintManagerUI::SetInstance(HINSTANCE instance) { g_instance = instance; }

HINSTANCE CPaintManagerUI::GetInstance() { return g_instance ? g_instance : ::GetModuleHandleW(nullptr); }

void CPaintManagerUI::SetResourcePath(const std::wstring& path) { g_resourcePath = path; }

const std::wstring& CPaintManagerUI::GetResourcePath() { return g_resourcePath; }

bool CPaintManagerUI::SetResourceZip(const void* data, size_t size, std::string* error) {
    // The flag is assigned the result of Open on every call.
    g_haveZip = g_zip.Open(data, size, error);
    return g_haveZip;
}

bool CPaintManagerUI::HasResourceZip() { return g_haveZip; }

bool CPaintManagerUI::ReadResourceFile(const std::wstring& name, std::vector<uint8_t>* content, std::string* error) {
    if (!g_haveZip) {
        *error = "no skin archive";
        return false;
    }
    // Archive entries are looked up by narrow name; a name whose narrow form is empty is refused
    // before the archive is asked.
    const std::string narrow = us::ToNarrow(name);
    if (narrow.empty()) {
        *error = "unusable skin file name";
        return false;
    }
    return g_zip.Read(narrow, content, error);
}

void CPaintManagerUI::AddBrowser(CWebBrowserUI* browser) { g_browsers.push_back(browser); }

void CPaintManagerUI::RemoveBrowser(CWebBrowserUI* browser) {
    // Erase-remove drops every copy of the pointer; a pointer not in the list changes nothing.
    g_browsers.erase(std::remove(g_browsers.begin(), g_browsers.end(), browser), g_browsers.end());
}

bool CPaintManagerUI::TranslateMessage(const MSG* message) {
    // Only keyboard messages are offered to browsers; every other message goes on to normal
    // translation and dispatch.
    if (message->message < WM_KEYFIRST || message->message > WM_KEYLAST) return false;
    // The first browser that accepts the message wins. Each browser first checks that the message
    // is for a window inside its host window.
    for (CWebBrowserUI* browser : g_browsers)
        if (browser->TranslateAccelerator(message)) return true;
    return false;
}

void CPaintManagerUI::MessageLoop() {
    MSG message;
    // GetMessageW gives -1 only for an invalid argument, impossible with a
    // null window filter; treat it like WM_QUIT rather than spin.
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        // A consumed message is neither turned into WM_CHAR nor dispatched.
        if (TranslateMessage(&message)) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

void CPaintManagerUI::Init(HWND window) {
    m_window = window;
    // FillColor and DrawImage use GDI+, so Init has to run before anything is painted.
    EnsureGdiplus();
}

void CPaintManagerUI::AttachDialog(std::unique_ptr<CControlUI> root) {
    m_root = std::move(root);
    // A null root still replaces the previous tree (destroying it) and then stops.
    if (!m_root) return;
    // SetManager comes before SetPos because a WebBrowser creates its control in SetManager and
    // needs the host window for that. The SetPos that follows moves it into place.
    m_root->SetManager(this);
    RECT client{};
    // Without Init the tree is laid out in an all-zero rectangle until the first WM_SIZE.
    if (m_window) ::GetClientRect(m_window, &client);
    m_root->SetPos(client);
}

CControlUI* CPaintManagerUI::FindControl(const std::wstring& name) const {
    return m_root ? m_root->FindControl(name) : nullptr;
}

void CPaintManagerUI::SetWindowAttribute(const std::wstring& name, const std::wstring& value) {
    if (name == L"size") {
        int v[2];
        // Needs two integers, width then height; when parsing fails, the previous size stays.
        if (skin::ParseInts(value, v, 2)) m_initSize = SIZE{v[0], v[1]};
    } else if (name == L"caption") {
        // ParseRect's result is ignored; what m_caption holds after a bad value is whatever
        // ParseRect leaves in it.
        skin::ParseRect(value, &m_caption);
    } else if (name == L"sizebox") {
        skin::ParseRect(value, &m_sizeBox);
    }
    // bktrans "false" and gdiplustext "true" are what we do anyway: an opaque
    // window, GDI+ drawing.
}

LRESULT CPaintManagerUI::HitTest(POINT pt) const {
    RECT client{};
    ::GetClientRect(m_window, &client);
    // Sizing edges are tested before the caption, and only when the window is not maximized.
    // Example: with an 800x600 client and a sizebox of 4 on each side, (2,2) gives HTTOPLEFT and
    // (400,2) gives HTTOP.
    if (!::IsZoomed(m_window)) {
        const bool left = pt.x < client.left + m_sizeBox.left;
        const bool right = pt.x >= client.right - m_sizeBox.right;
        const bool top = pt.y < client.top + m_sizeBox.top;
        const bool bottom = pt.y >= client.bottom - m_sizeBox.bottom;
        if (top && left) return HTTOPLEFT;
        if (top && right) return HTTOPRIGHT;
        if (bottom && left) return HTBOTTOMLEFT;
        if (bottom && right) return HTBOTTOMRIGHT;
        if (top) return HTTOP;
        if (bottom) return HTBOTTOM;
        if (left) return HTLEFT;
        if (right) return HTRIGHT;
    }
    // Caption left, top and right are insets from the client edges, while bottom is measured down
    // from the client top. Example: caption {0,0,0,32} on an 800-wide client gives {0,0,800,32}.
    const RECT caption{client.left + m_caption.left, client.top + m_caption.top, client.right - m_caption.right,
                       client.top + m_caption.bottom};
    if (::PtInRect(&caption, pt)) return HTCAPTION;
    return HTCLIENT;
}

void CPaintManagerUI::PaintTo(HDC dc, const RECT& clip) {
    RECT client{};
    ::GetClientRect(m_window, &client);
    ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    // The white fill covers the whole client area. Only the controls receive the clip rectangle.
    if (m_root) m_root->DoPaint(dc, clip);
}

bool CPaintManagerUI::MessageHandler(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
        case WM_ERASEBKGND:
            // A nonzero result tells Windows the background counts as erased.
            result = 1;  // everything is painted in WM_PAINT, without flicker
            return true;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = ::BeginPaint(m_window, &ps);
            RECT client{};
            ::GetClientRect(m_window, &client);
            // Paint off screen, then copy: the layers would flicker otherwise.
            HDC memory = ::CreateCompatibleDC(dc);
            // The bitmap is made compatible with the window DC, not the memory DC, so it has the
            // screen's colour format. The max keeps it at least 1x1 when the client area is empty.
            HBITMAP bitmap = ::CreateCompatibleBitmap(dc, std::max<LONG>(client.right, 1), std::max<LONG>(client.bottom, 1));
            HGDIOBJ old = ::SelectObject(memory, bitmap);
            // The whole client area is painted with the dirty rectangle as clip, and only rcPaint
            // is copied to the screen.
            PaintTo(memory, ps.rcPaint);
            ::BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
                     ps.rcPaint.bottom - ps.rcPaint.top, memory, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
            ::SelectObject(memory, old);
            ::DeleteObject(bitmap);
            ::DeleteDC(memory);
            ::EndPaint(m_window, &ps);
            result = 0;
            return true;
        }
        case WM_PRINTCLIENT: {
            RECT client{};
            ::GetClientRect(m_window, &client);
            // The control tree is painted straight into the caller's DC, with no off-screen
            // buffer, and the whole client area as clip.
            PaintTo(reinterpret_cast<HDC>(wParam), client);
            result = 0;
            return true;
        }
        case WM_SIZE:
            if (m_root) {
                RECT client{};
                ::GetClientRect(m_window, &client);
                m_root->SetPos(client);
                ::InvalidateRect(m_window, nullptr, FALSE);
            }
            // Returning false lets the window procedure still pass WM_SIZE on.
            return false;
        case WM_NCHITTEST: {
            // The short casts keep negative screen coordinates, as on a monitor left of or above
            // the primary one. The point is then converted to client coordinates.
            POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            ::ScreenToClient(m_window, &pt);
            result = HitTest(pt);
            return true;
        }
        default:
            return false;
    }
}

void CPaintManagerUI::FillColor(HDC dc, const RECT& rect, uint32_t argb) {
    Gdiplus::Graphics graphics(dc);
    // argb is read as 0xAARRGGBB, so an alpha below 0xFF blends with what the DC already holds.
    Gdiplus::SolidBrush brush{Gdiplus::Color(argb)};
    graphics.FillRectangle(&brush, static_cast<INT>(rect.left), static_cast<INT>(rect.top),
                           static_cast<INT>(rect.right - rect.left), static_cast<INT>(rect.bottom - rect.top));
}

Gdiplus::Bitmap* CPaintManagerUI::GetImage(const std::wstring& file) {
    auto it = m_images.find(file);
    if (it != m_images.end()) return it->second.get();
    std::vector<uint8_t> bytes;
    std::string error;
    std::unique_ptr<Gdiplus::Bitmap> bitmap;
    Microsoft::WRL::ComPtr<IStream> stream;
    // An empty stream pointer counts as failure, the same as a failed read.
    if (ReadResourceFile(file, &bytes, &error) && (stream = CreateMemoryStream(bytes))) {
        // GDI+ keeps reading the stream while the bitmap lives: copy the
        // pixels into a bitmap of our own and let the stream go.
        Gdiplus::Bitmap decoded(stream.Get());
        if (decoded.GetLastStatus() == Gdiplus::Ok) {
            // Copying into a 32bpp ARGB bitmap keeps the image's transparency.
            bitmap = std::make_unique<Gdiplus::Bitmap>(decoded.GetWidth(), decoded.GetHeight(), PixelFormat32bppARGB);
            Gdiplus::Graphics copy(bitmap.get());
            copy.DrawImage(&decoded, 0, 0, decoded.GetWidth(), decoded.GetHeight());
        }
    }
    Gdiplus::Bitmap* result = bitmap.get();
    // A failed load stores null, so later calls for the same name return null at once, without
    // reading the archive again.
    m_images[file] = std::move(bitmap);  // a failed image is remembered as missing
    return result;
}

void CPaintManagerUI::DrawImage(HDC dc, const std::wstring& file, const RECT& rect, const RECT& corner) {
    Gdiplus::Bitmap* image = GetImage(file);
    if (!image) return;
    const int iw = static_cast<int>(image->GetWidth());
    const int ih = static_cast<int>(image->GetHeight());
    Gdiplus::Graphics graphics(dc);
    // Nearest-neighbour sampling with a half-pixel offset keeps the stretched parts from blending
    // in pixels of neighbouring parts.
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    // Nine parts: source columns/rows split at the corners, destination the same
    // with the middle stretched.
    const int sx[4] = {0, static_cast<int>(corner.left), iw - static_cast<int>(corner.right), iw};
    // Example: a 30x30 image, corners {10,10,10,10} and rect {0,0,100,50} give sx {0,10,20,30}, dx
    // {0,10,90,100}, sy {0,10,20,30} and dy {0,10,40,50}. The 10-pixel middle column is stretched
    // to 80 pixels.
    const int sy[4] = {0, static_cast<int>(corner.top), ih - static_cast<int>(corner.bottom), ih};
    const int dx[4] = {static_cast<int>(rect.left), static_cast<int>(rect.left + corner.left),
                       static_cast<int>(rect.right - corner.right), static_cast<int>(rect.right)};
    const int dy[4] = {static_cast<int>(rect.top), static_cast<int>(rect.top + corner.top),
                       static_cast<int>(rect.bottom - corner.bottom), static_cast<int>(rect.bottom)};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const int sw = sx[col + 1] - sx[col];
            const int sh = sy[row + 1] - sy[row];
            const int dw = dx[col + 1] - dx[col];
            const int dh = dy[row + 1] - dy[row];
            // A zero corner gives an empty part that is skipped. A rect smaller than its corners
            // gives negative widths, and those parts are skipped too.
            if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) continue;
            graphics.DrawImage(image, Gdiplus::Rect(dx[col], dy[row], dw, dh), sx[col], sy[row], sw, sh,
                               Gdiplus::UnitPixel);
        }
    }
}

}  // namespace tk
