// High-density pictures: where the view enlarges what it draws, a picture with a version
// "name@2x.png" beside it loads that one, and sprites draw its doubled pixels at the 1x
// picture's size, so nothing moves. Elsewhere, and for pictures without a version, the
// 1x file loads as before.
#include <cctype>

#include "EngineFixture.h"
#include "engine/Texture2D.h"
#include "support/MemoryAssets.h"

using namespace engine;
using enginetest::EngineTest;
using enginetest::picture;
using enginetest::ScopedAssets;
using harness::RecordingRenderer;

namespace {

// The version has exactly twice the pixels each way, 20 by 12 against 10 by 6, so at density 2
// both give the same size. The plain picture has no version.
std::map<std::string, std::string> pictures() {
    return {{"pics/pause.png", picture(10, 6)},
            {"pics/pause@2x.png", picture(20, 12)},
            {"pics/plain.png", picture(4, 4)},
            // A picture given again in an earlier folder hides the shipped one and its version.
            {"over/pics/pause.png", picture(10, 6, 90)}};
}

// The assets are a member, so they are installed while the fixture is constructed, before SetUp
// resets the Director, and stay until after the tear-down.
class HighDensity : public EngineTest {
protected:
    // NO_BORDER takes the larger of the two ratios to the design size. A 1080 by 1920 frame gives
    // 1.35 and 1.5, so the view enlarges by 1.5; 1080 by 1280 gives 1.35 and 1, so by 1.35.
    void showFrame(float width, float height) {
        View* view = View::createWithFrameSize("test", Size(width, height));
        view->setDesignResolutionSize(800, 1280, ResolutionPolicy::NO_BORDER);
        director()->setView(view);
    }
    void TearDown() override {
        director()->setView(nullptr);
        EngineTest::TearDown();
    }
    ScopedAssets assets{pictures()};
};

struct FrameCase {
    const char* what;
    Size frame;
    int pixelsWide;   // of the texture that loads for pics/pause.png
    float density;
};

// Lets a failure print the case's description instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const FrameCase& c) { return os << c.what; }

// HighDensity already derives from the test base class, so only the parameter interface is added;
// TestWithParam would bring in that base a second time.
class HighDensityByFrame : public HighDensity, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(HighDensityByFrame, LoadsTheVersionTheFrameNeedsAtTheSameSize) {
    const FrameCase& c = GetParam();
    showFrame(c.frame.width, c.frame.height);
    Scene* scene = runScene();
    Sprite* sprite = Sprite::create("pics/pause.png");
    ASSERT_NE(sprite, nullptr);
    scene->addChild(sprite);
    EXPECT_EQ(sprite->getTexture()->getPixelsWide(), c.pixelsWide);
    EXPECT_EQ(sprite->getTexture()->getPixelDensity(), c.density);
    // Content size is pixels divided by density: 20 by 12 at density 2 is 10 by 6, the same as the
    // 1x file at density 1.
    EXPECT_EQ(sprite->getContentSize(), Size(10, 6)) << "layout must not see the version";

