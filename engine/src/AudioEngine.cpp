/*
 * Plays music and sound effects by asset name through a replaceable device. A request first goes
 * to the observer, then the name is resolved to a full path, and the device gets that path; so the
 * observer also hears of requests that fail. Effects get ids of their own, kept in two maps that
 * must stay in step: id to handle and file, and handle to id. The device lives apart from the
 * engine instance, so destroying the instance leaves the device in place.
 */
#include "engine/AudioEngine.h"

#include <set>
#include <unordered_set>

#include "ResolvedPaths.h"
#include "engine/AssetSource.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine {

namespace {

// Plays nothing. Files still have to exist, so a wrong name shows up in a silent run too.
class SilentAudioDevice : public AudioDevice {
public:
    bool loadMusic(const std::string& fullPath) override { return exists(fullPath); }
    bool playMusic(const std::string& fullPath, bool loop) override {
        // No time passes here, so even music without loop counts as playing until it is stopped or
        // another file fails to play.
        playing_ = exists(fullPath);
        return playing_;
    }
    void stopMusic(bool release) override { playing_ = false; }
    bool loadEffect(const std::string& fullPath) override { return exists(fullPath); }
    int playEffect(const std::string& fullPath, bool loop, float pitch, float pan, float gain) override {
        if (!exists(fullPath)) return -1;
        // A fresh handle per sound, as a mixer with unlimited channels would give.
        next_ = next_ == 1 << 30 ? 0 : next_ + 1;
        return next_;
    }
    void stopEffect(int handle) override {}
    void stopAllEffects() override {}
    bool isMusicPlaying() const override { return playing_; }

private:
    // A sound is asked for on every clear: once found, it is not looked for again.
    bool exists(const std::string& path) {
        // Hits alone are remembered. A file that was missing is looked for again, so it is found
        // once it appears.
        if (found_.count(path)) return true;
        if (!FileUtils::getInstance()->getAssetSource()->exists(path)) return false;
        found_.insert(path);
        return true;
    }
    std::unordered_set<std::string> found_;
    bool playing_ = false;
    int next_ = -1;
};

// The holder is allocated once and never deleted, so it stays usable while other static objects
// are being destroyed.
std::unique_ptr<AudioDevice>& device() {
    static auto* d = new std::unique_ptr<AudioDevice>(new SilentAudioDevice());
    return *d;
}

AudioEngine*& sharedInstance() {
    static AudioEngine* instance = nullptr;
    return instance;
}

}  // namespace

AudioEngine* AudioEngine::getInstance() {
    if (!sharedInstance()) sharedInstance() = new AudioEngine();
    return sharedInstance();
}

void AudioEngine::destroyInstance() {
    delete sharedInstance();
    sharedInstance() = nullptr;
}

// The id counter is not reset, so an id from the old device does not soon name a sound of the new
// one; stopping it finds nothing.
void AudioEngine::setDevice(std::unique_ptr<AudioDevice> d) {
    if (AudioEngine* engine = sharedInstance()) {
        // Sounds of the old device cannot be stopped through the new one.
        engine->forgetAll();
        engine->musicPlaying_ = false;
        engine->musicFile_.clear();
    }
    // Null selects the silent device, so the other methods can call through device() without a
    // check.
    device() = d ? std::move(d) : createSilentDevice();
}

std::unique_ptr<AudioDevice> AudioEngine::createSilentDevice() {
    return std::unique_ptr<AudioDevice>(new SilentAudioDevice());
}

AudioEngine::AudioEngine() = default;

AudioEngine::~AudioEngine() {
    if (musicPlaying_) device()->stopMusic(true);
    for (auto& e : effects_) device()->stopEffect(e.second.handle);
}

void AudioEngine::setObserver(std::function<void(const std::string&, const std::string&)> observer) {
    observer_ = std::move(observer);
}

void AudioEngine::notify(const char* what, const std::string& file) {
    if (observer_) observer_(what, file);
}

std::string AudioEngine::resolve(const char* what, const std::string& file) const {
    static detail::ResolvedPaths* paths = new detail::ResolvedPaths();   // main thread only
    std::string full = paths->resolve(file);
    if (full.empty()) logWarning("AudioEngine: %s: sound \"%s\" not found on the asset path", what, file.c_str());
    return full;
}

