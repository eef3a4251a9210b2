// Sound levels as a player hears them: each file decoded by the game's own mixer. The
// mixer plays several effects at full gain at once, so an effect loud enough to clip
// when four overlap, one much louder than the others, or a menu loop that stops, jumps
// or restarts after a few seconds are all faults a player hears.
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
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

// One biquad section, direct form I.
std::vector<double> biquad(const std::vector<double>& x, const double b[3], const double a[2]) {
    std::vector<double> y(x.size());
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        const double out = b[0] * x[i] + b[1] * x1 + b[2] * x2 - a[0] * y1 - a[1] * y2;
        x2 = x1;
        x1 = x[i];
        y2 = y1;
        y1 = out;
        y[i] = out;
    }
    return y;
}

// How loud a sound is heard, in LUFS: the broadcast measure's ear weighting (a 4 dB
// shelf over the highs, a high-pass under 40 Hz) and the mean square of the loudest
// 400 ms, or of the whole sound when it is shorter.
double perceived(const std::vector<double>& x) {
    const double pi = 3.14159265358979323846;
    double k = std::tan(pi * 1681.974450955533 / kRate);
    const double vh = std::pow(10.0, 3.999843853973347 / 20.0), vb = std::pow(vh, 0.4996667741545416);
    double q = 0.7071752369554196, a0 = 1 + k / q + k * k;
    const double shelfB[3] = {(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0};
    const double shelfA[2] = {2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
    k = std::tan(pi * 38.13547087602444 / kRate);
    q = 0.5003270373238773;
    a0 = 1 + k / q + k * k;
    const double highB[3] = {1, -2, 1};
    const double highA[2] = {2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
    const std::vector<double> y = biquad(biquad(x, shelfB, shelfA), highB, highA);
    const size_t window = std::min(y.size(), size_t(kRate * 4 / 10));
    double best = 0, sum = 0;
    for (size_t i = 0; i < y.size(); ++i) {
        sum += y[i] * y[i];
        if (i >= window) sum -= y[i - window] * y[i - window];
        if (i + 1 >= window) best = std::max(best, sum);
    }
    return -0.691 + 10 * std::log10(std::max(best / double(window), 1e-24));
}

const char* const kEffects[] = {"music/click.mp3",  "music/clear.mp3",   "music/lightning.mp3", "music/win.mp3",
                                "music/fail.mp3",   "music/praise.mp3",  "music/clear2.mp3",    "music/clear5.mp3",
                                "music/swap.mp3",   "music/swap_back.mp3", "music/land.mp3",    "music/collect.mp3",
                                "music/cake.mp3",   "music/sweep.mp3",   "music/star.mp3"};

TEST_F(SoundLevels, EffectsKeepTheirHierarchyAndFourOverTheMusicCannotClip) {
    std::map<std::string, double> levels;
    std::vector<double> peaks;
    for (const char* rel : kEffects) {
        std::vector<double> x = decode(rel);
        ASSERT_FALSE(x.empty()) << rel << " does not decode";
        levels[rel] = perceived(x);
        peaks.push_back(peak(x));
        EXPECT_LE(dB(peak(x)), -14.5) << rel;
    }
    // the four loudest peaks and the music's stay under full scale, whatever their phases
    std::sort(peaks.rbegin(), peaks.rend());
    const double musicPeak = peak(decode("music/bg_music.mp3"));
    EXPECT_LE(peaks[0] + peaks[1] + peaks[2] + peaks[3] + musicPeak, 1.0)
        << "loudest effect peak " << dB(peaks[0]) << " dBFS, music peak " << dB(musicPeak) << " dBFS";
    // what happens all the time sits under a plain clear; the line of five and the win
    // stand clearly over it, and a blast is no quieter than the clear it comes with
    struct Order {
        const char *louder, *quieter;
        double gap;
    };
    for (const Order& o : {Order{"music/win.mp3", "music/clear.mp3", 3.0}, Order{"music/sweep.mp3", "music/clear.mp3", 3.0},
                           Order{"music/lightning.mp3", "music/clear.mp3", 0.5},
                           Order{"music/clear.mp3", "music/swap.mp3", 1.5}, Order{"music/clear.mp3", "music/land.mp3", 2.5}}) {
        EXPECT_GE(levels[o.louder] - levels[o.quieter], o.gap)
            << o.louder << " " << levels[o.louder] << " LUFS, " << o.quieter << " " << levels[o.quieter] << " LUFS";
    }
    // a cascade's clears climb in pitch, not in level
    EXPECT_NEAR(levels["music/clear5.mp3"], levels["music/clear.mp3"], 1.0);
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
