// The real tovrin.exe started as a child process: start-up and shutdown
// order, exit code, the single-instance guard and the server setting.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestSupport.h"

using namespace testing_support;

namespace {

// The first log line must equal this banner exactly. The entries it is compared with come from
// LogLines, not from the raw file.
const char kStartBanner[] =
    "[Startup] *******************tovrin start*************************************************************************************";
const char kStopBanner[] =
    "[Shutdown] *******************stop**************************************************************************************";

// Each expected line appears, in this order, possibly with others between.
::testing::AssertionResult InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
    // at counts the expected lines matched so far. Each log line is compared only with the next
    // unmatched expected line, so this is a greedy in-order match. For lines {A, X, B}, expected
    // {A, B} reaches at == 2 and passes, while expected {B, A} stops at 1 and fails on "A".
    size_t at = 0;
    for (const std::string& line : lines)
        if (at < expected.size() && line == expected[at]) ++at;
    // An empty expected list always passes, because at starts at 0.
    if (at == expected.size()) return ::testing::AssertionSuccess();
    std::string all;
    for (const std::string& line : lines) all += "\n  " + line;
    // Here at is below expected.size(), so expected[at] is the first line that was not found in
    // order. The whole log is attached to the failure message.
    return ::testing::AssertionFailure() << "missing in order: \"" << expected[at] << "\"; log:" << all;
}

// Each test gets a fresh temporary directory holding a copy of the client and its own loopback
// server. Every log check reads from the wxlog folder in that directory.
class ClientProcess : public ::testing::Test {
protected:
    void SetUp() override {
        m_exe = m_dir.File("tovrin.exe");
        // The copy overwrites any existing file (FALSE). The client then runs from the test's
        // directory instead of from the build output.
        ASSERT_TRUE(::CopyFileA(TOVRIN_EXE, m_exe.c_str(), FALSE)) << TOVRIN_EXE;
    }

    // The client against the test's own interface server.
    std::wstring Command(const std::wstring& arguments = L"") const {
        // The executable path is quoted so that a space in the temporary path cannot split it.
        // Extra arguments follow after one space, and none are added when the argument string is
        // empty.
        return L"\"" + Widen(m_exe) + L"\" --server=" + Widen(m_server.BaseUrl()) +
               (arguments.empty() ? L"" : L" " + arguments);
    }

    // The helper chooses today's file inside the test's wxlog folder.
    std::string LogFile() const { return TodaysLogFile(m_dir.File("wxlog")); }

    std::vector<std::string> LogLines() const {
        std::vector<std::string> lines;
        // Every line passes through WithoutStamp, which is why the expected strings below begin at
        // the bracketed level tag.
        for (const std::string& line : SplitLines(ReadWholeFile(LogFile()))) lines.push_back(WithoutStamp(line));
        return lines;
    }

    // This searches the raw file, stamps included, for a substring. That is enough for the WaitFor
    // polls that use it.
    bool LogContains(const std::string& text) const { return ReadWholeFile(LogFile()).find(text) != std::string::npos; }

    // This is the body served for the size query. The first test expects it to be logged verbatim
    // after "get window size return:".
    std::string m_sizeReply = "{\"code\":0,\"data\":{\"width\":990,\"height\":690}}";
    // rfind(prefix, 0) == 0 means "starts with", so a size query carrying its time parameter still
    // matches. Every other target gets a small HTML page.
    LoopbackHttpServer m_server{[this](const std::string& target) {
        HttpReply reply;
        if (target.rfind("/tovrin-client/getWindowScale.html", 0) == 0) reply.body = m_sizeReply;
        else reply.body = "<html><body>cashier</body></html>";
        return reply;
    }};
    TempDir m_dir;
    std::string m_exe;
};

}  // namespace

