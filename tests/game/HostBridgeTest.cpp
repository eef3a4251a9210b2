/*
 * Checks the messages the game sends to its host, first as JSON text and then on their way through
 * sendToHost. One call there reaches the log, the observer that fills env.host and, once
 * setHostLogFile has named one, a file. The file is a shared setting, so the tests that set it
 * also clear it before they end.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "HostBridge.h"
#include "support/GameProcess.h"
#include "support/GameTestEnv.h"

namespace {

// withParams tells two cases apart that the map alone cannot: no parameters at all, passed as a
// null pointer, which leaves "params" out, and an empty map, which is written as {}.
struct JsonCase {
    const char* name;
    std::string method;
    bool withParams;
    HostParams params;
    std::string expected;
};

class HostJsonTest : public ::testing::TestWithParam<JsonCase> {};

TEST_P(HostJsonTest, FormatsOneLine) {
    const JsonCase& c = GetParam();
    EXPECT_EQ(hostMessageJson(c.method, c.withParams ? &c.params : nullptr), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, HostJsonTest,
    ::testing::Values(
        JsonCase{"page", "onPageStart", true, {{"page", "MainPage"}},
                 R"({"method":"onPageStart","params":{"page":"MainPage"}})"},
        JsonCase{"noParams", "showAdmobAds", false, {}, R"({"method":"showAdmobAds"})"},
        JsonCase{"emptyParams", "rate", true, {}, R"({"method":"rate","params":{}})"},
        JsonCase{"sortedKeys", "m", true, {{"zeta", "1"}, {"alpha", "2"}},
                 R"({"method":"m","params":{"alpha":"2","zeta":"1"}})"},
        JsonCase{"quotesAndControls", "m", true, {{"k", "a\"b\\c\nd\x01"}},
                 R"({"method":"m","params":{"k":"a\"b\\c\nd\u0001"}})"},
        JsonCase{"utf8Kept", "m", true, {{"k", "\xc3\xa9t\xc3\xa9"}},
                 "{\"method\":\"m\",\"params\":{\"k\":\"\xc3\xa9t\xc3\xa9\"}}"},
        JsonCase{"brokenUtf8Replaced", "m", true, {{"k", "a\xff\xc3"}},
                 R"({"method":"m","params":{"k":"a\ufffd\ufffd"}})"}),
    [](const ::testing::TestParamInfo<JsonCase>& info) { return info.param.name; });

// The file starts with a line from an earlier run, which must survive: messages are added at the
// end and nothing is cut off.
TEST(HostBridge, LogsObservesAndAppendsEachMessageAtOnce) {
    GameTestEnv env;
    std::string path = env.dataDir + "/host.log";
    { std::ofstream(path) << "{\"method\":\"earlierRun\"}\n"; }
    setHostLogFile(path);

    sendToHost("onPageStart", {{"page", "LoadingPage"}});
    // Read while the file is still open: the line must already be on disk.
    EXPECT_EQ(readWholeFile(path),
              "{\"method\":\"earlierRun\"}\n"
              "{\"method\":\"onPageStart\",\"params\":{\"page\":\"LoadingPage\"}}\n");
    sendToHost("more");
    setHostLogFile("");

    // Looks from the last message to the end of the file, so the check also fails if anything
    // follows it.
    EXPECT_EQ(readWholeFile(path).substr(readWholeFile(path).rfind("{\"method\":\"more")),
              "{\"method\":\"more\"}\n");
    // The two messages are indexed below, so a wrong count has to stop the test here.
    ASSERT_EQ(env.host.size(), 2u);
    EXPECT_EQ(env.host[0], (HostMessage{"onPageStart", {{"page", "LoadingPage"}}}));
    EXPECT_EQ(env.host[1], (HostMessage{"more", {}}));
    EXPECT_TRUE(env.logged(R"(host: {"method":"onPageStart","params":{"page":"LoadingPage"}})"));
}

TEST(HostBridge, UnwritableLogFileIsReportedAndMessagesStillFlow) {
    GameTestEnv env;
    // The parent folders do not exist, and opening a file does not create them, so the open fails.
    // The message must still reach the observer.
    setHostLogFile(env.dataDir + "/no/such/folder/host.log");
    sendToHost("rate");
    setHostLogFile("");
    EXPECT_TRUE(env.logged("cannot open the host log"));
    EXPECT_EQ(env.hostMethods(), std::vector<std::string>{"rate"});
}

}  // namespace
