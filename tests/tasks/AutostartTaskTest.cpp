// The autostart task against the registry of the Wine prefix.
#include "tasks/AutostartTask.h"

#include <gtest/gtest.h>

#include "base/ModulePath.h"
#include "tasks/TaskThreadImpl.h"
#include "tests/support/TestSupport.h"

using namespace testing_support;

namespace {

// The Run key under HKEY_CURRENT_USER, into which the task writes the "tovrin" value.
const char kRun[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

// The value's type and data, or false when there is none.
bool ReadValue(DWORD* type, std::string* data) {
    // RRF_RT_ANY accepts whatever type is stored, so the test can check it was REG_SZ. On success,
    // size holds the bytes written, including a string's terminating NUL, which data keeps.
    char buffer[1024] = {};
    DWORD size = sizeof buffer;
    if (::RegGetValueA(HKEY_CURRENT_USER, kRun, "tovrin", RRF_RT_ANY | RRF_NOEXPAND, type, buffer, &size) !=
        ERROR_SUCCESS)
        return false;
    *data = std::string(buffer, size);
    return true;
}

// Value names are compared case-insensitively, so a second entry under other casing counts as 2;
// -1 means the Run key itself could not be opened.
int ValuesNamedTovrin() {
    HKEY key;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, kRun, 0, KEY_READ, &key) != ERROR_SUCCESS) return -1;
    int count = 0;
    char name[256];
    for (DWORD i = 0;; ++i) {
        // length is reset on each pass because RegEnumValueA overwrites it with the length of the
        // name it returned.
        DWORD length = sizeof name;
        if (::RegEnumValueA(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        if (_stricmp(name, "tovrin") == 0) ++count;
    }
    ::RegCloseKey(key);
    return count;
}

class Autostart : public ::testing::Test {
protected:
    // The value is deleted before and after each test so that a registration left by an earlier
    // test or run cannot decide the result.
    void SetUp() override { ::RegDeleteKeyValueA(HKEY_CURRENT_USER, kRun, "tovrin"); }
    void TearDown() override { ::RegDeleteKeyValueA(HKEY_CURRENT_USER, kRun, "tovrin"); }
    LogCapture m_log;
};

}  // namespace

TEST_F(Autostart, RegisterWritesTheQuotedPathOnceAndRemoveDeletesIt) {
    us::AutostartTask task;
    // Registering twice checks that the second run overwrites the value instead of adding another
    // one.
    task.Run(1);
    task.Run(1);
    DWORD type = 0;
    std::string data;
    ASSERT_TRUE(ReadValue(&type, &data));
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    const std::string expected = "\"" + us::ModulePathA() + "\"";
    EXPECT_EQ(data, expected + std::string(1, '\0')) << "quoted, with its terminating NUL counted";
    EXPECT_EQ(ValuesNamedTovrin(), 1);

    task.Run(0);
    EXPECT_FALSE(ReadValue(&type, &data));
    task.Run(1);
    task.Run(2);
    EXPECT_FALSE(ReadValue(&type, &data)) << "any value but 1 removes";
    // The five runs are 1, 1, 0, 1, 2.
    EXPECT_EQ(m_log.Lines().size(), 10u) << "\"on task\" and \"on task end\" for each of five runs";
}

TEST_F(Autostart, RemovingWhatIsNotThereStillEnds) {
    us::AutostartTask().Run(0);
    EXPECT_EQ(m_log.Lines(), (std::vector<std::string>{"[Info]|[DlgMain] on task", "[Info]|[DlgMain] on task end"}));
}

TEST_F(Autostart, RegisterThenRemoveInQuickSuccessionEndsUnregistered) {
    {
        // The scope ends before the registry is read, so the worker is destroyed and both posted
        // runs are over first.
        us::TaskThreadImpl<int> worker;
        ASSERT_TRUE(worker.Start([](const int& v) { us::AutostartTask().Run(v); }));
        worker.PostTask(1);
        worker.PostTask(0);
        // Four lines are the start and end lines of the two runs, 1 then 0.
        ASSERT_TRUE(WaitFor([&] { return m_log.Lines().size() == 4; }, 10000));
    }
    DWORD type = 0;
    std::string data;
    EXPECT_FALSE(ReadValue(&type, &data));
}

TEST_F(Autostart, KeyThatCannotBeOpenedLogsTheErrorAndNoEnd) {
    // Take the Run key away for a moment: opening it then fails with "not found".
    ASSERT_EQ(::RegRenameKey(HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run",
                             L"Run-moved-by-test"),
              ERROR_SUCCESS);
    // The key is renamed back right after the run and before any expectation, so a failing check
    // cannot leave the prefix without its Run key.
    us::AutostartTask().Run(1);
    ::RegRenameKey(HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run-moved-by-test", L"Run");
    // The expected error text is matched exactly as the task logs it, and no end line follows the
    // error.
    EXPECT_EQ(m_log.Lines(),
              (std::vector<std::string>{"[Info]|[DlgMain] on task",
                                        "[Error] oepn SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run failed. error:2"}));
    DWORD type = 0;
    std::string data;
    EXPECT_FALSE(ReadValue(&type, &data));
}

TEST(AutostartCommand, QuotesThePath) {
    EXPECT_EQ(us::AutostartCommand("C:\\Program Files\\tovrin\\tovrin.exe"),
              "\"C:\\Program Files\\tovrin\\tovrin.exe\"");
}
