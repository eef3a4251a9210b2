// Sound levels as a player hears them: each file decoded by the game's own mixer. The
// mixer plays several effects at full gain at once, so an effect loud enough to clip
// when four overlap, one much louder than the others, or a menu loop that stops, jumps
// or restarts after a few seconds are all faults a player hears.
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "HeadlessPlatform.h"
#include "engine/SdlMixerAudioDevice.h"
#include "engine/FileUtils.h"

namespace {

constexpr int kRate = 44100;

// The mixer's chunk of a file, as mono samples in [-1, 1].
std::vector<double> decode(const char* rel) {
    std::vector<double> out;
    Mix_Chunk* chunk = Mix_LoadWAV((std::string(GAME_RESOURCES_DIR) + "/" + rel).c_str());
    if (!chunk) return out;
    int format = 0, channels = 0;
    Mix_QuerySpec(nullptr, reinterpret_cast<Uint16*>(&format), &channels);
    const auto* s = reinterpret_cast<const int16_t*>(chunk->abuf);
    const size_t frames = chunk->alen / (2 * channels);
    out.resize(frames);
    for (size_t i = 0; i < frames; ++i) {
        double sum = 0;
        for (int c = 0; c < channels; ++c) sum += s[i * channels + c];
        out[i] = sum / channels / 32768.0;
    }
    Mix_FreeChunk(chunk);
    return out;
}

double dB(double x) { return 20 * std::log10(std::max(x, 1e-12)); }

double peak(const std::vector<double>& x) {
    double p = 0;
    for (double v : x) p = std::max(p, std::fabs(v));
    return p;
}

double rms(const std::vector<double>& x, size_t from, size_t count) {
    double sum = 0;
    for (size_t i = from; i < from + count; ++i) sum += x[i] * x[i];
    return std::sqrt(sum / double(count));
}

// The RMS of the loudest 100 ms, or of the whole sound when it is shorter.
double loudness(const std::vector<double>& x) {
    const size_t window = kRate / 10;
    if (x.size() <= window) return rms(x, 0, x.size());
    double best = 0, sum = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        sum += x[i] * x[i];
        if (i >= window) sum -= x[i - window] * x[i - window];
        if (i + 1 >= window) best = std::max(best, sum);
    }
    return std::sqrt(best / double(window));
}

class SoundLevels : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(mediatest::headlessRenderer(), nullptr);
        mixer_.reset(engine::SdlMixerAudioDevice::open());
        ASSERT_NE(mixer_, nullptr) << "the mixer must open on SDL's dummy driver";
    }
    std::unique_ptr<engine::SdlMixerAudioDevice> mixer_;
};

const char* const kEffects[] = {"music/click.mp3", "music/clear.mp3", "music/lightning.mp3",
                                "music/win.mp3",   "music/fail.mp3",  "music/praise.mp3"};

TEST_F(SoundLevels, EffectsShareOneLoudnessAndFourOverTheMusicCannotClip) {
    std::vector<double> levels, peaks;
    for (const char* rel : kEffects) {
        std::vector<double> x = decode(rel);
        ASSERT_FALSE(x.empty()) << rel << " does not decode";
        levels.push_back(dB(loudness(x)));
        peaks.push_back(peak(x));
    }
    // the four loudest peaks and the music's stay under full scale, whatever their phases
    std::sort(peaks.rbegin(), peaks.rend());
    const double musicPeak = peak(decode("music/bg_music.mp3"));
    EXPECT_LE(peaks[0] + peaks[1] + peaks[2] + peaks[3] + musicPeak, 1.0)
        << "loudest effect peak " << dB(peaks[0]) << " dBFS, music peak " << dB(musicPeak) << " dBFS";
    auto [quiet, loud] = std::minmax_element(levels.begin(), levels.end());
    EXPECT_LE(*loud - *quiet, 2.0) << "loudest effect " << kEffects[loud - levels.begin()] << " "
                                   << *loud << " dBFS, quietest " << kEffects[quiet - levels.begin()] << " "
                                   << *quiet << " dBFS";
}

TEST_F(SoundLevels, MenuMusicLoopsWithoutAGapOrAJump) {
    std::vector<double> x = decode("music/bg_music.mp3");
    ASSERT_FALSE(x.empty());
    EXPECT_GE(x.size(), size_t(60 * kRate)) << "a loop this short tires the ear";
    // no silence and no fade on either side of the loop point
    const size_t edge = kRate / 2;
    const double end = dB(rms(x, x.size() - edge, edge)), start = dB(rms(x, 0, edge)),
                 whole = dB(rms(x, 0, x.size()));
    EXPECT_GT(end, whole - 12) << "the loop fades out or ends in silence";
    EXPECT_GT(start, whole - 12) << "the loop fades in or starts with silence";
    EXPECT_NEAR(end, start, 4.0) << "the level jumps at the loop point";
    // the wrap from the last sample to the first is no bigger a step than the music makes
    double biggest = 0;
    for (size_t i = 1; i < x.size(); ++i) biggest = std::max(biggest, std::fabs(x[i] - x[i - 1]));
    EXPECT_LE(std::fabs(x.front() - x.back()), biggest) << "a click at the loop point";
}

}  // namespace
