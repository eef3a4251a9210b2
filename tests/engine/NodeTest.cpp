// The node tree: order, lookup, transforms, removal and what follows a node's life.
#include "EngineFixture.h"

using namespace engine;
using enginetest::EngineTest;
using enginetest::ProbeNode;
using enginetest::RecordingRenderer;

using NodeTree = EngineTest;

// The number in a name is the z it is added with, so the expected order can be read off: -1 (c,
// f), then 0 (b, e), then 5 (d), with equal z in the order of adding.
TEST_F(NodeTree, ChildrenDrawByZOrderThenArrival) {
    Scene* scene = runScene();
    auto add = [&](const char* name, int z) {
        auto* n = ProbeNode::create(&journal, name);
        scene->addChild(n, z);
        return n;
    };
    add("b0", 0);
    ProbeNode* low = add("c-1", -1);
    add("d5", 5);
    add("e0", 0);
    add("f-1", -1);
    // Drops whatever was noted while the tree was built, so that the comparison sees draws alone.
    journal.clear();
    RecordingRenderer r;
    director()->setRenderer(&r);
    director()->drawFrame();
    EXPECT_EQ(journal, (std::vector<std::string>{"c-1:draw", "f-1:draw", "b0:draw", "e0:draw", "d5:draw"}));

    // A reordered node goes last among its new equals.
    low->setLocalZOrder(0);
    journal.clear();
    director()->drawFrame();
    EXPECT_EQ(journal, (std::vector<std::string>{"f-1:draw", "b0:draw", "e0:draw", "c-1:draw", "d5:draw"}));
    // The director was given the address of a local renderer, so it has to let go before the test
    // returns.
    director()->setRenderer(nullptr);
}

TEST_F(NodeTree, InvisibleSubtreeIsNotDrawnAndOpacityMultiplies) {
    Scene* scene = runScene();
    auto* parent = ProbeNode::create(&journal, "parent");
    auto* child = ProbeNode::create(&journal, "child");
    parent->addChild(child);
    scene->addChild(parent);
    parent->setOpacity(128);
    child->setOpacity(128);
    RecordingRenderer r;
    director()->setRenderer(&r);
    director()->drawFrame();
    EXPECT_EQ(parent->lastDrawOpacity, 128);
    // Opacity is a fraction of 255 and multiplies down the tree: 128 * 128 / 255 is 64.25, which
    // becomes 64.
    EXPECT_EQ(child->lastDrawOpacity, 64);
    // Just the parent is hidden; the empty journal shows that the child, still visible itself, is
    // skipped with it.
    parent->setVisible(false);
    journal.clear();
    director()->drawFrame();
    EXPECT_TRUE(journal.empty());
    director()->setRenderer(nullptr);
}

TEST_F(NodeTree, TagsAndNames) {
    Node* root = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    b->setName("bee");
    // Both children carry tag 1000 on purpose. A lookup returns the first match, a, and b is found
    // once a is gone.
    root->addChild(a, 0, 1000);
    root->addChild(b, 2, 1000);
    EXPECT_EQ(root->getChildByTag(1000), a);
    EXPECT_EQ(root->getChildByName("bee"), b);
    EXPECT_EQ(root->getChildByTag(5), nullptr);
    // Removes one match, not every child with the tag.
    root->removeChildByTag(1000);
    EXPECT_EQ(root->getChildByTag(1000), b);
    EXPECT_EQ(a->getParent(), nullptr);
    // A node with a parent cannot be added elsewhere; it stays where it is.
    Node* other = Node::create();
    other->addChild(b);
    EXPECT_EQ(b->getParent(), root);
    EXPECT_EQ(other->getChildrenCount(), 0u);
}

// One row of the transform table. Despite its name, worldProbe is in the parent's space; the test
// adds the parent's own position to get a world point.
struct TransformCase {
    const char* name;
    Vec2 position, anchor;
    Size size;
    float scaleX, scaleY, rotation;
    bool ignoreAnchor;
    Rect box;          // bounding box in the parent
    Vec2 worldProbe;   // a parent point ...
    Vec2 localProbe;   // ... and where it lies in the node
};

