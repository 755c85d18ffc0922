// Read-only access to a ZIP archive held in memory (the embedded skin archive).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tk {

class ZipArchive {
public:
    // Reads the central directory. The data must outlive the archive object.
    // False (with a reason) for anything that is not a plain ZIP archive.
    bool Open(const void* data, size_t size, std::string* error);

    // Extracts one member by its exact name (stored or deflated), checking
    // sizes and CRC-32. False with a reason when missing or damaged.
    bool Read(const std::string& name, std::vector<uint8_t>* content, std::string* error) const;

    std::vector<std::string> Names() const;

private:
    struct Entry {
        std::string name;
        uint16_t method = 0;
        uint32_t crc = 0;
        uint32_t compressedSize = 0;
        uint32_t size = 0;
        uint32_t localHeader = 0;
    };

    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
    std::vector<Entry> m_entries;
};

}  // namespace tk
