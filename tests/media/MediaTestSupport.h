/*
 * Gives the tests real files, log lines and raw pixels to compare, with cleanup tied to object
 * lifetime. A test writes fixtures into a TempDir, runs engine code on them, then compares
 * strings, LogCapture lines or single pixels. Images are tightly packed RGBA rows from the top
 * down, and makeImage and pixel share that layout, so a probe reads back what a fixture put there.
 * LogCapture changes the global log settings, so its scope decides which lines a test sees.
 */
#pragma once
// Small helpers for the media tests: a temporary folder, captured log lines, PNG
// fixtures and a renderer that records what it is asked to draw.
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RecordingRenderer.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/SdlPlatform.h"
#include "engine/Texture2D.h"

namespace mediatest {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "media-XXXXXX").string();
        // mkdtemp overwrites the X's in place, so it needs a writable, zero-terminated buffer. If
        // it fails, path_ stays empty.
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data())) path_ = buf.data();
    }
    ~TempDir() {
        // With an error code remove_all reports trouble without throwing, which a destructor must
        // not do. An empty path is skipped, as no folder was made.
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Returns void because ASSERT_NE needs it. A failed assert leaves only this helper, and the
// calling test runs on.
inline void writeFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// A file that can't be opened reads as an empty string, just like an empty file.
inline std::string readFile(const std::string& path) {
    std::string out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
}

// Collects log lines while it lives (kept off standard error).
class LogCapture {
public:
    LogCapture() {
        engine::setLogQuiet(true);
        // The sink holds this object's address, so the destructor must clear it before the lines
        // go away.
        engine::setLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    ~LogCapture() {
        engine::setLogSink(nullptr);
        engine::setLogQuiet(false);
    }
    // Counts lines that contain the text; a line holding it twice counts once.
    size_t count(const std::string& part) const {
        size_t n = 0;
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) ++n;
        return n;
    }
    std::vector<std::string> lines;
};

struct Rgba {
    uint8_t r, g, b, a;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};
inline std::ostream& operator<<(std::ostream& os, const Rgba& c) {
    // The casts print numbers; a uint8_t would print as a character.
    return os << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a) << ")";
}
constexpr Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};
constexpr Rgba kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255}, kClear{0, 0, 0, 0};

// An image whose pixel (x, y) (top-left origin) is colour(x, y).
template <class F>
engine::Image makeImage(int w, int h, F colour) {
    engine::Image img;
    img.width = w;
    img.height = h;
    img.rgba.resize(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgba c = colour(x, y);
            // Four bytes a pixel with no row padding: in an image 40 wide, (1, 2) starts at byte
            // (2 * 40 + 1) * 4 = 324.
            uint8_t* p = &img.rgba[(size_t(y) * w + x) * 4];
            p[0] = c.r; p[1] = c.g; p[2] = c.b; p[3] = c.a;
        }
    return img;
}

inline Rgba pixel(const engine::Image& img, int x, int y) {
    // A probe outside the image gives a colour equal to none of the constants above, so a
    // comparison with them fails instead of reading out of bounds.
    if (x < 0 || y < 0 || x >= img.width || y >= img.height) return Rgba{1, 2, 3, 4};
    const uint8_t* p = &img.rgba[(size_t(y) * img.width + x) * 4];
    return Rgba{p[0], p[1], p[2], p[3]};
}

inline void writePng(const std::string& path, const engine::Image& img) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(engine::SdlPlatform::writePng(img, path)) << path;
}

// Remembers every picture drawn; draws nothing.
using RecordingRenderer = harness::RecordingRenderer;

}  // namespace mediatest
