// Buttons, panels and the list view: what they report for each touch, how they look,
// and a drag on a list item turning into a scroll.
#include "EngineFixture.h"
#include "support/MemoryAssets.h"
#include "engine/Texture2D.h"

using namespace engine;
using enginetest::EngineTest;
using Phase = EventDispatcher::TouchPhase;
using Type = Widget::TouchEventType;

namespace {

// Plain test pictures, held in memory.
std::map<std::string, std::string> widgetImages() {
    using enginetest::picture;
    // The sizes matter to the tests: 100 x 50 gives the button its touch area, 300 x 100 the list
    // items their height, and 60 x 40 the panel its centre.
    return {{"normal.png", picture(100, 50)}, {"pressed.png", picture(100, 50)},
            {"disabled.png", picture(100, 50)}, {"item.png", picture(300, 100)},
            {"panel.png", picture(60, 40)}};
}

// Gives the words used in the expected event lists. The return after the switch covers a value
// outside the enumerators.
const char* typeName(Type t) {
    switch (t) {
        case Type::BEGAN: return "began";
        case Type::MOVED: return "moved";
        case Type::ENDED: return "ended";
        case Type::CANCELED: return "canceled";
    }
    return "?";
}

}  // namespace

// Puts a scene on screen and gathers what the widgets report in one list, so a single comparison
// checks the kind, the order and the number of events.
class WidgetTest : public EngineTest {
protected:
    void SetUp() override {
        // An override does not run the base version by itself, so it is called here, before the
        // scene is started.
        EngineTest::SetUp();
        scene = runScene();
    }
    // Hands the touch straight to the dispatcher. Steps with the same id belong to one finger;
    // tests that need time to pass between steps call tick or advance themselves.
    void touch(Phase phase, float x, float y, int id = 0) {
        director()->getEventDispatcher()->dispatchTouch(phase, id, Vec2(x, y));
    }
    // A button centred at (200, 200): it covers x 150-250, y 175-225.
    Button* addButton(const std::string& pressed = "pressed.png", const std::string& disabled = "disabled.png") {
        Button* b = Button::create("normal.png", pressed, disabled);
        b->setPosition(200, 200);
        scene->addChild(b);
        listen(b, "button");
        return b;
    }
    // The name is captured by copy because the callback outlives this call. A sender other than
    // the widget adds a suffix to the entry, which makes the comparison of events fail.
    void listen(Widget* w, const std::string& name) {
        w->addTouchEventListener([this, w, name](Ref* sender, Type type) {
            events.push_back(name + ":" + typeName(type) + (sender == w ? "" : "(wrong sender)"));
        });
    }
    // The sprite the button shows right now (its images are its only sprite children).
    Sprite* shownImage(Button* b) {
        // Stays null when no sprite child is visible; with several visible ones the last child
        // wins.
        Sprite* shown = nullptr;
        for (Node* child : b->getChildren())
            if (auto* s = dynamic_cast<Sprite*>(child); s && s->isVisible()) shown = s;
        return shown;
    }

    // Built together with the fixture, before SetUp runs, so the pictures are in place when a test
    // creates its first widget.
    enginetest::ScopedAssets assets{widgetImages()};
    Scene* scene = nullptr;
    std::vector<std::string> events;
};

struct GestureCase {
    const char* name;
    std::vector<std::tuple<Phase, float, float>> steps;
    std::vector<std::string> expected;
};

// WidgetTest already brings the gtest Test base, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second one.
class ButtonGesture : public WidgetTest, public ::testing::WithParamInterface<GestureCase> {};

TEST_P(ButtonGesture, ReportsTheTouch) {
    addButton();
    for (auto& [phase, x, y] : GetParam().steps) touch(phase, x, y);
    EXPECT_EQ(events, GetParam().expected);
}

// The area includes its border: (150, 225) and (250, 175) are two opposite corners. What counts at
// the end is where the finger lifts: x 300 is past the right edge at 250 and gives canceled, while
// coming back to 210 gives ended. A touch that starts outside is never reported, even when it
// moves onto the button.
INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonGesture,
    ::testing::Values(
        GestureCase{"tap", {{Phase::BEGAN, 200, 200}, {Phase::ENDED, 201, 199}}, {"button:began", "button:ended"}},
        GestureCase{"edgeCounts", {{Phase::BEGAN, 150, 225}, {Phase::ENDED, 250, 175}}, {"button:began", "button:ended"}},
        GestureCase{"liftedOutside",
                    {{Phase::BEGAN, 200, 200}, {Phase::MOVED, 300, 200}, {Phase::ENDED, 300, 200}},
                    {"button:began", "button:moved", "button:canceled"}},
        GestureCase{"leavesAndComesBack",
                    {{Phase::BEGAN, 200, 200}, {Phase::MOVED, 300, 200}, {Phase::MOVED, 210, 200}, {Phase::ENDED, 210, 200}},
                    {"button:began", "button:moved", "button:moved", "button:ended"}},
        GestureCase{"systemCancel", {{Phase::BEGAN, 200, 200}, {Phase::CANCELLED, 200, 200}}, {"button:began", "button:canceled"}},
        GestureCase{"startsOutside", {{Phase::BEGAN, 100, 200}, {Phase::MOVED, 200, 200}, {Phase::ENDED, 200, 200}}, {}}),
    [](const ::testing::TestParamInfo<GestureCase>& info) { return std::string(info.param.name); });

