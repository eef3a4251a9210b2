/*
 * Plays music and effects through SDL_mixer from bytes read by the engine's asset source. Both
 * kinds are decoded on first use and cached by path, so loading ahead and playing share one
 * lookup. Music uses SDL_mixer's single music stream, with its path kept in `current_`, while an
 * effect's handle is its mixer channel. open() has to succeed before an object exists, and the
 * destructor closes the mixer again.
 */
#include "engine/SdlMixerAudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine {

namespace {

// The sound's bytes through the asset source; false with one log line.
bool readSound(const char* kind, const std::string& path, std::string& bytes) {
    if (!FileUtils::getInstance()->getAssetSource()->read(path, bytes)) {
        logWarning("Audio: cannot read %s \"%s\"", kind, path.c_str());
        return false;
    }
    // SDL's memory stream takes its length as an int, so a larger size would not survive the cast
    // in the callers.
    if (bytes.size() > size_t(INT_MAX)) {
        logWarning("Audio: %s \"%s\" is too large (%zu bytes)", kind, path.c_str(), bytes.size());
        return false;
    }
    return true;
}

}  // namespace

SdlMixerAudioDevice* SdlMixerAudioDevice::open() {
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logWarning("Audio: no sound device (%s); playing silently", SDL_GetError());
        return nullptr;
    }
    // A missing mp3 decoder is only warned about: other formats can still play, so the device is
    // opened anyway.
    if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0)
        logWarning("Audio: this SDL_mixer has no mp3 decoder (%s); mp3 sounds will not play", Mix_GetError());
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        logWarning("Audio: cannot open the mixer (%s); playing silently", Mix_GetError());
        Mix_Quit();
        return nullptr;
    }
    Mix_AllocateChannels(kChannels);
    return new SdlMixerAudioDevice();
}

SdlMixerAudioDevice::~SdlMixerAudioDevice() {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    // Playback was halted above, so nothing still uses these; they are freed while the mixer is
    // open, because closing comes last.
    for (auto& m : music_) Mix_FreeMusic(m.second.music);
    for (auto& c : chunks_) Mix_FreeChunk(c.second);
    Mix_CloseAudio();
    Mix_Quit();
}

// Music is decoded while it plays, so its bytes must live as long as the Mix_Music that reads
// them. A failure is not cached, and the next call tries the file again.
Mix_Music* SdlMixerAudioDevice::music(const std::string& path) {
    auto it = music_.find(path);
    if (it != music_.end()) return it->second.music;
    auto bytes = std::make_unique<std::string>();
    if (!readSound("music", path, *bytes)) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), int(bytes->size()));
    Mix_Music* m = rw ? Mix_LoadMUS_RW(rw, 1) : nullptr;
    if (!m) {
        logWarning("Audio: cannot decode music \"%s\": %s", path.c_str(), Mix_GetError());
        return nullptr;
    }
    // Moving the unique_ptr leaves the string itself where it is, so the stream's pointer into it
    // stays valid.
    music_[path] = Music{m, std::move(bytes)};
    return m;
}

Mix_Chunk* SdlMixerAudioDevice::chunk(const std::string& path) {
    auto it = chunks_.find(path);
    if (it != chunks_.end()) return it->second;
    std::string bytes;
    if (!readSound("effect", path, bytes)) return nullptr;
    // Effects are decoded whole here, so their bytes are not kept.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    Mix_Chunk* c = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!c) {
        logWarning("Audio: cannot decode effect \"%s\": %s", path.c_str(), Mix_GetError());
        return nullptr;
    }
    chunks_[path] = c;
    return c;
}

bool SdlMixerAudioDevice::loadMusic(const std::string& fullPath) { return music(fullPath) != nullptr; }

bool SdlMixerAudioDevice::playMusic(const std::string& fullPath, bool loop) {
    Mix_Music* m = music(fullPath);
    if (!m) return false;
    // For music the number counts plays, so 1 is once; for a channel it counts extra repeats, so
    // there 0 is once. -1 repeats without end in both.
    if (Mix_PlayMusic(m, loop ? -1 : 1) != 0) {
        logWarning("Audio: cannot play music \"%s\": %s", fullPath.c_str(), Mix_GetError());
        return false;
    }
    current_ = fullPath;
    return true;
}

void SdlMixerAudioDevice::stopMusic(bool release) {
    Mix_HaltMusic();
    if (release && !current_.empty()) {
        auto it = music_.find(current_);
        if (it != music_.end()) {
            // The music goes before its map entry, since erasing the entry also frees the bytes it
            // reads from.
            Mix_FreeMusic(it->second.music);
            music_.erase(it);
        }
    }
    current_.clear();
}

bool SdlMixerAudioDevice::loadEffect(const std::string& fullPath) { return chunk(fullPath) != nullptr; }

int SdlMixerAudioDevice::playEffect(const std::string& fullPath, bool loop, float pitch, float pan, float gain) {
    // SDL_mixer has no pitch control; sounds play at their own pitch.
    Mix_Chunk* c = chunk(fullPath);
    if (!c) return -1;
    int channel = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    if (channel < 0) {
        // Every channel is busy (a long cascade): the sound that has played longest makes
        // room, since the newest one is what the player just did.
        const int oldest = Mix_GroupOldest(-1);
        if (oldest < 0) return -1;
        Mix_HaltChannel(oldest);
        channel = Mix_PlayChannel(oldest, c, loop ? -1 : 0);
        if (channel < 0) return -1;
    }
    // A gain that is not a number or is infinite counts as full volume; 0.5 becomes 64 of the
    // mixer's 128.
    float g = std::isfinite(gain) ? std::clamp(gain, 0.f, 1.f) : 1.f;
    Mix_Volume(channel, int(std::lround(g * MIX_MAX_VOLUME)));
    // pan -1 (left) .. 1 (right); the centre keeps both sides at full volume.
    float p = std::isfinite(pan) ? std::clamp(pan, -1.f, 1.f) : 0.f;
    // Panning only lowers the far side: pan 0.5 gives left 255 * 0.5, rounded to 128, and right
    // stays at 255.
    Uint8 left = Uint8(std::lround(255.f * std::min(1.f, 1.f - p)));
    Uint8 right = Uint8(std::lround(255.f * std::min(1.f, 1.f + p)));
    Mix_SetPanning(channel, left, right);
    return channel;
}

void SdlMixerAudioDevice::stopEffect(int handle) {
    // The check also stops the -1 of a failed playEffect(), which the mixer would take as every
    // channel.
    if (handle >= 0 && handle < kChannels) Mix_HaltChannel(handle);
}

void SdlMixerAudioDevice::stopAllEffects() { Mix_HaltChannel(-1); }

bool SdlMixerAudioDevice::isMusicPlaying() const { return Mix_PlayingMusic() != 0; }

}  // namespace engine
