/*
 * Checks the sound helper through the calls it makes to the audio engine, which the test
 * environment records in audioCalls as pairs of call name and path. The fixture writes placeholder
 * sound files into a temporary folder and hands that folder to the environment as extra resources.
 * Each test then drives the shared AudioTools instance and counts or compares the recorded calls.
 * Because that list keeps growing, tests clear it before the step they want to measure.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "AudioTools.h"
#include "FileHelper.h"
#include "support/GameTestEnv.h"

namespace {

// Sound files of our own, so the test does not depend on the game's recordings.
class AudioToolsTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so folder_ must stay declared before env: the
    // environment's options need the finished path.
    AudioToolsTest() : folder_(makeFolder()), env(options(folder_)) {}
    ~AudioToolsTest() override {
        std::error_code ignored;
        // The overload taking an error code reports a failed removal there instead of throwing,
        // which would end the process from inside a destructor.
        std::filesystem::remove_all(folder_, ignored);
    }

    size_t count(const std::string& what) const {
        return std::count_if(env.audioCalls.begin(), env.audioCalls.end(),
                             [&](const auto& call) { return call.first == what; });
    }

    static std::string makeFolder() {
        // mkdtemp replaces the X's in place, so the pattern has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/sounds-XXXXXX";
        std::string folder = mkdtemp(pattern);
        std::filesystem::create_directories(folder + "/music");
        for (const char* name : {"bg_music", "click", "clear", "lightning", "win", "fail"})
            std::ofstream(folder + "/music/" + name + ".mp3") << "sound";
        return folder;
    }
    static GameTestEnv::Options options(const std::string& folder) {
        GameTestEnv::Options o;
        o.extraResources = folder;
        return o;
    }

    std::string folder_;
    GameTestEnv env;
};

TEST_F(AudioToolsTest, EffectsPlayOnlyWhileTheSwitchIsOne) {
    struct Case {
        const char* name;
        bool stored;
        int value;
        bool plays;
    };
    // A missing value counts as on, and a stored value must equal 1 exactly: 2 and -1 stay silent
    // although both are non-zero. In the noValue row the 0 is a filler, since stored is false and
    // nothing is saved.
    const Case cases[] = {{"noValue", false, 0, true}, {"on", true, 1, true},  {"off", true, 0, false},
                          {"two", true, 2, false},     {"minus", true, -1, false}};
    AudioTools* audio = AudioTools::getInstance();
    for (const Case& c : cases) {
        env.restartStore();   // forget the previous row's switch
        if (c.stored) FileHelper::saveDataToSD("KEY_MUSIC", c.value);
        // Cleared after the store is set up, so the counts below belong to this row alone.
        env.audioCalls.clear();
        unsigned id = audio->playerEffectMusic("music/click.mp3", 0);
        if (c.plays) {
            EXPECT_GT(id, 0u) << c.name;
            EXPECT_EQ(count("playEffect"), 1u) << c.name;
        } else {
            EXPECT_EQ(id, 0u) << c.name;
            EXPECT_EQ(count("playEffect"), 0u) << c.name;
        }
    }
}

// With the switch stored as 0 the music still starts, unlike the effects. The list is not cleared
// along the way, so the counts add up: the repeated call leaves it at 1, and starting again after
// a stop brings it to 2.
TEST_F(AudioToolsTest, MusicIgnoresTheSwitchAndIsNotRestarted) {
    FileHelper::saveDataToSD("KEY_MUSIC", 0);
    AudioTools* audio = AudioTools::getInstance();
    audio->playBackMusic("music/bg_music.mp3");
    audio->playBackMusic("music/bg_music.mp3");   // a second menu visit
    EXPECT_EQ(count("playMusic"), 1u);
    EXPECT_TRUE(engine::AudioEngine::getInstance()->isBackgroundMusicPlaying());

    audio->stopBackMusic();
    EXPECT_FALSE(engine::AudioEngine::getInstance()->isBackgroundMusicPlaying());
    audio->playBackMusic("music/bg_music.mp3");
    EXPECT_EQ(count("playMusic"), 2u);
}

TEST_F(AudioToolsTest, PreloadsEveryEffectInOrder) {
    AudioTools* audio = AudioTools::getInstance();
    env.audioCalls.clear();
    audio->loadAllEffectMusic();
    audio->loadAllBackMusic();
    using Call = std::pair<std::string, std::string>;
    // Comparing whole vectors fails on a missing, extra or reordered call alike. A new effect
    // added to the preloading has to be added here at the same position; the music comes last
    // because loadAllBackMusic is called second.
    EXPECT_EQ(env.audioCalls, (std::vector<Call>{{"preloadEffect", "music/clear.mp3"},
                                                 {"preloadEffect", "music/click.mp3"},
                                                 {"preloadEffect", "music/lightning.mp3"},
                                                 {"preloadEffect", "music/win.mp3"},
                                                 {"preloadEffect", "music/fail.mp3"},
                                                 {"preloadEffect", "music/praise.mp3"},
                                                 {"preloadEffect", "music/clear2.mp3"},
                                                 {"preloadEffect", "music/clear3.mp3"},
                                                 {"preloadEffect", "music/clear4.mp3"},
                                                 {"preloadEffect", "music/clear5.mp3"},
                                                 {"preloadEffect", "music/swap.mp3"},
                                                 {"preloadEffect", "music/swap_back.mp3"},
                                                 {"preloadEffect", "music/land.mp3"},
                                                 {"preloadEffect", "music/collect.mp3"},
                                                 {"preloadEffect", "music/cake.mp3"},
                                                 {"preloadEffect", "music/sweep.mp3"},
                                                 {"preloadEffect", "music/star.mp3"},
                                                 {"preloadMusic", "music/bg_music.mp3"}}));
}

TEST_F(AudioToolsTest, StopsTheEffectItStarted) {
    AudioTools* audio = AudioTools::getInstance();
    unsigned id = audio->playerEffectMusic("music/win.mp3", 1);
    // An id of 0 means that no effect was started, so there would be nothing to stop and the rest
    // of the test would prove nothing.
    ASSERT_GT(id, 0u);
    env.audioCalls.clear();
    audio->stopEffectMusic(id);
    EXPECT_EQ(count("stopEffect"), 1u);
}

}  // namespace