TEST_F(ClientProcess, StartsTheWindowsRunsUntilQuitAndExitsZero) {
    // The "Navigating to" line is the sign that start-up is done. After it, a 300 ms wait must not
    // see the process end.
    ChildProcess client(Command());
    ASSERT_TRUE(client.Started());
    ASSERT_TRUE(WaitFor([&] { return LogContains("Navigating to"); }, 30000));
    EXPECT_FALSE(client.Wait(300).finished) << "the message loop keeps the client running";
    ASSERT_TRUE(client.PostQuit(10000));
    const ProcessResult result = client.Wait(30000);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0u);
    const std::vector<std::string> lines = LogLines();
    EXPECT_TRUE(InOrder(lines, {kStartBanner, "[Info]|[UIInterface] Init UI",
                                "[Info] get window size return:" + m_sizeReply,
                                "[Info]|[DlgMain] Navigating to " + m_server.BaseUrl() + "/tovrin-client/index.htm",
                                kStopBanner, "[Info]|[UIInterface] Uninit UI"}));
    // Both ends of the log are checked exactly: nothing comes before the start banner and nothing
    // after "Uninit UI".
    EXPECT_EQ(lines.front(), kStartBanner);
    EXPECT_EQ(lines.back(), "[Info]|[UIInterface] Uninit UI") << "nothing is logged after the log is closed";
    // The size query went out once, with the extra "?" and the current time.
    const std::vector<std::string> targets = m_server.Targets();
    ASSERT_FALSE(targets.empty());
    const std::string prefix = "/tovrin-client/getWindowScale.html?time=";
    ASSERT_EQ(targets[0].rfind(prefix, 0), 0u) << targets[0];
    // The '?' is appended even though the URL already has a query. The CCUrl tests show the same
    // for "/size?time=5" with empty params.
    EXPECT_EQ(targets[0].back(), '?');
    // atoll reads the digits after "time=" and stops at the trailing '?'. For example,
    // "time=1000?" gives 1000. The stamp must then lie within 60 seconds of the test's clock.
    const long long stamp = std::atoll(targets[0].c_str() + prefix.size());
    const long long now = static_cast<long long>(std::time(nullptr));
    EXPECT_LE(std::llabs(now - stamp), 60) << targets[0];
    // The log file is closed: it opens without sharing.
    HANDLE file = ::CreateFileA(LogFile().c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // Share mode 0 succeeds only if no other handle has the file open, so success shows the client
    // closed its log.
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    ::CloseHandle(file);
}

TEST_F(ClientProcess, ClosingTheMainWindowEndsTheClientWithExitCodeZero) {
    struct Case {
        const char* how;
        UINT message;
    } cases[] = {{"WM_CLOSE", WM_CLOSE}, {"WM_CASHIER_CLOSE", 2049}};
    for (const Case& c : cases) {
        ::DeleteFileA(LogFile().c_str());
        // The log file was deleted just before this, so LogContains and LogLines see only this
        // run.
        ChildProcess client(Command());
        ASSERT_TRUE(client.Started());
        // Both windows exist once the loop runs: the log has its "Navigating" line by then.
        ASSERT_TRUE(WaitFor([&] { return LogContains("Navigating to") && ::FindWindowW(L"CDlgPopWindow", nullptr); },
                            30000))
            << c.how;
        HWND main = ::FindWindowW(L"CDlgMain", L"tovrin");
        HWND popup = ::FindWindowW(L"CDlgPopWindow", L"tovrin tips");
        ASSERT_NE(main, nullptr);
        ASSERT_NE(popup, nullptr);
        // The main window's visibility is polled because it may become visible later. The popup is
        // checked at once and must be hidden.
        EXPECT_TRUE(WaitFor([&] { return ::IsWindowVisible(main) != FALSE; }, 5000)) << "the main window is shown";
        EXPECT_FALSE(::IsWindowVisible(popup)) << "the popup is hidden";
        ::PostMessageW(main, c.message, 0, 0);
        const ProcessResult result = client.Wait(30000);
        ASSERT_TRUE(result.finished) << c.how;
        EXPECT_EQ(result.exitCode, 0u) << c.how;
        EXPECT_TRUE(InOrder(LogLines(), {kStopBanner, "[Info]|[UIInterface] Uninit UI"})) << c.how;
    }
}

