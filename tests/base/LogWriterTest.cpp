// LogWriter against real files: line format, buffers, file choice, clean-up,
// rotation, the day change and concurrent writers.
#include "base/LogWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <thread>

#include "base/Clock.h"
#include "tests/support/TestSupport.h"

using namespace testing_support;
using us::LogWriter;

namespace {

// Packs the variadic arguments into a va_list for WriteLine, in the same form the logging entry
// points pass them.
void Write(LogWriter& writer, unsigned level, const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
    writer.WriteLine(level, tag, format, args);
    va_end(args);
}

void WriteW(LogWriter& writer, unsigned level, const wchar_t* tag, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    writer.WriteLineW(level, tag, format, args);
    va_end(args);
}

// The real local date, which names the files that the writer opens.
SYSTEMTIME Today() {
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    return now;
}

// A FILETIME counts 100-nanosecond ticks, so one day is 864000000000 ticks. Adding 1 keeps the
// time of day and moves the date forward by one day.
SYSTEMTIME AddDays(SYSTEMTIME day, int days) {
    FILETIME ft;
    ::SystemTimeToFileTime(&day, &ft);
    ULARGE_INTEGER v;
    v.LowPart = ft.dwLowDateTime;
    v.HighPart = ft.dwHighDateTime;
    v.QuadPart = static_cast<ULONGLONG>(static_cast<LONGLONG>(v.QuadPart) + days * 864000000000LL);
    ft.dwLowDateTime = v.LowPart;
    ft.dwHighDateTime = v.HighPart;
    SYSTEMTIME result;
    ::FileTimeToSystemTime(&ft, &result);
    return result;
}

std::string DayFile(const TempDir& dir, const SYSTEMTIME& day, int index) {
    return us::LogFileName(dir.Path(), "tovrin", day, index);
}

// The thread id in the form the log lines use: lowercase hex, at least four digits.
std::string HexThreadId() {
    char id[16];
    std::snprintf(id, sizeof id, "%04lx", ::GetCurrentThreadId());
    return id;
}

// A clock the test moves by hand.
SYSTEMTIME g_fakeNow;
// Local time is whatever the test last stored, and Unix time is always 0.
void FakeLocalTime(SYSTEMTIME* out) { *out = g_fakeNow; }
int64_t FakeUnixTime() { return 0; }
const us::ClockSource kFakeClock{&FakeLocalTime, &FakeUnixTime};

// Installs the fake clock for its lifetime and clears the source again on destruction, so the next
// test does not inherit a frozen time.
class FakeClock {
public:
    explicit FakeClock(const SYSTEMTIME& start) {
        g_fakeNow = start;
        us::SetClockSource(&kFakeClock);
    }
    ~FakeClock() { us::SetClockSource(nullptr); }
    void Set(const SYSTEMTIME& now) { g_fakeNow = now; }
};

// Keeps the date of day and replaces all four time fields.
SYSTEMTIME At(SYSTEMTIME day, WORD hour, WORD minute, WORD second, WORD ms) {
    day.wHour = hour;
    day.wMinute = minute;
    day.wSecond = second;
    day.wMilliseconds = ms;
    return day;
}

// Five megabytes, the size at which these tests treat a log file as full.
constexpr uint64_t kLimit = 5ULL * 1048576ULL;

}  // namespace

