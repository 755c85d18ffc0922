// Text, JSON and module-path helpers.
#include <gtest/gtest.h>

#include "base/JsonHelpers.h"
#include "base/ModulePath.h"
#include "base/StringHelpers.h"
#include "tests/support/TestSupport.h"

using namespace testing_support;

TEST(DirectoryOf, Table) {
    struct Case {
        const wchar_t* path;
        const wchar_t* directory;
        const wchar_t* trimmed;
    } cases[] = {
        {L"C:\\dir\\app.exe", L"C:\\dir", L"C:\\dir\\app.exe"},
        {L"C:\\app.exe", L"C:", L"C:\\app.exe"},
        {L"C:\\dir\\\\", L"C:", L"C:\\dir"},
        {L"app.exe", L"", L"app.exe"},
        {L"\\\\\\", L"", L""},
        {L"", L"", L""},
        {L"\\\\server\\share\\a.exe", L"\\\\server\\share", L"\\\\server\\share\\a.exe"},
    };
    for (const Case& c : cases) {
        // DirectoryOf drops the last component together with the backslashes before it, while
        // TrimTrailingBackslashes only removes a trailing run. For "C:\dir\\" the trim gives
        // "C:\dir", but the directory is "C:". A name with no backslash has an empty directory. A
        // UNC prefix stays whole.
        EXPECT_EQ(us::DirectoryOf(c.path), c.directory);
        EXPECT_EQ(us::TrimTrailingBackslashes(c.path), c.trimmed);
    }
}

TEST(Conversions, RoundTripInTheAnsiCodePageAndEmptyOnAnyFailure) {
    // ASCII text converts the same way under any ANSI code page, so these checks run on every
    // machine.
    EXPECT_EQ(us::ToNarrow(L""), "");
    EXPECT_EQ(us::ToWide(""), L"");
    EXPECT_EQ(us::ToNarrow(L"tovrin 1.0"), "tovrin 1.0");
    EXPECT_EQ(us::ToWide("tovrin 1.0"), L"tovrin 1.0");
    // The accented cases depend on code page 1252, where é is the single byte 0xE9.
    if (::GetACP() == 1252) {
        EXPECT_EQ(us::ToNarrow(L"caf\u00e9"), "caf\xe9");
        EXPECT_EQ(us::ToWide("caf\xe9"), L"caf\u00e9");
        // Outside the code page: no partial text and no best-fit look-alike ("A" for U+0100).
        EXPECT_EQ(us::ToNarrow(L"abc\u4e2d"), "");
        EXPECT_EQ(us::ToNarrow(L"\u0100"), "");
    }
    // An unpaired high surrogate makes the whole conversion fail; the result is empty, not a
    // replacement character.
    EXPECT_EQ(us::ToNarrow(std::wstring(L"a\xd800z")), "") << "a lone surrogate";
}

TEST(DbcsConversions, InvalidLeadByteGivesEmpty) {
    // With a null buffer and a size of zero, the call returns nonzero only when the variable
    // exists, even if its value is empty. Without the variable the test is skipped.
    if (!::GetEnvironmentVariableA("TOVRIN_EXPECT_DBCS", nullptr, 0)) GTEST_SKIP() << "needs the code page 932 run";
    ASSERT_EQ(::GetACP(), 932u);
    EXPECT_EQ(us::ToWide("\x93\xfa"), L"\u65e5");
    EXPECT_EQ(us::ToNarrow(L"\u65e5"), "\x93\xfa");
    // A lead byte at the very end has no trail byte, so the whole narrow-to-wide conversion gives
    // an empty string.
    EXPECT_EQ(us::ToWide("ab\x93"), L"") << "a lead byte without its trail byte";
}

TEST(FormatString, FormatsWithoutLengthLimit) {
    EXPECT_EQ(us::FormatString("%s/tovrin-client/getWindowScale.html?time=%d", "http://h", 1500000000),
              "http://h/tovrin-client/getWindowScale.html?time=1500000000");
    // An argument of 5000 characters would show any truncation to a fixed-size buffer.
    EXPECT_EQ(us::FormatString("%s", std::string(5000, 'x').c_str()), std::string(5000, 'x'));
    EXPECT_EQ(us::FormatString("%s", ""), "");
    // Zero padding, left alignment and hex conversion behave as in printf.
    EXPECT_EQ(us::FormatString("%05d|%-3s|%x", 42, "a", 255), "00042|a  |ff");
}

// Comments of both kinds and any top-level value, including arrays and bare numbers, are accepted.
// Empty, unterminated or non-JSON text is rejected.
TEST(ParseJson, Table) {
    struct Case {
        std::string text;
        bool ok;
    } cases[] = {
        {"", false},
        {"{", false},
        {"not json", false},
        {"/* size */ {\"code\":0,\"data\":{\"width\":1024,\"height\":768}}", true},
        {"// line comment\n{\"code\":1}", true},
        {"[1,2]", true},
        {"42", true},
        {std::string(100000, '[') + std::string(100000, ']'), false},  // beyond the reader's depth limit
    };
    for (const Case& c : cases) {
        Json::Value root;
        EXPECT_EQ(us::ParseJson(c.text, root), c.ok) << c.text.substr(0, 40);
    }
    Json::Value root;
    ASSERT_TRUE(us::ParseJson("/* c */ {\"code\":0,\"data\":{\"width\":800.9}}", root));
    EXPECT_EQ(root["code"].asInt(), 0);
    // asInt truncates 800.9 to 800.
    EXPECT_EQ(root["data"]["width"].asInt(), 800);
    EXPECT_EQ(root["data"]["height"].asInt(), 0) << "a missing member reads as 0";
}

