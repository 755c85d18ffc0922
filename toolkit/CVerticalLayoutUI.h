// A container that stacks its children top to bottom inside its inset.
#pragma once
#include <memory>
#include <vector>

#include "toolkit/CControlUI.h"

namespace tk {

class CVerticalLayoutUI : public CControlUI {
public:
    const wchar_t* GetClass() const override { return L"VerticalLayout"; }
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;
    void SetManager(CPaintManagerUI* manager) override;
    // Children with a fixed height keep it; the others share what is left.
    void SetPos(const RECT& rect) override;
    void DoPaint(HDC dc, const RECT& clip) override;
    CControlUI* FindControl(const std::wstring& name) override;

    void Add(std::unique_ptr<CControlUI> child) { m_children.push_back(std::move(child)); }
    size_t Count() const { return m_children.size(); }
    CControlUI* At(size_t i) const { return m_children[i].get(); }
    const RECT& GetInset() const { return m_inset; }

private:
    std::vector<std::unique_ptr<CControlUI>> m_children;
    RECT m_inset{};
};

}  // namespace tk
