#pragma once
// The one place the game plays sound. Effects obey the stored switch "KEY_MUSIC"
// (1 on, anything else off, default 1); the music does not look at it.
#include <string>

class AudioTools {
public:
    static AudioTools* getInstance();   // made on first use; preloads every sound

    void playBackMusic(const std::string& file);   // nothing if music already plays
    void stopBackMusic();
    // Returns the effect's id, or 0 when the switch is off (nothing played).
    unsigned playerEffectMusic(const std::string& file, int loop);
    void stopEffectMusic(unsigned id);
    void loadAllBackMusic();
    void loadAllEffectMusic();

private:
    AudioTools() = default;
};
