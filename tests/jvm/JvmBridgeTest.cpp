// The host bridge's Java end in a real JVM, started here through JNI's invocation
// interface with -Xcheck:jni: what the game sends is what Java's listener hears, in
// order, and the bridge leaves no local reference behind on the game's thread (which
// never returns to Java, so a leaked reference would never be freed).
#include <gtest/gtest.h>

#ifdef GAME_NO_JDK

TEST(JvmBridge, NeedsAJdk) {
    GTEST_SKIP() << "built without a JDK (javac, jni.h, libjvm): scripts/install-deps.sh installs openjdk-17-jdk-headless";
}

#else

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "GameStartup.h"
#include "HeadlessSession.h"
#include "HostBridge.h"
#include "HostBridgeJni.h"
#include "engine/Application.h"
#include "engine/Log.h"

// The JVM uses SIGSEGV for its own ends (null checks, safepoints); under AddressSanitizer
// it must be let have them. Its allocations live until the process ends.
extern "C" const char* __asan_default_options() { return "handle_segv=0:allow_user_segv_handler=1"; }
extern "C" const char* __lsan_default_suppressions() { return "leak:libjvm.so\nleak:libjli.so\n"; }

namespace {

// One JVM per process (a JVM cannot be made again once destroyed), on this thread.
JNIEnv* jvm() {
    static JavaVM* vm = nullptr;
    static JNIEnv* env = nullptr;
    if (vm == nullptr) {
        std::string classPath = std::string("-Djava.class.path=") + GAME_JAVA_CLASSES;
        JavaVMOption options[] = {
            {const_cast<char*>(classPath.c_str()), nullptr},
            {const_cast<char*>("-Xcheck:jni"), nullptr},
            {const_cast<char*>("-Xrs"), nullptr},   // the test's own signals stay its own
        };
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = sizeof(options) / sizeof(options[0]);
        args.options = options;
        args.ignoreUnrecognized = JNI_FALSE;
        void* made = nullptr;
        if (JNI_CreateJavaVM(&vm, &made, &args) != JNI_OK) {
            ADD_FAILURE() << "JNI_CreateJavaVM failed";
            return nullptr;
        }
        env = static_cast<JNIEnv*>(made);
    }
    return env;
}

// Everything the JVM writes to standard output and error (its -Xcheck:jni warnings, a
// logged message) while this lives.
class CapturedOutput {
public:
    CapturedOutput() {
        path_ = (std::filesystem::temp_directory_path() / ("jvm-output-" + std::to_string(getpid()))).string();
        std::fflush(stdout);
        std::fflush(stderr);
        int file = ::open(path_.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
        savedOut_ = ::dup(1);
        savedErr_ = ::dup(2);
        ::dup2(file, 1);
        ::dup2(file, 2);
        ::close(file);
    }
    std::string finish() {
        if (savedOut_ >= 0) {
            std::fflush(stdout);
            std::fflush(stderr);
            ::dup2(savedOut_, 1);
            ::dup2(savedErr_, 2);
            ::close(savedOut_);
            ::close(savedErr_);
            savedOut_ = savedErr_ = -1;
            std::ifstream in(path_);
            std::stringstream text;
            text << in.rdbuf();
            text_ = text.str();
            std::filesystem::remove(path_);
        }
        return text_;
    }
    ~CapturedOutput() { finish(); }

private:
    std::string path_, text_;
    int savedOut_ = -1, savedErr_ = -1;
};

struct Message {
    std::string method;
    bool hasParams;
    HostParams params;
    bool operator==(const Message& o) const {
        return method == o.method && hasParams == o.hasParams && params == o.params;
    }
};

std::ostream& operator<<(std::ostream& os, const Message& m) {
    os << m.method;
    if (!m.hasParams) return os << " (none)";
    for (const auto& e : m.params)
        os << " [" << e.first << "]=[" << e.second.substr(0, 40) << (e.second.size() > 40 ? "...]" : "]");
    return os;
}

std::string bytesOf(JNIEnv* env, jbyteArray array) {
    std::string out(static_cast<size_t>(env->GetArrayLength(array)), '\0');
    env->GetByteArrayRegion(array, 0, static_cast<jsize>(out.size()), reinterpret_cast<jbyte*>(&out[0]));
    return out;
}

class JvmBridge : public ::testing::Test {
protected:
    void SetUp() override {
        env = jvm();
        ASSERT_NE(env, nullptr);
        engine::setLogSink([this](const std::string& line) { logLines.push_back(line); });
        recorder = env->FindClass("org/candygame/test/RecordingListener");
        ASSERT_NE(recorder, nullptr);
        callStatic("install");
        ASSERT_TRUE(connectHostBridgeToJava(env->GetJavaVM(&vm) == JNI_OK ? vm : nullptr));
    }
    void TearDown() override {
        disconnectHostBridgeFromJava();
        env->DeleteLocalRef(recorder);
        engine::setLogSink(nullptr);
    }