// Before each of the first three taps exactly one of touch-enabled, bright and visible is off, so
// each is shown to block on its own. The last tap, with all three on, proves that the silence came
// from them.
TEST_F(WidgetTest, DisabledOrDimmedButtonsTakeNoTouch) {
    Button* b = addButton();
    b->setTouchEnabled(false);
    touch(Phase::BEGAN, 200, 200);
    touch(Phase::ENDED, 200, 200);
    b->setTouchEnabled(true);
    b->setBright(false);
    touch(Phase::BEGAN, 200, 200);
    touch(Phase::ENDED, 200, 200);
    b->setVisible(false);
    b->setBright(true);
    touch(Phase::BEGAN, 200, 200);
    touch(Phase::ENDED, 200, 200);
    EXPECT_TRUE(events.empty());
    b->setVisible(true);
    touch(Phase::BEGAN, 200, 200);
    touch(Phase::ENDED, 200, 200);
    EXPECT_EQ(events, (std::vector<std::string>{"button:began", "button:ended"}));
}

// Compares a button that has a picture for each state with one that has only the normal picture
// and must show the states by changing that one sprite.
TEST_F(WidgetTest, ButtonShowsItsStateThroughItsImages) {
    Button* full = addButton();
    Sprite* normal = shownImage(full);
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(full->getContentSize(), Size(100, 50));
    touch(Phase::BEGAN, 200, 200);
    EXPECT_TRUE(full->isHighlighted());
    EXPECT_NE(shownImage(full), normal);  // the pressed image
    touch(Phase::ENDED, 200, 200);
    EXPECT_EQ(shownImage(full), normal);
    full->setBright(false);
    Sprite* disabled = shownImage(full);
    EXPECT_NE(disabled, normal);
    // The disabled state has its own picture here, so that picture is shown without a tint.
    EXPECT_EQ(disabled->getColor(), Color3B::WHITE);

    // No pressed or disabled picture: pressing shrinks the normal sprite to 0.95 and darkens it,
    // and dimming darkens it as well.
    Button* plain = Button::create("normal.png");
    plain->setPosition(600, 600);
    scene->addChild(plain);
    Sprite* only = shownImage(plain);
    ASSERT_NE(only, nullptr);
    touch(Phase::BEGAN, 600, 600, 1);
    EXPECT_EQ(shownImage(plain), only);
    EXPECT_FLOAT_EQ(only->getScale(), 0.95f);
    EXPECT_LT(only->getColor().r, 255);
    touch(Phase::ENDED, 600, 600, 1);
    EXPECT_FLOAT_EQ(only->getScale(), 1.f);
    plain->setBright(false);
    EXPECT_EQ(shownImage(plain), only);
    EXPECT_LT(only->getColor().r, 255);  // greyed
}

// A picture that cannot be found still yields a button, of size zero, so callers get a usable
// pointer and the problem shows up in the log.
TEST_F(WidgetTest, MissingImageGivesAnEmptyButtonAndALogLine) {
    Button* b = Button::create("no-such-image.png");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getContentSize(), Size());
    EXPECT_FALSE(logLines.empty());
}

TEST_F(WidgetTest, HandlerMayRemoveItsButtonOrReplaceTheScene) {
    Button* b = addButton();
    // Takes the place of the listener set by addButton, which is why no "button:" entry is
    // expected below. Removing the button during BEGAN happens while the touch is still being
    // dispatched, and the ENDED that follows must then report nothing.
    b->addTouchEventListener([&](Ref* sender, Type type) {
        events.push_back(typeName(type));
        if (type == Type::BEGAN) static_cast<Node*>(sender)->removeFromParent();
    });
    Button* c = Button::create("normal.png");
    c->setPosition(500, 500);
    scene->addChild(c);
    c->addTouchEventListener([&](Ref*, Type type) {
        events.push_back(std::string("c:") + typeName(type));
        // The scene that holds this button is replaced from inside the button's own callback.
        if (type == Type::ENDED) director()->replaceScene(TransitionFade::create(0.5f, Scene::create()));
    });
    touch(Phase::BEGAN, 200, 200);
    touch(Phase::ENDED, 200, 200);
    touch(Phase::BEGAN, 500, 500, 1);
    touch(Phase::ENDED, 500, 500, 1);
    // One second outlasts the fade of half a second, so the new scene is the running one
    // afterwards.
    advance(1.0, 1.f / 30.f);
    EXPECT_EQ(events, (std::vector<std::string>{"began", "c:began", "c:ended"}));
    // The old scene may be gone by now, so its pointer is only compared and not followed.
    EXPECT_NE(director()->getRunningScene(), scene);
}

