// The process-wide entry points: tags, the module name and the detached state.
#include "base/Log.h"

#include <gtest/gtest.h>

#include "base/ModuleLog.h"
#include "tests/support/TestSupport.h"

using namespace testing_support;

namespace {

// Private inheritance from ModuleLog, plus two public wrappers, lets the test log under any module
// name through Log and LogW.
class Tagged : private us::ModuleLog {
public:
    explicit Tagged(const char* name) : ModuleLog(name) {}
    void Narrow(const char* text) { Log(us::LOG_INFO, "%s", text); }
    void Wide(const wchar_t* text) { LogW(us::LOG_INFO, L"%s", text); }
};

// Skips the time and thread fields. The search starts at 14, the length of "[hh:mm:ss.mmm]", which
// passes the first "]|[" at index 13 and finds the one after the thread id. Adding 2 lands on the
// "[" of the level.
std::string Body(const std::string& line) { return line.substr(line.find("]|[", 14) + 2); }

}  // namespace

TEST(LogEntryPoints, TagFieldsAndModuleNames) {
    TempDir dir;
    us::LogWriter writer;
    ASSERT_TRUE(writer.Open(dir.Path().c_str(), "tovrin"));
    us::AttachLogWriter(&writer);
    us::LogPlain(us::LOG_INFO, "plain %d", 1);
    us::LogTagged(us::LOG_INFO, "UIInterface", "Init UI");
    us::LogTagged(us::LOG_INFO, "", "empty tag");
    Tagged("DlgMain").Narrow("narrow");
    Tagged("CDlgPopWindow").Wide(L"wide");
    Tagged(std::string(300, 'n').c_str()).Narrow("long name");
    // After UninitLog, both the plain calls and the module calls are dropped, so exactly six lines
    // reach the file.
    us::UninitLog();
    us::LogPlain(us::LOG_ERROR, "dropped after detach");
    Tagged("DlgMain").Narrow("dropped too");

    const std::vector<std::string> lines = SplitLines(ReadWholeFile(TodaysLogFile(dir.Path())));
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(Body(lines[0]), "[Info] plain 1");
    EXPECT_EQ(Body(lines[1]), "[Info]|[UIInterface] Init UI");
    EXPECT_EQ(Body(lines[2]), "[Info]|[] empty tag");
    EXPECT_EQ(Body(lines[3]), "[Info]|[DlgMain] narrow");
    EXPECT_EQ(Body(lines[4]), "[Info]|[CDlgPopWindow] wide");
    // The 300-character module name appears cut to 259 characters.
    EXPECT_EQ(Body(lines[5]), "[Info]|[" + std::string(259, 'n') + "] long name");
}

TEST(LogEntryPoints, NothingHappensWithoutAWriter) {
    us::UninitLog();
    // With no writer attached, every entry point must return quietly, including one given a null
    // tag.
    EXPECT_EQ(us::CurrentLogWriter(), nullptr);
    us::LogPlain(us::LOG_ERROR, "%s", "nowhere");
    us::LogTagged(us::LOG_ERROR, nullptr, "nowhere");
    Tagged("DlgMain").Wide(L"nowhere");
}
