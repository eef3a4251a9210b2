// Atlas lists: the art pipeline's plists load whole; bad lists and bad frames are
// refused with one log line and never read outside their buffers.
#include "MediaTestSupport.h"
#include "engine/FileUtils.h"
#include "engine/Ref.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"

using engine::SpriteFrameCache;
using mediatest::LogCapture;

namespace {

// Builds one named frame. The rect goes in exactly as given, so a row can pass broken text; extra
// is placed inside the frame's own dictionary, after the usual keys.
std::string frameEntry(const std::string& name, const std::string& rect, bool rotated = false,
                       const std::string& extra = "") {
    return "<key>" + name + "</key><dict><key>frame</key><string>" + rect +
           "</string><key>offset</key><string>{0,0}</string><key>rotated</key>" + (rotated ? "<true/>" : "<false/>") +
           "<key>sourceSize</key><string>{16,16}</string>" + extra + "</dict>";
}

// A whole list around the given frames. The tail lands in the top dictionary, beside frames and
// metadata, so a row can add something odd there while the frames stay sound.
std::string plist(const std::string& frames, const std::string& tail = "") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>" +
           frames + "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
           "<key>textureFileName</key><string>atlas.png</string></dict>" + tail + "</dict></plist>";
}

// Each dictionary holds one key whose value is the next dictionary, with a string in the
// innermost. All tags are closed, so depth is the only thing that can count against it.
std::string nested(int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "<dict><key>k</key>";
    s += "<string>x</string>";
    for (int i = 0; i < depth; ++i) s += "</dict>";
    return s;
}

// One list and what must come of it. Accepted and frames are separate: a list whose frames are all
// bad is still accepted, with 0 frames.
struct ListRow {
    const char* name;
    std::string text;
    bool accepted;          // the list as a whole
    size_t frames;          // frames that made it into the cache
    // Lines for the whole list and not per frame: MalformedRect has three bad frames and still
    // expects 1.
    size_t logLines;
};

class AtlasListTest : public ::testing::TestWithParam<ListRow> {
protected:
    void SetUp() override {
        cache.removeSpriteFrames();
        // 64 wide and 32 high: the limits that the rects in the rows are measured against. The
        // fixture holds the reference, since the tests pass only a raw pointer.
        texture = engine::RefPtr<engine::Texture2D>(
            engine::Texture2D::createWithImage(mediatest::makeImage(64, 32, [](int, int) { return mediatest::kWhite; })));
    }
    // A cache of the fixture's own, so the frame counts include nothing loaded elsewhere.
    SpriteFrameCache cache;
    engine::RefPtr<engine::Texture2D> texture;
};

TEST_P(AtlasListTest, LoadsWhatIsSoundAndSaysOnceWhatIsNot) {
    const ListRow& row = GetParam();
    // Starts listening just before the call, so lines logged during set-up are not counted.
    LogCapture log;
    EXPECT_EQ(cache.addSpriteFramesWithText(row.text, texture.get(), "test.plist"), row.accepted);
    EXPECT_EQ(cache.frameCount(), row.frames);
    EXPECT_EQ(log.lines.size(), row.logLines);
}

// Two frames side by side, covering x from 0 to 32 and y from 0 to 16. Rows put them before a bad
// entry to show that good neighbours survive it.
const std::string kTwoGood = frameEntry("a.png", "{{0,0},{16,16}}") + frameEntry("b.png", "{{16,0},{16,16}}");

// The limits in numbers: FrameOutsideTexture reaches 60 + 16 = 76 of 64 across, and
// FrameBelowTexture 20 + 16 = 36 of 32 down. RotatedFrameFits takes 16 across and 30 down, so it
// stays inside. From DeepNesting on, the fault is in the list itself: it is refused whole, so even
// the two good frames in DeepNesting and UnclosedTags leave the cache at 0.
INSTANTIATE_TEST_SUITE_P(
    Lists, AtlasListTest,
    ::testing::Values(
        ListRow{"TwoGoodFrames", plist(kTwoGood), true, 2, 0},
        ListRow{"FrameOutsideTexture", plist(kTwoGood + frameEntry("c.png", "{{60,0},{16,16}}")), true, 2, 1},
        ListRow{"FrameBelowTexture", plist(kTwoGood + frameEntry("c.png", "{{0,20},{16,16}}")), true, 2, 1},
        // Rotated frames lie turned: 40 x 16 fits as 16 wide and 40 tall only if 40 <= 32.
        ListRow{"RotatedFrameTooTall", plist(frameEntry("r.png", "{{0,0},{40,16}}", true)), true, 0, 1},
        ListRow{"RotatedFrameFits", plist(frameEntry("r.png", "{{0,0},{30,16}}", true)), true, 1, 0},
        ListRow{"MalformedRect", plist(kTwoGood + frameEntry("c.png", "{{0,0},{16}}") +
                                       frameEntry("d.png", "{{0,0},{16,16,3}}") + frameEntry("e.png", "{{x,0},{1,1}}")),
                true, 2, 1},
        ListRow{"HugeNumbers", plist(frameEntry("c.png", "{{0,0},{1e300,16}}") + frameEntry("n.png", "{{nan,0},{1,1}}")),
                true, 0, 1},
        ListRow{"NegativeRect", plist(frameEntry("c.png", "{{-4,0},{8,8}}") + frameEntry("d.png", "{{0,0},{-8,8}}")),
                true, 0, 1},
        ListRow{"MissingFrameKey", plist(kTwoGood + "<key>c.png</key><dict><key>offset</key><string>{0,0}</string></dict>"),
                true, 2, 1},
        ListRow{"ValueNotADictionary", plist(kTwoGood + "<key>c.png</key><string>{{0,0},{1,1}}</string>"), true, 2, 1},
        ListRow{"KeyWithoutValue", plist(kTwoGood + "<key>dangling</key>"), true, 2, 1},
        ListRow{"OldestFormatKeys",
                plist("<key>old.png</key><dict><key>x</key><integer>4</integer><key>y</key><integer>4</integer>"
                      "<key>width</key><integer>8</integer><key>height</key><integer>8</integer>"
                      "<key>offsetX</key><real>1</real><key>offsetY</key><real>-1</real>"
                      "<key>originalWidth</key><integer>10</integer><key>originalHeight</key><integer>10</integer></dict>"),
                true, 1, 0},
        ListRow{"DeepNesting", plist(kTwoGood, "<key>deep</key>" + nested(100)), false, 0, 1},
        ListRow{"NotXml", "this is not a list {{0,0},{1,1}}", false, 0, 1},
        ListRow{"Empty", "", false, 0, 1},
        ListRow{"UnclosedTags", plist(kTwoGood).substr(0, 200), false, 0, 1},
        ListRow{"NoFramesDictionary", "<plist><dict><key>metadata</key><dict/></dict></plist>", false, 0, 1},
        ListRow{"FramesNotADictionary", "<plist><dict><key>frames</key><array/></dict></plist>", false, 0, 1},
        ListRow{"NoTopDictionary", "<plist><array/></plist>", false, 0, 1}),
    [](const ::testing::TestParamInfo<ListRow>& info) { return info.param.name; });

