// A phone's safe area as its activity reports it: insets in the window's pixels, posted from
// the UI thread, reach the game's view in frame pixels at the game thread's next pump.
#include <gtest/gtest.h>

#include <thread>

#include "support/GameTestEnv.h"
#include "engine/Director.h"
#include "engine/SdlPlatform.h"
#include "engine/View.h"

namespace {

using engine::Insets;
using engine::SdlPlatform;
using engine::Size;

TEST(SafeAreaInsets, WindowPixelsBecomeFramePixelsOfTheFrameAsShown) {
    const struct {
        const char* name;
        Size window, frame;
        Insets window_px, frame_px;
    } rows[] = {
        {"same size", {1080, 2400}, {1080, 2400}, {110, 0, 60, 0}, {110, 0, 60, 0}},
        {"frame at half the window", {1080, 2400}, {540, 1200}, {110, 10, 60, 0}, {55, 5, 30, 0}},
        // The frame is narrower than the window: 120 px bars left and right; a side
        // inset within a bar covers none of it, a wider one the rest.
        {"letterboxed sides", {1080, 1600}, {840, 1600}, {0, 100, 0, 200}, {0, 0, 0, 80}},
        {"covering it all", {100, 100}, {100, 100}, {500, 0, 0, 0}, {100, 0, 0, 0}},
        {"no window yet", {0, 0}, {720, 1280}, {50, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const auto& row : rows) {
        const Insets got = SdlPlatform::windowInsetsToFrame(row.window_px, row.window, row.frame);
        EXPECT_EQ(got, row.frame_px) << row.name << ": " << got.top << "," << got.right << "," << got.bottom << ","
                                     << got.left;
    }
}

TEST(SafeAreaInsets, PostedFromAnotherThreadAppliedAtTheNextPump) {
    GameTestEnv::Options options;
    options.sdlPlatform = true;
    options.frameWidth = 540.f;
    options.frameHeight = 1200.f;
    GameTestEnv env(options);
    engine::View* view = engine::Director::getInstance()->getView();
    ASSERT_NE(view, nullptr);
    view->setWindowSize(Size(1080.f, 2400.f));   // the phone's surface, twice the frame
    const unsigned before = view->getLayoutGeneration();

    std::thread ui([] {
        SdlPlatform::postWindowSafeArea(Insets(40, 0, 20, 0));
        SdlPlatform::postWindowSafeArea(Insets(110, 0, 60, 0));   // only the latest counts
    });
    ui.join();
    EXPECT_EQ(view->getSafeAreaInsets(), Insets()) << "applied before the game's thread pumped";
    SdlPlatform::getInstance()->pumpEvents();
    EXPECT_EQ(view->getSafeAreaInsets(), Insets(55, 0, 30, 0));
    EXPECT_NE(view->getLayoutGeneration(), before) << "the screens are not laid out again";
    // Nothing new posted: the next pump leaves the view's insets alone.
    view->setSafeAreaInsets(Insets(1, 2, 3, 4));
    SdlPlatform::getInstance()->pumpEvents();
    EXPECT_EQ(view->getSafeAreaInsets(), Insets(1, 2, 3, 4));
}

}  // namespace