    void callStatic(const char* name) {
        jmethodID method = env->GetStaticMethodID(recorder, name, "()V");
        ASSERT_NE(method, nullptr);
        env->CallStaticVoidMethod(recorder, method);
        ASSERT_FALSE(env->ExceptionCheck());
    }

    // What the Java listener heard since the last call.
    std::vector<Message> received() {
        std::vector<Message> out;
        jmethodID take = env->GetStaticMethodID(recorder, "take", "()[[B");
        auto rows = static_cast<jobjectArray>(env->CallStaticObjectMethod(recorder, take));
        if (env->ExceptionCheck()) {
            ADD_FAILURE() << "take() threw";
            env->ExceptionClear();
            return out;
        }
        jsize count = env->GetArrayLength(rows);
        auto row = [&](jsize i) {
            auto bytes = static_cast<jbyteArray>(env->GetObjectArrayElement(rows, i));
            std::string text = bytesOf(env, bytes);
            env->DeleteLocalRef(bytes);
            return text;
        };
        for (jsize i = 0; i + 1 < count;) {
            Message m{row(i), false, {}};
            std::string size = row(i + 1);
            i += 2;
            if (size != "none") {
                m.hasParams = true;
                for (int k = 0; k < std::stoi(size) && i + 1 < count; ++k, i += 2) m.params[row(i)] = row(i + 1);
            }
            out.push_back(m);
        }
        env->DeleteLocalRef(rows);
        jmethodID problems = env->GetStaticMethodID(recorder, "problems", "()Ljava/lang/String;");
        auto text = static_cast<jstring>(env->CallStaticObjectMethod(recorder, problems));
        EXPECT_FALSE(env->ExceptionCheck());
        EXPECT_EQ(env->GetStringLength(text), 0) << "the listener was handed something that is not a map of text";
        env->DeleteLocalRef(text);
        return out;
    }

