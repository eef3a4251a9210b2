// Every screen keeps its controls inside the platform's safe area, whatever the phone's
// shape, and lays itself out again when the phone turns, in whichever order.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GameResultScene.h"
#include "MainMenuLayer.h"
#include "PauseScene.h"
#include "PlayDriver.h"
#include "SelectWorldScene.h"
#include "StageScene.h"
#include "engine/View.h"

namespace {

// A node's box in design units (its content through every parent's transform).
engine::Rect designBox(const engine::Node* node) {
    const engine::Size size = node->getContentSize();
    const engine::Vec2 corners[4] = {node->convertToWorldSpace(engine::Vec2(0, 0)),
                                     node->convertToWorldSpace(engine::Vec2(size.width, 0)),
                                     node->convertToWorldSpace(engine::Vec2(0, size.height)),
                                     node->convertToWorldSpace(engine::Vec2(size.width, size.height))};
    float minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (const engine::Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return engine::Rect(minX, minY, maxX - minX, maxY - minY);
}

bool inside(const engine::Rect& inner, const engine::Rect& outer) {
    const float e = 0.5f;   // design units of rounding
    return inner.getMinX() >= outer.getMinX() - e && inner.getMaxX() <= outer.getMaxX() + e &&
           inner.getMinY() >= outer.getMinY() - e && inner.getMaxY() <= outer.getMaxY() + e;
}

std::string text(const engine::Rect& r) {
    char out[96];
    snprintf(out, sizeof out, "[%.1f, %.1f, %.1f x %.1f]", r.origin.x, r.origin.y, r.size.width, r.size.height);
    return out;
}

bool underList(const engine::Node* node) {
    for (const engine::Node* p = node->getParent(); p; p = p->getParent())
        if (dynamic_cast<const engine::ListView*>(p)) return true;
    return false;
}

// The controls of the screen on show: every visible button and touchable panel (a list's
// items scroll inside it: the list stands for them), and the play screen's top bar,
// goal panel and level title.
void collectControls(engine::Node* node, std::vector<engine::Node*>& out) {
    if (!node->isVisible()) return;
    auto* widget = dynamic_cast<engine::Widget*>(node);
    if (dynamic_cast<engine::ListView*>(node)) {
        out.push_back(node);
        return;
    }
    if ((widget && widget->isTouchEnabled() && !underList(node)) || node->getName() == "top_bar" ||
        node->getName() == "goal_panel" || node->getName() == "level_title")
        out.push_back(node);
    for (engine::Node* child : node->getChildren()) collectControls(child, out);
}

struct Shape {
    const char* name;
    float width, height;      // frame pixels
    engine::Insets insets;    // frame pixels
};

// Phones and tablets as the platforms report them.
const Shape kShapes[] = {
    {"notch 1080x2400", 1080, 2400, {110, 0, 60, 0}},
    {"punch hole 1080x2340", 1080, 2340, {96, 0, 48, 0}},
    {"no cutout 1080x1920", 1080, 1920, {0, 0, 0, 0}},
    {"rounded corners 1170x2532", 1170, 2532, {141, 0, 102, 0}},
    {"notch sideways 2400x1080", 2400, 1080, {0, 0, 63, 110}},
    {"tablet 1536x2048", 1536, 2048, {48, 0, 40, 0}},
    {"tablet sideways 2048x1536", 2048, 1536, {48, 0, 40, 0}},
};

struct Screen {
    const char* name;
    std::function<void(ScreenDriver&)> open;
};

const std::vector<Screen>& screens() {
    static const std::vector<Screen> all = {
        {"menu", [](ScreenDriver& s) { s.show(MainMenuLayer::createScene()); }},
        {"worlds", [](ScreenDriver& s) { s.show(SelectWorldScene::createScene()); }},
        {"level list", [](ScreenDriver& s) { s.show(StageScene::createScene(1)); }},
        {"goals", [](ScreenDriver& s) { s.show(GameResultScene::createGoalsScene(1, 1)); }},
        {"play", [](ScreenDriver& s) { s.show(PlayGameLayer::createScene(1, 1)); }},
        {"pause",
         [](ScreenDriver& s) {
             s.show(PlayGameLayer::createScene(1, 1));
             s.tap(pauseButton());
             s.settle();
         }},
        {"win", [](ScreenDriver& s) { s.show(GameResultScene::createScene(true, 1, 2, 4200, 2)); }},
        {"win with the rate dialog", [](ScreenDriver& s) { s.show(GameResultScene::createScene(true, 1, 5, 4200, 3)); }},
        {"fail", [](ScreenDriver& s) { s.show(GameResultScene::createScene(false, 1, 2, 100, 0)); }},
    };
    return all;
}

void expectControlsInside(const engine::Rect& area, const std::string& what) {
    std::vector<engine::Node*> controls;
    collectControls(shownScene(), controls);
    EXPECT_FALSE(controls.empty()) << what;
    for (engine::Node* control : controls) {
        const engine::Rect box = designBox(control);
        EXPECT_TRUE(inside(box, area)) << what << ": " << control->getName() << " at " << text(box)
                                       << " is outside " << text(area);
    }
}

}  // namespace

TEST(SafeArea, EveryControlOfEveryScreenLiesInsideTheSafeArea) {
    for (const Shape& shape : kShapes) {
        for (const Screen& screen : screens()) {
            GameTestEnv env(shape.width, shape.height);
            env.loadBoardAtlases();
            engine::Director::getInstance()->getView()->setSafeAreaInsets(shape.insets);
            ScreenDriver driver(env);
            screen.open(driver);
            const engine::Rect safe = engine::Director::getInstance()->getView()->getSafeAreaRect();
            expectControlsInside(safe, std::string(shape.name) + ", " + screen.name);
        }
    }
}

// Insets that arrive after the screen was built (a browser reports them late, a phone
// turns) move its controls on the next frame.
TEST(SafeArea, InsetsGivenLaterMoveTheScreenOnTheNextFrame) {
    GameTestEnv env(1080, 2400);
    env.loadBoardAtlases();
    ScreenDriver driver(env);
    driver.show(PlayGameLayer::createScene(1, 1));
    engine::View* view = engine::Director::getInstance()->getView();
    const float topBefore = designBox(findOnScreen("top_bar")).getMaxY();
    view->setSafeAreaInsets(engine::Insets(110, 0, 60, 0));
    env.tick(kFrame);
    const engine::Rect safe = view->getSafeAreaRect();
    EXPECT_LT(designBox(findOnScreen("top_bar")).getMaxY(), topBefore);
    expectControlsInside(safe, "play screen after the insets came");
}

// The phone turned, in every order, on the screens that broke: each is laid out for the
// new frame (design area, controls inside it, the board whole and centred between the top
// bar and the pause button).
TEST(SafeArea, TurningThePhoneLaysEveryScreenOutAgain) {
    struct Turn {
        const char* name;
        std::vector<engine::Size> frames;   // the first one the screen is built for
    };
    const Turn turns[] = {
        {"phone opened sideways, then upright", {{2400, 1080}, {1080, 2400}}},
        {"phone upright, sideways and back", {{1080, 2400}, {2400, 1080}, {1080, 2400}}},
        {"tablet upright to sideways", {{768, 1024}, {1024, 768}}},
        {"tablet sideways to upright", {{1024, 768}, {768, 1024}}},
        {"a phone of 390 x 844 at scale 3, both ways", {{1170, 2532}, {2532, 1170}, {1170, 2532}}},
    };
    for (const Turn& turn : turns) {
        for (const Screen& screen : screens()) {
            const std::string what = std::string(turn.name) + ", " + screen.name;
            GameTestEnv env(turn.frames[0].width, turn.frames[0].height);
            env.loadBoardAtlases();
            ScreenDriver driver(env);
            screen.open(driver);
            engine::View* view = engine::Director::getInstance()->getView();
            for (size_t i = 1; i < turn.frames.size(); ++i) {
                view->setFrameSize(turn.frames[i]);
                env.tick(kFrame);
            }
            const engine::Size frame = turn.frames.back();
            const engine::Size design = view->getDesignResolutionSize();
            EXPECT_NEAR(design.width / design.height, frame.width / frame.height, 1e-3) << what;
            const engine::Rect visible = view->getSafeAreaRect();
            expectControlsInside(visible, what);
            PlayGameLayer* play = findLayer<PlayGameLayer>();
            if (!play || findLayer<PauseScene>()) continue;
            const engine::Rect board = designBox(play->getBoardNode());
            const engine::Rect bar = designBox(findOnScreen("top_bar"));
            const engine::Rect pause = designBox(findOnScreen("pause"));
            EXPECT_TRUE(inside(board, visible)) << what << ": board " << text(board);
            EXPECT_NEAR(board.getMidX(), visible.getMidX(), 1.f) << what << ": the board sits off-centre";
            EXPECT_LE(board.getMaxY(), bar.getMinY() + 0.5f) << what << ": the board runs under the top bar";
            EXPECT_GE(board.getMinY(), pause.getMaxY() - 0.5f) << what << ": the board runs over the pause button";
        }
    }
}

// The menu's background has lollipops standing on its ground (main/bg.jpg, 800 x 1280,
// boxes of that picture from its top-left); no button of the menu may cover one, on any
// shape: the background keeps its ground at the bottom and the buttons keep clear.
TEST(SafeArea, TheMenusButtonsKeepClearOfTheBackgroundsLollipops) {
    const engine::Rect lollipops[] = {{78, 848, 104, 104}, {628, 798, 124, 124}, {560, 918, 80, 80}, {198, 958, 64, 40}};
    for (const Shape& shape : kShapes) {
        GameTestEnv env(shape.width, shape.height);
        engine::Director::getInstance()->getView()->setSafeAreaInsets(shape.insets);
        ScreenDriver driver(env);
        driver.show(MainMenuLayer::createScene());
        engine::Node* picture = findOnScreen("background");
        ASSERT_NE(picture, nullptr) << shape.name;
        const engine::Rect bg = designBox(picture);
        std::vector<engine::Node*> controls;
        collectControls(shownScene(), controls);
        for (const engine::Rect& l : lollipops) {
            // Picture pixels from the top-left to design units from the bottom-left.
            const float sx = bg.size.width / 800.f, sy = bg.size.height / 1280.f;
            const engine::Rect lollipop(bg.getMinX() + l.origin.x * sx, bg.getMaxY() - (l.origin.y + l.size.height) * sy,
                                        l.size.width * sx, l.size.height * sy);
            for (engine::Node* control : controls) {
                const engine::Rect box = designBox(control);
                const bool covers = box.getMinX() < lollipop.getMaxX() && lollipop.getMinX() < box.getMaxX() &&
                                    box.getMinY() < lollipop.getMaxY() && lollipop.getMinY() < box.getMaxY();
                EXPECT_FALSE(covers) << shape.name << ": " << control->getName() << " at " << text(box)
                                     << " covers a lollipop at " << text(lollipop);
            }
        }
    }
}