class NodeTransform : public EngineTest, public ::testing::WithParamInterface<TransformCase> {};

TEST_P(NodeTransform, BoundingBoxAndPointConversion) {
    const TransformCase& c = GetParam();
    Node* parent = Node::create();
    parent->setPosition(1000, 2000);  // world = parent space shifted
    Node* n = Node::create();
    parent->addChild(n);
    n->setContentSize(c.size);
    n->setAnchorPoint(c.anchor);
    n->setPosition(c.position);
    n->setScale(c.scaleX, c.scaleY);
    n->setRotation(c.rotation);
    n->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
    Rect box = n->getBoundingBox();
    EXPECT_NEAR(box.getMinX(), c.box.getMinX(), 1e-3);
    EXPECT_NEAR(box.getMinY(), c.box.getMinY(), 1e-3);
    EXPECT_NEAR(box.size.width, c.box.size.width, 1e-3);
    EXPECT_NEAR(box.size.height, c.box.size.height, 1e-3);
    // In the anchorMiddle row the probe (100, 100) becomes world (1100, 2100). It lies on the
    // anchor, so the local point is half of 40 by 20, which is (20, 10).
    Vec2 world = c.worldProbe + Vec2(1000, 2000);
    Vec2 local = n->convertToNodeSpace(world);
    EXPECT_NEAR(local.x, c.localProbe.x, 1e-3);
    EXPECT_NEAR(local.y, c.localProbe.y, 1e-3);
    Vec2 back = n->convertToWorldSpace(local);
    // World coordinates run into the thousands, where a float has fewer digits left for the
    // fraction, so this tolerance is ten times wider.
    EXPECT_NEAR(back.x, world.x, 1e-2);
    EXPECT_NEAR(back.y, world.y, 1e-2);
    Touch touch(1, world, world, world);
    EXPECT_NEAR(n->convertTouchToNodeSpace(&touch).x, c.localProbe.x, 1e-3);
}

// Boxes follow from size, scale and anchor. In scaledPerAxis, 40 by 20 scaled by 2 and 0.5 gives
// 80 by 10, and the middle anchor puts its corner at (-40, -5). In rotated45 the side is 20 times
// the square root of 2, 28.2843, centred on the position. In negativeScaleFlips a parent x of -3
// divided by -1 gives local 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, NodeTransform,
    ::testing::Values(
        TransformCase{"plain", {10, 20}, {0, 0}, {91, 91}, 1, 1, 0, false, {10, 20, 91, 91}, {10, 20}, {0, 0}},
        TransformCase{"anchorMiddle", {100, 100}, {0.5f, 0.5f}, {40, 20}, 1, 1, 0, false, {80, 90, 40, 20}, {100, 100}, {20, 10}},
        TransformCase{"scaledPerAxis", {0, 0}, {0.5f, 0.5f}, {40, 20}, 2, 0.5f, 0, false, {-40, -5, 80, 10}, {40, 5}, {40, 20}},
        // Clockwise: the node's +x axis points down after 90 degrees.
        TransformCase{"rotatedClockwise", {0, 0}, {0, 0}, {40, 20}, 1, 1, 90, false, {0, -40, 20, 40}, {0, -40}, {40, 0}},
        TransformCase{"rotated45", {0, 0}, {0.5f, 0.5f}, {20, 20}, 1, 1, 45, false, {-14.1421f, -14.1421f, 28.2843f, 28.2843f}, {0, 0}, {10, 10}},
        TransformCase{"ignoresAnchor", {5, 5}, {0.5f, 0.5f}, {40, 20}, 1, 1, 0, true, {5, 5, 40, 20}, {5, 5}, {0, 0}},
        TransformCase{"negativeScaleFlips", {0, 0}, {0, 0}, {10, 10}, -1, 1, 0, false, {-10, 0, 10, 10}, {-3, 2}, {3, 2}}),
    [](const ::testing::TestParamInfo<TransformCase>& info) { return std::string(info.param.name); });

