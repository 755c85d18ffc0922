// Crash dumps: naming, pruning, chaining, and one real crash.
#include "base/CrashDump.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/TestSupport.h"

using namespace testing_support;

namespace {

LONG WINAPI PreviousFilter(EXCEPTION_POINTERS*) { return 0x77; }

// Helper modes, started in a copy of this executable.
int CrashNow(int, char**) {
    // No error dialog or debugger: the process just ends with the exception code.
    ::SetErrorMode(SEM_NOGPFAULTERRORBOX | SEM_FAILCRITICALERRORS);
    us::InstallCrashFilter();
    volatile int* nowhere = nullptr;
    *nowhere = 1;
    return 0;
}

int LoadDbghelpByName(int, char**) { return ::LoadLibraryW(L"dbghelp.dll") ? 0 : 1; }

// Calls the filter by hand; the exit code says what it returned and which
// filter is in place after the restore. "Dump" is a file here, so no dump
// can be written and the call stays quick.
int ChainFilter(int argc, char** argv) {
    const bool withPrevious = argc > 2 && std::string(argv[2]) == "previous";
    ::SetUnhandledExceptionFilter(withPrevious ? &PreviousFilter : nullptr);
    us::InstallCrashFilter();
    us::InstallCrashFilter();  // a second call must not save CrashFilter as its own predecessor
    EXCEPTION_RECORD record{};
    record.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
    CONTEXT context{};
    EXCEPTION_POINTERS pointers{&record, &context};
    const LONG result = us::CrashFilter(&pointers);
    us::RestorePreviousCrashFilter();
    const LPTOP_LEVEL_EXCEPTION_FILTER now = ::SetUnhandledExceptionFilter(nullptr);
    const bool restoredRight = withPrevious ? now == &PreviousFilter : now == &us::CrashFilter;
    return static_cast<int>(result) + (restoredRight ? 1000 : 2000);
}

ChildModeRegistration g_crash("--crash", &CrashNow);
ChildModeRegistration g_load("--load-dbghelp-by-name", &LoadDbghelpByName);
ChildModeRegistration g_chain("--chain", &ChainFilter);

std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

}  // namespace

TEST(DumpNaming, Table) {
    struct Case {
        const char* exe;
        const char* directory;
        const char* base;
    } cases[] = {
        {"C:\\cafe\\tovrin.exe", "C:\\cafe\\Dump", "tovrin"},
        {"C:\\cafe\\a.b.exe", "C:\\cafe\\Dump", "a"},
        {"C:\\tovrin", "C:\\Dump", "tovrin"},
        {"\\\\server\\share\\x.exe", "\\\\server\\share\\Dump", "x"},
    };
    for (const Case& c : cases) {
        std::string directory, base;
        ASSERT_TRUE(us::DumpLocationOf(c.exe, &directory, &base)) << c.exe;
        EXPECT_EQ(directory, c.directory);
        EXPECT_EQ(base, c.base);
    }
    std::string directory, base;
    EXPECT_FALSE(us::DumpLocationOf("tovrin.exe", &directory, &base));

    SYSTEMTIME t{};
    t.wYear = 2017; t.wMonth = 7; t.wDay = 12; t.wHour = 10; t.wMinute = 30; t.wSecond = 5;
    EXPECT_EQ(us::DumpFileName("C:\\cafe\\Dump", "tovrin", t), "C:\\cafe\\Dump\\tovrin2017-07-12-10-30-05.dmp");
    EXPECT_EQ(us::DumpFileName(std::string(515, 'd'), "tovrin", t), "");
}