    static void send(const Message& m) {
        if (m.hasParams) sendToHost(m.method, m.params);
        else sendToHost(m.method);
    }

    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    jclass recorder = nullptr;
    std::vector<std::string> logLines;
};

// Every message the game sends, with the parameters it sends them with.
std::vector<Message> everyGameMessage() {
    std::vector<Message> all;
    for (const char* page : {"LoadingPage", "MainPage", "SelectWorldPage", "StagePage", "PlayGamePage",
                             "PausePage", "GoalsPage", "FinishPage", "FailPage"}) {
        all.push_back({"onPageStart", true, {{"page", page}}});
        all.push_back({"onPageEnd", true, {{"page", page}}});
    }
    all.push_back({"showOblimoAds", true, {{"adsType", "1"}}});
    all.push_back({"showOblimoAds", true, {{"adsType", "2"}}});
    for (const char* plain : {"showAdmobAds", "more", "rate", "showRank", "showInterstitialsAds"})
        all.push_back({plain, false, {}});
    all.push_back({"startLevel", true, {{"level", "level-1-1"}}});
    all.push_back({"finishLevel", true, {{"level", "level-4-40"}}});
    all.push_back({"failLevel", true, {{"level", "level-2-17"}}});
    all.push_back({"submitLevel", true, {{"level", "140"}}});
    return all;
}

TEST_F(JvmBridge, EveryGameMessageArrivesAsSentAndInOrder) {
    std::vector<Message> sent = everyGameMessage();
    for (const Message& m : sent) send(m);
    EXPECT_EQ(received(), sent);
}

TEST_F(JvmBridge, TextArrivesUnchangedWhateverItHolds) {
    HostParams many;
    for (int i = 0; i < 300; ++i) many["key" + std::to_string(i)] = std::string(static_cast<size_t>(i % 7), 'x');
    std::vector<Message> sent = {
        {"rate", true, {}},                                       // an empty dictionary is not "none"
        {"m", true, {{"", ""}, {"empty", ""}}},                   // empty key, empty value
        {"\xc3\xa9t\xc3\xa9", true, {{"\xe4\xb8\xad\xe6\x96\x87", "caf\xc3\xa9 \xe2\x82\xac"}}},   // two- and three-byte
        {"m", true, {{"emoji", "\xf0\x9f\x8d\xac\xf0\x9f\x8d\xad"}}},   // outside the first plane: surrogate pairs
        {"m", true, {{"nul", std::string("a\0b", 3)}}},            // NUL inside, which modified UTF-8 cannot carry
        {"m", true, {{"long", std::string(100000, 'z')}}},
        {"m", true, many},                                        // more entries than one local frame holds
        {"", false, {}},
    };
    for (const Message& m : sent) send(m);
    EXPECT_EQ(received(), sent);
}

TEST_F(JvmBridge, BytesThatAreNotUtf8ArriveAsReplacementCharacters) {
    sendToHost("m", {{"k", "a\xff" "b\xc3"}, {"overlong", "\xc0\xaf"}, {"surrogate", "\xed\xa0\x80"}});
    const std::string r = "\xef\xbf\xbd";   // U+FFFD
    std::vector<Message> expected = {
        {"m", true, {{"k", "a" + r + "b" + r}, {"overlong", r + r}, {"surrogate", r + r + r}}}};
    EXPECT_EQ(received(), expected);
}

TEST_F(JvmBridge, AThousandMessagesInARowLeaveNoLocalReference) {
    std::vector<Message> sent;
    for (int i = 0; i < 1000; ++i)
        sent.push_back(i % 3 == 0 ? Message{"showAdmobAds", false, {}}
                                  : Message{"startLevel", true, {{"level", "level-1-" + std::to_string(i)}, {"n", "x"}}});
    CapturedOutput output;
    for (const Message& m : sent) send(m);
    std::string jvmSaid = output.finish();
    EXPECT_EQ(received(), sent);
    EXPECT_EQ(jvmSaid.find("WARNING"), std::string::npos) << jvmSaid.substr(0, 2000);
}

TEST_F(JvmBridge, TheLeakCheckSeesALeak) {
    // The check above relies on -Xcheck:jni noticing more live local references than a
    // frame asked room for; here a frame of 16 is overfilled on purpose.
    CapturedOutput output;
    ASSERT_EQ(env->PushLocalFrame(16), JNI_OK);
    for (int i = 0; i < 64; ++i) javaStringFromUtf8(env, "leaked");
    jclass any = env->FindClass("java/lang/Object");   // a checked call after the overfill
    env->DeleteLocalRef(any);
    env->PopLocalFrame(nullptr);
    std::string jvmSaid = output.finish();
    EXPECT_NE(jvmSaid.find("WARNING"), std::string::npos) << "-Xcheck:jni said nothing: " << jvmSaid;
}

TEST_F(JvmBridge, AListenerThatThrowsLosesOnlyThatMessage) {
    callStatic("installThrowing");
    {
        CapturedOutput output;
        sendToHost("rate");
        EXPECT_NE(output.finish().find("listener refuses rate"), std::string::npos);
    }
    EXPECT_FALSE(env->ExceptionCheck());
    callStatic("install");
    sendToHost("more");
    EXPECT_EQ(received(), (std::vector<Message>{{"more", false, {}}}));
}

TEST_F(JvmBridge, TheDefaultListenerLogsEachMessage) {
    jclass bridge = env->FindClass("org/candygame/HostBridge");
    jmethodID setListener = env->GetStaticMethodID(bridge, "setListener", "(Lorg/candygame/HostBridge$Listener;)V");
    env->CallStaticVoidMethod(bridge, setListener, nullptr);
    ASSERT_FALSE(env->ExceptionCheck());
    CapturedOutput output;
    sendToHost("onPageStart", {{"page", "MainPage"}});
    std::string said = output.finish();
    EXPECT_NE(said.find("onPageStart {page=MainPage}"), std::string::npos) << said;
    env->DeleteLocalRef(bridge);
}

// The phone's safe area as the activity makes it (SafeArea.java, the part of it that needs no
// Android class): per edge the larger of the system bars' and the cutout's inset.
TEST_F(JvmBridge, TheSafeAreaTakesTheLargerInsetOfEachEdge) {
    jclass safeArea = env->FindClass("org/candygame/SafeArea");
    ASSERT_NE(safeArea, nullptr);
    jmethodID combine = env->GetStaticMethodID(safeArea, "combine", "([I[I)[I");
    ASSERT_NE(combine, nullptr);
    auto ints = [&](const std::vector<jint>& values) -> jintArray {
        if (values.empty()) return nullptr;
        jintArray array = env->NewIntArray(jsize(values.size()));
        env->SetIntArrayRegion(array, 0, jsize(values.size()), values.data());
        return array;
    };
    const struct {
        const char* name;
        std::vector<jint> bars, cutout, safe;   // top, right, bottom, left; {} for null
    } rows[] = {
        {"a notch under the status bar", {63, 0, 126, 0}, {110, 0, 0, 0}, {110, 0, 126, 0}},
        {"bars hidden, the cutout stays", {0, 0, 0, 0}, {80, 0, 0, 0}, {80, 0, 0, 0}},
        {"landscape cutout on the side", {0, 0, 66, 0}, {0, 0, 0, 120}, {0, 0, 66, 120}},
        {"no cutout reported", {24, 0, 48, 0}, {}, {24, 0, 48, 0}},
        {"a negative edge counts as none", {-5, 0, 10, 0}, {}, {0, 0, 10, 0}},
        {"a short array", {30, 0}, {}, {30, 0, 0, 0}},
    };
    for (const auto& row : rows) {
        jintArray bars = ints(row.bars), cutout = ints(row.cutout);
        auto safe = static_cast<jintArray>(env->CallStaticObjectMethod(safeArea, combine, bars, cutout));
        ASSERT_FALSE(env->ExceptionCheck()) << row.name;
        ASSERT_EQ(env->GetArrayLength(safe), 4) << row.name;
        std::vector<jint> got(4);
        env->GetIntArrayRegion(safe, 0, 4, got.data());
        EXPECT_EQ(got, row.safe) << row.name;
        env->DeleteLocalRef(safe);
        if (bars) env->DeleteLocalRef(bars);
        if (cutout) env->DeleteLocalRef(cutout);
    }
    env->DeleteLocalRef(safeArea);
}

TEST_F(JvmBridge, AMissingClassLeavesMessagesToTheLog) {
    disconnectHostBridgeFromJava();
    EXPECT_FALSE(connectHostBridgeToJava(vm, "org/candygame/NoSuchBridge"));
    EXPECT_FALSE(env->ExceptionCheck());
    sendToHost("more");
    EXPECT_TRUE(received().empty());
    bool said = false;
    for (const std::string& line : logLines) said |= line.find("NoSuchBridge is missing") != std::string::npos;
    EXPECT_TRUE(said);
}

TEST_F(JvmBridge, TheGameItselfTalksToJava) {
    // From launch through the loading screen to the main menu and into world select.
    harness::HeadlessSession game;
    ASSERT_TRUE(connectHostBridgeToJava(vm));
    gameStartupHook();
    engine::Application::getInstance()->applicationDidFinishLaunching();
    game.tick(8.0);
    game.tapAt(400, 760);
    game.tick(2.0);
    std::vector<Message> expected;
    for (const harness::HostMessage& m : game.host) expected.push_back({m.method, true, m.params});
    std::vector<Message> got = received();
    // The session records "none" as an empty dictionary: compare the rest exactly.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].method, expected[i].method);
        EXPECT_EQ(got[i].params, expected[i].params);
    }
    ASSERT_GE(got.size(), 4u);
    EXPECT_EQ(got.front(), (Message{"onPageStart", true, {{"page", "LoadingPage"}}}));
}

}  // namespace

#endif