    RecordingRenderer renderer;
    // The renderer is a local, so it is set for this one frame and taken away before an assertion
    // can leave the test.
    director()->setRenderer(&renderer);
    director()->drawFrame();
    director()->setRenderer(nullptr);
    ASSERT_EQ(renderer.quads.size(), 1u);
    // The source is measured in texture pixels and keeps the picture's 10 to 6 shape: 20 wide
    // means 12 high. The size drawn, checked next, stays in layout units.
    EXPECT_EQ(renderer.quads[0].source.size, Size(float(c.pixelsWide), float(c.pixelsWide) * 0.6f))
        << "every pixel of the texture is drawn";
    EXPECT_EQ(renderer.quads[0].size, Size(10, 6));
}

// The scales are 1, 0.5, 1.5 and 1.35. The version is expected just for the two above 1, and at
// full density 2 even where the scale is less than that.
INSTANTIATE_TEST_SUITE_P(
    Frames, HighDensityByFrame,
    ::testing::Values(FrameCase{"design size, drawn pixel for unit", Size(800, 1280), 10, 1.f},
                      FrameCase{"smaller than the design", Size(400, 640), 10, 1.f},
                      FrameCase{"a phone at 1.5", Size(1080, 1920), 20, 2.f},
                      FrameCase{"wider than tall at 1.35", Size(1080, 1280), 20, 2.f}),
    [](const ::testing::TestParamInfo<FrameCase>& info) {
        std::string name;
        // Test names may not hold spaces or points, so "a phone at 1.5" becomes aphoneat15. Two
        // descriptions must not shrink to the same name.
        for (const char* c = info.param.what; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
        return name;
    });

TEST_F(HighDensity, APictureWithoutAVersionLoadsAsBefore) {
    showFrame(1080, 1920);
    Texture2D* plain = TextureCache::getInstance()->addImage("pics/plain.png");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getPixelsWide(), 4);
    EXPECT_EQ(plain->getPixelDensity(), 1.f);
    EXPECT_EQ(plain->getContentSize(), Size(4, 4));
}

TEST_F(HighDensity, APictureGivenInAnEarlierFolderIsNotReplacedByTheHiddenOnesVersion) {
    showFrame(1080, 1920);
    FileUtils::getInstance()->setSearchPaths({"mem/over/", "mem/"});
    Texture2D* given = TextureCache::getInstance()->addImage("pics/pause.png");
    ASSERT_NE(given, nullptr);
    EXPECT_EQ(given->getPath(), "mem/over/pics/pause.png");
    EXPECT_EQ(given->getPixelDensity(), 1.f);
}

TEST_F(HighDensity, AsynchronousAndPrefetchedLoadsTakeTheVersionToo) {
    showFrame(1080, 1920);
    TextureCache* cache = TextureCache::getInstance();
    Texture2D* async = nullptr;
    cache->addImageAsync("pics/pause.png", [&](Texture2D* t) { async = t; });
    // The callback must have run by the time this returns, as the pointer it fills is checked
    // next.
    cache->processAsyncCompletions(true);
    ASSERT_NE(async, nullptr);
    EXPECT_EQ(async->getPixelDensity(), 2.f);
    EXPECT_EQ(cache->getTextureForKey("pics/pause.png"), async) << "found by the name the game gives";
    EXPECT_EQ(cache->addImage("pics/pause.png"), async);

    // Empties the cache, so the load below has to come through the prefetch and not from the
    // texture made above.
    cache->removeAllTextures();
    cache->prefetch("pics/pause.png");
    Texture2D* fetched = cache->addImage("pics/pause.png");
    ASSERT_NE(fetched, nullptr);
    EXPECT_EQ(fetched->getPixelDensity(), 2.f);
    EXPECT_EQ(fetched->getContentSize(), Size(10, 6));
    // Lets the prefetch finish before counting; a second texture made by its late completion would
    // show here.
    cache->processAsyncCompletions(true);
    EXPECT_EQ(cache->textureCount(), 1u) << "the prefetch and the load share one texture";
}

// A browser's canvas or a turned phone changes the frame while the game runs.
TEST_F(HighDensity, ALoadAfterTheFrameGrewTakesTheVersion) {
    showFrame(800, 1280);
    TextureCache* cache = TextureCache::getInstance();
    Texture2D* before = cache->addImage("pics/pause.png");
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->getPixelDensity(), 1.f);
    // The scale goes from 1 to 1.5 while the 1x texture is still cached under the same name, so
    // the cache must notice that its entry no longer suits the frame.
    director()->getView()->setFrameSize(Size(1080, 1920));
    Texture2D* after = cache->addImage("pics/pause.png");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->getPixelDensity(), 2.f);
    EXPECT_EQ(after->getContentSize(), before->getContentSize());
}

// Sprites ask for their pictures all the time, and most pictures have no version.
TEST_F(HighDensity, AMissingVersionIsLookedForOnce) {
    showFrame(1080, 1920);
    TextureCache* cache = TextureCache::getInstance();
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(cache->addImage("pics/plain.png"), nullptr);
        // Without this the second and third rounds would be answered from the cache, and the count
        // below would prove nothing. The knowledge that no version exists has to outlast the
        // textures.
        cache->removeAllTextures();
    }
    EXPECT_EQ(assets.source->timesAsked("mem/pics/plain@2x.png"), 1);
}

}  // namespace
