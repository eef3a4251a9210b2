#include <gtest/gtest.h>

#include <fstream>

#include "HostBridge.h"
#include "Utf8.h"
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

// The one decoder both ends of the host bridge read text with (the JSON line and the Java
// string): each edge of each sequence length, and each way a sequence is not UTF-8.
TEST(Utf8, DecodesEachValidSequenceAndRefusesTheRest) {
    const struct {
        const char* bytes;
        uint32_t code;
        size_t length;   // 0: not UTF-8
    } rows[] = {
        {"A", 0x41, 1},
        {"\x7f", 0x7F, 1},
        {"\xc2\x80", 0x80, 2},
        {"\xdf\xbf", 0x7FF, 2},
        {"\xe0\xa0\x80", 0x800, 3},
        {"\xed\x9f\xbf", 0xD7FF, 3},
        {"\xee\x80\x80", 0xE000, 3},
        {"\xef\xbf\xbf", 0xFFFF, 3},
        {"\xf0\x90\x80\x80", 0x10000, 4},
        {"\xf4\x8f\xbf\xbf", 0x10FFFF, 4},
        {"\x80", 0, 0},                 // a continuation byte alone
        {"\xc0\x80", 0, 0},             // overlong NUL
        {"\xc1\xbf", 0, 0},             // overlong
        {"\xe0\x9f\xbf", 0, 0},         // overlong three-byte form
        {"\xf0\x8f\xbf\xbf", 0, 0},     // overlong four-byte form
        {"\xed\xa0\x80", 0, 0},         // a surrogate
        {"\xf4\x90\x80\x80", 0, 0},     // past U+10FFFF
        {"\xf5\x80\x80\x80", 0, 0},
        {"\xe2\x82", 0, 0},             // cut short
        {"\xe2\x28\xa1", 0, 0},         // a second byte that does not continue
        {"\xff", 0, 0},
    };
    for (const auto& row : rows) {
        const std::string text = row.bytes;
        size_t length = 99;
        const uint32_t code = decodeUtf8(text, 0, length);
        EXPECT_EQ(length, row.length) << testing::PrintToString(text);
        if (row.length != 0) {
            EXPECT_EQ(code, row.code) << testing::PrintToString(text);
        }
    }
    // A sequence in the middle of a text, and one cut short by the text's end.
    size_t length = 0;
    EXPECT_EQ(decodeUtf8("a\xc3\xa9" "b", 1, length), 0xE9u);
    EXPECT_EQ(length, 2u);
    decodeUtf8("ab\xc3", 2, length);
    EXPECT_EQ(length, 0u);
}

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