// The button is a child of the node that owns the swallowing listener and is drawn above it, so it
// gets the touch first. The layer then sees just the second touch, which makes the count 1.
TEST_F(WidgetTest, ButtonAboveASwallowingLayerTakesTheTouchFirst) {
    Node* dialog = Node::create();
    scene->addChild(dialog, 10);
    int layerTouches = 0;
    auto* l = EventListenerTouchOneByOne::create();
    l->setSwallowTouches(true);
    l->onTouchBegan = [&](Touch*, Event*) {
        ++layerTouches;
        return true;
    };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, dialog);
    Button* ok = Button::create("normal.png");
    ok->setPosition(200, 200);
    dialog->addChild(ok);
    listen(ok, "ok");
    // Added after the dialog but with the default z-order, so the dialog's 10 keeps it underneath.
    Button* behind = addButton();  // below the dialog
    behind->setPosition(600, 600);
    touch(Phase::BEGAN, 200, 200);
    touch(Phase::ENDED, 200, 200);
    touch(Phase::BEGAN, 600, 600);  // on the button behind: the dialog's layer takes it
    touch(Phase::ENDED, 600, 600);
    EXPECT_EQ(events, (std::vector<std::string>{"ok:began", "ok:ended"}));
    EXPECT_EQ(layerTouches, 1);
}

TEST_F(WidgetTest, LayoutCentresItsBackgroundImage) {
    Layout* panel = Layout::create();
    panel->setBackGroundImage("panel.png");
    EXPECT_EQ(panel->getBackGroundImageTextureSize(), Size(60, 40));
    panel->setContentSize(panel->getBackGroundImageTextureSize());
    EXPECT_EQ(panel->getBackGroundImage()->getPosition(), Vec2(30, 20));
    EXPECT_EQ(panel->getAnchorPoint(), Vec2(0, 0));
    // The picture has to be centred again on each change of size: half of 60 x 40 is (30, 20),
    // half of 100 x 100 is (50, 50).
    panel->setContentSize(Size(100, 100));
    EXPECT_EQ(panel->getBackGroundImage()->getPosition(), Vec2(50, 50));
}

// --- the list view ---

class ListViewTest : public WidgetTest {
protected:
    // A 300 x 250 list at (100, 100) with eight 300 x 100 items overlapping by 10.
    void SetUp() override {
        WidgetTest::SetUp();
        list = ListView::create();
        list->setDirection(ListView::Direction::VERTICAL);
        list->setBounceEnabled(true);
        list->setContentSize(Size(300, 250));
        list->setPosition(100, 100);
        list->setGravity(ListView::Gravity::CENTER_VERTICAL);
        // With items 100 high this sets the tops 90 apart: 350, 260, 170, 80 and so on, of which
        // the list shows y 100 to 350.
        list->setItemsMargin(-10.f);
        scene->addChild(list);
        for (int i = 0; i < 8; ++i) {
            Layout* item = Layout::create();
            item->setBackGroundImage("item.png");
            // The size is taken from the picture, so the image has to be set first.
            item->setContentSize(item->getBackGroundImageTextureSize());
            item->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
            item->setTouchEnabled(true);
            item->setTag(i + 1);
            listen(item, "item" + std::to_string(i + 1));
            list->pushBackCustomItem(item);
        }
    }
    // World y of the top edge of item i.
    float itemTop(size_t i) { return list->getItem(i)->convertToWorldSpace(Vec2(0, 100)).y; }

    ListView* list = nullptr;
};

TEST_F(ListViewTest, ItemsStackFromTheTopWithTheirMargin) {
    EXPECT_NEAR(itemTop(0), 350.f, 1e-3);  // the list's top edge
    EXPECT_NEAR(itemTop(1), 260.f, 1e-3);  // 100 high, 10 overlap
    EXPECT_NEAR(list->getItem(0)->convertToWorldSpace(Vec2(0, 0)).x, 100.f, 1e-3);  // left edge
    // Height of all items less the seven overlaps and the visible part: 800 - 70 - 250 = 480.
    EXPECT_NEAR(list->getMaxScrollOffset(), 8 * 100 - 7 * 10 - 250.f, 1e-3);
}

