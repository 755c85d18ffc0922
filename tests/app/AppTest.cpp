// The real tovrin.exe started as a child process: start-up and shutdown
// order, exit code, the single-instance guard and the server setting.
#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

using namespace testing_support;

namespace {

const char kStartBanner[] =
    "[Startup] *******************tovrin start*************************************************************************************";
const char kStopBanner[] =
    "[Shutdown] *******************stop**************************************************************************************";

class ClientProcess : public ::testing::Test {
protected:
    void SetUp() override {
        m_exe = m_dir.File("tovrin.exe");
        ASSERT_TRUE(::CopyFileA(TOVRIN_EXE, m_exe.c_str(), FALSE)) << TOVRIN_EXE;
    }

    std::wstring Command(const std::wstring& arguments = L"") const {
        return L"\"" + Widen(m_exe) + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
    }

    std::string LogFile() const {
        SYSTEMTIME today;
        ::GetLocalTime(&today);
        char name[64];
        std::snprintf(name, sizeof name, "wxlog\\tovrin_%04u%02u%02u_0.log", today.wYear, today.wMonth, today.wDay);
        return m_dir.File(name);
    }

    std::vector<std::string> LogLines() const {
        std::vector<std::string> lines;
        for (const std::string& line : SplitLines(ReadWholeFile(LogFile()))) lines.push_back(WithoutStamp(line));
        return lines;
    }

    bool LogContains(const std::string& text) const { return ReadWholeFile(LogFile()).find(text) != std::string::npos; }

    TempDir m_dir;
    std::string m_exe;
};

}  // namespace

TEST_F(ClientProcess, RunsUntilQuitThenWritesTheClosingLinesAndExitsZero) {
    ChildProcess client(Command());
    ASSERT_TRUE(client.Started());
    ASSERT_TRUE(WaitFor([&] { return LogContains("tovrin start"); }, 30000));
    EXPECT_FALSE(client.Wait(300).finished) << "the message loop keeps the client running";
    ASSERT_TRUE(client.PostQuit(10000));
    const ProcessResult result = client.Wait(30000);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_EQ(LogLines(), (std::vector<std::string>{kStartBanner, kStopBanner, "[Info]|[UIInterface] Uninit UI"}));
    // The log was closed: the file can now be opened without sharing.
    HANDLE file = ::CreateFileA(LogFile().c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    ::CloseHandle(file);
}

TEST_F(ClientProcess, SecondInstanceExitsZeroAndLeavesNoLineInTheRunningOnesLog) {
    ChildProcess first(Command());
    ASSERT_TRUE(first.Started());
    ASSERT_TRUE(WaitFor([&] { return LogContains("tovrin start"); }, 30000));

    ChildProcess second(Command());
    ASSERT_TRUE(second.Started());
    const ProcessResult refused = second.Wait(30000);
    ASSERT_TRUE(refused.finished) << "the second instance must not stay";
    EXPECT_EQ(refused.exitCode, 0u);
    EXPECT_FALSE(first.Wait(0).finished) << "the running instance is not disturbed";

    ASSERT_TRUE(first.PostQuit(10000));
    const ProcessResult result = first.Wait(30000);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_EQ(LogLines(), (std::vector<std::string>{kStartBanner, kStopBanner, "[Info]|[UIInterface] Uninit UI"}));
    EXPECT_EQ(ListFiles(m_dir.File("wxlog")).size(), 1u) << "the refused process opened no file of its own";
}

TEST_F(ClientProcess, SecondInstanceLogsItsRefusalWhenTheLogIsFree) {
    // A mutex of the same name stands for a running client that holds no log file here.
    HANDLE mutex = ::CreateMutexW(nullptr, FALSE, L"TovrinMutex{7C3E9A14-5B2D-4F80-9E61-D24A8B0F3C57}");
    ASSERT_NE(mutex, nullptr);
    ChildProcess refused(Command());
    const ProcessResult result = refused.Wait(30000);
    ::CloseHandle(mutex);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_EQ(LogLines(), (std::vector<std::string>{kStartBanner, "[Info] Process is already running,will exit",
                                                    kStopBanner, "[Info]|[UIInterface] Uninit UI"}));
}

TEST_F(ClientProcess, UnusableServerSettingIsLoggedAndTheDefaultKept) {
    struct Case {
        const wchar_t* arguments;
        const char* errorLine;  // null: accepted
    } cases[] = {
        {L"--server=ftp://cafe.example", "[Error] Invalid server setting --server=ftp://cafe.example, using http://127.0.0.1:8080"},
        {L"--server=", "[Error] Invalid server setting --server=, using http://127.0.0.1:8080"},
        {L"--server=http://192.168.1.5:8080/", nullptr},
        {L"", nullptr},
    };
    for (const Case& c : cases) {
        ::DeleteFileA(LogFile().c_str());
        ChildProcess client(Command(c.arguments));
        ASSERT_TRUE(client.Started());
        ASSERT_TRUE(client.PostQuit(10000));
        ASSERT_TRUE(client.Wait(30000).finished);
        std::vector<std::string> expected{kStartBanner};
        if (c.errorLine) expected.push_back(c.errorLine);
        expected.insert(expected.end(), {kStopBanner, "[Info]|[UIInterface] Uninit UI"});
        EXPECT_EQ(LogLines(), expected) << (c.errorLine ? c.errorLine : "accepted");
    }
}
