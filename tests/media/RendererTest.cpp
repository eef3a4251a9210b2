// The SDL renderer, headless: pictures land where their transforms put them, upright,
// flipped, tinted and clipped as asked, in render textures too.
#include "HeadlessPlatform.h"
#include "engine/Action.h"
#include "engine/NodeGrid.h"
#include "engine/Ref.h"
#include "engine/RenderTexture.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

using engine::Sprite;
using engine::Texture2D;
using engine::Vec2;
using namespace mediatest;

namespace {

// SDL is shut down once every test has run, so leak checks see it tidy.
class PlatformShutdown : public ::testing::Environment {
public:
    void TearDown() override {
        // The platform is made on first use, so a run whose tests never asked for it has nothing
        // to shut down.
        if (engine::SdlPlatform* platform = engine::SdlPlatform::getInstance()) platform->shutdown();
    }
};
// Registered during static initialisation, before the tests run. GoogleTest takes ownership of the
// environment and deletes it.
const auto* const kShutdown = ::testing::AddGlobalTestEnvironment(new PlatformShutdown);

Texture2D* leftRedRightGreen(int w, int h) {
    return Texture2D::createWithImage(makeImage(w, h, [w](int x, int) { return x < w / 2 ? kRed : kGreen; }));
}
Texture2D* topRedBottomBlue(int w, int h) {
    return Texture2D::createWithImage(makeImage(w, h, [h](int, int y) { return y < h / 2 ? kRed : kBlue; }));
}
Texture2D* solid(int w, int h, Rgba c) {
    return Texture2D::createWithImage(makeImage(w, h, [c](int, int) { return c; }));
}

struct Probe { int x, y; Rgba expected; };  // frame pixels, origin top-left

// The row holds a function that builds the node, not the node itself, because the rows are made
// before SetUp has brought up the renderer that textures may need. A plain function pointer means
// the lambdas below can't capture anything.
struct PictureRow {
    const char* name;
    engine::Node* (*build)();
    std::vector<Probe> probes;
};

class PictureTest : public ::testing::TestWithParam<PictureRow> {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no picture is built without a
    // renderer.
    void SetUp() override { ASSERT_NE(headlessRenderer(), nullptr); }
    // Runs after the test body, whose RefPtr has let go of the node by then, so draining the pool
    // can free what the builder left there.
    void TearDown() override { engine::AutoreleasePool::instance().drain(); }
};

TEST_P(PictureTest, PixelsLandWhereTheTransformPutsThem) {
    const PictureRow& row = GetParam();
    engine::RefPtr<engine::Node> node(row.build());
    engine::Image frame = drawAlone(node.get());
    // drawAlone returns an empty image when there is no renderer. Stopping here gives one clear
    // failure instead of one for each probe.
    ASSERT_EQ(frame.width, kFrame);
    for (const Probe& p : row.probes)
        EXPECT_TRUE(near(pixel(frame, p.x, p.y), p.expected, 3))
            << "at (" << p.x << "," << p.y << "): " << pixel(frame, p.x, p.y) << " expected " << p.expected;
}

// Takes design units with y upwards, while probes count y downwards. At the centre, (100, 100),
// both agree, so most rows place their picture there.
Sprite* at(Sprite* s, float x, float y) {
    s->setPosition(x, y);
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Sprites, PictureTest,
    ::testing::Values(
        // 40 x 20, red left half, centred at (100, 100): red spans x 80..100.
        PictureRow{"Plain", [] { return (engine::Node*)at(Sprite::createWithTexture(leftRedRightGreen(40, 20)), 100, 100); },
                   {{85, 100, kRed}, {115, 100, kGreen}, {100, 85, kBlack}, {75, 100, kBlack}}},
        // A quarter turn clockwise takes the left half up: red above the centre.
        PictureRow{"RotatedQuarterClockwise",
                   [] {
                       Sprite* s = at(Sprite::createWithTexture(leftRedRightGreen(40, 20)), 100, 100);
                       // The turned picture is 20 wide and 40 tall, covering x 90..110 and y
                       // 80..120. The probes at x 85 and 115, which hit colour in the plain row,
                       // must now be black.
                       s->setRotation(90);
                       return (engine::Node*)s;
                   },
                   {{100, 85, kRed}, {100, 115, kGreen}, {85, 100, kBlack}, {115, 100, kBlack}}},
        PictureRow{"FlippedX",
                   [] {
                       Sprite* s = at(Sprite::createWithTexture(leftRedRightGreen(40, 20)), 100, 100);
                       s->setFlippedX(true);
                       return (engine::Node*)s;
                   },
                   {{85, 100, kGreen}, {115, 100, kRed}}},
        PictureRow{"FlippedY",
                   [] {
                       Sprite* s = at(Sprite::createWithTexture(topRedBottomBlue(20, 40)), 100, 100);
                       s->setFlippedY(true);
                       return (engine::Node*)s;
                   },
                   {{100, 85, kBlue}, {100, 115, kRed}}},
        PictureRow{"ScaledPerAxis",
                   [] {
                       Sprite* s = at(Sprite::createWithTexture(solid(20, 20, kWhite)), 100, 100);
                       // 20 x 20 becomes 40 x 10, covering x 80..120 and y 95..105. Probes at x 82
                       // and 118 fall just inside; x 78 and y 93 and 107 fall just outside, so
                       // swapped axes would fail.
                       s->setScale(2.f, 0.5f);
                       return (engine::Node*)s;
                   },
                   {{82, 100, kWhite}, {118, 100, kWhite}, {100, 93, kBlack}, {100, 107, kBlack}, {78, 100, kBlack}}},
        PictureRow{"TintedAndHalfTransparent",
                   [] {
                       // A parent node lets one frame show both sprites, one on each side of the
                       // centre.
                       auto* root = engine::Node::create();
                       Sprite* tinted = at(Sprite::createWithTexture(solid(20, 20, kWhite)), 60, 100);
                       tinted->setColor(engine::Color3B(0, 255, 0));
                       Sprite* faded = at(Sprite::createWithTexture(solid(20, 20, kWhite)), 140, 100);
                       // White at opacity 128 over black gives 255 * 128 / 255 = 128 in each
                       // colour, while the opaque frame keeps alpha at 255.
                       faded->setOpacity(128);
                       root->addChild(tinted);
                       root->addChild(faded);
                       return root;
                   },
                   {{60, 100, kGreen}, {140, 100, Rgba{128, 128, 128, 255}}}},
        // An atlas frame stored turned a quarter clockwise (20 wide, 40 tall in the
        // texture, its left half on top) shows upright.
        PictureRow{"RotatedAtlasFrame",
                   [] {
                       Texture2D* stored = topRedBottomBlue(20, 40);
                       // The rectangle gives the upright size, 40 x 20, although the pixels take
                       // up 20 x 40 in the texture. Turning them back moves the red top half to
                       // the left, where the probe at x 85 looks for it.
                       auto* frame = engine::SpriteFrame::create(stored, engine::Rect(0, 0, 40, 20), true);
                       return (engine::Node*)at(Sprite::createWithSpriteFrame(frame), 100, 100);
                   },
                   {{85, 100, kRed}, {115, 100, kBlue}, {100, 85, kBlack}}},
        // A trimmed frame: 10 x 10 drawn pixels inside a 40 x 40 box, 10 right and 5 up.
        PictureRow{"TrimmedFrameOffset",
                   [] {
                       Texture2D* t = solid(10, 10, kWhite);
                       // The offset has y upwards: the box centre is at design (100, 100), so the
                       // drawn pixels centre on (110, 105), which is frame (110, 95). They cover x
                       // 105..115 and y 90..100, and x 116 is just outside.
                       auto* frame = engine::SpriteFrame::create(t, engine::Rect(0, 0, 10, 10), false, Vec2(10, 5),
                                                                 engine::Size(40, 40));
                       Sprite* s = at(Sprite::createWithSpriteFrame(frame), 100, 100);
                       // Layout must see the whole box, not the 10 x 10 pixels left after
                       // trimming.
                       EXPECT_EQ(s->getContentSize(), engine::Size(40, 40));
                       return (engine::Node*)s;
                   },
                   {{110, 95, kWhite}, {100, 100, kBlack}, {116, 95, kBlack}}}),
    [](const ::testing::TestParamInfo<PictureRow>& info) { return info.param.name; });

// A picture drawn stretched is kept stretched from its second frame on: every frame shows
// the same pixels, tinted and faded as asked, and a freed picture takes its copy along.
TEST(Renderer, AStretchedPictureLooksTheSameInEveryFrame) {
    ASSERT_NE(headlessRenderer(), nullptr);
    // Neighbouring pixels differ in colour, and alpha runs from 100 to 240 across the columns, so
    // a small shift in sampling or a change in blending alters the frame.
    engine::RefPtr<Sprite> sprite(Sprite::createWithTexture(Texture2D::createWithImage(
        makeImage(8, 6, [](int x, int y) { return Rgba{uint8_t(30 * x), uint8_t(40 * y), 200, uint8_t(100 + 20 * x)}; }))));
    sprite->setPosition(61.f, 47.f);
    // Uneven, fractional scales make the picture 42.4 x 22.2 pixels, so its edges don't fall on
    // whole pixels.
    sprite->setScale(5.3f, 3.7f);
    std::vector<engine::Image> frames;
    for (int k = 0; k < 4; ++k) {
        // Frames 0 to 2 are drawn with nothing changed; only the last one is faded, after the
        // sprite has already been drawn three times.
        if (k == 3) sprite->setOpacity(128);
        frames.push_back(drawAlone(sprite.get()));
    }
    ASSERT_EQ(frames[0].width, kFrame);
    EXPECT_FALSE(pixel(frames[0], 61, kFrame - 47) == pixel(frames[0], 0, 0)) << "the picture is drawn";
    // Compared byte for byte with no tolerance, since even a rounding difference would show as a
    // flicker between frames.
    EXPECT_EQ(frames[1].rgba, frames[0].rgba);
    EXPECT_EQ(frames[2].rgba, frames[0].rgba) << "drawn from its stretched copy";
    EXPECT_NE(frames[3].rgba, frames[0].rgba) << "faded";
    // Takes the texture from the first sprite, so it must be made before that sprite is dropped.
    // It repeats the same place, scale and opacity to be comparable with frame 3.
    engine::RefPtr<Sprite> faded(Sprite::createWithTexture(sprite->getTexture()));
    faded->setPosition(61.f, 47.f);
    faded->setScale(5.3f, 3.7f);
    faded->setOpacity(128);
    // Letting go of the first sprite and draining the pool before the next draw shows that the
    // shared texture still draws correctly without it.
    sprite = nullptr;
    engine::AutoreleasePool::instance().drain();
    EXPECT_EQ(drawAlone(faded.get()).rgba, frames[3].rgba);
}

TEST(Renderer, ClippingKeepsDrawingInsideTheRectangle) {
    engine::Renderer* r = headlessRenderer();
    ASSERT_NE(r, nullptr);
    r->beginFrame(engine::Color4B(0, 0, 0, 255));
    // Design y 50..70 is frame y 130..150, so the clip covers x 50..70 and y 130..150 in the
    // pixels read below.
    r->pushClip(engine::Rect(50, 50, 20, 20));
    // The fill covers the whole frame, so any black left comes from the clip.
    r->fillRect(engine::Size(200, 200), engine::AffineTransform(), engine::Color4B(255, 255, 255, 255));
    r->popClip();
    engine::Image frame;
    // Pixels are read before endFrame, in the same order as drawAlone.
    ASSERT_TRUE(r->readPixels(frame));
    r->endFrame();
    EXPECT_EQ(pixel(frame, 60, 140), kWhite);   // design (60, 60)
    EXPECT_EQ(pixel(frame, 40, 140), kBlack);
    // The column is inside the clip but row 100 is above it; the probe before has the right row
    // and a column too far left. Each checks one axis.
    EXPECT_EQ(pixel(frame, 60, 100), kBlack);
}

TEST(Renderer, RenderTexturePictureIsUprightInItselfAndOnScreen) {
    ASSERT_NE(headlessRenderer(), nullptr);
    engine::RefPtr<engine::RenderTexture> picture(engine::RenderTexture::create(50, 50));
    ASSERT_TRUE(picture);
    // Centred in the 50 x 50 picture, the square covers 15..35 both ways: red in rows 15..25, blue
    // in rows 25..35. Its position is the same upside down, so only the colours can reveal a flip.
    engine::RefPtr<Sprite> inner(at(Sprite::createWithTexture(topRedBottomBlue(20, 20)), 25, 25));
    picture->capture(inner.get());

    engine::Image pixels;
    ASSERT_TRUE(picture->readPixels(pixels));
    ASSERT_EQ(pixels.width, 50);
    EXPECT_EQ(pixel(pixels, 25, 18), kRed) << "row 0 is the top of what was drawn";
    EXPECT_EQ(pixel(pixels, 25, 32), kBlue);
    // Nothing was drawn here, so the picture must stay fully transparent, not black.
    EXPECT_EQ(pixel(pixels, 5, 5), kClear);

    // A sprite of the picture needs no flip.
    engine::RefPtr<Sprite> shown(at(Sprite::createWithTexture(picture->getTexture()), 100, 100));
    engine::Image frame = drawAlone(shown.get());
    // The 50 x 50 sprite centred at 100 starts at frame row 75, so the picture's row 18 lands on
    // row 93.
    EXPECT_EQ(pixel(frame, 100, 75 + 18), kRed);
    EXPECT_EQ(pixel(frame, 100, 75 + 32), kBlue);
    engine::AutoreleasePool::instance().drain();
}

TEST(Renderer, LiquidGridDistortsTheInsideAndKeepsTheBorder) {
    ASSERT_NE(headlessRenderer(), nullptr);
    // Squares of 8 pixels put edges all over the picture, so moving it even slightly changes many
    // pixels; a solid colour would hide the wave.
    auto checker = [](int x, int y) { return ((x / 8) + (y / 8)) % 2 ? kWhite : kRed; };
    engine::RefPtr<engine::NodeGrid> grid(engine::NodeGrid::create());
    grid->setPosition(100, 100);
    grid->addChild(Sprite::createWithTexture(Texture2D::createWithImage(makeImage(120, 120, checker))));

    // Drawn before the action starts, this frame is the reference for both the waving and the
    // stopped one.
    engine::Image still = drawAlone(grid.get());
    engine::RefPtr<engine::Liquid> liquid(engine::Liquid::create(6.f, engine::Size(10, 10), 3, 5.f));
    // The action is started, updated and stopped by hand, with no running scene, so the wave is
    // the same in each run.
    liquid->startWithTarget(grid.get());
    liquid->update(0.1f);
    engine::Image waving = drawAlone(grid.get());
    liquid->stop();
    engine::Image after = drawAlone(grid.get());

    int changed = 0, changedOutside = 0;
    for (int y = 0; y < kFrame; ++y)
        for (int x = 0; x < kFrame; ++x) {
            // Up to 8 per channel is put down to resampling and doesn't count as movement.
            bool differs = !near(pixel(still, x, y), pixel(waving, x, y), 8);
            // The picture plus the room the wave gets around it.
            bool inside = x >= 32 && x <= 168 && y >= 32 && y <= 168;
            // Adds 1 when both are true. The picture covers 40..160, and the limits of 32 and 168
            // leave 8 pixels around it.
            changed += differs && inside;
            changedOutside += differs && !inside;
        }
    EXPECT_GT(changed, 1000) << "the wave must move the picture, not just shimmer";
    EXPECT_EQ(changedOutside, 0);
    int differsAfterStop = 0;
    // Counts channel bytes, not pixels. The bytes are widened to int before subtracting, so a
    // negative difference doesn't wrap.
    for (size_t i = 0; i < still.rgba.size(); ++i) differsAfterStop += std::abs(still.rgba[i] - after.rgba[i]) > 8;
    EXPECT_EQ(differsAfterStop, 0) << "once the action stops, the children draw plainly";
    engine::AutoreleasePool::instance().drain();
}

TEST(Renderer, ScreenshotWritesThePictureOfTheRunningScene) {
    ASSERT_NE(headlessRenderer(), nullptr);
    TempDir dir;
    engine::Scene* scene = engine::Scene::create();
    // Covers design x 0..40 and y 160..200, which is the top-left 40 x 40 of the frame. A
    // screenshot saved upside down would have it at the bottom.
    scene->addChild(at(Sprite::createWithTexture(solid(40, 40, kBlue)), 20, 180));
    engine::Director::getInstance()->runWithScene(scene);
    // One tick by hand runs a frame of the scene before the screenshot is taken.
    engine::Director::getInstance()->tick(1.f / 30);
    ASSERT_TRUE(engine::SdlPlatform::getInstance()->saveScreenshot(dir.file("shot.png")));
    // Loading the saved file back checks what was written to disk, not just the pixels in memory.
    Texture2D* shot = engine::TextureCache::getInstance()->addImage(dir.file("shot.png"));
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->getPixelsWide(), kFrame);
    EXPECT_EQ(pixel(shot->getImage(), 20, 20), kBlue) << "design (20, 180) is near the top-left";
    // The centre lies outside the square, so any blue here would mean the picture was misplaced or
    // stretched.
    EXPECT_EQ(pixel(shot->getImage(), 100, 100).b, 0);
    // Both the cache entry and the director outlast a test, so they are cleared here to keep this
    // picture and scene out of later ones.
    engine::TextureCache::getInstance()->removeTexture(shot);
    engine::Director::reset();
}

}  // namespace