TEST(LogLine, ExactFormatForEveryLevelAndTagForm) {
    TempDir dir;
    FakeClock clock(At(Today(), 9, 41, 7, 123));
    LogWriter writer;
    ASSERT_TRUE(writer.Open(dir.Path().c_str(), "tovrin"));
    struct Case {
        unsigned level;
        const char* tag;
        const char* expected;  // null: dropped
    } cases[] = {
        {us::LOG_STARTUP, nullptr, "|[Startup] m"},
        {us::LOG_SHUTDOWN, nullptr, "|[Shutdown] m"},
        {us::LOG_INFO, "DlgMain", "|[Info]|[DlgMain] m"},
        {us::LOG_WARNING, "", "|[Warning]|[] m"},
        {us::LOG_TRACE, nullptr, "|[Trace] m"},
        {us::LOG_ERROR, "UIInterface", "|[Error]|[UIInterface] m"},
        {us::LOG_DEBUG, nullptr, nullptr},
        {us::LOG_FATAL, nullptr, "|[Fatal] m"},
        {3, nullptr, "|[Unkown] m"},
        {0x100, nullptr, nullptr},  // outside the mask
    };
    std::string expected;
    // Only rows with an expected text add to the file. The debug level and 0x100 produce nothing,
    // while the unnamed level 3 is still written with a label of its own.
    for (const Case& c : cases) {
        Write(writer, c.level, c.tag, "m");
        // Every line is the time, the thread id, the level, an optional tag, the message, then CR
        // LF.
        if (c.expected) expected += "[09:41:07.123]|[" + HexThreadId() + "]" + c.expected + "\r\n";
    }
    Write(writer, us::LOG_INFO, "CWebEventHandler", "value=%d text=%s", 42, "x");
    expected += "[09:41:07.123]|[" + HexThreadId() + "]|[Info]|[CWebEventHandler] value=42 text=x\r\n";
    writer.Close();
    EXPECT_EQ(ReadWholeFile(DayFile(dir, Today(), 0)), expected);
}

TEST(LogLine, WideLinesAreWrittenInTheOemCodePage) {
    TempDir dir;
    LogWriter writer;
    ASSERT_TRUE(writer.Open(dir.Path().c_str(), "tovrin"));
    WriteW(writer, us::LOG_INFO, L"DlgMain", L"exec %s(%d)", L"caf\u00e9", 7);
    WriteW(writer, us::LOG_ERROR, nullptr, L"plain");
    writer.Close();
    const std::vector<std::string> lines = SplitLines(ReadWholeFile(DayFile(dir, Today(), 0)));
    ASSERT_EQ(lines.size(), 2u);
    // The accented word's OEM form is computed here in the same way, so the check holds whatever
    // OEM code page the machine uses.
    char cafe[8] = {};
    ::WideCharToMultiByte(CP_OEMCP, 0, L"caf\u00e9", -1, cafe, sizeof cafe, nullptr, nullptr);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(\[\d\d:\d\d:\d\d\.\d{3}\]\|\[[0-9a-f]{4,}\]\|\[Info\]\|\[DlgMain\] exec .*\(7\))")))
        << lines[0];
    // The regex leaves the accented character open. This check pins its exact OEM bytes.
    EXPECT_NE(lines[0].find(std::string("exec ") + cafe + "(7)"), std::string::npos) << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(\[[^\]]+\]\|\[[0-9a-f]{4,}\]\|\[Error\] plain)"))) << lines[1];
}

TEST(LogLine, BuffersGrowInStepsOf1024AndNeverShrink) {
    TempDir dir;
    FakeClock clock(At(Today(), 9, 41, 7, 123));
    LogWriter writer;
    ASSERT_TRUE(writer.Open(dir.Path().c_str(), "tovrin"));
    // Header "[hh:mm:ss.mmm]|[tid]|[Info]|[DlgMain] " then the message, CR LF and the terminator.
    const size_t header = std::string("[09:41:07.123]|[" + HexThreadId() + "]|[Info]|[DlgMain] ").size();
    struct Case {
        size_t total;  // header + message + 3
        size_t narrowAfter;
    } cases[] = {{1024, 1024}, {1025, 2048}, {header + 3000 + 3, 3072}, {header + 4100 + 3, 5120}, {100, 5120}};
    std::string expected;
    for (const Case& c : cases) {
        // Each case writes a different letter, total mod 26, so the lines stay distinct in the
        // file.
        const std::string message(c.total - header - 3, 'a' + static_cast<char>(c.total % 26));
        Write(writer, us::LOG_INFO, "DlgMain", "%s", message.c_str());
        expected += "[09:41:07.123]|[" + HexThreadId() + "]|[Info]|[DlgMain] " + message + "\r\n";
        EXPECT_EQ(writer.NarrowBufferSize(), c.narrowAfter) << "line of " << c.total;
        EXPECT_EQ(writer.WideBufferSize(), 1024u) << "narrow lines leave the wide buffer alone";
    }
    const std::wstring wide(3000, L'w');
    WriteW(writer, us::LOG_INFO, L"DlgMain", L"%s", wide.c_str());
    // 3000 wide units plus the header need 3072, the next multiple of 1024.
    EXPECT_EQ(writer.WideBufferSize(), 3072u) << "a wide line sizes the wide buffer to its need";
    EXPECT_EQ(writer.NarrowBufferSize(), 5120u) << "and never shrinks the narrow one";
    writer.Close();
    const std::string content = ReadWholeFile(DayFile(dir, Today(), 0));
    EXPECT_EQ(content.substr(0, expected.size()), expected);
    EXPECT_NE(content.find(std::string(3000, 'w') + "\r\n"), std::string::npos);
}

