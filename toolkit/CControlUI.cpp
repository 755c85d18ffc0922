// Control base: attributes and painting of colour and corner-scaled image.
#include "toolkit/CControlUI.h"

#include <cwchar>
#include <cwctype>

#include "toolkit/CPaintManagerUI.h"

namespace tk {

namespace skin {

// "#RRGGBB" gets full alpha, so "#102030" becomes 0xFF102030. "#AARRGGBB" is taken as is. Any
// other form returns false and leaves *argb unchanged. "#00000000" yields 0, which DoPaint treats
// as no colour.
bool ParseColor(const std::wstring& text, uint32_t* argb) {
    if (text.size() != 9 && text.size() != 7) return false;
    if (text[0] != L'#') return false;
    for (size_t i = 1; i < text.size(); ++i)
        if (!std::iswxdigit(text[i])) return false;
    uint32_t value = static_cast<uint32_t>(std::wcstoul(text.c_str() + 1, nullptr, 16));
    if (text.size() == 7) value |= 0xFF000000u;
    *argb = value;
    return true;
}

// Expects exactly count comma-separated decimals. wcstol skips leading blanks itself, and spaces
// are skipped after each number and at the end. For example, "1, 2 ,3" with count 3 succeeds,
// while "1,2" or "1,2,3x" fails. values may be partly written on failure.
bool ParseInts(const std::wstring& text, int* values, int count) {
    const wchar_t* p = text.c_str();
    for (int i = 0; i < count; ++i) {
        wchar_t* end = nullptr;
        const long v = std::wcstol(p, &end, 10);
        if (end == p) return false;
        values[i] = static_cast<int>(v);
        p = end;
        while (*p == L' ') ++p;
        if (i + 1 < count) {
            if (*p != L',') return false;
            ++p;
        }
    }
    while (*p == L' ') ++p;
    return *p == L'\0';
}

bool ParseRect(const std::wstring& text, RECT* rect) {
    int v[4];
    if (!ParseInts(text, v, 4)) return false;
    *rect = RECT{v[0], v[1], v[2], v[3]};
    return true;
}

// Text without '=' is a bare file name. Otherwise it is read as key='value' pairs, where values
// must be single-quoted, unknown keys are ignored and corner defaults to an empty rectangle. The
// call fails unless a file is named.
bool ParseImage(const std::wstring& text, std::wstring* file, RECT* corner) {
    *corner = RECT{};
    if (text.find(L'=') == std::wstring::npos) {
        *file = text;
        return !text.empty();
    }
    size_t pos = 0;
    file->clear();
    while (pos < text.size()) {
        while (pos < text.size() && text[pos] == L' ') ++pos;
        const size_t eq = text.find(L'=', pos);
        if (eq == std::wstring::npos) break;
        const std::wstring key = text.substr(pos, eq - pos);
        if (eq + 1 >= text.size() || text[eq + 1] != L'\'') return false;
        const size_t close = text.find(L'\'', eq + 2);
        if (close == std::wstring::npos) return false;
        const std::wstring value = text.substr(eq + 2, close - eq - 2);
        if (key == L"file") *file = value;
        else if (key == L"corner" && !ParseRect(value, corner)) return false;
        pos = close + 1;
    }
    return !file->empty();
}

}  // namespace skin

// height is not validated, so text that is not a number gives 0. A bad colour keeps the previous
// one. A malformed image may leave partial results, because the parser's return value is not
// checked.
void CControlUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
    if (name == L"name") {
        m_name = value;
    } else if (name == L"height") {
        m_fixedHeight = static_cast<int>(std::wcstol(value.c_str(), nullptr, 10));
    } else if (name == L"bkcolor") {
        skin::ParseColor(value, &m_bkColor);
    } else if (name == L"bkimage") {
        skin::ParseImage(value, &m_bkImageFile, &m_bkImageCorner);
    }
}

void CControlUI::SetManager(CPaintManagerUI* manager) { m_manager = manager; }

void CControlUI::SetPos(const RECT& rect) { m_rcItem = rect; }

// Paints nothing when the item misses the clip or there is no manager. The colour is filled first
// and the image drawn over it, both across the whole item rectangle and not only its visible part.
void CControlUI::DoPaint(HDC dc, const RECT& clip) {
    RECT visible;
    if (!::IntersectRect(&visible, &clip, &m_rcItem) || !m_manager) return;
    if (m_bkColor) m_manager->FillColor(dc, m_rcItem, m_bkColor);
    if (!m_bkImageFile.empty()) m_manager->DrawImage(dc, m_bkImageFile, m_rcItem, m_bkImageCorner);
}

// The base control has no children, so it matches only its own name.
CControlUI* CControlUI::FindControl(const std::wstring& name) { return name == m_name ? this : nullptr; }

}  // namespace tk
