// Frame pixels <-> design units under each resolution policy.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/View.h"

using namespace engine;

// One row of the policy table: a frame and a design size go in with a policy, and the other fields
// are the results worked out by hand.
struct ViewCase {
    const char* name;
    Size frame;
    Size design;
    ResolutionPolicy policy;
    // Frame pixels per design unit on each axis. The two differ only in the EXACT_FIT row.
    float scaleX, scaleY;
    // Equals design except in the FIXED_HEIGHT and FIXED_WIDTH rows, where the free side follows
    // the frame: 1080 pixels / 1.5 = 720 units.
    Size effectiveDesign;
    Size visibleSize;
    // Lower left corner of the visible part. With 590.769 of 800 units visible, (800 - 590.769) /
    // 2 = 104.615 are cut off on each side.
    Vec2 visibleOrigin;
    Vec2 topLeftPixelInDesign;  // where frame pixel (0, 0) lands
};

class ViewPolicy : public ::testing::TestWithParam<ViewCase> {};

TEST_P(ViewPolicy, ScalesVisibleAreaAndConversions) {
    const ViewCase& c = GetParam();
    View* view = View::createWithFrameSize("t", c.frame);
    // Pairs with the release at the end. The EXPECT checks do not leave the function when they
    // fail, so the release is still reached.
    view->retain();
    view->setDesignResolutionSize(c.design.width, c.design.height, c.policy);
    EXPECT_NEAR(view->getScaleX(), c.scaleX, 1e-5);
    EXPECT_NEAR(view->getScaleY(), c.scaleY, 1e-5);
    // The tolerance is 1e-3 because the table gives repeating fractions to three decimals, such as
    // 590.769 for 1080 / 1.828125.
    EXPECT_NEAR(view->getDesignResolutionSize().width, c.effectiveDesign.width, 1e-3);
    EXPECT_NEAR(view->getDesignResolutionSize().height, c.effectiveDesign.height, 1e-3);
    EXPECT_NEAR(view->getVisibleSize().width, c.visibleSize.width, 1e-3);
    EXPECT_NEAR(view->getVisibleSize().height, c.visibleSize.height, 1e-3);
    EXPECT_NEAR(view->getVisibleOrigin().x, c.visibleOrigin.x, 1e-3);
    EXPECT_NEAR(view->getVisibleOrigin().y, c.visibleOrigin.y, 1e-3);
    // Frame y runs down and design y runs up, so the top left pixel lands at the top of the
    // visible area. The round trip below would still pass if both directions shared one mistake;
    // this check fixes one of them to known numbers.
    Vec2 corner = view->frameToDesign(Vec2(0, 0));
    EXPECT_NEAR(corner.x, c.topLeftPixelInDesign.x, 1e-3);
    EXPECT_NEAR(corner.y, c.topLeftPixelInDesign.y, 1e-3);
    // Round trip anywhere in the frame.
    Vec2 pixel(c.frame.width * 0.3f, c.frame.height * 0.8f);
    Vec2 back = view->designToFrame(view->frameToDesign(pixel));
    EXPECT_NEAR(back.x, pixel.x, 1e-2);
    EXPECT_NEAR(back.y, pixel.y, 1e-2);
    view->release();
}

