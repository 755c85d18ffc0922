// The base of the skin's controls: name, position, fixed height, background
// colour and background image.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

namespace tk {

class CPaintManagerUI;

class CControlUI {
public:
    CControlUI() = default;
    virtual ~CControlUI() = default;
    CControlUI(const CControlUI&) = delete;
    CControlUI& operator=(const CControlUI&) = delete;

    virtual const wchar_t* GetClass() const { return L"Control"; }
    // Unknown attributes are ignored: a skin may carry settings we do not use.
    virtual void SetAttribute(const std::wstring& name, const std::wstring& value);
    virtual void SetManager(CPaintManagerUI* manager);
    virtual void SetPos(const RECT& rect);
    virtual void DoPaint(HDC dc, const RECT& clip);
    // This control or a descendant of that name, or null.
    virtual CControlUI* FindControl(const std::wstring& name);

    const std::wstring& GetName() const { return m_name; }
    const RECT& GetPos() const { return m_rcItem; }
    int GetFixedHeight() const { return m_fixedHeight; }

protected:
    CPaintManagerUI* m_manager = nullptr;
    std::wstring m_name;
    RECT m_rcItem{};
    int m_fixedHeight = 0;
    uint32_t m_bkColor = 0;  // ARGB; 0 paints nothing
    std::wstring m_bkImageFile;
    RECT m_bkImageCorner{};
};

// Skin value parsers shared by the controls and the window attributes.
namespace skin {
bool ParseColor(const std::wstring& text, uint32_t* argb);             // "#AARRGGBB" or "#RRGGBB"
bool ParseInts(const std::wstring& text, int* values, int count);      // "a,b,c,d"
bool ParseRect(const std::wstring& text, RECT* rect);                  // "l,t,r,b"
// "file='x.png' corner='5,5,5,5'" or a bare file name.
bool ParseImage(const std::wstring& text, std::wstring* file, RECT* corner);
}  // namespace skin

}  // namespace tk
