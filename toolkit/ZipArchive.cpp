// ZIP central-directory reader with zlib's raw inflate. Every offset read from
// the archive is checked against its size before use.
#include "toolkit/ZipArchive.h"

#include <zlib.h>

#include <cstring>

namespace tk {
namespace {

constexpr uint32_t kEndOfDirectory = 0x06054b50;
constexpr uint32_t kDirectoryEntry = 0x02014b50;
constexpr uint32_t kLocalHeader = 0x04034b50;
constexpr size_t kEndRecordSize = 22;
constexpr size_t kDirectoryEntrySize = 46;
constexpr size_t kLocalHeaderSize = 30;

// Little-endian: bytes p[0] and p[1] give p[0] + 256 * p[1].
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

bool Fail(std::string* error, const std::string& reason) {
    if (error) *error = reason;
    return false;
}

}  // namespace

bool ZipArchive::Open(const void* data, size_t size, std::string* error) {
    // Any earlier directory is discarded before the checks, so a failed Open leaves no entries.
    m_data = static_cast<const uint8_t*>(data);
    m_size = size;
    m_entries.clear();
    if (!m_data || size < kEndRecordSize) return Fail(error, "archive too short");

    // The end record sits at the end, followed by a comment of up to 64 KiB.
    size_t end = size - kEndRecordSize + 1;
    // The scan runs from the last offset where a whole 22-byte record fits down to lowest,
    // inclusive. Example: a 100-byte archive checks offsets 78 down to 0. Larger archives stop
    // where a 65535-byte comment would put the record.
    const size_t lowest = size > kEndRecordSize + 0xFFFF ? size - kEndRecordSize - 0xFFFF : 0;
    bool found = false;
    while (end-- > lowest) {
        if (U32(m_data + end) == kEndOfDirectory) {
            found = true;
            break;
        }
    }
    if (!found) return Fail(error, "no end-of-directory record");
    // Offsets inside the end record: 10 is the total entry count, 12 the directory size and 16 the
    // directory offset.
    const uint16_t count = U16(m_data + end + 10);
    const uint32_t directorySize = U32(m_data + end + 12);
    const uint32_t directoryOffset = U32(m_data + end + 16);
    // These all-ones values mark fields moved into ZIP64 records, which this reader does not
    // parse.
    if (directoryOffset == 0xFFFFFFFF || count == 0xFFFF) return Fail(error, "ZIP64 archives are not supported");
    // The widened sum cannot wrap, and the directory must end before the end record starts.
    if (static_cast<uint64_t>(directoryOffset) + directorySize > end) return Fail(error, "central directory out of range");

    size_t pos = directoryOffset;
    for (uint16_t i = 0; i < count; ++i) {
        // Each entry's fixed part and its name, extra field and comment must all end before the
        // end record. Only the name is kept.
        if (pos + kDirectoryEntrySize > end || U32(m_data + pos) != kDirectoryEntry)
            return Fail(error, "damaged central directory");
        Entry entry;
        // Offsets in a directory entry: 10 method, 16 CRC-32, 20 compressed size, 24 size,
        // 28/30/32 name, extra and comment lengths, and 42 local header offset.
        entry.method = U16(m_data + pos + 10);
        entry.crc = U32(m_data + pos + 16);
        entry.compressedSize = U32(m_data + pos + 20);
        entry.size = U32(m_data + pos + 24);
        const uint16_t nameLength = U16(m_data + pos + 28);
        const uint16_t extraLength = U16(m_data + pos + 30);
        const uint16_t commentLength = U16(m_data + pos + 32);
        entry.localHeader = U32(m_data + pos + 42);
        const size_t next = pos + kDirectoryEntrySize + nameLength + extraLength + commentLength;
        if (next > end) return Fail(error, "damaged central directory");
        entry.name.assign(reinterpret_cast<const char*>(m_data + pos + kDirectoryEntrySize), nameLength);
        m_entries.push_back(std::move(entry));
        pos = next;
    }
    return true;
}

std::vector<std::string> ZipArchive::Names() const {
    std::vector<std::string> names;
    for (const Entry& e : m_entries) names.push_back(e.name);
    return names;
}

bool ZipArchive::Read(const std::string& name, std::vector<uint8_t>* content, std::string* error) const {
    const Entry* entry = nullptr;
    // Every entry is checked, so among duplicate names the last one is read.
    for (const Entry& e : m_entries)
        if (e.name == name) entry = &e;
    if (!entry) return Fail(error, "no member \"" + name + "\" in the archive");
    const size_t header = entry->localHeader;
    if (header + kLocalHeaderSize > m_size || U32(m_data + header) != kLocalHeader)
        return Fail(error, "damaged local header of \"" + name + "\"");
    // Data starts after the local header's own name and extra lengths (offsets 26 and 28), which
    // can differ from the directory's.
    const size_t start = header + kLocalHeaderSize + U16(m_data + header + 26) + U16(m_data + header + 28);
    // Comparing against m_size - start, once start is known not to exceed m_size, avoids
    // overflowing start + compressedSize.
    if (start > m_size || entry->compressedSize > m_size - start)
        return Fail(error, "member \"" + name + "\" runs past the end of the archive");
    const uint8_t* compressed = m_data + start;

    std::vector<uint8_t> out(entry->size);
    if (entry->method == 0) {
        if (entry->compressedSize != entry->size) return Fail(error, "stored member \"" + name + "\" has two sizes");
        if (entry->size) std::memcpy(out.data(), compressed, entry->size);
    } else if (entry->method == 8) {
        z_stream stream{};
        // Negative window bits select raw deflate with no zlib header or checksum, the form ZIP
        // members use.
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return Fail(error, "inflate cannot start");
        stream.next_in = const_cast<Bytef*>(compressed);
        stream.avail_in = entry->compressedSize;
        uint8_t spare = 0;  // a zero-length member still needs a valid output pointer
        stream.next_out = out.empty() ? &spare : out.data();
        stream.avail_out = entry->size;
        const int result = inflate(&stream, Z_FINISH);
        const uLong produced = stream.total_out;
        inflateEnd(&stream);
        // With Z_FINISH and the output buffer sized exactly, one call must reach the stream end. A
        // member that inflates to more or fewer bytes than recorded fails here.
        if (result != Z_STREAM_END || produced != entry->size)
            return Fail(error, "member \"" + name + "\" does not inflate to its size");
    } else {
        return Fail(error, "member \"" + name + "\" uses compression method " + std::to_string(entry->method));
    }
    // crc32(0, Z_NULL, 0) supplies the initial value. The CRC covers the output, so stored and
    // deflated members are checked alike.
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), out.data(), static_cast<uInt>(out.size()));
    if (crc != entry->crc) return Fail(error, "member \"" + name + "\" fails its CRC-32 check");
    *content = std::move(out);
    return true;
}

}  // namespace tk
