// The HTTP client against a loopback server of the test's own.
#include "base/CCUrl.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestSupport.h"

using namespace testing_support;

namespace {

// Routes match by prefix. "/redirect" answers 302 to "/final", and "/silent" never answers. Any
// other target gets a body echoing the target, so tests can see what was sent.
HttpReply Route(const std::string& target) {
    HttpReply reply;
    if (target.rfind("/redirect", 0) == 0) {
        reply.status = 302;
        reply.headers = "Location: /final\r\n";
        reply.body = "moved";
    } else if (target.rfind("/final", 0) == 0) {
        reply.body = "{\"code\":0}";
    } else if (target.rfind("/empty", 0) == 0) {
        reply.body = "";
    } else if (target.rfind("/silent", 0) == 0) {
        reply.neverAnswer = true;
    } else {
        reply.body = "body of " + target;
    }
    return reply;
}

}  // namespace

// doHttpGet always puts '?' between the URL and params, even when params is empty or the URL has a
// query: "/size?time=5" with "" sends "/size?time=5?".
TEST(CCUrl, QuestionMarkIsAlwaysAppendedBeforeTheParams) {
    LoopbackHttpServer server(&Route);
    us::CCUrl client;
    ASSERT_TRUE(client.Init());
    struct Case {
        std::string path;
        std::string params;
        std::string sent;
    } cases[] = {
        {"/size?time=5", "", "/size?time=5?"},
        {"/page", "x=1", "/page?x=1"},
        {"/page", "", "/page?"},
    };
    for (const Case& c : cases) {
        std::string body;
        EXPECT_EQ(client.doHttpGet(server.BaseUrl() + c.path, c.params, body), 0);
        EXPECT_EQ(server.Targets().back(), c.sent);
        // The same client object serves every case in turn.
        EXPECT_EQ(body, "body of " + c.sent) << "one handle serves request after request";
    }
}

TEST(CCUrl, RedirectIsFollowedAndAnEmptyBodyIsSuccess) {
    LoopbackHttpServer server(&Route);
    us::CCUrl client;
    ASSERT_TRUE(client.Init());
    std::string body;
    EXPECT_EQ(client.doHttpGet(server.BaseUrl() + "/redirect", "", body), 0);
    EXPECT_EQ(body, "{\"code\":0}") << "only the final response's body";
    // Only the first request carries the appended '?'. The "Location: /final" header is followed
    // as given, so the second target is "/final".
    EXPECT_EQ(server.Targets(), (std::vector<std::string>{"/redirect?", "/final"}));

    std::string empty;
    // A 200 reply with an empty body counts as success and leaves the body empty.
    EXPECT_EQ(client.doHttpGet(server.BaseUrl() + "/empty", "", empty), 0);
    EXPECT_EQ(empty, "");
}

TEST(CCUrl, RefusedConnectionGivesACodeAndOneErrorLine) {
    LogCapture log;
    us::CCUrl client;
    ASSERT_TRUE(client.Init());
    std::string body;
    // Nothing listens on ClosedPort. The call returns CURLE_COULDNT_CONNECT, which is 7, logs
    // exactly one line with that number and leaves the body empty.
    const int code = client.doHttpGet("http://127.0.0.1:" + std::to_string(LoopbackHttpServer::ClosedPort()), "", body);
    EXPECT_EQ(code, CURLE_COULDNT_CONNECT);
    EXPECT_EQ(body, "");
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"[Error] Curl doHttpGet failed,ErrorCode=7"}));
}

TEST(CCUrl, SilentServerTimesOutAfterFiveSeconds) {
    LoopbackHttpServer server(&Route);
    LogCapture log;
    us::CCUrl client;
    ASSERT_TRUE(client.Init());
    std::string body;
    const ULONGLONG start = ::GetTickCount64();
    EXPECT_EQ(client.doHttpGet(server.BaseUrl() + "/silent", "", body), CURLE_OPERATION_TIMEDOUT);
    const ULONGLONG elapsed = ::GetTickCount64() - start;
    // The request must not end before about 4.5 seconds or reach 30. It returns
    // CURLE_OPERATION_TIMEDOUT, which is 28.
    EXPECT_GE(elapsed, 4500u);
    EXPECT_LT(elapsed, 30000u) << "bounded by the time-out, not by the server";
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"[Error] Curl doHttpGet failed,ErrorCode=28"}));
}

TEST(CCUrl, WriteCallbackRefusesMissingBuffers) {
    std::string text = "a";
    char data[] = "bcd";
    // The callback appends size times count bytes and returns that product, so 1x3 and 3x1 both
    // give 3. A null data or null target pointer returns 0, which curl treats as a write error
    // because it differs from the count.
    EXPECT_EQ(us::CCUrl::WriteToString(data, 1, 3, &text), 3u);
    EXPECT_EQ(us::CCUrl::WriteToString(data, 3, 1, &text), 3u);
    EXPECT_EQ(text, "abcdbcd");
    EXPECT_EQ(us::CCUrl::WriteToString(nullptr, 1, 3, &text), 0u);
    EXPECT_EQ(us::CCUrl::WriteToString(data, 1, 3, nullptr), 0u);
}

TEST(CCUrl, RequestWithoutInitFailsCleanly) {
    LogCapture log;
    us::CCUrl client;
    std::string body;
    // Without Init, the request fails at once with CURLE_FAILED_INIT, which is 2, and one error
    // line.
    EXPECT_EQ(client.doHttpGet("http://127.0.0.1:1", "", body), CURLE_FAILED_INIT);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"[Error] Curl doHttpGet failed,ErrorCode=2"}));
}