TEST_F(ListViewTest, TapOnAnItemEndsOnIt) {
    touch(Phase::BEGAN, 200, 300);
    touch(Phase::MOVED, 203, 305);  // a little wobble is still a tap
    touch(Phase::ENDED, 203, 305);
    EXPECT_EQ(events, (std::vector<std::string>{"item1:began", "item1:moved", "item1:ended"}));
    EXPECT_EQ(list->getScrollOffset(), 0.f);
}

// A move of 8 units is still reported to the item, while 30 units from the start turns the touch
// into a scroll. The item hears canceled once, then nothing more of that touch, neither the last
// move nor the release.
TEST_F(ListViewTest, DragTurnsIntoAScrollAndCancelsTheItem) {
    touch(Phase::BEGAN, 200, 300);
    touch(Phase::MOVED, 200, 308);
    touch(Phase::MOVED, 200, 330);
    touch(Phase::MOVED, 200, 400);
    touch(Phase::ENDED, 200, 400);
    EXPECT_EQ(events, (std::vector<std::string>{"item1:began", "item1:moved", "item1:canceled"}));
    EXPECT_NEAR(list->getScrollOffset(), 100.f, 1e-3);  // the content follows the finger from its start
    // The offset of 100 lifts the first item's top from 350 to 450.
    EXPECT_NEAR(itemTop(0), 450.f, 1e-3);
}

TEST_F(ListViewTest, ReleasedListGlidesAndStopsInsideItsEnds) {
    touch(Phase::BEGAN, 200, 150);
    // Time has to pass between the moves for the drag to have a speed that can carry on after the
    // release.
    tick(1.f / 30.f);
    touch(Phase::MOVED, 200, 200);
    tick(1.f / 30.f);
    touch(Phase::MOVED, 200, 260);
    touch(Phase::ENDED, 200, 260);
    float atRelease = list->getScrollOffset();
    tick(1.f / 30.f);
    EXPECT_GT(list->getScrollOffset(), atRelease);
    // Five seconds give the glide time to end; the range checked next runs from 0 to 480.
    advance(5.0, 1.f / 30.f);
    EXPECT_GE(list->getScrollOffset(), 0.f);
    EXPECT_LE(list->getScrollOffset(), list->getMaxScrollOffset());
}

TEST_F(ListViewTest, PastTheEndItBouncesBackOrIsClamped) {
    touch(Phase::BEGAN, 200, 300);
    touch(Phase::MOVED, 200, 200);  // pulls the first item down, past the top
    EXPECT_LT(list->getScrollOffset(), 0.f);
    EXPECT_GT(list->getScrollOffset(), -100.f);  // follows the finger only part way
    touch(Phase::ENDED, 200, 200);
    // After the bounce the offset must be exactly 0, not merely close to it.
    advance(2.0, 1.f / 30.f);
    EXPECT_EQ(list->getScrollOffset(), 0.f);

    list->setBounceEnabled(false);
    touch(Phase::BEGAN, 200, 300);
    touch(Phase::MOVED, 200, 200);
    EXPECT_EQ(list->getScrollOffset(), 0.f);
    // 1700 units above the start is far past the 480 the list can scroll, so the offset stops at
    // the maximum.
    touch(Phase::MOVED, 200, 2000);
    EXPECT_EQ(list->getScrollOffset(), list->getMaxScrollOffset());
    touch(Phase::ENDED, 200, 2000);
}

TEST_F(ListViewTest, ItemsOutsideTheListCannotBeTouchedAndAreClipped) {
    // Item 4 lies below the list's bottom edge (y 100) until scrolled.
    Widget* hidden = list->getItem(3);
    Vec2 inside = hidden->convertToWorldSpace(Vec2(150, 50));
    // Makes sure of the starting point: the item's top is at 350 - 3 * 90 = 80, so its middle is
    // at y 30, under the list's bottom edge.
    ASSERT_LT(inside.y, 100.f);
    EXPECT_FALSE(hidden->hitTest(inside));
    touch(Phase::BEGAN, inside.x, inside.y);
    touch(Phase::ENDED, inside.x, inside.y);
    EXPECT_TRUE(events.empty());
    list->scrollToItem(3);
    // The point is worked out again because scrolling has moved the item.
    EXPECT_TRUE(hidden->hitTest(hidden->convertToWorldSpace(Vec2(150, 50))));

    enginetest::RecordingRenderer renderer;
    director()->setRenderer(&renderer);
    director()->drawFrame();
    // Drawing must set one clip rectangle, equal to the list's own area in the scene.
    ASSERT_EQ(renderer.clips.size(), 1u);
    EXPECT_EQ(renderer.clips[0].origin, Vec2(100, 100));
    EXPECT_EQ(renderer.clips[0].size, Size(300, 250));
    // The renderer is a local of this test, so the director lets go of it here.
    director()->setRenderer(nullptr);
}
