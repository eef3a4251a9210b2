// Audio: the real mixer on SDL's silent driver, and the silent device, both give ids
// for sounds that exist and 0 with one log line for those that do not.
#include "HeadlessPlatform.h"
#include "engine/SdlMixerAudioDevice.h"
#include "engine/AudioEngine.h"
#include "engine/FileUtils.h"
#include "support/MemoryAssets.h"

using engine::AudioEngine;
using mediatest::LogCapture;

namespace {

// Runs each test twice: the parameter is true for the silent device and false for the mixer. The
// tests hold both to the same promises, apart from decoding.
class AudioTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ASSERT_NE(mediatest::headlessRenderer(), nullptr);
        engine::FileUtils::getInstance()->setSearchPaths({GAME_RESOURCES_DIR});
        // The old engine goes before the device is changed, so each test gets a new one that has
        // not played anything.
        AudioEngine::destroyInstance();
        AudioEngine::setDevice(nullptr);  // closes whatever was open
        // For the silent runs nothing is installed, so after setDevice(nullptr) the engine makes
        // do with its silent device.
        if (!GetParam()) {
            engine::SdlMixerAudioDevice* mixer = engine::SdlMixerAudioDevice::open();
            ASSERT_NE(mixer, nullptr) << "the mixer must open on SDL's dummy driver";
            // open gives a plain pointer; from here on the engine side owns the device.
            AudioEngine::setDevice(std::unique_ptr<engine::AudioDevice>(mixer));
        }
    }
    void TearDown() override {
        AudioEngine::destroyInstance();
    }
};

TEST_P(AudioTest, EffectsOverlapWithTheirOwnIdsAndMissingFilesGiveZero) {
    AudioEngine* audio = AudioEngine::getInstance();
    std::vector<std::pair<std::string, std::string>> calls;
    // Holds a reference to calls, a local of this test, so the list must outlive the calls made
    // below.
    audio->setObserver([&](const std::string& what, const std::string& file) { calls.push_back({what, file}); });
    for (const char* f : {"music/clear.mp3", "music/click.mp3", "music/lightning.mp3", "music/win.mp3", "music/fail.mp3"})
        audio->preloadEffect(f);

    std::vector<unsigned> ids;
    // Even turns play clear and odd ones click, so each file is started three times. Repeats of
    // one file must get different ids too.
    for (int i = 0; i < 6; ++i) ids.push_back(audio->playEffect(i % 2 ? "music/click.mp3" : "music/clear.mp3"));
    for (unsigned id : ids) EXPECT_GT(id, 0u);
    // unique only notices equal neighbours, so the ids are sorted first; it returns the end when
    // there was nothing to drop.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end()) << "every sound gets its own id";
    // A loop does not end by itself, so its id is the handle for stopping it alone.
    unsigned looping = audio->playEffect("music/lightning.mp3", true, 1.f, -0.5f, 0.5f);
    EXPECT_GT(looping, 0u);
    audio->stopEffect(looping);
    audio->stopEffect(12345);  // unknown ids are ignored

    // Listening starts here, so the count covers just the two failed sounds below.
    LogCapture log;
    EXPECT_EQ(audio->playEffect("music/none.mp3"), 0u);
    // A name that climbs out of the asset folder is answered like a missing file: 0 and one line.
    EXPECT_EQ(audio->playEffect("../Resources/music/click.mp3"), 0u);
    EXPECT_EQ(log.count("AudioEngine"), 2u);
    EXPECT_EQ(calls.front(), (std::pair<std::string, std::string>{"preloadEffect", "music/clear.mp3"}));
    // The observer hears of a call even when it fails, with the name exactly as it was asked for.
    EXPECT_EQ(calls.back(), (std::pair<std::string, std::string>{"playEffect", "../Resources/music/click.mp3"}));
    audio->stopAllEffects();
}

TEST_P(AudioTest, MusicPlaysUntilStoppedAndAMissingTrackDoesNotPlay) {
    AudioEngine* audio = AudioEngine::getInstance();
    audio->preloadBackgroundMusic("music/bg_music.mp3");
    // Preloading makes the track ready but must not start it.
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->playBackgroundMusic("music/bg_music.mp3", true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(audio->currentBackgroundMusic(), "music/bg_music.mp3");
    audio->stopBackgroundMusic(true);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());

    LogCapture log;
    // The earlier track has been stopped by now, so if anything counts as playing afterwards it
    // could only be this one.
    audio->playBackgroundMusic("music/missing.mp3", true);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(log.lines.size(), 1u);
}

// A cascade can ask for more sounds at once than the mixer has channels: the newest still
// plays (the one that has played longest makes room), with a fresh id and no error line.
TEST_P(AudioTest, MoreSoundsThanChannelsStillPlayTheNewest) {
    AudioEngine* audio = AudioEngine::getInstance();
    audio->preloadEffect("music/win.mp3");
    LogCapture log;
    std::vector<unsigned> ids;
    // Three times as many as there are channels, with no pause between them, so the mixer has to
    // take channels back.
    for (int i = 0; i < 3 * engine::SdlMixerAudioDevice::kChannels; ++i) ids.push_back(audio->playEffect("music/win.mp3"));
    for (unsigned id : ids) EXPECT_GT(id, 0u);
    EXPECT_EQ(log.count("AudioEngine"), 0u);
    // A channel is used again but an id is not: if ids were merely channel numbers, this many
    // sounds would have to share some.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end());
    audio->stopAllEffects();
}

// Sounds come through the asset source like every other asset: these exist only in memory.
TEST_P(AudioTest, SoundsAreReadThroughTheAssetSource) {
    // Read straight from disk before the memory assets are set up, so the bytes are real sounds
    // while the names used below exist only in memory.
    const std::string track = mediatest::readFile(std::string(GAME_RESOURCES_DIR) + "/music/bg_music.mp3");
    const std::string effect = mediatest::readFile(std::string(GAME_RESOURCES_DIR) + "/music/click.mp3");
    ASSERT_FALSE(track.empty());
    ASSERT_FALSE(effect.empty());
    enginetest::ScopedAssets assets({{"sounds/track.mp3", track}, {"sounds/tap.mp3", effect},
                                     {"sounds/noise.mp3", "not a sound at all"}});
    AudioEngine* audio = AudioEngine::getInstance();
    audio->playBackgroundMusic("sounds/track.mp3", true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_GT(audio->playEffect("sounds/tap.mp3"), 0u);
    // The source sees names with its own mem/ folder in front. This shows that the bytes were
    // asked for there and not fetched by the device from disk.
    EXPECT_TRUE(assets.source->asked("mem/sounds/track.mp3"));
    EXPECT_TRUE(assets.source->asked("mem/sounds/tap.mp3"));
    // Only the mixer is expected to look inside the file. The asset exists, so the 0 here comes
    // from decoding and not from a missing file.
    if (!GetParam()) {
        LogCapture log;
        EXPECT_EQ(audio->playEffect("sounds/noise.mp3"), 0u) << "the mixer cannot decode it";
        EXPECT_EQ(log.count("cannot decode effect"), 1u);
    }
    audio->stopBackgroundMusic(true);
    audio->stopAllEffects();
}

// The parameter is turned into a name, so a failure says which device it happened on.
INSTANTIATE_TEST_SUITE_P(Devices, AudioTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Silent" : "MixerOnDummyDriver";
                         });

}  // namespace