// Helper mode: writes the three module-path results, one per line, to argv[2].
static int PrintModulePaths(int argc, char** argv) {
    // argv[1] holds the mode flag, so the output file is argv[2]. Without it the mode returns 2
    // and writes nothing.
    if (argc < 3) return 2;
    // Only lengths are written, so the parent can read them back without converting a long path.
    // Each ends in CR LF so that SplitLines splits them.
    const std::string text = std::to_string(us::ModulePathW().size()) + "\r\n" +
                             std::to_string(us::ModuleDirectoryW().size()) + "\r\n" +
                             std::to_string(us::ModuleDirectoryA().size()) + "\r\n";
    WriteWholeFile(argv[2], text);
    return 0;
}
// Registers PrintModulePaths under the "--print-module-paths" flag, which the buffer-limit test
// passes to its copied child.
static ChildModeRegistration g_printModulePaths("--print-module-paths", &PrintModulePaths);

TEST(ModulePath, ThisExecutable) {
    const std::wstring path = us::ModulePathW();
    ASSERT_FALSE(path.empty());
    // 15 is the length of "\base_tests.exe": a backslash plus 14 characters. The directory is the
    // path without it, so it has no trailing backslash.
    EXPECT_EQ(path.substr(path.size() - 15), L"\\base_tests.exe");
    EXPECT_EQ(us::ModuleDirectoryW(), path.substr(0, path.size() - 15));
    // The narrow results must equal the ANSI conversions of the wide ones.
    EXPECT_EQ(us::ModuleDirectoryA(), us::ToNarrow(us::ModuleDirectoryW()));
    EXPECT_EQ(us::ModulePathA(), us::ToNarrow(path));
}

// An executable path of 259 units still fits the 260-unit buffer with its
// terminator; one of 260 is cut short, and the helpers give up on it.
TEST(ModulePath, EmptyWhenThePathFillsTheBuffer) {
    TempDir dir;
    // length is the full executable path measured without the "\\?\" prefix.
    for (const size_t length : {259u, 260u}) {
        const std::string exeName = "m.exe";
        // dir \ padding \ m.exe, the padding split to respect the 255-unit name limit.
        std::string folder = dir.File("p");
        // fixed counts the folder, one separator and "m.exe". The padding supplies the rest, so
        // the executable path comes to exactly length units.
        const size_t fixed = folder.size() + 1 + exeName.size();
        ASSERT_LT(fixed, length);
        std::string padding(length - fixed, 'x');
        // Any padding over 200 units is split at index 100 into two directory names, so neither
        // name reaches the 255-unit limit.
        if (padding.size() > 200) padding[100] = '\\';
        folder += padding;
        // The "\\?\" prefix lets the wide file calls below work past MAX_PATH.
        const std::wstring longFolder = L"\\\\?\\" + Widen(folder);
        // Creates each level in turn, starting after the four-unit prefix, since CreateDirectoryW
        // makes one level per call. Failures on levels that already exist are ignored.
        for (size_t pos = longFolder.find(L'\\', 4); pos != std::wstring::npos; pos = longFolder.find(L'\\', pos + 1))
            ::CreateDirectoryW(longFolder.substr(0, pos).c_str(), nullptr);
        ::CreateDirectoryW(longFolder.c_str(), nullptr);
        const std::wstring exe = longFolder + L"\\" + Widen(exeName);
        // Without its four prefix units, the executable path must be exactly the target length.
        ASSERT_EQ(exe.size() - 4, length);
        ASSERT_TRUE(::CopyFileW(Widen(ThisExecutable()).c_str(), exe.c_str(), FALSE)) << ::GetLastError();
        const std::string out = dir.File("out" + std::to_string(length) + ".txt");
        // Started by its relative name from its own folder: the full path of
        // 260 units is too long for CreateProcess itself.
        wchar_t previous[MAX_PATH];
        ::GetCurrentDirectoryW(MAX_PATH, previous);
        // The working directory is set to the plain form of the folder, without the prefix.
        ASSERT_TRUE(::SetCurrentDirectoryW(longFolder.substr(4).c_str())) << ::GetLastError();
        ChildProcess child(Widen(exeName), Widen(exeName) + L" --print-module-paths \"" + Widen(out) + L"\"");
        ::SetCurrentDirectoryW(previous);
        ASSERT_TRUE(child.Started()) << "length " << length << " error " << ::GetLastError();
        // Waits up to 30 seconds for the child to exit.
        ASSERT_TRUE(child.Wait(30000).finished);
        const std::vector<std::string> got = SplitLines(ReadWholeFile(out));
        ASSERT_EQ(got.size(), 3u);
        // For 259 the path is 259 units, and the directory is 259 - 1 - 5 = 253. The narrow
        // directory has the same length because every character is ASCII.
        if (length == 259) {
            EXPECT_EQ(got[0], "259");
            EXPECT_EQ(got[1], std::to_string(259 - 1 - exeName.size()));
            EXPECT_EQ(got[2], got[1]);
        } else {
            // At 260 units the module path fills the buffer, so all three helpers return empty.
            EXPECT_EQ(got, (std::vector<std::string>{"0", "0", "0"}));
        }
        ::DeleteFileW(exe.c_str());
    }
}
