// Bitmap fonts: the parser drops what is unsound with one log line, and labels lay out
// lines, alignment and kerning from the font's metrics.
#include "MediaTestSupport.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Ref.h"
#include "engine/Texture2D.h"

using engine::BMFontConfiguration;
using engine::Label;
using engine::TextHAlignment;
using mediatest::LogCapture;

namespace {

const std::string kHead =
    "info face=\"Test Face\" size=20 bold=0 italic=0 charset=\"\" unicode=1 padding=0,0,0,0 spacing=1,1\n"
    "common lineHeight=20 base=16 scaleW=64 scaleH=64 pages=1 packed=0\n"
    "page id=0 file=\"font page.png\"\n";
// 'A' is 10 wide, 'B' 12, ' ' 5; A followed by B is pulled 2 closer.
const std::string kGlyphs =
    "chars count=3\n"
    "char id=65 x=0 y=0 width=8 height=16 xoffset=1 yoffset=2 xadvance=10 page=0 chnl=15\n"
    "char id=66 x=10 y=0 width=10 height=16 xoffset=1 yoffset=2 xadvance=12 page=0 chnl=15\n"
    "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=5 page=0 chnl=15\n"
    "kernings count=1\n"
    "kerning first=65 second=66 amount=-2\n";

// One font text and what must be left of it. When usable is false the whole font is refused, and
// the glyph count is not looked at.
struct FontRow {
    const char* name;
    std::string text;
    bool usable;
    size_t glyphs;
    size_t logLines;
};

class FontParseTest : public ::testing::TestWithParam<FontRow> {};

// Checks the count of glyphs and also each one that was kept, so a bad glyph cannot pass by taking
// the place of a good one.
TEST_P(FontParseTest, KeepsTheSoundPartsAndSaysOnceWhatWasDropped) {
    const FontRow& row = GetParam();
    LogCapture log;
    auto font = BMFontConfiguration::parse(row.text, "fonts/test.fnt");
    // Null must mean unusable and nothing else; stopping here keeps the checks below from running
    // on the wrong outcome.
    ASSERT_EQ(font != nullptr, row.usable);
    if (font) {
        EXPECT_EQ(font->glyphs.size(), row.glyphs);
        // What drawing relies on: a kept glyph lies inside its page and its page number has a
        // file.
        for (const auto& g : font->glyphs) {
            EXPECT_LE(g.x + g.width, font->scaleW);
            EXPECT_LE(g.y + g.height, font->scaleH);
            // As an unsigned number a negative page becomes huge, so this one comparison covers
            // both ends of the range.
            EXPECT_LT(size_t(g.page), font->pageFiles.size());
        }
    }
    EXPECT_EQ(log.lines.size(), row.logLines);
}

// Lines for n different glyphs, with ids from 100 upwards, each one pixel in size and well inside
// the page, so none gives cause to be dropped.
std::string repeatedChars(int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += "char id=" + std::to_string(100 + i) + " x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1 page=0\n";
    return s;
}

// GlyphOutsidePage reaches 60 + 10 = 70 of 64 across, and GlyphBelowPage the same downwards.
// PagePastCount, NegativeSizes and HugeNumbers each add two bad glyphs and still expect one line.
// HugeDeclaredCounts promises over two billion glyphs and brings three: the result follows the
// lines that are there, and the false count is not even worth a log line. From MissingCommon on,
// the font lacks something it cannot do without, so sound glyphs do not save it.
INSTANTIATE_TEST_SUITE_P(
    Fonts, FontParseTest,
    ::testing::Values(
        FontRow{"Sound", kHead + kGlyphs, true, 3, 0},
        FontRow{"WindowsLineEnds", "info face=x\r\ncommon lineHeight=20 base=16 scaleW=64 scaleH=64 pages=1\r\n"
                                   "page id=0 file=\"p.png\"\r\nchar id=65 x=0 y=0 width=8 height=8 xadvance=9 page=0\r\n",
                true, 1, 0},
        FontRow{"GlyphOutsidePage", kHead + kGlyphs + "char id=67 x=60 y=0 width=10 height=10 xadvance=10 page=0\n",
                true, 3, 1},
        FontRow{"GlyphBelowPage", kHead + kGlyphs + "char id=67 x=0 y=60 width=4 height=10 xadvance=4 page=0\n",
                true, 3, 1},
        FontRow{"PagePastCount", kHead + kGlyphs + "char id=67 x=0 y=0 width=4 height=4 xadvance=4 page=1\n"
                                                   "char id=68 x=0 y=0 width=4 height=4 xadvance=4 page=-1\n",
                true, 3, 1},
        FontRow{"NegativeSizes", kHead + kGlyphs + "char id=67 x=0 y=0 width=-4 height=4 xadvance=4 page=0\n"
                                                   "char id=68 x=-1 y=0 width=4 height=4 xadvance=4 page=0\n",
                true, 3, 1},
        FontRow{"HugeNumbers", kHead + kGlyphs + "char id=67 x=0 y=0 width=99999999999 height=4 xadvance=4 page=0\n"
                                                 "char id=99999999 x=0 y=0 width=1 height=1 xadvance=4 page=0\n",
                true, 3, 1},
        FontRow{"HugeDeclaredCounts", "common lineHeight=20 base=16 scaleW=64 scaleH=64 pages=1\n"
                                      "page id=0 file=\"p.png\"\nchars count=2147483647\n" + repeatedChars(3) +
                                          "kernings count=999999999999\n",
                true, 3, 0},
        FontRow{"UnterminatedQuote", "common lineHeight=20 base=16 scaleW=64 scaleH=64 pages=1\npage id=0 file=\"p.png\n" +
                                         kGlyphs,
                true, 3, 0},
        FontRow{"MissingCommon", "page id=0 file=\"p.png\"\n" + kGlyphs, false, 0, 1},
        FontRow{"ZeroLineHeight", "common lineHeight=0 base=0 scaleW=64 scaleH=64\npage id=0 file=\"p.png\"\n" + kGlyphs,
                false, 0, 1},
        FontRow{"NoPage", "common lineHeight=20 base=16 scaleW=64 scaleH=64 pages=1\n" + kGlyphs, false, 0, 1},
        FontRow{"PageIdAbsurd", "common lineHeight=20 base=16 scaleW=64 scaleH=64 pages=1\npage id=5000 file=\"p.png\"\n" +
                                    kGlyphs,
                false, 0, 1},
        FontRow{"Empty", "", false, 0, 1},
        FontRow{"Binary", std::string("\0\xff\x01=\"\"=\n\n=", 11), false, 0, 1}),
    [](const ::testing::TestParamInfo<FontRow>& info) { return info.param.name; });

TEST(FontParse, PagesResolveBesideTheFontAndKerningsAreFound) {
    auto font = BMFontConfiguration::parse(kHead + kGlyphs, "fonts/test.fnt");
    ASSERT_NE(font, nullptr);
    // The page is looked for in the font's own folder: fonts/test.fnt and "font page.png" give
    // "fonts/font page.png".
    EXPECT_EQ(font->pageFiles, std::vector<std::string>{"fonts/font page.png"});
    EXPECT_EQ(font->lineHeight, 20);
    ASSERT_NE(font->find('B'), nullptr);
    // The advance is kept as written; the kerning of 2 belongs to the pair A and B and is applied
    // in layout.
    EXPECT_EQ(font->find('B')->xadvance, 12);
    EXPECT_EQ(font->find('Z'), nullptr);
    EXPECT_EQ(font->kernings.size(), 1u);
}

// --- labels ----------------------------------------------------------------------------

class LabelLayoutTest : public ::testing::Test {
protected:
    // Labels load their font by name, so the font and its page are written as real files. The
    // search path leads only to this folder.
    void SetUp() override {
        mediatest::writeFile(dir.file("fonts/test.fnt"), kHead + kGlyphs);
        // As large as the scaleW and scaleH in kHead, so the glyph rects fit the image.
        mediatest::writePng(dir.file("fonts/font page.png"),
                            mediatest::makeImage(64, 64, [](int, int) { return mediatest::kWhite; }));
        engine::FileUtils::getInstance()->setSearchPaths({dir.path()});
    }
    mediatest::TempDir dir;
};

TEST_F(LabelLayoutTest, ContentSizeFollowsAdvancesKerningAndLines) {
    struct Row { std::string text; float width, height; };
    // More sums: "BA" is 12 + 10, as kerning goes by order and only A before B is listed. "A B" is
    // 10 + 5 + 12. "A\nBB" takes the wider line, 2 * 12, and two lines of 20. Empty text still has
    // the height of one line, and each line end adds another even with nothing after it.
    const std::vector<Row> rows = {
        {"A", 10, 20},          {"AB", 20, 20},   // 10 - 2 + 12
        {"BA", 22, 20},         {"A B", 27, 20},  // no kerning across the space
        {"A\nBB", 24, 40},      {"", 0, 20},
        {"A\n\n", 10, 60},      {"A?A", 20, 20},  // no glyph for '?': skipped
        {"\xff\xfe" "A", 10, 20},                  // malformed UTF-8 is skipped
    };
    // One label is used for all the rows, so each new string must be laid out afresh, with no size
    // left over from the one before.
    Label* label = Label::createWithBMFont("fonts/test.fnt", "");
    ASSERT_NE(label, nullptr);
    // Holds a reference, so the label stays alive until the end of the test.
    engine::RefPtr<Label> keep(label);
    for (const Row& row : rows) {
        label->setString(row.text);
        EXPECT_EQ(label->getContentSize(), engine::Size(row.width, row.height)) << '"' << row.text << '"';
    }
    EXPECT_EQ(label->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
}

TEST_F(LabelLayoutTest, LongLinesWrapAtSpacesOrElseBetweenGlyphs) {
    struct Row { std::string text; int maxWidth; float width, height; };
    // With a limit of 25, "AB " comes to 20 + 5 and the next A would make 35, so the line ends at
    // the space, whose own width is not counted: 20. In "AAAA" two glyphs make 20 and a third
    // would make 30, so they go two by two.
    const std::vector<Row> rows = {
        {"AB AB", 25, 20, 40},   // the space ends the first line
        {"AB AB", 45, 45, 20},   // fits: 20 + 5 + 20
        {"A AB", 20, 20, 40},    // "AB" moves down whole
        {"AAAA", 25, 20, 40},    // no space: breaks between glyphs
        {"A", 5, 10, 20},        // a glyph wider than the limit still shows
    };
    for (const Row& row : rows) {
        // A new label per row, because the limit is given when the label is made.
        engine::RefPtr<Label> label(Label::createWithBMFont("fonts/test.fnt", row.text, TextHAlignment::LEFT, row.maxWidth));
        ASSERT_NE(label.get(), nullptr);
        EXPECT_EQ(label->getContentSize(), engine::Size(row.width, row.height)) << '"' << row.text << "\" " << row.maxWidth;
    }
}

TEST_F(LabelLayoutTest, AlignmentShiftsShorterLinesAndGlyphsSitUnderTheirLineTop) {
    struct Row { TextHAlignment alignment; float secondLineX; };
    // "BB" is 24 wide and "A" is 10, which leaves 14 over: none of it goes before the A on the
    // left, half in the centre, all of it on the right.
    const std::vector<Row> rows = {{TextHAlignment::LEFT, 0}, {TextHAlignment::CENTER, 7}, {TextHAlignment::RIGHT, 14}};
    for (const Row& row : rows) {
        engine::RefPtr<Label> label(Label::createWithBMFont("fonts/test.fnt", "BB\nA", row.alignment));
        ASSERT_NE(label.get(), nullptr);
        mediatest::RecordingRenderer renderer;
        // A default transform adds no shift of its own, so the recorded places are the label's own
        // coordinates.
        label->draw(&renderer, engine::AffineTransform(), engine::DrawState());
        // Two B's and the A, in reading order; the line end draws nothing. The indexes below
        // depend on this count.
        ASSERT_EQ(renderer.quads.size(), 3u);
        // The glyph's box: x = line shift + pen + xoffset, top = line top - yoffset.
        const auto& a = renderer.quads[2];
        EXPECT_FLOAT_EQ(a.transform.tx, row.secondLineX + 1) << int(row.alignment);
        // Heights count upwards from the bottom of the label: the second line's top is at 20, and
        // yoffset puts the glyph's upper edge 2 below it, at 18.
        EXPECT_FLOAT_EQ(a.transform.ty + a.size.height, 20 - 2);
        EXPECT_EQ(a.source.origin, engine::Vec2(0, 0));
        EXPECT_EQ(a.size, engine::Size(8, 16));
        const auto& firstB = renderer.quads[0];
        // The first line's top is at 40, the full height of two lines, so this upper edge is at
        // 38.
        EXPECT_FLOAT_EQ(firstB.transform.ty + firstB.size.height, 40 - 2);
    }
}

TEST_F(LabelLayoutTest, MissingFontGivesNoLabelAndALogLine) {
    LogCapture log;
    // Callers get null and no empty label, so they have to check before using it.
    EXPECT_EQ(Label::createWithBMFont("fonts/none.fnt", "1"), nullptr);
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST(LabelAssets, TheGameFontsLayOutDigits) {
    engine::FileUtils::getInstance()->setSearchPaths({GAME_RESOURCES_DIR});
    LogCapture log;
    for (const char* font : {"game/step_num.fnt", "game/order_num.fnt", "game/level_num.fnt",
                             "gameresult/score_num.fnt", "stage/star_num.fnt"}) {
        engine::RefPtr<Label> label(Label::createWithBMFont(font, "0123456789"));
        ASSERT_NE(label.get(), nullptr) << font;
        EXPECT_GT(label->getContentSize().width, 0) << font;
        mediatest::RecordingRenderer renderer;
        label->draw(&renderer, engine::AffineTransform(), engine::DrawState());
        // One quad per digit. A glyph missing from the font would be skipped without fuss, and
        // only this count would show it.
        EXPECT_EQ(renderer.quads.size(), 10u) << font;
    }
    // The fonts the game ships with must load without a single part being dropped.
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

}  // namespace