TEST_F(NodeTree, RemovedNodeLivesUntilTheFrameEnds) {
    Scene* scene = runScene();
    auto* n = ProbeNode::create(&journal, "n");
    scene->addChild(n);
    tick();
    // The tree lets go here, but the object stays usable for the rest of the frame, which is why n
    // can still be asked for its parent below.
    n->removeFromParent();
    EXPECT_FALSE(noted("n:gone"));
    EXPECT_EQ(n->getParent(), nullptr);
    tick();
    EXPECT_TRUE(noted("n:gone"));
}

TEST_F(NodeTree, RemovingWithCleanupStopsActionsAndTimersOfTheWholeSubtree) {
    Scene* scene = runScene();
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    scene->addChild(parent);
    int fired = 0;
    child->runAction(MoveBy::create(1.f, Vec2(10, 0)));
    child->schedule([&](float) { ++fired; }, 0.1f, "t");
    // An own reference holds the parent while it is out of the tree; it is given back once the
    // scene has it again.
    parent->retain();
    parent->removeFromParent();
    // Asked of the child although the parent was removed: cleanup has to reach down the subtree.
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(child->isScheduled("t"));
    scene->addChild(parent);
    parent->release();
    // With everything on stage again, a surviving timer would fire about five times and a
    // surviving move would shift the child by 5.
    advance(0.5, 0.1f);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(child->getPositionX(), 0.f);
}

TEST_F(NodeTree, RemovingWithoutCleanupFreezesAndKeepsThem) {
    Scene* scene = runScene();
    Node* n = Node::create();
    scene->addChild(n);
    int fired = 0;
    n->runAction(MoveBy::create(1.f, Vec2(10, 0)));
    n->schedule([&](float) { ++fired; }, 0.1f, "t");
    n->retain();
    // Passing false leaves the timer and the action attached to the node; they stand still while
    // it is off stage.
    n->removeFromParentAndCleanup(false);
    advance(0.5, 0.1f);
    EXPECT_EQ(fired, 0);
    scene->addChild(n);
    n->release();
    advance(0.5, 0.1f);
    // Half a second on stage gives 0.5 / 0.1 = 5 firings and half of the 10 units of movement. The
    // half second spent off stage adds nothing.
    EXPECT_EQ(fired, 5);
    EXPECT_NEAR(n->getPositionX(), 5.f, 1e-4);
}

TEST_F(NodeTree, SiblingsRemovedDuringAWalkAreSafe) {
    // A child's onExit removes its sibling while the parent is leaving the stage.
    class Remover : public Node {
    public:
        Node* victim = nullptr;
        void onExit() override {
            // This takes an entry out of the parent's child list while the parent is going through
            // that list.
            if (victim) victim->removeFromParent();
            Node::onExit();
        }
    };
    Scene* scene = runScene();
    Node* parent = Node::create();
    auto* remover = new Remover();
    // Made with new because the local class has no create of its own; autorelease hands the first
    // reference over, so the parent's reference keeps it.
    remover->autorelease();
    Node* victim = Node::create();
    remover->victim = victim;
    parent->addChild(remover);
    parent->addChild(victim);
    scene->addChild(parent);
    parent->removeFromParent();
    // The remover is still a child of the detached parent; only the victim has left.
    EXPECT_EQ(parent->getChildrenCount(), 1u);
    EXPECT_FALSE(victim->isRunning());
    tick();
}

TEST_F(NodeTree, DestroyedNodeLeavesNoTimerActionOrListener) {
    Scene* scene = runScene();
    Node* n = Node::create();
    scene->addChild(n);
    n->schedule([](float) {}, 0.1f, "t");
    // This action never ends by itself, so a count of zero later can only come from the node going
    // away.
    n->runAction(RepeatForever::create(RotateBy::create(1.f, 10.f)));
    auto* l = EventListenerKeyboard::create();
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, n);
    n->removeFromParent();
    tick();
    EXPECT_EQ(director()->getActionManager()->totalActionCount(), 0u);
    EXPECT_EQ(director()->getEventDispatcher()->listenerCount(), 0u);
    // 1.0e9f is what the scheduler answers when no timer is waiting.
    EXPECT_FLOAT_EQ(director()->getScheduler()->timeToNextEvent(), 1.0e9f);
}
