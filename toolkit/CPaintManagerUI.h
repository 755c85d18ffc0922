// Per-window paint manager (control tree, skin attributes, painting, hit
// testing) and the toolkit's process-wide state: module instance, skin
// archive and the message loop.
#pragma once
#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/ZipArchive.h"

namespace Gdiplus {
class Bitmap;
}

namespace tk {

class CControlUI;
class CWebBrowserUI;

class CPaintManagerUI {
public:
    CPaintManagerUI();
    ~CPaintManagerUI();
    CPaintManagerUI(const CPaintManagerUI&) = delete;
    CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;

    // --- process-wide ---
    static void SetInstance(HINSTANCE instance);
    static HINSTANCE GetInstance();
    static void SetResourcePath(const std::wstring& path);
    static const std::wstring& GetResourcePath();
    // The in-memory archive every skin file and image is read from. The data
    // must stay alive (a resource of the module does).
    static bool SetResourceZip(const void* data, size_t size, std::string* error);
    static bool HasResourceZip();
    static bool ReadResourceFile(const std::wstring& name, std::vector<uint8_t>* content, std::string* error);

    // Pumps every window of the calling thread until WM_QUIT is retrieved.
    static void MessageLoop();
    // Offers a message to the toolkit first: key messages go to the active
    // browser control of the window they are for. True when consumed.
    static bool TranslateMessage(const MSG* message);
    static void AddBrowser(CWebBrowserUI* browser);
    static void RemoveBrowser(CWebBrowserUI* browser);

    // --- per window ---
    void Init(HWND window);
    HWND GetPaintWindow() const { return m_window; }
    // Takes ownership of the tree and hands every control this manager.
    void AttachDialog(std::unique_ptr<CControlUI> root);
    CControlUI* FindControl(const std::wstring& name) const;

    // Window attributes of the skin.
    void SetWindowAttribute(const std::wstring& name, const std::wstring& value);
    SIZE GetInitSize() const { return m_initSize; }
    const RECT& GetCaptionRect() const { return m_caption; }
    const RECT& GetSizeBox() const { return m_sizeBox; }

    // Paint, size and hit-test handling; true when the message was handled
    // and result holds the answer.
    bool MessageHandler(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // Where a point (client coordinates) falls: HTCAPTION, a sizing edge or HTCLIENT.
    LRESULT HitTest(POINT client) const;
    void PaintTo(HDC dc, const RECT& clip);

    void FillColor(HDC dc, const RECT& rect, uint32_t argb);
    // Draws a skin image over rect, its corners kept at their size and the
    // rest stretched between them.
    void DrawImage(HDC dc, const std::wstring& file, const RECT& rect, const RECT& corner);

private:
    Gdiplus::Bitmap* GetImage(const std::wstring& file);

    HWND m_window = nullptr;
    std::unique_ptr<CControlUI> m_root;
    SIZE m_initSize{};
    RECT m_caption{};
    RECT m_sizeBox{};
    std::map<std::wstring, std::unique_ptr<Gdiplus::Bitmap>> m_images;
};

}  // namespace tk
