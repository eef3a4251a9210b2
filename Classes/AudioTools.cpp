#include "AudioTools.h"

#include "FileHelper.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"

namespace {
const char* const kMusicSwitchKey = "KEY_MUSIC";   // 1 on, anything else off
const char* const kBackgroundMusic = "music/bg_music.mp3";
// Preloaded in this order.
const char* const kEffects[] = {"music/clear.mp3", "music/click.mp3", "music/lightning.mp3",
                                "music/win.mp3", "music/fail.mp3", "music/praise.mp3",
                                // a cascade's clear, a step higher each pass
                                "music/clear2.mp3", "music/clear3.mp3", "music/clear4.mp3", "music/clear5.mp3",
                                "music/swap.mp3", "music/swap_back.mp3", "music/land.mp3", "music/collect.mp3",
                                "music/cake.mp3", "music/sweep.mp3", "music/star.mp3"};
}  // namespace

AudioTools* AudioTools::getInstance() {
    static AudioTools* instance = nullptr;
    if (instance == nullptr) {
        // Lives until the process ends, like the sounds it keeps loaded.
        instance = new AudioTools();
        instance->loadAllBackMusic();
        instance->loadAllEffectMusic();
    }
    return instance;
}

void AudioTools::playBackMusic(const std::string& file) {
    auto* audio = engine::AudioEngine::getInstance();
    // A second menu visit must not restart the track from the beginning.
    if (audio->isBackgroundMusicPlaying()) return;
    audio->playBackgroundMusic(file, true);
}

void AudioTools::stopBackMusic() {
    engine::AudioEngine::getInstance()->stopBackgroundMusic(true);
}

unsigned AudioTools::playerEffectMusic(const std::string& file, int loop) {
    // A run that draws no pictures (the bot's games) has nobody to hear them either.
    if (engine::Director::getInstance()->arePicturesSkipped()) return 0;
    if (FileHelper::getIntDataFromSD(kMusicSwitchKey, 1) != 1) return 0;
    return engine::AudioEngine::getInstance()->playEffect(file, loop != 0, 1.0f, 0.0f, 1.0f);
}

void AudioTools::stopEffectMusic(unsigned id) {
    engine::AudioEngine::getInstance()->stopEffect(id);
}

void AudioTools::loadAllBackMusic() {
    engine::AudioEngine::getInstance()->preloadBackgroundMusic(kBackgroundMusic);
}

void AudioTools::loadAllEffectMusic() {
    auto* audio = engine::AudioEngine::getInstance();
    for (const char* effect : kEffects) audio->preloadEffect(effect);
}