// NO_BORDER takes the larger ratio: 1080/800 = 1.35 against 2340/1280 = 1.828125. SHOW_ALL takes
// the smaller: 1536/800 = 1.92 against 2048/1280 = 1.6, so the frame is 960 units wide and 80
// spare units lie left of the design area, hence the -80.
INSTANTIATE_TEST_SUITE_P(
    Cases, ViewPolicy,
    ::testing::Values(
        // The game's way: the design area has the frame's aspect ratio, so scale is uniform.
        ViewCase{"noBorderSameAspect", {400, 640}, {800, 1280}, ResolutionPolicy::NO_BORDER, 0.5f, 0.5f, {800, 1280},
                 {800, 1280}, {0, 0}, {0, 1280}},
        ViewCase{"noBorderTallFrame", {1080, 2340}, {800, 1280}, ResolutionPolicy::NO_BORDER, 1.828125f, 1.828125f,
                 {800, 1280}, {590.769f, 1280}, {104.615f, 0}, {104.615f, 1280}},
        ViewCase{"noBorderDesignMatched", {1080, 2340}, {590.769f, 1280}, ResolutionPolicy::NO_BORDER, 1.828125f,
                 1.828125f, {590.769f, 1280}, {590.769f, 1280}, {0, 0}, {0, 1280}},
        ViewCase{"showAllWideFrame", {1536, 2048}, {800, 1280}, ResolutionPolicy::SHOW_ALL, 1.6f, 1.6f, {800, 1280},
                 {800, 1280}, {0, 0}, {-80, 1280}},
        ViewCase{"exactFit", {1000, 1000}, {800, 1280}, ResolutionPolicy::EXACT_FIT, 1.25f, 0.78125f, {800, 1280},
                 {800, 1280}, {0, 0}, {0, 1280}},
        ViewCase{"fixedHeight", {1080, 1920}, {800, 1280}, ResolutionPolicy::FIXED_HEIGHT, 1.5f, 1.5f, {720, 1280},
                 {720, 1280}, {0, 0}, {0, 1280}},
        ViewCase{"fixedWidth", {1080, 2340}, {800, 1280}, ResolutionPolicy::FIXED_WIDTH, 1.35f, 1.35f,
                 {800, 1733.333f}, {800, 1733.333f}, {0, 0}, {0, 1733.333f}}),
    [](const ::testing::TestParamInfo<ViewCase>& info) { return std::string(info.param.name); });

TEST(View, BadSizesAreRefused) {
    View* view = View::createWithFrameSize("t", Size(400, 640));
    view->retain();
    view->setFrameSize(Size(0, 100));
    view->setDesignResolutionSize(-1, 5, ResolutionPolicy::SHOW_ALL);
    EXPECT_EQ(view->getFrameSize(), Size(400, 640));
    EXPECT_EQ(view->getResolutionPolicy(), ResolutionPolicy::NO_BORDER);
    EXPECT_FLOAT_EQ(view->getScaleX(), 0.5f);
    view->release();
}

// A window of another shape shows the whole frame, scaled to fit and centred.
TEST(ViewWindow, TheFrameFitsTheWindowCentredAndPointsMapBack) {
    struct Case {
        const char* name;
        Size window;
        Rect place;
    };
    // The smaller ratio wins and the spare room is halved. For the landscape window, 700/864 =
    // 0.8102 is below 1000/540, so the width is 540 * 0.8102 = 437.5 and the left margin (1000 -
    // 437.5) / 2 = 281.25.
    const Case cases[] = {
        {"same size", {540, 864}, {0, 0, 540, 864}},
        {"landscape", {1000, 700}, {281.25f, 0, 437.5f, 700}},
        {"tall", {500, 1200}, {0, 200, 500, 800}},
        {"twice as large", {1080, 1728}, {0, 0, 1080, 1728}},
    };
    for (const Case& c : cases) {
        View* view = View::createWithFrameSize("t", Size(540, 864));
        view->retain();
        view->setWindowSize(c.window);
        Rect place = view->getFrameInWindow();
        EXPECT_NEAR(place.origin.x, c.place.origin.x, 1e-3) << c.name;
        EXPECT_NEAR(place.origin.y, c.place.origin.y, 1e-3) << c.name;
        EXPECT_NEAR(place.size.width, c.place.size.width, 1e-3) << c.name;
        EXPECT_NEAR(place.size.height, c.place.size.height, 1e-3) << c.name;
        // The frame's corners and centre, where the window shows them.
        Vec2 topLeft = view->windowToFrame(place.origin);
        // The middle of the shown rectangle must come back as half of 540 x 864, whatever the
        // window's scale and margins are.
        Vec2 centre = view->windowToFrame(Vec2(place.getMidX(), place.getMidY()));
        EXPECT_NEAR(topLeft.x, 0, 1e-3) << c.name;
        EXPECT_NEAR(topLeft.y, 0, 1e-3) << c.name;
        EXPECT_NEAR(centre.x, 270, 1e-3) << c.name;
        EXPECT_NEAR(centre.y, 432, 1e-3) << c.name;
        // The frame the screens were laid out for stays as it was.
        EXPECT_EQ(view->getFrameSize().width, 540.f) << c.name;
        view->release();
    }
}

