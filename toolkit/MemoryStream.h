// An IStream over a copy of bytes in memory, for readers that take streams
// (XmlLite, GDI+).
#pragma once
#include <objidl.h>
#include <wrl/client.h>

#include <cstdint>
#include <vector>

namespace tk {

// Null when memory cannot be had.
Microsoft::WRL::ComPtr<IStream> CreateMemoryStream(const std::vector<uint8_t>& bytes);

}  // namespace tk