// Run by the base_tests_dbcs entry with code page 932 for OEM and ANSI.
TEST(DbcsLogLine, LongWideLineKeepsEveryCharacterInTheOemForm) {
    if (!::GetEnvironmentVariableA("TOVRIN_EXPECT_DBCS", nullptr, 0)) GTEST_SKIP() << "needs the code page 932 run";
    ASSERT_EQ(::GetOEMCP(), 932u);
    TempDir dir;
    LogWriter writer;
    ASSERT_TRUE(writer.Open(dir.Path().c_str(), "tovrin"));
    // 1500 units fit a 2048-unit buffer; their OEM form takes 3000 bytes.
    const std::wstring text(1500, L'\u65e5');
    WriteW(writer, us::LOG_INFO, L"DlgMain", L"%s", text.c_str());
    writer.Close();
    std::string oem(3000, '\0');
    ASSERT_EQ(::WideCharToMultiByte(932, 0, text.data(), 1500, &oem[0], 3000, nullptr, nullptr), 3000);
    const std::string content = ReadWholeFile(DayFile(dir, Today(), 0));
    ASSERT_GE(content.size(), 3002u);
    EXPECT_EQ(content.substr(content.size() - 3002), oem + "\r\n");
    // The 3000 OEM bytes plus the header exceed 2048, so the narrow buffer reaches 3072.
    EXPECT_EQ(writer.NarrowBufferSize(), 3072u) << "grown to the OEM form, in steps of 1024";
}

// Up to four files. A null name ends the list, "DAY" is replaced by today's yyyymmdd, and a
// nonzero daysAgo backdates the file.
struct IndexCase {
    const char* name;
    struct File {
        const char* name;
        uint64_t size;
        int daysAgo;
    } files[4];
    int expectedIndex;
};

class LogIndexChoice : public ::testing::TestWithParam<IndexCase> {};

TEST_P(LogIndexChoice, OpenPicksTheDaysFile) {
    const IndexCase& c = GetParam();
    TempDir dir;
    const SYSTEMTIME today = Today();
    for (const auto& f : c.files) {
        if (!f.name) break;
        std::string name = f.name;
        const size_t day = name.find("DAY");
        if (day != std::string::npos) {
            char stamp[16];
            std::snprintf(stamp, sizeof stamp, "%04u%02u%02u", today.wYear, today.wMonth, today.wDay);
            name.replace(day, 3, stamp);
        }
        MakeFileOfSize(dir.File(name), f.size);
        // The extra hour keeps a backdated file clearly on an earlier day.
        if (f.daysAgo) SetFileTimes(dir.File(name), FileTimeFromNow(-int64_t(f.daysAgo) * 86400 - 3600));
    }
    LogWriter writer;
    ASSERT_TRUE(writer.Open(dir.Path().c_str(), "tovrin"));
    // The first line must land in the file whose index Open chose.
    EXPECT_EQ(writer.FileIndex(), c.expectedIndex);
    Write(writer, us::LOG_INFO, nullptr, "first");
    writer.Close();
    EXPECT_NE(ReadWholeFile(DayFile(dir, today, c.expectedIndex)).find("first\r\n"), std::string::npos);
}

