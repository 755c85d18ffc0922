// A small element tree parsed with the platform's XmlLite reader.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tk {

struct XmlElement {
    std::wstring name;
    std::vector<std::pair<std::wstring, std::wstring>> attributes;
    std::vector<XmlElement> children;

    // The attribute's value, or null when absent.
    const std::wstring* Attribute(const wchar_t* attributeName) const;
};

class XmlDocument {
public:
    // Parses UTF-8 (with or without a byte-order mark) or UTF-16 text. False
    // with a reason on malformed XML or when XmlLite is unavailable.
    static bool Parse(const std::vector<uint8_t>& bytes, XmlElement* root, std::string* error);
};

}  // namespace tk