void AudioEngine::preloadBackgroundMusic(const std::string& file) {
    notify("preloadMusic", file);
    std::string full = resolve("preload music", file);
    if (!full.empty() && !device()->loadMusic(full))
        logWarning("AudioEngine: music \"%s\" cannot be loaded", full.c_str());
}

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    notify("playMusic", file);
    std::string full = resolve("play music", file);
    // A name that does not resolve leaves the music already playing, and its state, as they were.
    if (full.empty()) return;
    if (!device()->playMusic(full, loop)) {
        logWarning("AudioEngine: music \"%s\" cannot be played", full.c_str());
        musicPlaying_ = false;
        return;
    }
    musicFile_ = file;
    musicPlaying_ = true;
}

void AudioEngine::stopBackgroundMusic(bool releaseData) {
    // Told before the name is cleared, so the observer learns which file stops; the name is empty
    // if none was playing.
    notify("stopMusic", musicFile_);
    device()->stopMusic(releaseData);
    musicPlaying_ = false;
    musicFile_.clear();
}

// Both are asked: a track without loop can end in the device without musicPlaying_ being told.
bool AudioEngine::isBackgroundMusicPlaying() const { return musicPlaying_ && device()->isMusicPlaying(); }

void AudioEngine::preloadEffect(const std::string& file) {
    notify("preloadEffect", file);
    std::string full = resolve("preload effect", file);
    if (!full.empty() && !device()->loadEffect(full))
        logWarning("AudioEngine: effect \"%s\" cannot be loaded", full.c_str());
}

unsigned AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    notify("playEffect", file);
    std::string full = resolve("play effect", file);
    if (full.empty()) return 0;
    int handle = device()->playEffect(full, loop, pitch, pan, gain);
    if (handle < 0) {
        logWarning("AudioEngine: effect \"%s\" could not be played (no free channel or undecodable)", full.c_str());
        return 0;
    }
    // A channel that is reused no longer plays the older sound: forget that id, so
    // stopping it cannot cut the new one.
    auto reused = idOfHandle_.find(handle);
    if (reused != idOfHandle_.end()) forget(effects_.find(reused->second));
    // Ids of sounds long over are forgotten; a mixer has far fewer channels than this.
    constexpr size_t kMaxTrackedEffects = 256;
    while (effects_.size() >= kMaxTrackedEffects) forget(effects_.begin());
    // At most 255 entries are left here, the lowest ids having gone first. Forgetting does not
    // stop a sound on the device; its id just no longer reaches it.
    unsigned id = nextId_++;
    if (nextId_ == 0) nextId_ = 1;  // 0 means "nothing played"
    auto old = effects_.find(id);   // an id from before the counter wrapped
    if (old != effects_.end()) forget(old);
    effects_[id] = Effect{handle, file};
    // Example: id 7 holds handle 3 and the device returns 3 again for id 9. Id 7 was forgotten
    // above, so handle 3 now leads to 9 and stopEffect(7) does nothing.
    idOfHandle_[handle] = id;
    return id;
}

// An unknown or forgotten id, 0 included, is still reported to the observer, with an empty file
// name, but does not reach the device.
void AudioEngine::stopEffect(unsigned id) {
    auto it = effects_.find(id);
    notify("stopEffect", it == effects_.end() ? std::string() : it->second.file);
    if (it == effects_.end()) return;
    device()->stopEffect(it->second.handle);
    forget(it);
}

void AudioEngine::stopAllEffects() {
    notify("stopAllEffects", "");
    device()->stopAllEffects();
    forgetAll();
}

void AudioEngine::forget(std::map<unsigned, Effect>::iterator it) {
    if (it == effects_.end()) return;
    auto byHandle = idOfHandle_.find(it->second.handle);
    // The handle entry goes only if it still names this id, so a newer sound on the same handle
    // keeps its entry.
    if (byHandle != idOfHandle_.end() && byHandle->second == it->first) idOfHandle_.erase(byHandle);
    effects_.erase(it);
}

void AudioEngine::forgetAll() {
    effects_.clear();
    idOfHandle_.clear();
}

}  // namespace engine
