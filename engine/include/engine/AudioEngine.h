#pragma once
// One looping background track and overlapping sound effects. Files are found along
// the asset search path. Headless runs use the same code on a silent output device.
#include <functional>
#include <map>
#include <unordered_map>
#include <memory>
#include <string>

namespace engine {

class AudioDevice;

class AudioEngine {
public:
    static AudioEngine* getInstance();
    static void destroyInstance();
    // Uses `device` (owned) for output; the platform sets it before the game starts.
    // nullptr puts the silent device back.
    static void setDevice(std::unique_ptr<AudioDevice> device);
    // A device that plays nothing but accepts every file that exists (tests, no sound card).
    static std::unique_ptr<AudioDevice> createSilentDevice();

    void preloadBackgroundMusic(const std::string& file);
    void playBackgroundMusic(const std::string& file, bool loop);
    void stopBackgroundMusic(bool releaseData);
    bool isBackgroundMusicPlaying() const;
    const std::string& currentBackgroundMusic() const { return musicFile_; }

    void preloadEffect(const std::string& file);
    // Returns an id above 0 for the sound, or 0 when it could not be played.
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.f,
                        float pan = 0.f, float gain = 1.f);
    void stopEffect(unsigned id);
    void stopAllEffects();

    // Hears every call ("preloadMusic", "playMusic", "stopMusic", "preloadEffect",
    // "playEffect", "stopEffect") with its file; for tests and the automation log.
    void setObserver(std::function<void(const std::string& what, const std::string& file)> observer);

    AudioEngine();
    ~AudioEngine();

private:
    void notify(const char* what, const std::string& file);
    std::string resolve(const char* what, const std::string& file) const;
    struct Effect { int handle; std::string file; };
    std::map<unsigned, Effect> effects_;   // ids still playing (as far as we know)
    std::unordered_map<int, unsigned> idOfHandle_;   // the same, by the device's handle
    void forget(std::map<unsigned, Effect>::iterator it);
    void forgetAll();
    std::function<void(const std::string&, const std::string&)> observer_;
    std::string musicFile_;
    bool musicPlaying_ = false;
    unsigned nextId_ = 1;
};

// The output side: the backend's mixer, or a silent one. Sounds are named by the full
// paths FileUtils gives; a device reads their bytes through FileUtils' asset source.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual bool loadMusic(const std::string& fullPath) = 0;
    virtual bool playMusic(const std::string& fullPath, bool loop) = 0;
    virtual void stopMusic(bool release) = 0;
    virtual bool loadEffect(const std::string& fullPath) = 0;
    // Returns a device channel handle (>= 0) or -1.
    virtual int playEffect(const std::string& fullPath, bool loop, float pitch, float pan, float gain) = 0;
    virtual void stopEffect(int handle) = 0;
    virtual void stopAllEffects() = 0;
    // Whether the music is still audible (a track that is not looping ends by itself).
    virtual bool isMusicPlaying() const { return true; }
};

}  // namespace engine
