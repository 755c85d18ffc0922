// Vertical layout.
#include "toolkit/CVerticalLayoutUI.h"

namespace tk {

void CVerticalLayoutUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
    if (name == L"inset")
        skin::ParseRect(value, &m_inset);
    else
        CControlUI::SetAttribute(name, value);
}

void CVerticalLayoutUI::SetManager(CPaintManagerUI* manager) {
    CControlUI::SetManager(manager);
    // The layout takes the manager first, then each child in order, so nested containers pass it
    // down depth first.
    for (auto& child : m_children) child->SetManager(manager);
}

void CVerticalLayoutUI::SetPos(const RECT& rect) {
    CControlUI::SetPos(rect);
    const RECT inner{rect.left + m_inset.left, rect.top + m_inset.top, rect.right - m_inset.right,
                     rect.bottom - m_inset.bottom};
    int fixed = 0;
    int flexible = 0;
    for (auto& child : m_children) {
        // A height of zero or less makes a child flexible.
        if (child->GetFixedHeight() > 0)
            fixed += child->GetFixedHeight();
        else
            ++flexible;
    }
    const int rest = (inner.bottom - inner.top) - fixed;
    int y = inner.top;
    int shared = 0;
    for (auto& child : m_children) {
        int height = child->GetFixedHeight();
        if (height <= 0) {
            ++shared;
            // The last flexible child takes the remainder of the division.
            height = rest > 0 ? (shared == flexible ? rest - rest / flexible * (flexible - 1) : rest / flexible) : 0;
        }
        child->SetPos(RECT{inner.left, y, inner.right, y + height});
        y += height;
    }
}

void CVerticalLayoutUI::DoPaint(HDC dc, const RECT& clip) {
    CControlUI::DoPaint(dc, clip);
    // Children paint after the layout and in order, so a later child draws over an earlier one.
    for (auto& child : m_children) child->DoPaint(dc, clip);
}

CControlUI* CVerticalLayoutUI::FindControl(const std::wstring& name) {
    // The layout itself is checked before its children; the first match depth first is returned.
    if (CControlUI* self = CControlUI::FindControl(name)) return self;
    for (auto& child : m_children)
        if (CControlUI* found = child->FindControl(name)) return found;
    return nullptr;
}

}  // namespace tk
