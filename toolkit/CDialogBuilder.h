// Builds a window's control tree from a skin file of the archive.
#pragma once
#include <memory>
#include <string>

namespace tk {

class CControlUI;
class CPaintManagerUI;
struct XmlElement;

class CDialogBuilder {
public:
    // Reads the skin, applies its Window attributes to the manager and
    // returns the content. Null with a reason on any failure.
    static std::unique_ptr<CControlUI> Create(const std::wstring& skinFile, CPaintManagerUI& manager,
                                              std::string* error);
    // The same from an element tree (tests and in-memory skins).
    static std::unique_ptr<CControlUI> Build(const XmlElement& window, CPaintManagerUI& manager, std::string* error);
};

}  // namespace tk