TEST(DumpPruning, DeletesTheSmallestNameOnceFiveOrMoreArePresent) {
    struct Case {
        const char* name;
        std::vector<std::string> files;
        std::vector<std::string> left;
    } cases[] = {
        {"empty", {}, {}},
        {"four", {"t1.dmp", "t2.dmp", "t3.dmp", "t4.dmp"}, {"t1.dmp", "t2.dmp", "t3.dmp", "t4.dmp"}},
        {"five", {"t2.dmp", "t1.dmp", "t3.dmp", "t4.dmp", "t5.dmp"}, {"t2.dmp", "t3.dmp", "t4.dmp", "t5.dmp"}},
        {"seven",
         {"t1.dmp", "t2.dmp", "t3.dmp", "t4.dmp", "t5.dmp", "t6.dmp", "t7.dmp"},
         {"t2.dmp", "t3.dmp", "t4.dmp", "t5.dmp", "t6.dmp", "t7.dmp"}},
        {"upper case counts", {"T0.DMP", "t1.dmp", "t2.dmp", "t3.dmp", "t4.dmp"}, {"t1.dmp", "t2.dmp", "t3.dmp", "t4.dmp"}},
        {"proper prefix first", {"t.dmp", "t0.dmp", "t1.dmp", "t2.dmp", "t3.dmp"}, {"t0.dmp", "t1.dmp", "t2.dmp", "t3.dmp"}},
        {"others ignored",
         {"a.txt", "a.dmp.txt", "t1.dmp", "t2.dmp", "t3.dmp", "t4.dmp"},
         {"a.dmp.txt", "a.txt", "t1.dmp", "t2.dmp", "t3.dmp", "t4.dmp"}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        for (const std::string& f : c.files) WriteWholeFile(dir.File(f), "x");
        ::CreateDirectoryA(dir.File("0.dmp").c_str(), nullptr);  // a folder is no dump
        us::PruneDumps(dir.Path().c_str());
        EXPECT_EQ(Sorted(ListFiles(dir.Path())), c.left) << c.name;
    }
    std::vector<std::string> paths;
    EXPECT_FALSE(us::ListDumpFiles(nullptr, paths));
    EXPECT_FALSE(us::ListDumpFiles("Z:\\no\\such\\folder", paths));
    us::PruneDumps("Z:\\no\\such\\folder");
}

TEST(CrashFilter, ReturnsThePreviousFiltersResultAndRestoresOnlyANonNullOne) {
    TempDir dir;
    const std::string exe = dir.File("chain.exe");
    ASSERT_TRUE(::CopyFileA(ThisExecutable().c_str(), exe.c_str(), FALSE));
    WriteWholeFile(dir.File("Dump"), "not a folder");
    struct Case {
        const wchar_t* argument;
        DWORD exitCode;
    } cases[] = {{L"previous", 1000 + 0x77}, {L"none", 1000 + EXCEPTION_CONTINUE_SEARCH}};
    for (const Case& c : cases) {
        ChildProcess child(L"\"" + Widen(exe) + L"\" --chain " + c.argument);
        const ProcessResult result = child.Wait(60000);
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.argument;
    }
}

// One real crash: a full-memory dump under Wine takes several seconds. Run by
// the base_tests_planted_dll entry, which tells Wine to prefer a dbghelp.dll
// found beside the executable over its built-in one, as Windows does.
TEST(PlantedDll, RealCrashLeavesOneDumpFromTheSystemDbghelpAndStillEndsAsACrash) {
    if (!::GetEnvironmentVariableA("TOVRIN_EXPECT_NATIVE_DBGHELP", nullptr, 0))
        GTEST_SKIP() << "needs the base_tests_planted_dll run";
    TempDir dir;
    const std::string exe = dir.File("crashy.app.exe");
    ASSERT_TRUE(::CopyFileA(ThisExecutable().c_str(), exe.c_str(), FALSE));
    ASSERT_TRUE(::CopyFileA(PLANTED_DBGHELP, dir.File("dbghelp.dll").c_str(), FALSE)) << PLANTED_DBGHELP;
    const std::string marker = dir.File("dbghelp.dll.loaded");

    // The planted DLL is what the ordinary search finds...
    {
        ChildProcess control(L"\"" + Widen(exe) + L"\" --load-dbghelp-by-name");
        ASSERT_TRUE(control.Wait(60000).finished);
        ASSERT_TRUE(FileExists(marker)) << "the planted DLL must be loadable by name for this test to mean anything";
        ::DeleteFileA(marker.c_str());
    }
    // ...and the crash filter must not take it.
    ChildProcess crash(L"\"" + Widen(exe) + L"\" --crash");
    const ProcessResult result = crash.Wait(120000);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
    EXPECT_FALSE(FileExists(marker)) << "the planted dbghelp.dll was loaded";

    const std::vector<std::string> dumps = ListFiles(dir.File("Dump"));
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_EQ(dumps[0].size(), std::string("crashy2017-07-12-10-30-05.dmp").size()) << dumps[0];
    EXPECT_EQ(dumps[0].substr(0, 6), "crashy");
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    char year[8];
    std::snprintf(year, sizeof year, "%04u-", now.wYear);
    EXPECT_EQ(dumps[0].substr(6, 5), year);
    const std::string content = ReadWholeFile(dir.File("Dump\\" + dumps[0]));
    ASSERT_GE(content.size(), 4u);
    EXPECT_EQ(content.substr(0, 4), "MDMP");
    EXPECT_GT(content.size(), 1000000u) << "a full-memory dump";
}
