// Skin builder: Window, VerticalLayout, Control and WebBrowser.
#include "toolkit/CDialogBuilder.h"

#include "base/StringHelpers.h"
#include "toolkit/CControlUI.h"
#include "toolkit/CPaintManagerUI.h"
#include "toolkit/CVerticalLayoutUI.h"
#include "toolkit/CWebBrowserUI.h"
#include "toolkit/XmlDocument.h"

namespace tk {
namespace {

// Recursively turns one skin element and its children into controls. On any failure it sets *error
// and returns null, and the part already built is freed as the unique_ptrs unwind. depth is 0 for
// the Window's single child, so levels 0 to 32 are accepted and a 34th level fails.
std::unique_ptr<CControlUI> BuildControl(const XmlElement& element, std::string* error, int depth) {
    if (depth > 32) {
        *error = "controls nested too deeply";
        return nullptr;
    }
    std::unique_ptr<CControlUI> control;
    // Non-null only for a VerticalLayout. It both receives the children and is the test for
    // whether this element may have any.
    CVerticalLayoutUI* layout = nullptr;
    if (element.name == L"VerticalLayout") {
        auto made = std::make_unique<CVerticalLayoutUI>();
        layout = made.get();
        control = std::move(made);
    } else if (element.name == L"Control") {
        control = std::make_unique<CControlUI>();
    } else if (element.name == L"WebBrowser") {
        control = std::make_unique<CWebBrowserUI>();
    } else {
        *error = "unknown skin element <" + us::ToNarrow(element.name) + ">";
        return nullptr;
    }
    // Attributes are applied in element order, so a repeated name ends with its last value. Each
    // control's SetAttribute decides which names it knows.
    for (const auto& attribute : element.attributes) control->SetAttribute(attribute.first, attribute.second);
    // Checked after the attributes are set: a Control or WebBrowser element that has a child fails
    // here and its control is discarded.
    if (!element.children.empty() && !layout) {
        *error = "<" + us::ToNarrow(element.name) + "> cannot hold other controls";
        return nullptr;
    }
    for (const XmlElement& child : element.children) {
        std::unique_ptr<CControlUI> built = BuildControl(child, error, depth + 1);
        // The first child that fails aborts the whole build, and that child's message stays in
        // *error.
        if (!built) return nullptr;
        layout->Add(std::move(built));
    }
    return control;
}

}  // namespace

std::unique_ptr<CControlUI> CDialogBuilder::Create(const std::wstring& skinFile, CPaintManagerUI& manager,
                                                   std::string* error) {
    std::vector<uint8_t> bytes;
    if (!CPaintManagerUI::ReadResourceFile(skinFile, &bytes, error)) return nullptr;
    XmlElement window;
    if (!XmlDocument::Parse(bytes, &window, error)) return nullptr;
    return Build(window, manager, error);
}

std::unique_ptr<CControlUI> CDialogBuilder::Build(const XmlElement& window, CPaintManagerUI& manager,
                                                  std::string* error) {
    if (window.name != L"Window") {
        *error = "the skin's root is <" + us::ToNarrow(window.name) + ">, not <Window>";
        return nullptr;
    }
    // An empty Window, or one with two or more children, fails before any of its attributes reach
    // the manager.
    if (window.children.size() != 1) {
        *error = "<Window> must hold exactly one control";
        return nullptr;
    }
    // Window attributes reach the manager before the content is built, so a failure further down
    // still leaves them applied.
    for (const auto& attribute : window.attributes) manager.SetWindowAttribute(attribute.first, attribute.second);
    return BuildControl(window.children.front(), error, 0);
}

}  // namespace tk