TEST(AtlasList, FrameFieldsAreReadAsWritten) {
    SpriteFrameCache cache;
    engine::RefPtr<engine::Texture2D> texture(
        engine::Texture2D::createWithImage(mediatest::makeImage(64, 32, [](int, int) { return mediatest::kWhite; })));
    // Every field has a value of its own, so two mixed-up fields would show. The sourceSize has a
    // space after the comma, which must be read like the others.
    std::string text = plist("<key>t.png</key><dict><key>frame</key><string>{{2,3},{10,12}}</string>"
                             "<key>offset</key><string>{1.5,-2}</string><key>rotated</key><true/>"
                             "<key>sourceColorRect</key><string>{{2,1},{10,12}}</string>"
                             "<key>sourceSize</key><string>{14, 16}</string></dict>");
    // Must succeed before going on, as the lines below look into the frame it adds.
    ASSERT_TRUE(cache.addSpriteFramesWithText(text, texture.get(), "t.plist"));
    engine::SpriteFrame* f = cache.getSpriteFrameByName("t.png");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getTexture(), texture.get());
    EXPECT_EQ(f->getRect().origin, engine::Vec2(2, 3));
    // The size stays as written, 10 by 12, although the frame is rotated and takes up 12 by 10 in
    // the texture; turning it is left to whoever uses the frame.
    EXPECT_EQ(f->getRect().size, engine::Size(10, 12));
    EXPECT_TRUE(f->isRotated());
    EXPECT_EQ(f->getOffset(), engine::Vec2(1.5f, -2.f));
    EXPECT_EQ(f->getOriginalSize(), engine::Size(14, 16));
    EXPECT_EQ(cache.getSpriteFrameByName("unknown.png"), nullptr);
}

TEST(AtlasList, TheGameAtlasesLoadWithTheirImagesBesideThem) {
    engine::FileUtils::getInstance()->setSearchPaths({GAME_RESOURCES_DIR});
    SpriteFrameCache cache;
    LogCapture log;
    // These are loaded from files with no texture handed over, so each list has to bring its image
    // from the resource folder as well.
    for (const char* list : {"game/candy.plist", "game/candy_effect.plist", "game/lightning_effect.plist",
                             "loading/logo_beam.plist", "loading/logo_tovel_action.plist"})
        EXPECT_TRUE(cache.addSpriteFramesWithFile(list)) << list;
    // One line is enough to fail this: the game's own lists must contain no frame that gets
    // dropped.
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    // One frame from each of the five lists, all found in the same cache: loading a later list
    // does not push out an earlier one.
    for (const char* frame : {"candy1.png", "candy_effect12.png", "lightning_effect7.png", "logo_beam14.png",
                              "logo_tovel_action3.png"})
        EXPECT_NE(cache.getSpriteFrameByName(frame), nullptr) << frame;
}

TEST(AtlasList, AMissingListOrImageIsRefusedWithOneLine) {
    mediatest::TempDir dir;
    mediatest::writeFile(dir.file("lonely.plist"), plist(kTwoGood));  // names atlas.png, which is absent
    engine::FileUtils::getInstance()->setSearchPaths({dir.path()});
    SpriteFrameCache cache;
    LogCapture log;
    // Two ways to fail: here the list itself is absent, while the next one is sound but its image
    // is not there.
    EXPECT_FALSE(cache.addSpriteFramesWithFile("nowhere.plist"));
    EXPECT_FALSE(cache.addSpriteFramesWithFile("lonely.plist"));
    // Both frames of lonely.plist are well formed, yet none may stay behind without an image to
    // draw from.
    EXPECT_EQ(cache.frameCount(), 0u);
    // One line for each of the two refusals.
    EXPECT_EQ(log.count("SpriteFrameCache"), 2u);
}

}  // namespace
