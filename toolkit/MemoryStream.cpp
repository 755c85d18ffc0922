// Memory stream over a global memory block that the stream owns.
#include "toolkit/MemoryStream.h"

#include <windows.h>

#include <cstring>

namespace tk {

Microsoft::WRL::ComPtr<IStream> CreateMemoryStream(const std::vector<uint8_t>& bytes) {
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes.size() ? bytes.size() : 1);
    if (!memory) return nullptr;
    if (void* p = ::GlobalLock(memory)) {
        if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
        ::GlobalUnlock(memory);
    }
    Microsoft::WRL::ComPtr<IStream> stream;
    if (FAILED(::CreateStreamOnHGlobal(memory, TRUE, &stream))) {
        ::GlobalFree(memory);
        return nullptr;
    }
    // The block may be larger than asked for; the stream's size is the data's.
    ULARGE_INTEGER size;
    size.QuadPart = bytes.size();
    stream->SetSize(size);
    return stream;
}

}  // namespace tk
