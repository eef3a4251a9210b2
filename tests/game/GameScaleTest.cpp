/*
 * Checks how the game's design area and shrink factors follow from the size of the frame.
 * designResolutionForFrame takes the frame as arguments, while the getScale functions take none
 * and find it through the view that GameTestEnv sets up, so they are called only while an
 * environment is alive.
 */
#include <gtest/gtest.h>

#include "GameScale.h"
#include "support/GameTestEnv.h"

namespace {

struct ScaleCase {
    const char* name;
    float frameWidth, frameHeight;
    float designWidth, designHeight;
    float scaleWidth, scaleHeight, scaleWH;
};

// The screens the game must fit, with the design area and shrink factors they get.
const ScaleCase kScaleTable[] = {
    {"design800x1280", 800, 1280, 800, 1280, 1, 1, 1},
    {"half400x640", 400, 640, 800, 1280, 1, 1, 1},
    {"same1200x1920", 1200, 1920, 800, 1280, 1, 1, 1},
    {"phone1080x1920", 1080, 1920, 720, 1280, 0.9f, 1, 0.9f},
    {"tall1080x2340", 1080, 2340, 590.7692f, 1280, 0.7384615f, 1, 0.7384615f},
    {"tablet1536x2048", 1536, 2048, 800, 1066.6667f, 1, 0.8333333f, 0.8333333f},
};

class ScaleTableTest : public ::testing::TestWithParam<ScaleCase> {};

// Each screen is checked both ways. For 1080x1920 the width is 1080 * 1280 / 1920 = 720, and 720 /
// 800 gives the factor 0.9.
TEST_P(ScaleTableTest, DesignAreaAndFactors) {
    const ScaleCase& c = GetParam();
    float designWidth, designHeight;
    designResolutionForFrame(c.frameWidth, c.frameHeight, designWidth, designHeight);
    EXPECT_NEAR(designWidth, c.designWidth, 0.01);
    EXPECT_NEAR(designHeight, c.designHeight, 0.01);

    GameTestEnv env(c.frameWidth, c.frameHeight);
    EXPECT_NEAR(getScaleWidth(), c.scaleWidth, 1e-5);
    EXPECT_NEAR(getScaleHeight(), c.scaleHeight, 1e-5);
    EXPECT_NEAR(getScaleWH(), c.scaleWH, 1e-5);
    EXPECT_LE(getScaleWH(), 1.f);
}

// The names become part of the test names, so they must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Screens, ScaleTableTest, ::testing::ValuesIn(kScaleTable),
                         [](const ::testing::TestParamInfo<ScaleCase>& info) { return info.param.name; });

TEST(GameScale, FollowsTheFrameWhenItChanges) {
    GameTestEnv env;
    EXPECT_FLOAT_EQ(getScaleWH(), 1.f);
    // Only the frame changes, with no new launch, so a factor remembered from the first call would
    // still read 1 below.
    engine::Director::getInstance()->getView()->setFrameSize(engine::Size(1080, 1920));
    EXPECT_NEAR(getScaleWH(), 0.9f, 1e-5);
}

// A frame of 0 by 0 has no shape to divide by; the full 800x1280 area and factors of 1 are the
// fallback.
TEST(GameScale, NoShrinkWithoutAUsableFrame) {
    float w, h;
    designResolutionForFrame(0, 0, w, h);
    EXPECT_EQ(w, 800.f);
    EXPECT_EQ(h, 1280.f);
    GameTestEnv env(0, 0);
    EXPECT_EQ(getScaleWidth(), 1.f);
    EXPECT_EQ(getScaleHeight(), 1.f);
}

}  // namespace