// The safe area in design units: the visible area minus the platform's insets, whatever
// the policy puts outside the frame.
TEST(ViewSafeArea, InsetsInFramePixelsBecomeARectOfTheVisibleArea) {
    struct Case {
        const char* name;
        Size frame;
        Size design;
        ResolutionPolicy policy;
        Insets insets;
        Rect safe;
    };
    const Case cases[] = {
        {"none", {1080, 2400}, {576, 1280}, ResolutionPolicy::NO_BORDER, {}, {0, 0, 576, 1280}},
        // 1080 x 2400 at 1.875 pixels a unit: a 110 px cutout and a 60 px gesture bar.
        {"cutout and bar", {1080, 2400}, {576, 1280}, ResolutionPolicy::NO_BORDER, {110, 0, 60, 0},
         {0, 32, 576, 1280 - 32 - 58.6667f}},
        // Sideways: the cutout on the left, the bar at the bottom.
        {"sideways", {2400, 1080}, {800, 360}, ResolutionPolicy::NO_BORDER, {0, 0, 60, 110},
         {36.6667f, 20, 800 - 36.6667f, 340}},
        // The design area is cropped on both sides; the insets count from the frame's edges.
        {"cropped sides", {1080, 2340}, {800, 1280}, ResolutionPolicy::NO_BORDER, {0, 40, 0, 40},
         {104.615f + 21.8803f, 0, 590.769f - 2 * 21.8803f, 1280}},
        // Letterboxed by 128 px bars: an inset within a bar leaves the design area whole.
        {"show all within the bar", {1536, 2048}, {800, 1280}, ResolutionPolicy::SHOW_ALL, {0, 100, 0, 100},
         {0, 0, 800, 1280}},
        {"show all past the bar", {1536, 2048}, {800, 1280}, ResolutionPolicy::SHOW_ALL, {0, 0, 0, 150},
         {13.75f, 0, 786.25f, 1280}},
        {"larger than the frame", {400, 640}, {800, 1280}, ResolutionPolicy::NO_BORDER, {500, 0, 500, 0},
         {0, 280, 800, 0}},
    };
    for (const Case& c : cases) {
        View* view = View::createWithFrameSize("t", c.frame);
        view->retain();
        view->setDesignResolutionSize(c.design.width, c.design.height, c.policy);
        view->setSafeAreaInsets(c.insets);
        Rect safe = view->getSafeAreaRect();
        EXPECT_NEAR(safe.origin.x, c.safe.origin.x, 1e-2) << c.name;
        EXPECT_NEAR(safe.origin.y, c.safe.origin.y, 1e-2) << c.name;
        EXPECT_NEAR(safe.size.width, c.safe.size.width, 1e-2) << c.name;
        EXPECT_NEAR(safe.size.height, c.safe.size.height, 1e-2) << c.name;
        view->release();
    }
}

TEST(ViewSafeArea, BadInsetsAreRefusedAndChangesAreCounted) {
    View* view = View::createWithFrameSize("t", Size(400, 640));
    view->retain();
    view->setDesignResolutionSize(800, 1280, ResolutionPolicy::NO_BORDER);
    unsigned before = view->getLayoutGeneration();
    view->setSafeAreaInsets(Insets(10, 0, 20, 0));
    EXPECT_EQ(view->getLayoutGeneration(), before + 1);
    view->setSafeAreaInsets(Insets(10, 0, 20, 0));   // the same again: nothing moved
    EXPECT_EQ(view->getLayoutGeneration(), before + 1);
    view->setSafeAreaInsets(Insets(-1, 0, 0, 0));
    view->setSafeAreaInsets(Insets(std::nanf(""), 0, 0, 0));
    EXPECT_EQ(view->getSafeAreaInsets(), Insets(10, 0, 20, 0));
    EXPECT_EQ(view->getLayoutGeneration(), before + 1);
    // A turned frame keeps the insets (the platform sets new ones when it has them).
    view->setFrameSize(Size(640, 400));
    EXPECT_EQ(view->getLayoutGeneration(), before + 2);
    EXPECT_EQ(view->getSafeAreaInsets(), Insets(10, 0, 20, 0));
    view->release();
}
