// The ZIP reader on the embedded skin archive and on damaged copies of it.
#include "toolkit/ZipArchive.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/TestSupport.h"

using namespace testing_support;

namespace {

// Copies resource 106 of type ZIPRES from the running executable, so that tests can damage their
// own copies without touching the resource.
std::vector<uint8_t> EmbeddedArchive() {
    HMODULE self = ::GetModuleHandleW(nullptr);
    HRSRC found = ::FindResourceW(self, MAKEINTRESOURCEW(106), L"ZIPRES");
    const auto* data = static_cast<const uint8_t*>(::LockResource(::LoadResource(self, found)));
    return std::vector<uint8_t>(data, data + ::SizeofResource(self, found));
}

// The compression method recorded in a member's local header.
int MethodOf(const std::vector<uint8_t>& zip, const std::string& name) {
    // Scans for a local file header signature, then compares the name-length byte at offset 26 and
    // the name at offset 30. It returns the little-endian method at offsets 8 and 9, or -1 if no
    // header matches. For example, "DlgMain.xml" has length 11, so its name occupies offsets i+30
    // to i+40.
    for (size_t i = 0; i + 30 + name.size() <= zip.size(); ++i) {
        if (std::memcmp(&zip[i], "PK\x03\x04", 4) == 0 && zip[i + 26] == name.size() &&
            std::memcmp(&zip[i + 30], name.data(), name.size()) == 0)
            return zip[i + 8] | (zip[i + 9] << 8);
    }
    return -1;
}

std::vector<uint8_t> AsBytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

}  // namespace

TEST(ZipArchive, ReadsTheSkinMembersAsCommitted) {
    const std::vector<uint8_t> zip = EmbeddedArchive();
    tk::ZipArchive archive;
    std::string error;
    ASSERT_TRUE(archive.Open(zip.data(), zip.size(), &error)) << error;
    // Names must come back in this order; the damage cases below rely on pop_wnd_bg.png being the
    // last directory entry.
    EXPECT_EQ(archive.Names(), (std::vector<std::string>{"DlgMain.xml", "DlgPopWindow.xml", "pop_wnd_bg.png"}));
    struct Case {
        const char* name;
        int method;  // 8 deflated, 0 stored
    } cases[] = {{"DlgMain.xml", 8}, {"DlgPopWindow.xml", 8}, {"pop_wnd_bg.png", 0}};
    for (const Case& c : cases) {
        std::vector<uint8_t> content;
        ASSERT_TRUE(archive.Read(c.name, &content, &error)) << error;
        EXPECT_EQ(content, AsBytes(ReadWholeFile(std::string(SKIN_SOURCE_DIR) + "\\" + c.name))) << c.name;
        EXPECT_EQ(MethodOf(zip, c.name), c.method) << c.name;
    }
    std::vector<uint8_t> main;
    archive.Read("DlgMain.xml", &main, &error);
    // A deflated member must round-trip byte for byte, including the UTF-8 byte-order mark at its
    // start.
    EXPECT_EQ(std::string(main.begin(), main.begin() + 3), "\xEF\xBB\xBF") << "the main skin keeps its byte-order mark";
    std::vector<uint8_t> popup;
    archive.Read("DlgPopWindow.xml", &popup, &error);
    EXPECT_EQ(std::string(popup.begin(), popup.begin() + 5), "<?xml");
}

// Every damaged copy must either fail Open or open and then fail Read, always leaving an error
// that contains the case's reason.
TEST(ZipArchive, DamageIsReportedNeverFollowed) {
    const std::vector<uint8_t> good = EmbeddedArchive();
    auto locate = [&](const std::string& text) {
        for (size_t i = 0; i + text.size() <= good.size(); ++i)
            if (std::memcmp(&good[i], text.data(), text.size()) == 0) return i;
        return std::string::npos;
    };
    // The member is stored with method 0, so the PNG signature marks the start of its raw data.
    const size_t pngData = locate("\x89PNG");
    const size_t endRecord = locate("PK\x05\x06");
    ASSERT_NE(pngData, std::string::npos);
    ASSERT_NE(endRecord, std::string::npos);

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool opens;
        const char* member;
        const char* reason;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}, false, nullptr, "too short"});
    cases.push_back({"garbage", std::vector<uint8_t>(100, 0x5A), false, nullptr, "no end-of-directory"});
    cases.push_back({"cut before its end record", std::vector<uint8_t>(good.begin(), good.begin() + endRecord),
                     false, nullptr, "no end-of-directory"});
    {
        std::vector<uint8_t> b = good;
        // Overwrites the low two bytes of the four-byte central directory offset held at offset 16
        // of the end record.
        b[endRecord + 16] = 0xF0;  // directory offset far beyond the data
        b[endRecord + 17] = 0xFF;
        cases.push_back({"directory out of range", b, false, nullptr, "out of range"});
    }
    {
        // The last directory entry claims more data than the archive holds.
        std::vector<uint8_t> b = good;
        size_t entry = std::string::npos;
        // Keeps the last central directory signature found, which is the entry for pop_wnd_bg.png.
        // Bytes 20 to 23 hold its compressed size; setting byte 20 to 0xFF and byte 23 to 0x7F
        // makes that size at least 0x7F0000FF.
        for (size_t i = 0; i + 4 <= b.size(); ++i)
            if (std::memcmp(&b[i], "PK\x01\x02", 4) == 0) entry = i;
        b[entry + 20] = 0xFF;
        b[entry + 23] = 0x7F;
        cases.push_back({"member longer than the archive", b, true, "pop_wnd_bg.png", "past the end"});
    }
    {
        std::vector<uint8_t> b = good;
        // Stored data is read raw, so only the CRC-32 check can catch this single-bit change.
        b[pngData + 20] ^= 0x01;
        cases.push_back({"stored member with a flipped bit", b, true, "pop_wnd_bg.png", "CRC-32"});
    }
    {
        std::vector<uint8_t> b = good;
        // The offset is the 30-byte fixed local header plus the 11 bytes of "DlgMain.xml", plus
        // 20. This assumes the member comes first and has no extra field. The empty reason matches
        // any message, since find("") returns 0.
        b[30 + 11 + 20] ^= 0x55;  // inside the first member's deflated data
        cases.push_back({"deflated member with a flipped byte", b, true, "DlgMain.xml", ""});
    }
    cases.push_back({"missing member", good, true, "Missing.xml", "no member"});

    for (const Case& c : cases) {
        tk::ZipArchive archive;
        std::string error;
        const bool opened = archive.Open(c.bytes.data(), c.bytes.size(), &error);
        ASSERT_EQ(opened, c.opens) << c.name << ": " << error;
        if (opened) {
            std::vector<uint8_t> content;
            EXPECT_FALSE(archive.Read(c.member, &content, &error)) << c.name;
        }
        // Whatever the failure point, the error string must be filled in.
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
}