TEST_F(ClientProcess, UnreachableServerGivesTheDefaultSizeAfterItsLines) {
    // The base address is built by hand because Command always points at the fixture's live
    // server. Here the port has no listener.
    const std::string base = "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::ClosedPort());
    ChildProcess client(L"\"" + Widen(m_exe) + L"\" --server=" + Widen(base));
    HWND main = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (main = ::FindWindowW(L"CDlgMain", L"tovrin")) != nullptr; }, 30000));
    ASSERT_TRUE(WaitFor([&] { return LogContains("Navigating to"); }, 30000));
    RECT rect;
    ::GetWindowRect(main, &rect);
    // With no answer to the size query, the main window still measures 990 by 690.
    EXPECT_EQ(rect.right - rect.left, 990);
    EXPECT_EQ(rect.bottom - rect.top, 690);
    ASSERT_TRUE(client.PostQuit(10000));
    ASSERT_TRUE(client.Wait(30000).finished);
    const std::vector<std::string> lines = LogLines();
    // "[Info] query [<size URL without the appended ?>] failed. code:7"
    const std::string prefix = "[Info] query [" + base + "/tovrin-client/getWindowScale.html?time=";
    const std::string suffix = "] failed. code:7";
    std::string queryLine;
    for (const std::string& line : lines) {
        if (line.rfind(prefix, 0) != 0 || line.size() < prefix.size() + suffix.size()) continue;
        const std::string stamp = line.substr(prefix.size(), line.size() - prefix.size() - suffix.size());
        if (line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0 && !stamp.empty() &&
            stamp.find_first_not_of("-0123456789") == std::string::npos)
            queryLine = line;
    }
    ASSERT_FALSE(queryLine.empty()) << "no query line";
    // The curl error line must precede the query line. The size line must read exactly "get window
    // size return:" with nothing after it, because InOrder compares whole lines.
    EXPECT_TRUE(InOrder(lines, {kStartBanner, "[Info]|[UIInterface] Init UI", "[Error] Curl doHttpGet failed,ErrorCode=7",
                                queryLine, "[Info] get window size return:",
                                "[Info]|[DlgMain] Navigating to " + base + "/tovrin-client/index.htm"}));
}

TEST_F(ClientProcess, SecondInstanceExitsZeroAndLeavesNoLineInTheRunningOnesLog) {
    ChildProcess first(Command());
    ASSERT_TRUE(first.Started());
    ASSERT_TRUE(WaitFor([&] { return LogContains("Navigating to"); }, 30000));
    // This is the line count before the second instance starts. It must not shrink afterwards.
    const size_t linesBefore = LogLines().size();

    ChildProcess second(Command());
    ASSERT_TRUE(second.Started());
    const ProcessResult refused = second.Wait(30000);
    ASSERT_TRUE(refused.finished) << "the second instance must not stay";
    EXPECT_EQ(refused.exitCode, 0u);
    EXPECT_FALSE(first.Wait(0).finished) << "the running instance is not disturbed";
    // Two targets means one size query and one page load, both from the first instance.
    EXPECT_EQ(m_server.Targets().size(), 2u) << "only the first instance asked for its size and page";

    ASSERT_TRUE(first.PostQuit(10000));
    const ProcessResult result = first.Wait(30000);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0u);
    for (const std::string& line : LogLines()) EXPECT_EQ(line.find("already running"), std::string::npos);
    EXPECT_GE(LogLines().size(), linesBefore);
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
    // Exact equality checks the whole log: the refusal sits between the banners, and no "Init UI"
    // line appears.
    EXPECT_EQ(LogLines(), (std::vector<std::string>{kStartBanner, "[Info] Process is already running,will exit",
                                                    kStopBanner, "[Info]|[UIInterface] Uninit UI"}));
    // An empty target list shows the refused client never contacted the server.
    EXPECT_TRUE(m_server.Targets().empty()) << "no HTTP, no windows";
}

TEST_F(ClientProcess, UnusableServerSettingIsLoggedAndTheDefaultKept) {
    // An ftp address is refused. The error line names the rejected setting and the fallback, and
    // it comes before "Init UI".
    ChildProcess client(L"\"" + Widen(m_exe) + L"\" --server=ftp://cafe.example");
    ASSERT_TRUE(WaitFor([&] { return LogContains("Navigating to"); }, 30000));
    ASSERT_TRUE(client.PostQuit(10000));
    ASSERT_TRUE(client.Wait(30000).finished);
    EXPECT_TRUE(InOrder(LogLines(),
                        {kStartBanner,
                         "[Error] Invalid server setting --server=ftp://cafe.example, using http://127.0.0.1:8080",
                         "[Info]|[UIInterface] Init UI",
                         "[Info]|[DlgMain] Navigating to http://127.0.0.1:8080/tovrin-client/index.htm"}));
}
