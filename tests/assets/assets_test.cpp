// Every asset the game names must exist at its path with the size the layout relies on:
// images (PNG/JPEG header sizes), atlas frames (by name, inside their atlas image),
// bitmap fonts (page image, the characters the screens print) and sounds (mp3 frames,
// short effects, a music loop of the right length). Reads files directly, no engine.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kRoot = GAME_RESOURCES_DIR;

std::string readFile(const std::string& rel) {
    std::ifstream in(kRoot + "/" + rel, std::ios::binary);
    if (!in) return {};
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Size {
    int w = 0, h = 0;
};

uint32_t be32(const std::string& s, size_t at) {
    return (uint32_t(uint8_t(s[at])) << 24) | (uint32_t(uint8_t(s[at + 1])) << 16) |
           (uint32_t(uint8_t(s[at + 2])) << 8) | uint32_t(uint8_t(s[at + 3]));
}

uint16_t be16(const std::string& s, size_t at) {
    return uint16_t((uint8_t(s[at]) << 8) | uint8_t(s[at + 1]));
}

// Width and height from a PNG's IHDR or a JPEG's start-of-frame; {0,0} when neither.
Size imageSize(const std::string& data) {
    static const std::string kPngMagic("\x89PNG\r\n\x1a\n", 8);
    if (data.size() >= 24 && data.compare(0, 8, kPngMagic) == 0 && data.compare(12, 4, "IHDR") == 0)
        return {int(be32(data, 16)), int(be32(data, 20))};
    if (data.size() > 4 && uint8_t(data[0]) == 0xFF && uint8_t(data[1]) == 0xD8) {
        size_t at = 2;
        while (at + 9 < data.size() && uint8_t(data[at]) == 0xFF) {
            uint8_t marker = uint8_t(data[at + 1]);
            uint16_t len = be16(data, at + 2);
            bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
            if (sof) return {int(be16(data, at + 7)), int(be16(data, at + 5))};
            at += 2 + len;
        }
    }
    return {};
}

// ---- images ------------------------------------------------------------------------------
struct ImageCase {
    const char* path;
    int minW, maxW, minH, maxH;  // exact sizes repeat the number
};

void PrintTo(const ImageCase& c, std::ostream* os) { *os << c.path; }

constexpr int kCell = 91;  // every candy, cake, blank and cell image: the board is 8 x 9 of them

// One row per image the game loads by file name. Sizes: exact where the layout depends on
// them, a range where only the look does.
const ImageCase kImages[] = {
    // backgrounds fill the 800 x 1280 design area
    {"loading/bg.png", 800, 800, 1280, 1280},
    {"main/bg.jpg", 800, 800, 1280, 1280},
    {"stage/bg.png", 800, 800, 1280, 1280},
    {"game/bg.jpg", 800, 800, 1280, 1280},
    {"gameresult/pause_mask.png", 800, 800, 1280, 1280},
    // loading screen: the logo stands at y 400 and carries the animated frames
    {"loading/company_logo.png", 300, 600, 100, 260},
    // main menu
    {"main/logo.png", 400, 700, 200, 400},
    {"main/play.png", 200, 360, 100, 200},
    {"main/rate.png", 120, 200, 120, 200},
    {"main/more.png", 120, 200, 120, 200},
    {"main/rank.png", 120, 200, 120, 200},
    {"main/music1.png", 80, 160, 80, 160},
    {"main/music2.png", 80, 160, 80, 160},
    {"main/motion1.png", 80, 160, 80, 160},
    {"main/motion2.png", 80, 160, 80, 160},
    // world select: pictures in an 800 x 800 panel about 326 apart
    {"stage/previous.png", 100, 240, 60, 160},
    {"stage/world1_1.png", 300, 360, 240, 360},
    {"stage/world2_1.png", 300, 360, 240, 360},
    {"stage/world2_2.png", 300, 360, 240, 360},
    {"stage/world3_1.png", 300, 360, 240, 360},
    {"stage/world3_2.png", 300, 360, 240, 360},
    {"stage/world4_1.png", 300, 360, 240, 360},
    {"stage/world4_2.png", 300, 360, 240, 360},
    {"stage/star_1.png", 30, 80, 30, 80},
    {"stage/star_2.png", 30, 80, 30, 80},
    // level list: items stand at the list's left edge, so they span its 800 width
    {"stage/lock_bg.png", 800, 800, 130, 170},
    {"stage/unlock_bg.png", 800, 800, 130, 170},
    {"stage/new_level.png", 40, 120, 24, 80},
    // play screen: the top bar's bottom edge stays above the board top at y 1011
    {"game/top_bg.png", 800, 800, 200, 268},
    {"game/score_bg.png", 150, 300, 60, 130},
    {"game/step_bg.png", 150, 300, 60, 140},
    {"game/target_bg.png", 240, 320, 200, 268},
    {"game/level_title.png", 60, 120, 30, 60},
    {"game/pause.png", 70, 140, 70, 140},
    {"game/select.png", kCell, kCell, kCell, kCell},
    {"game/goal_tick.png", 30, 60, 30, 60},   // in a goal icon's count place
    // cells and goal icons
    {"grid/grid_1.png", kCell, kCell, kCell, kCell},
    {"grid/grid_2.png", kCell, kCell, kCell, kCell},
    {"grid/grid2.png", kCell, kCell, kCell, kCell},
    {"grid/grid3.png", kCell, kCell, kCell, kCell},
    {"grid/grid4.png", kCell, kCell, kCell, kCell},
    {"grid/blank.png", kCell, kCell, kCell, kCell},
    {"grid/donuts.png", kCell, kCell, kCell, kCell},
    {"grid/collect_map2.png", kCell, kCell, kCell, kCell},
    {"grid/collect_map3.png", kCell, kCell, kCell, kCell},
    {"grid/collect_map4.png", kCell, kCell, kCell, kCell},
    {"grid/collect_key.png", kCell, kCell, kCell, kCell},
    // pause overlay, goals and result pages, rate dialog: unscaled panels fit the 590-wide phone
    {"gameresult/pause_bg.png", 400, 590, 400, 700},
    {"gameresult/menu1.png", 120, 200, 120, 200},
    {"gameresult/menu2.png", 120, 200, 120, 200},
    {"gameresult/retry1.png", 120, 200, 120, 200},
    {"gameresult/retry2.png", 120, 200, 120, 200},
    {"gameresult/resume1.png", 120, 200, 120, 200},
    {"gameresult/resume2.png", 120, 200, 120, 200},
    {"gameresult/resume3.png", 120, 200, 120, 200},
    {"gameresult/goals_bg.png", 400, 590, 600, 820},
    {"gameresult/goals_rule_point.png", 16, 48, 16, 48},
    {"gameresult/goals_rule1_title.png", 150, 300, 20, 50},
    {"gameresult/goals_rule2_title.png", 150, 300, 20, 50},
    {"gameresult/fail_bg.png", 400, 590, 600, 820},
    {"gameresult/fail_forbid.png", 120, 260, 120, 260},
    {"gameresult/rule_point.png", 16, 48, 16, 48},
    {"gameresult/rule1_title.png", 150, 300, 20, 50},
    {"gameresult/rule2_title.png", 150, 300, 20, 50},
    {"gameresult/success_bg.png", 400, 590, 600, 820},
    {"gameresult/level_title.png", 60, 140, 30, 70},
    {"gameresult/star_panel.png", 300, 480, 180, 300},
    {"gameresult/rate_thumbs.png", 80, 160, 70, 140},
    {"gameresult/star1.png", 80, 140, 80, 140},
    {"gameresult/star2.png", 80, 140, 80, 140},
    {"gameresult/bestscore_title.png", 60, 160, 30, 70},
    {"gameresult/rate_dialog.png", 400, 590, 400, 700},
    {"gameresult/rate_close.png", 50, 120, 50, 120},
    {"gameresult/rate_btn.png", 160, 320, 70, 140},
};

class ImageAsset : public testing::TestWithParam<ImageCase> {};

TEST_P(ImageAsset, ExistsWithTheSizeTheLayoutUses) {
    const ImageCase& c = GetParam();
    std::string data = readFile(c.path);
    ASSERT_FALSE(data.empty()) << "missing " << c.path;
    Size s = imageSize(data);
    ASSERT_GT(s.w, 0) << c.path << " is neither a PNG nor a JPEG";
    EXPECT_GE(s.w, c.minW) << c.path;
    EXPECT_LE(s.w, c.maxW) << c.path;
    EXPECT_GE(s.h, c.minH) << c.path;
    EXPECT_LE(s.h, c.maxH) << c.path;
    std::string ext = std::string(c.path).substr(std::string(c.path).size() - 3);
    bool isPng = data.compare(1, 3, "PNG") == 0;
    EXPECT_EQ(isPng, ext == "png") << c.path << " content does not match its extension";
}

INSTANTIATE_TEST_SUITE_P(Images, ImageAsset, testing::ValuesIn(kImages));

// ---- board outline -------------------------------------------------------------------------
// The outline rules place a band just outside every open side. Pieces join without gaps
// exactly when: a joint-free side is a whole cell, every joint takes the inner corner
// piece's length from the side, and an outer corner piece is band plus one joint.
TEST(OutlinePieces, JoinEndToEndAroundAnyBoard) {
    auto size = [](const std::string& name) { return imageSize(readFile("grid/" + name + ".png")); };
    Size inner = size("inner-top-left");
    ASSERT_GT(inner.w, 0);
    EXPECT_EQ(inner.w, inner.h);
    for (const char* n : {"inner-top-right", "inner-bottom-right", "inner-bottom-left"}) {
        EXPECT_EQ(size(n).w, inner.w) << n;
        EXPECT_EQ(size(n).h, inner.h) << n;
    }
    int t = size("outer-line3").h;
    ASSERT_GT(t, 0);
    EXPECT_LE(t, inner.w) << "the inner corner must cover the band where two sides meet";
    struct Line {
        const char* name;
        int length;
    };
    const Line horizontal[] = {{"outer-line1", kCell - 2 * inner.w}, {"outer-line2", kCell - inner.w},
                               {"outer-line3", kCell}};
    const Line vertical[] = {{"outer-line4", kCell - 2 * inner.w}, {"outer-line5", kCell - inner.w},
                             {"outer-line6", kCell}};
    for (const Line& l : horizontal) {
        EXPECT_EQ(size(l.name).w, l.length) << l.name;
        EXPECT_EQ(size(l.name).h, t) << l.name;
    }
    for (const Line& l : vertical) {
        EXPECT_EQ(size(l.name).h, l.length) << l.name;
        EXPECT_EQ(size(l.name).w, t) << l.name;
    }
    for (const char* n : {"outer-top-left", "outer-top-right", "outer-bottom-right", "outer-bottom-left"}) {
        EXPECT_EQ(size(n).w, t + inner.w) << n;
        EXPECT_EQ(size(n).h, t + inner.w) << n;
    }
}

// ---- atlases -------------------------------------------------------------------------------
struct Frame {
    int x = 0, y = 0, w = 0, h = 0;
};

struct Atlas {
    std::map<std::string, Frame> frames;
    std::string texture;
    Size declared;
};

Atlas parsePlist(const std::string& text) {
    Atlas a;
    std::regex frameRe(R"(<key>([^<]+)</key>\s*<dict>\s*<key>frame</key>\s*<string>\{\{(\d+),(\d+)\},\{(\d+),(\d+)\}\}</string>)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), frameRe); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        a.frames[m[1]] = {std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5])};
    }
    std::smatch m;
    if (std::regex_search(text, m, std::regex(R"(<key>textureFileName</key>\s*<string>([^<]+)</string>)")))
        a.texture = m[1];
    if (std::regex_search(text, m, std::regex(R"(<key>size</key>\s*<string>\{(\d+),(\d+)\}</string>)")))
        a.declared = {std::stoi(m[1]), std::stoi(m[2])};
    return a;
}

struct AtlasCase {
    const char* plist;
    const char* image;     // the image the loading screen loads for it
    const char* pattern;   // printf pattern of the frame names
    int first, last;
    int minW, maxW, minH, maxH;  // every frame's size
};

void PrintTo(const AtlasCase& c, std::ostream* os) { *os << c.plist << " " << c.pattern; }

const AtlasCase kAtlases[] = {
    {"game/candy.plist", "game/candy.png", "candy%d.png", 1, 6, kCell, kCell, kCell, kCell},
    {"game/candy.plist", "game/candy.png", "candy%d_key.png", 1, 6, kCell, kCell, kCell, kCell},
    {"game/candy.plist", "game/candy.png", "cake%d.png", 1, 3, kCell, kCell, kCell, kCell},
    // the pop is centred on a 91 cell and may spill over it
    {"game/candy_effect.plist", "game/candy_effect.png", "candy_effect%d.png", 1, 12, kCell, 200, kCell, 200},
    // the bolt runs down the 819 column unrotated and across the 728 row rotated
    {"game/lightning_effect.plist", "game/lightning_effect.png", "lightning_effect%d.png", 1, 7, 60, 100, 819,
     1000},
    {"loading/logo_beam.plist", "loading/logo_beam.png", "logo_beam%d.png", 1, 14, 100, 600, 60, 300},
    {"loading/logo_tovel_action.plist", "loading/logo_tovel_action.png", "logo_tovel_action%d.png", 1, 3, 40, 160,
     40, 160},
};

class AtlasAsset : public testing::TestWithParam<AtlasCase> {};

TEST_P(AtlasAsset, HoldsEveryFrameTheGameAsksFor) {
    const AtlasCase& c = GetParam();
    std::string text = readFile(c.plist);
    ASSERT_FALSE(text.empty()) << "missing " << c.plist;
    Atlas atlas = parsePlist(text);
    std::string dir = std::string(c.plist).substr(0, std::string(c.plist).rfind('/') + 1);
    EXPECT_EQ(dir + atlas.texture, c.image) << "the plist must name the image beside it";
    Size tex = imageSize(readFile(c.image));
    ASSERT_GT(tex.w, 0) << "missing atlas image " << c.image;
    EXPECT_EQ(tex.w, atlas.declared.w);
    EXPECT_EQ(tex.h, atlas.declared.h);
    for (int i = c.first; i <= c.last; ++i) {
        char name[64];
        snprintf(name, sizeof name, c.pattern, i);
        auto it = atlas.frames.find(name);
        ASSERT_NE(it, atlas.frames.end()) << c.plist << " has no frame " << name;
        const Frame& f = it->second;
        EXPECT_GE(f.w, c.minW) << name;
        EXPECT_LE(f.w, c.maxW) << name;
        EXPECT_GE(f.h, c.minH) << name;
        EXPECT_LE(f.h, c.maxH) << name;
        EXPECT_LE(f.x + f.w, tex.w) << name << " runs off the atlas";
        EXPECT_LE(f.y + f.h, tex.h) << name << " runs off the atlas";
    }
}

INSTANTIATE_TEST_SUITE_P(Atlases, AtlasAsset, testing::ValuesIn(kAtlases));

// The logo's animations are drawn centred on it (beam) and standing on its top edge
// (figure); the beam frames must cover the logo.
TEST(LogoAnimation, BeamCoversTheLogo) {
    Size logo = imageSize(readFile("loading/company_logo.png"));
    Atlas beam = parsePlist(readFile("loading/logo_beam.plist"));
    ASSERT_TRUE(beam.frames.count("logo_beam1.png"));
    EXPECT_EQ(beam.frames["logo_beam1.png"].w, logo.w);
    EXPECT_EQ(beam.frames["logo_beam1.png"].h, logo.h);
}

// ---- bitmap fonts ------------------------------------------------------------------------
struct FontCase {
    const char* path;
    const char* mustHave;  // every character the screens print with it
    int minLine, maxLine;  // line height in design units
};

void PrintTo(const FontCase& c, std::ostream* os) { *os << c.path; }

const FontCase kFonts[] = {
    {"game/step_num.fnt", "0123456789-/ ", 40, 80},
    {"game/order_num.fnt", "0123456789-/ ", 20, 44},
    {"game/level_num.fnt", "0123456789-/ ", 28, 60},
    {"stage/star_num.fnt", "0123456789-/ ", 24, 54},
    {"stage/levellock_num.fnt", "0123456789-/ ", 36, 80},
    {"stage/levelunlock_num.fnt", "0123456789-/ ", 36, 80},
    {"gameresult/score_num.fnt", "0123456789-/ ", 36, 70},
    {"gameresult/bestscore_num.fnt", "0123456789-/ ", 28, 60},
    {"game/popup_num.fnt", "+0123456789", 28, 60},
    // praise words and tips: every letter, and the marks they use
    {"game/praise.fnt", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz !'.,:-", 70, 130},
    {"gameresult/tip.fnt", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz !'.,:-0123456789", 28, 60},
};

std::map<std::string, std::string> fields(const std::string& line) {
    std::map<std::string, std::string> out;
    std::regex kv(R"((\w+)=(\"[^\"]*\"|\S+))");
    for (auto it = std::sregex_iterator(line.begin(), line.end(), kv); it != std::sregex_iterator(); ++it) {
        std::string v = (*it)[2];
        if (v.size() >= 2 && v.front() == '"') v = v.substr(1, v.size() - 2);
        out[(*it)[1]] = v;
    }
    return out;
}

class FontAsset : public testing::TestWithParam<FontCase> {};

TEST_P(FontAsset, HasItsPageAndEveryCharacterUsed) {
    const FontCase& c = GetParam();
    std::string text = readFile(c.path);
    ASSERT_FALSE(text.empty()) << "missing " << c.path;
    std::istringstream in(text);
    std::string line;
    std::map<int, std::map<std::string, std::string>> chars;
    std::map<std::string, std::string> common, page;
    int declaredCount = -1;
    while (std::getline(in, line)) {
        std::string tag = line.substr(0, line.find(' '));
        if (tag == "common") common = fields(line);
        else if (tag == "page") page = fields(line);
        else if (tag == "chars") declaredCount = std::stoi(fields(line)["count"]);
        else if (tag == "char") chars[std::stoi(fields(line)["id"])] = fields(line);
    }
    ASSERT_FALSE(common.empty()) << c.path << " has no common line";
    EXPECT_EQ(common["pages"], "1");
    EXPECT_EQ(declaredCount, int(chars.size()));
    int lineHeight = std::stoi(common["lineHeight"]);
    EXPECT_GE(lineHeight, c.minLine);
    EXPECT_LE(lineHeight, c.maxLine);
    std::string dir = std::string(c.path).substr(0, std::string(c.path).rfind('/') + 1);
    Size pageSize = imageSize(readFile(dir + page["file"]));
    ASSERT_GT(pageSize.w, 0) << "missing page " << dir + page["file"];
    EXPECT_EQ(pageSize.w, std::stoi(common["scaleW"]));
    EXPECT_EQ(pageSize.h, std::stoi(common["scaleH"]));
    for (const char* ch = c.mustHave; *ch; ++ch) {
        auto it = chars.find(int(static_cast<unsigned char>(*ch)));
        ASSERT_NE(it, chars.end()) << c.path << " lacks '" << *ch << "'";
        auto& g = it->second;
        EXPECT_GT(std::stoi(g["xadvance"]), 0) << *ch;
        EXPECT_LE(std::stoi(g["x"]) + std::stoi(g["width"]), pageSize.w) << *ch;
        EXPECT_LE(std::stoi(g["y"]) + std::stoi(g["height"]), pageSize.h) << *ch;
        EXPECT_LE(std::stoi(g["yoffset"]) + std::stoi(g["height"]), lineHeight) << *ch << " spills below the line";
        if (*ch != ' ') {
            EXPECT_GT(std::stoi(g["width"]), 0) << *ch << " has no picture";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, FontAsset, testing::ValuesIn(kFonts));

// ---- sounds --------------------------------------------------------------------------------
struct SoundCase {
    const char* path;
    double minSeconds, maxSeconds;
};

void PrintTo(const SoundCase& c, std::ostream* os) { *os << c.path; }

const SoundCase kSounds[] = {
    {"music/bg_music.mp3", 60.0, 90.0},
    {"music/click.mp3", 0.02, 0.3},
    {"music/clear.mp3", 0.1, 0.9},
    {"music/lightning.mp3", 0.2, 1.5},
    {"music/win.mp3", 0.5, 4.0},
    {"music/fail.mp3", 0.5, 4.0},
    {"music/praise.mp3", 0.1, 0.8},
    {"music/clear2.mp3", 0.1, 0.9},
    {"music/clear3.mp3", 0.1, 0.9},
    {"music/clear4.mp3", 0.1, 0.9},
    {"music/clear5.mp3", 0.1, 0.9},
    {"music/swap.mp3", 0.05, 0.4},
    {"music/swap_back.mp3", 0.2, 0.8},
    {"music/land.mp3", 0.05, 0.4},
    {"music/collect.mp3", 0.05, 0.5},
    {"music/cake.mp3", 0.1, 0.9},
    {"music/sweep.mp3", 0.3, 1.6},
    {"music/star.mp3", 0.1, 0.9},
};

// Seconds of an mp3 made of MPEG-1 layer III frames, counted frame by frame.
double mp3Seconds(const std::string& data, int* frames) {
    static const int kBitrates[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static const int kRates[] = {44100, 48000, 32000, 0};
    size_t at = 0;
    if (data.compare(0, 3, "ID3") == 0 && data.size() > 10)
        at = 10 + ((uint8_t(data[6]) << 21) | (uint8_t(data[7]) << 14) | (uint8_t(data[8]) << 7) | uint8_t(data[9]));
    double seconds = 0;
    *frames = 0;
    while (at + 4 <= data.size()) {
        uint8_t b1 = uint8_t(data[at + 1]), b2 = uint8_t(data[at + 2]);
        if (uint8_t(data[at]) != 0xFF || (b1 & 0xFE) != 0xFA) break;  // MPEG-1 layer III sync
        int bitrate = kBitrates[b2 >> 4], rate = kRates[(b2 >> 2) & 3];
        if (bitrate == 0 || rate == 0) break;
        size_t length = 144000 * bitrate / rate + ((b2 >> 1) & 1);
        seconds += 1152.0 / rate;
        ++*frames;
        at += length;
    }
    return seconds;
}

class SoundAsset : public testing::TestWithParam<SoundCase> {};

TEST_P(SoundAsset, IsAnMp3OfTheRightLength) {
    const SoundCase& c = GetParam();
    std::string data = readFile(c.path);
    ASSERT_FALSE(data.empty()) << "missing " << c.path;
    int frames = 0;
    double seconds = mp3Seconds(data, &frames);
    ASSERT_GT(frames, 1) << c.path << " does not start with mp3 frames";
    EXPECT_GE(seconds, c.minSeconds) << c.path;
    EXPECT_LE(seconds, c.maxSeconds) << c.path;
}

INSTANTIATE_TEST_SUITE_P(Sounds, SoundAsset, testing::ValuesIn(kSounds));

// ---- high-density versions -------------------------------------------------------------------
// "name@2x.png" is drawn in the place of "name.png" where the frame enlarges what it draws:
// it must be that picture at exactly twice its pixels, or everything drawn from it would
// stretch; and atlas and font pages give their frames in pixels, so they have none.
TEST(HighDensityVersions, AreTwiceTheirPictureAndNeverOfAPage) {
    std::set<std::string> pages;
    for (const AtlasCase& c : kAtlases) pages.insert(c.image);
    for (const FontCase& c : kFonts) {
        std::smatch m;
        std::string text = readFile(c.path);
        const std::string folder = std::string(c.path).substr(0, std::string(c.path).rfind('/') + 1);
        if (std::regex_search(text, m, std::regex(R"(file=\"([^\"]+)\")"))) pages.insert(folder + std::string(m[1]));
    }
    int versions = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kRoot)) {
        const std::string rel = entry.path().lexically_relative(kRoot).generic_string();
        const size_t at = rel.find("@2x.");
        if (at == std::string::npos) continue;
        ++versions;
        const std::string base = rel.substr(0, at) + rel.substr(at + 3);
        EXPECT_EQ(pages.count(base), 0u) << rel << " is a version of an atlas or font page";
        Size one = imageSize(readFile(base)), two = imageSize(readFile(rel));
        ASSERT_GT(one.w, 0) << rel << " has no picture " << base << " beside it";
        EXPECT_EQ(two.w, 2 * one.w) << rel;
        EXPECT_EQ(two.h, 2 * one.h) << rel;
        EXPECT_EQ(readFile(rel).compare(1, 3, "PNG"), 0) << rel << " is not a PNG";
    }
    EXPECT_GT(versions, 0) << "no high-density pictures in " << kRoot;
    // The pictures a phone's screen showed soft before there were versions.
    for (const char* shown : {"game/pause@2x.png", "main/play@2x.png", "stage/world1_1@2x.png", "stage/world4_2@2x.png"})
        EXPECT_FALSE(readFile(shown).empty()) << "missing " << shown;
}

}  // namespace