// Open resumes at today's highest index, and a full last file moves it one index further. Only
// lowercase "<product>_<date>_<n>.log" files created today count. In the last case, a space before
// the digits and a letter after them still give 2.
INSTANTIATE_TEST_SUITE_P(
    Restart, LogIndexChoice,
    ::testing::Values(
        IndexCase{"empty folder", {}, 0},
        IndexCase{"files 0 to 3",
                  {{"tovrin_DAY_0.log", 10, 0}, {"tovrin_DAY_1.log", 10, 0}, {"tovrin_DAY_3.log", 10, 0},
                   {"tovrin_DAY_2.log", 10, 0}},
                  3},
        IndexCase{"last file full", {{"tovrin_DAY_0.log", kLimit, 0}, {"tovrin_DAY_3.log", kLimit, 0}}, 4},
        IndexCase{"only a full 0 keeps 0", {{"tovrin_DAY_0.log", kLimit, 0}}, 0},
        IndexCase{"no underscore or empty number", {{"tovrinDAY77.log", 10, 0}, {"tovrin_DAY_.log", 10, 0}}, 0},
        IndexCase{"upper-case extension does not count", {{"tovrin_DAY_7.LOG", 10, 0}}, 0},
        IndexCase{"a file created on another day does not count", {{"tovrin_DAY_9.log", 10, 3}}, 0},
        IndexCase{"another product's file does not count", {{"other_DAY_5.log", 10, 0}}, 0},
        IndexCase{"number read up to the first non-digit", {{"tovrin_DAY_ 2x.log", 10, 0}}, 2}),
    [](const ::testing::TestParamInfo<IndexCase>& info) {
        // Parameter names allow only letters, digits and underscores, so every other character
        // becomes '_'.
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST(LogCleanUp, DeletesExpiredAndFutureLogFilesOfAnyName) {
    TempDir dir;
    struct Case {
        const char* name;
        int64_t ageSeconds;
        bool kept;
    } cases[] = {
        {"a_181.log", 181LL * 86400 + 3600, false},
        {"b_180.log", 180LL * 86400 + 3600, true},
        {"c_upper.LOG", 181LL * 86400 + 3600, false},
        {"d_future.log", -2LL * 86400, false},
        {"e_old.txt", 400LL * 86400, true},
        {"f_new.log", 0, true},
    };
    // Open deletes any .log file, in any letter case, that is older than 180 days or dated in the
    // future. Other extensions are kept at any age.
    for (const Case& c : cases) {
        MakeFileOfSize(dir.File(c.name), 1);
        if (c.ageSeconds) SetFileTimes(dir.File(c.name), FileTimeFromNow(-c.ageSeconds));
    }
    LogWriter writer;
    ASSERT_TRUE(writer.Open(dir.Path().c_str(), "tovrin"));
    for (const Case& c : cases) EXPECT_EQ(FileExists(dir.File(c.name)), c.kept) << c.name;
}

TEST(LogRotation, CrossingLineStaysInTheFullFile) {
    TempDir dir;
    const SYSTEMTIME today = Today();
    // File 0 starts 10 bytes short of the limit. The "crossing" line is written whole into it, and
    // only then does the index move to 1.
    MakeFileOfSize(DayFile(dir, today, 0), kLimit - 10);
    LogWriter writer;
    ASSERT_TRUE(writer.Open(dir.Path().c_str(), "tovrin"));
    Write(writer, us::LOG_INFO, nullptr, "crossing");
    EXPECT_EQ(writer.FileIndex(), 1);
    Write(writer, us::LOG_INFO, nullptr, "next");
    writer.Close();
    const std::string first = ReadWholeFile(DayFile(dir, today, 0));
    // The bytes after the original 10-short content must begin a new line and end with the
    // crossing message.
    const std::string appended = first.substr(kLimit - 10);
    EXPECT_EQ(appended.front(), '[') << "appended after the existing content";
    EXPECT_EQ(appended.substr(appended.size() - 10), "crossing\r\n");
    const std::vector<std::string> second = SplitLines(ReadWholeFile(DayFile(dir, today, 1)));
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].substr(second[0].size() - 5), " next");
}

TEST(LogDayChange, FirstLineAfterMidnightOpensTheNewDaysFileWithIndexZero) {
    TempDir dir;
    const SYSTEMTIME today = Today();
    const SYSTEMTIME tomorrow = AddDays(today, 1);
    WriteWholeFile(DayFile(dir, today, 2), "earlier\r\n");
    MakeFileOfSize(dir.File("expired.log"), 1);
    // 100 milliseconds before midnight.
    FakeClock clock(At(today, 23, 59, 59, 900));
    LogWriter writer;
    ASSERT_TRUE(writer.Open(dir.Path().c_str(), "tovrin"));
    // Open resumes today's index 2 because a file with that index already exists.
    ASSERT_EQ(writer.FileIndex(), 2);
    Write(writer, us::LOG_INFO, nullptr, "before");
    // Aged after Open, so only the clean-up at the day change can remove it.
    SetFileTimes(dir.File("expired.log"), FileTimeFromNow(-200LL * 86400));
    clock.Set(At(tomorrow, 0, 0, 0, 100));
    Write(writer, us::LOG_INFO, nullptr, "after");
    // The first line of the new day resets the index to 0, and the clean-up run at that point
    // removes expired.log.
    EXPECT_EQ(writer.FileIndex(), 0);
    writer.Close();
    EXPECT_EQ(SplitLines(ReadWholeFile(DayFile(dir, today, 2))).back(),
              "[23:59:59.900]|[" + HexThreadId() + "]|[Info] before");
    EXPECT_EQ(ReadWholeFile(DayFile(dir, tomorrow, 0)), "[00:00:00.100]|[" + HexThreadId() + "]|[Info] after\r\n");
    EXPECT_FALSE(FileExists(dir.File("expired.log")));
}

TEST(LogConcurrency, TwoThreadsOfTenThousandLinesNeverTearOrInterleave) {
    TempDir dir;
    LogWriter writer;
    ASSERT_TRUE(writer.Open(dir.Path().c_str(), "tovrin"));
    constexpr int kLines = 10000;
    auto writeMany = [&](char who) {
        for (int i = 0; i < kLines; ++i)
            Write(writer, us::LOG_INFO, "T", "%c %05d %s", who, i, std::string(40 + i % 50, who).c_str());
    };
    std::thread a(writeMany, 'a');
    std::thread b(writeMany, 'b');
    a.join();
    b.join();
    writer.Close();
    const std::vector<std::string> lines = SplitLines(ReadWholeFile(DayFile(dir, Today(), 0)));
    // Each of the 20000 lines must match the pattern whole, so no line mixes text from two
    // threads. The per-thread counters confirm that each thread's lines stay in order.
    ASSERT_EQ(lines.size(), 2u * kLines);
    const std::regex shape(R"(\[\d\d:\d\d:\d\d\.\d{3}\]\|\[[0-9a-f]{4,}\]\|\[Info\]\|\[T\] ([ab]) (\d{5}) ([ab]+))");
    int next[2] = {0, 0};
    for (const std::string& line : lines) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, shape)) << line;
        const int who = m[1].str()[0] - 'a';
        const int i = std::stoi(m[2].str());
        ASSERT_EQ(i, next[who]) << "lines of one thread keep their order";
        ASSERT_EQ(m[3].str(), std::string(40 + i % 50, m[1].str()[0]));
        ++next[who];
    }
}

TEST(LogFileNames, DatesAndIndexes) {
    SYSTEMTIME day{};
    day.wYear = 2017;
    day.wMonth = 7;
    day.wDay = 12;
    EXPECT_EQ(us::LogFileName("C:\\x\\wxlog", "tovrin", day, 0), "C:\\x\\wxlog\\tovrin_20170712_0.log");
    EXPECT_EQ(us::LogFileName("d", "tovrin", day, 13), "d\\tovrin_20170712_13.log");
    // A 500-character directory gives an empty name rather than a shortened path.
    EXPECT_EQ(us::LogFileName(std::string(500, 'd'), "tovrin", day, 0), "") << "a path cut short names another file";
}
