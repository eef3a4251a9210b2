#pragma once
// Sound through SDL_mixer: one music stream and 32 effect channels. The bytes come from
// FileUtils' asset source and are decoded from memory; decoded data is cached by path,
// so preloading makes the first play instant.
#include <map>
#include <memory>
#include <string>

#include "engine/AudioEngine.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine {

class SdlMixerAudioDevice : public AudioDevice {
public:
    static constexpr int kChannels = 32;
    // Opens the mixer (44.1 kHz stereo); nullptr with one log line when it cannot.
    static SdlMixerAudioDevice* open();
    ~SdlMixerAudioDevice() override;   // frees every sound and closes the mixer

    bool loadMusic(const std::string& fullPath) override;
    bool playMusic(const std::string& fullPath, bool loop) override;
    void stopMusic(bool release) override;
    bool loadEffect(const std::string& fullPath) override;
    int playEffect(const std::string& fullPath, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(int handle) override;
    void stopAllEffects() override;
    bool isMusicPlaying() const override;

private:
    SdlMixerAudioDevice() = default;
    Mix_Music* music(const std::string& path);
    Mix_Chunk* chunk(const std::string& path);
    // SDL_mixer streams music from its bytes while it plays: they live as long as it.
    struct Music {
        Mix_Music* music;
        std::unique_ptr<std::string> bytes;
    };
    std::map<std::string, Music> music_;
    std::map<std::string, Mix_Chunk*> chunks_;
    std::string current_;
};

}  // namespace engine
