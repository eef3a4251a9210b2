// Pictures that cannot be decoded, or that declare more pixels than any screen draws:
// refused with one log line, before the decoder allocates anything, on the main thread
// and on the loading thread alike; the sprite that wanted one is simply not made.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/SdlPlatform.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

namespace {

// Works bit by bit without a table, in the reflected form that PNG chunk checksums use, so
// declaring() can store the result in a PNG directly.
uint32_t crc32(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    // The bytes are taken as unsigned: a negative char would be sign-extended and flip the upper
    // bits of crc too.
    for (unsigned char c : bytes) {
        crc ^= c;
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is mixed in only for a set bit, with no branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Overwrites four bytes in place, highest first, and never grows the string, so at + 4 must lie
// within it. 30000 is 0x7530 and is stored as 00 00 75 30.
void putBe32(std::string& bytes, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) bytes[at + size_t(k)] = char((v >> (24 - 8 * k)) & 0xFF);
}

// The process's peak resident memory so far, in kilobytes.
long peakKilobytes() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // A high-water mark that does not fall when memory is freed, so the difference of two readings
    // shows only growth beyond the earlier peak.
    return usage.ru_maxrss;
}

// Binary mode and a stream copy keep zero bytes and line ends as they are; a file that cannot be
// opened gives an empty string.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A sound 4 x 3 PNG, written by the engine's own encoder.
std::string goodPng(const std::string& folder) {
    engine::Image image;
    image.width = 4;
    image.height = 3;
    image.rgba.assign(4 * 3 * 4, 0x80);
    const std::string path = folder + "/good.png";
    EXPECT_TRUE(engine::SdlPlatform::writePng(image, path));
    return fileBytes(path);
}

// The PNG with its header's width and height replaced, its checksum made right again, so
// only the declared size is wrong: a decoder that trusted it would allocate all of it.
std::string declaring(std::string png, uint32_t width, uint32_t height) {
    putBe32(png, 16, width);
    putBe32(png, 20, height);
    // Must come after both sizes are in place. The 8-byte signature and 4-byte length precede the
    // chunk type at 12; the checksum covers that type and 13 data bytes, 17 in all, and is stored
    // at 29. The input therefore needs at least 33 bytes.
    putBe32(png, 29, crc32(png.substr(12, 17)));
    return png;
}

// Builds 41 bytes: start marker, JFIF segment, frame header and end marker, with no tables or scan
// data. The pieces holding zero bytes are given explicit lengths, since a plain literal would stop
// at the first zero.
std::string jpegDeclaring(unsigned width, unsigned height) {
    std::string j = "\xFF\xD8\xFF\xE0";
    j += std::string("\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 16);
    j += std::string("\xFF\xC0\x00\x11\x08", 5);
    // The frame header puts height before width, each as two bytes with the high one first, so
    // 65535 is the largest side it can declare.
    j += char(height >> 8);
    j += char(height & 0xFF);
    j += char(width >> 8);
    j += char(width & 0xFF);
    j += std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
    return j + "\xFF\xD9";
}

// One damaged file. The name becomes the test's suffix, so it must be unique and made of letters
// and digits. The maker is a plain function pointer, so its lambda cannot capture; it gets the
// bytes of a good PNG and may ignore them.
struct BadImage {
    const char* name;
    std::string (*make)(const std::string& goodPng);
};

class BadImageTest : public ::testing::TestWithParam<BadImage> {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/robust-images-XXXXXX";
        folder = mkdtemp(pattern);
        engine::FileUtils::getInstance()->setSearchPaths({folder});
        engine::setLogQuiet(true);
        engine::setLogSink([this](const std::string& line) { log.push_back(line); });
        const std::string bytes = GetParam().make(goodPng(folder));
        std::ofstream(folder + "/bad.png", std::ios::binary) << bytes;
        // Drops whatever was logged while the files were prepared, so the test counts only the
        // lines that loading causes.
        log.clear();
    }
    void TearDown() override {
        // The sink holds a pointer to this fixture and must be gone before the fixture is
        // destroyed.
        engine::setLogSink(nullptr);
        engine::setLogQuiet(false);
        engine::AutoreleasePool::instance().drain();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string folder;
    std::vector<std::string> log;
};

TEST_P(BadImageTest, IsRefusedWithOneLineOnEitherThreadAndNoSpriteIsMade) {
    engine::TextureCache cache;
    const long peakBefore = peakKilobytes();
    EXPECT_EQ(cache.addImage("bad.png"), nullptr);
    // The limit is 200 MB. A 16000 x 16000 picture at four bytes a pixel would need about 1 GB, so
    // an allocation actually filled to that size shows up here.
    EXPECT_LT(peakKilobytes() - peakBefore, 200 * 1024) << "the decoder allocated what the header claimed";
    // Asserted rather than expected, because the next line indexes the first entry.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("bad.png"), std::string::npos) << log[0];

    // A non-null marker that is never dereferenced: loaded ends up null only if the callback
    // really ran and was handed null.
    engine::Texture2D* loaded = reinterpret_cast<engine::Texture2D*>(1);
    cache.addImageAsync("bad.png", [&](engine::Texture2D* t) { loaded = t; });
    cache.processAsyncCompletions(true);
    EXPECT_EQ(loaded, nullptr);
    EXPECT_EQ(cache.textureCount(), 0u);

    EXPECT_EQ(engine::Sprite::create("bad.png"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadImageTest,
    ::testing::Values(
        BadImage{"Empty", [](const std::string&) { return std::string(); }},
        BadImage{"SignatureOnly", [](const std::string& png) { return png.substr(0, 8); }},
        BadImage{"CutInTheHeader", [](const std::string& png) { return png.substr(0, 20); }},
        BadImage{"CutInThePixels", [](const std::string& png) { return png.substr(0, png.size() / 2); }},
        BadImage{"HeaderChecksumWrong",
                 [](const std::string& png) {
                     std::string s = png;
                     // Byte 29 is the first of the header's stored checksum; the header fields
                     // themselves stay right.
                     s[29] = char(s[29] ^ 0x5A);
                     return s;
                 }},
        BadImage{"PixelsDamaged",
                 [](const std::string& png) {
                     std::string s = png;
                     // The header chunk ends at 33 and the next chunk's length and type take 8
                     // bytes, so the damage starts in that chunk's data. It stops before the
                     // 12-byte end chunk, leaving the file's outline intact.
                     for (size_t i = 41; i < s.size() - 12; ++i) s[i] = char(s[i] ^ 0xFF);
                     return s;
                 }},
        BadImage{"DeclaresZeroWidth", [](const std::string& png) { return declaring(png, 0, 3); }},
        // 30000 x 30000 would be 3.6 GB of pixels, and past 2 GB the decoder's row
        // arithmetic overflows and writes outside the picture.
        BadImage{"DeclaresABillionPixels", [](const std::string& png) { return declaring(png, 30000, 30000); }},
        BadImage{"DeclaresMoreThanAnyScreenDraws", [](const std::string& png) { return declaring(png, 16000, 16000); }},
        BadImage{"DeclaresASideTooLong", [](const std::string& png) { return declaring(png, 20000, 4); }},
        BadImage{"DeclaresNegativeSize", [](const std::string& png) { return declaring(png, 0x80000000u, 0xFFFFFFFFu); }},
        BadImage{"JpegWithoutFrame", [](const std::string&) { return std::string("\xFF\xD8\xFF\xD9", 4); }},
        BadImage{"JpegDeclaringHuge", [](const std::string&) { return jpegDeclaring(65535, 65535); }},
        BadImage{"JpegCutAfterItsFrameHeader", [](const std::string&) { return jpegDeclaring(64, 64).substr(0, 33); }},
        BadImage{"Gif", [](const std::string&) { return std::string("GIF89a\x04\x00\x03\x00\x00\x00\x00;", 13); }},
        BadImage{"Bmp", [](const std::string&) { return std::string("BM\x46\x00\x00\x00\x00\x00\x00\x00\x36\x00", 12); }},
        BadImage{"Text", [](const std::string&) { return std::string("<svg>not a picture</svg>"); }},
        BadImage{"Garbage",
                 [](const std::string&) {
                     std::string s;
                     // Repeatable junk: the multiplier is odd, so every 256 steps run through all
                     // byte values once, starting 00, EF, DE.
                     for (int i = 0; i < 4096; ++i) s += char((i * 7919) & 0xFF);
                     return s;
                 }}),
    [](const ::testing::TestParamInfo<BadImage>& info) { return std::string(info.param.name); });

// The counterpart to the refusals: the same encoder's output, left undamaged, must load, so a
// loader that refused everything would fail here.
TEST(SoundImage, StillLoadsAtItsSize) {
    char pattern[] = "/tmp/robust-images-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    engine::FileUtils::getInstance()->setSearchPaths({folder});
    std::ofstream(folder + "/good.png", std::ios::binary) << goodPng(folder);
    engine::TextureCache cache;
    engine::Texture2D* texture = cache.addImage("good.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 4);
    EXPECT_EQ(texture->getPixelsHigh(), 3);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace
