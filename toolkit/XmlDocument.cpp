// XmlLite is loaded at run time: mingw has no import library for it, and
// loading it from the system folder keeps a planted copy out.
#include "toolkit/XmlDocument.h"

#include <windows.h>
#include <objbase.h>
#include <wrl/client.h>
#include <xmllite.h>

#include <cstdio>

#include "toolkit/MemoryStream.h"

using Microsoft::WRL::ComPtr;

namespace tk {
namespace {

using CreateXmlReaderFn = HRESULT(WINAPI*)(REFIID, void**, IMalloc*);

CreateXmlReaderFn XmlReaderFactory() {
    // The static is initialised on the first call only, so the lookup runs once. A failed load
    // stays null for the life of the process, and every Parse then fails.
    static CreateXmlReaderFn factory = [] {
        HMODULE module = ::LoadLibraryExW(L"xmllite.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (!module) module = ::LoadLibraryW(L"xmllite.dll");  // systems without the search flag
        return module ? reinterpret_cast<CreateXmlReaderFn>(
                            reinterpret_cast<void (*)()>(::GetProcAddress(module, "CreateXmlReader")))
                      : nullptr;
    }();
    return factory;
}

std::string HexResult(HRESULT hr) {
    char text[16];
    // "0x", eight hex digits and the terminator fit in the 16-byte buffer.
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
    return text;
}

}  // namespace

const std::wstring* XmlElement::Attribute(const wchar_t* attributeName) const {
    // A linear search, so with duplicate names the first one wins.
    for (const auto& attribute : attributes)
        if (attribute.first == attributeName) return &attribute.second;
    return nullptr;
}

bool XmlDocument::Parse(const std::vector<uint8_t>& bytes, XmlElement* root, std::string* error) {
    const CreateXmlReaderFn factory = XmlReaderFactory();
    if (!factory) {
        *error = "XmlLite is not available";
        return false;
    }
    ComPtr<IXmlReader> reader;
    ComPtr<IStream> stream = CreateMemoryStream(bytes);
    // DTD processing is prohibited, so a document carrying a DTD fails in Read and is reported as
    // malformed.
    if (!stream || FAILED(factory(__uuidof(IXmlReader), reinterpret_cast<void**>(reader.GetAddressOf()), nullptr)) ||
        FAILED(reader->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Prohibit)) ||
        FAILED(reader->SetInput(stream.Get()))) {
        *error = "cannot start the XML reader";
        return false;
    }

    std::vector<XmlElement> open;  // elements whose end tag is still to come
    bool haveRoot = false;
    XmlNodeType type;
    HRESULT hr;
    // Read returns S_FALSE at the end of input, which ends the loop without an error.
    while ((hr = reader->Read(&type)) == S_OK) {
        if (type == XmlNodeType_Element) {
            XmlElement element;
            const WCHAR* text = nullptr;
            reader->GetLocalName(&text, nullptr);
            element.name = text ? text : L"";
            // An empty element such as <b/> produces no end-tag node, so below it is closed at
            // once by being treated as its own end tag.
            const bool empty = reader->IsEmptyElement() != FALSE;  // ask before moving to the attributes
            for (HRESULT a = reader->MoveToFirstAttribute(); a == S_OK; a = reader->MoveToNextAttribute()) {
                const WCHAR* name = nullptr;
                const WCHAR* value = nullptr;
                // Local names drop any namespace prefix, so x:id is stored as id.
                reader->GetLocalName(&name, nullptr);
                reader->GetValue(&value, nullptr);
                element.attributes.emplace_back(name ? name : L"", value ? value : L"");
            }
            open.push_back(std::move(element));
            if (!empty) continue;
            type = XmlNodeType_EndElement;
        }
        // The finished element joins its parent, or becomes the root when no element is open.
        // Example: <a><b/></a> pushes a, then pushes b and closes it into a's children, then
        // closes a as the root. Text, comments and other node types are skipped.
        if (type == XmlNodeType_EndElement) {
            if (open.empty()) break;
            XmlElement done = std::move(open.back());
            open.pop_back();
            if (open.empty()) {
                if (haveRoot) {
                    *error = "more than one root element";
                    return false;
                }
                *root = std::move(done);
                haveRoot = true;
            } else {
                open.back().children.push_back(std::move(done));
            }
        }
    }
    if (FAILED(hr)) {
        *error = "malformed XML (" + HexResult(hr) + ")";
        return false;
    }
    // This catches input that ends while elements are still open and input that holds no element
    // at all.
    if (!haveRoot || !open.empty()) {
        *error = "no complete root element";
        return false;
    }
    return true;
}

}  // namespace tk
