/*
 * Keeps the scene tree: nodes own their children, place them, pass life-cycle calls down and draw
 * them in z order. addChild() takes a reference and detachChild() gives it back through
 * autorelease. Entering sets running_ and resumes a node's timers and actions; leaving pauses them
 * again. Call-backs may change the tree, so the life-cycle walks go over a copy of children_ and
 * check each child's parent before calling it. Drawing builds world transforms and opacity from
 * the root down.
 */
#include "engine/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/Action.h"
#include "engine/ActionManager.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/Touch.h"

namespace engine {

namespace {

// Breaks z-order ties: later arrivals draw later. Global, so a child moved from one
// parent to another still sorts after the children already there.
unsigned g_arrivalCounter = 0;

constexpr float kPi = 3.14159265358979323846f;

// A strict comparison, as the sorted insert needs: equal z must give false both ways.
bool drawsBefore(const Node* a, const Node* b) {
    if (a->getLocalZOrder() != b->getLocalZOrder()) return a->getLocalZOrder() < b->getLocalZOrder();
    return false;  // equal z: stable order keeps arrival order
}

}  // namespace

Node* Node::create() {
    auto* n = new Node();
    if (!n->init()) {
        delete n;
        return nullptr;
    }
    // The caller gets a node it does not own: it must be retained or added to a parent before the
    // frame ends, or it is freed.
    n->autorelease();
    return n;
}

Node::Node() = default;

Node::~Node() {
    for (Node* child : children_) {
        // Others may still hold a reference to the child, which then outlives this node and must
        // not point back to it.
        child->parent_ = nullptr;
        child->release();
    }
    children_.clear();
    // A node leaves no timer, action or listener behind that could call into it.
    if (Director* d = Director::existingInstance()) {
        d->getActionManager()->dropTarget(this);
        d->getScheduler()->unscheduleAllForTarget(this);
        d->getEventDispatcher()->removeEventListenersForTarget(this);
    }
}

bool Node::init() { return true; }

// --- tree ---

void Node::addChild(Node* child) { addChild(child, child ? child->localZOrder_ : 0, child ? child->tag_ : -1); }

void Node::addChild(Node* child, int localZOrder) { addChild(child, localZOrder, child ? child->tag_ : -1); }

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child) {
        logWarning("Node::addChild: no child given (ignored)");
        return;
    }
    if (child == this) {
        logWarning("Node::addChild: a node cannot be its own child (ignored)");
        return;
    }
    if (child->parent_) {
        logWarning("Node::addChild: the child already has a parent; remove it from there first (ignored)");
        return;
    }
    // A child without a parent can only be an ancestor if it is the root of this very tree.
    // Accepting it would close a ring, and walks up the parents, as in getScene(), would never
    // end.
    for (Node* p = this; p; p = p->parent_) {
        if (p == child) {
            logWarning("Node::addChild: the child is an ancestor of this node (ignored)");
            return;
        }
    }
    child->retain();
    child->parent_ = this;
    child->localZOrder_ = localZOrder;
    child->tag_ = tag;
    child->orderOfArrival_ = ++g_arrivalCounter;
    insertSorted(child);
    // A parent already on stage brings the child up to its own state at once. The parent is
    // checked again because onEnter() may have removed the child.
    if (running_) {
        child->onEnter();
        if (transitionFinished_ && child->parent_ == this) child->onEnterTransitionDidFinish();
    }
}

void Node::insertSorted(Node* child) {
    // Finds the place after the last sibling of equal z: adding z = 0 to children with z 0, 0, 1
    // puts it third. This keeps children_ sorted without a full sort.
    auto at = std::upper_bound(children_.begin(), children_.end(), child,
                               [](const Node* a, const Node* b) { return drawsBefore(a, b); });
    children_.insert(at, child);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    detachChild(child, cleanup);
}

void Node::detachChild(Node* child, bool cleanup) {
    // The child leaves the stage while still attached, so its exit call-backs can still reach the
    // parent and the scene.
    if (child->running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Without cleanup, timers and actions stay registered but paused, and go on when the child
    // enters a running parent again.
    if (cleanup) child->cleanup();
    // onExit may have run code that removed the child already.
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    children_.erase(it);
    child->parent_ = nullptr;
    // Freed at the end of the frame, not now: the caller may be one of the child's own
    // call-backs, or a walk over the tree may still hold it.
    child->autorelease();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag))
        removeChild(child, cleanup);
    else
        logWarning("Node::removeChildByTag: no child with tag %d", tag);
}

void Node::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // detachChild() erases from children_, so the loop needs its own copy; an exit call-back may
    // also have taken out a sibling meanwhile.
    std::vector<Node*> all = children_;
    for (Node* child : all)
        if (child->parent_ == this) detachChild(child, cleanup);
}

void Node::removeFromParent() { removeFromParentAndCleanup(true); }

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

// Looks at direct children only; of several with the same tag, the first in drawing order wins.
Node* Node::getChildByTag(int tag) const {
    for (Node* child : children_)
        if (child->tag_ == tag) return child;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : children_)
        if (child->name_ == name) return child;
    return nullptr;
}

// Climbs to the root, and gives null when that is not a Scene, as in a tree not yet attached to
// one.
Scene* Node::getScene() const {
    const Node* n = this;
    while (n->parent_) n = n->parent_;
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

void Node::setLocalZOrder(int z) {
    if (z == localZOrder_) return;
    localZOrder_ = z;
    if (parent_) {
        // A reordered child goes last among its new equals, as if it had just arrived.
        orderOfArrival_ = ++g_arrivalCounter;
        auto& siblings = parent_->children_;
        // Moved directly within the list, without removeChild(), so the node sees no exit or enter
        // and keeps its timers. With A and B at 0 and C at 1, setting A to 1 gives B, C, A.
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
        parent_->insertSorted(this);
    }
}

void Node::sortAllChildren() {
    if (!childrenDirty_) return;
    std::stable_sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        if (a->localZOrder_ != b->localZOrder_) return a->localZOrder_ < b->localZOrder_;
        return a->orderOfArrival_ < b->orderOfArrival_;
    });
    childrenDirty_ = false;
}

// --- transform ---

void Node::setPosition(const Vec2& p) { position_ = p; }

void Node::setAnchorPoint(const Vec2& anchor) { anchor_ = anchor; }

Vec2 Node::getAnchorPointInPoints() const {
    return Vec2(anchor_.x * contentSize_.width, anchor_.y * contentSize_.height);
}

void Node::setContentSize(const Size& size) { contentSize_ = size; }

void Node::setScale(float s) {
    scaleX_ = s;
    scaleY_ = s;
}

void Node::setScale(float sx, float sy) {
    scaleX_ = sx;
    scaleY_ = sy;
}

void Node::setScaleX(float sx) { scaleX_ = sx; }

void Node::setScaleY(float sy) { scaleY_ = sy; }

void Node::setRotation(float degrees) { rotation_ = degrees; }

void Node::setIgnoreAnchorPointForPosition(bool ignore) { ignoreAnchor_ = ignore; }

// Example: a 100 x 50 node with anchor (0.5, 0.5) at (200, 100), turned by 90 degrees, has ap =
// (50, 25), a = 0, b = -1, c = 1, d = 0, and so tx = 175, ty = 150. Its centre then lands on (200,
// 100) again.
AffineTransform Node::getNodeToParentTransform() const {
    // position * rotate * scale * (-anchor): scale and turn about the anchor point,
    // which sits at the position (or, ignoring the anchor, the origin sits there).
    Vec2 ap = getAnchorPointInPoints();
    Vec2 pos = position_;
    // Shifts the position by the unscaled anchor offset, while scaling still happens about the
    // anchor. A 100 x 100 node at (0, 0) with a middle anchor and scale 2 therefore has its corner
    // at (-50, -50).
    if (ignoreAnchor_) pos += ap;
    float radians = rotation_ * kPi / 180.f;
    float c = 1.f, s = 0.f;
    if (rotation_ != 0.f) {
        c = std::cos(radians);
        s = std::sin(radians);
    }
    // Clockwise on screen with y up: x' = x cos + y sin, y' = -x sin + y cos.
    AffineTransform t;
    t.a = c * scaleX_;
    t.b = -s * scaleX_;
    t.c = s * scaleY_;
    t.d = c * scaleY_;
    t.tx = pos.x - (t.a * ap.x + t.c * ap.y);
    t.ty = pos.y - (t.b * ap.x + t.d * ap.y);
    return t;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each parent goes on the left, so the node's own transform is applied first and the root's
    // last. Nothing is cached: a call costs one transform per ancestor.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform().concat(t);
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    if (!touch) return Vec2();
    return convertToNodeSpace(touch->getLocation());
}

// The box is in the parent's space and covers this node's content size only, not its children. All
// four corners are needed because of rotation: 100 x 50 turned by 90 degrees gives 50 x 100.
Rect Node::getBoundingBox() const {
    AffineTransform t = getNodeToParentTransform();
    Vec2 corners[4] = {t.apply(Vec2(0.f, 0.f)), t.apply(Vec2(contentSize_.width, 0.f)),
                       t.apply(Vec2(0.f, contentSize_.height)),
                       t.apply(Vec2(contentSize_.width, contentSize_.height))};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

// --- actions and timers ---

Action* Node::runAction(Action* action) {
    if (!action) {
        logWarning("Node::runAction: no action given (ignored)");
        return nullptr;
    }
    Director::getInstance()->getActionManager()->addAction(action, this, frozen());
    return action;
}

void Node::stopAction(Action* action) { Director::getInstance()->getActionManager()->removeAction(action); }

void Node::stopActionByTag(int tag) { Director::getInstance()->getActionManager()->removeActionByTag(tag, this); }

void Node::stopAllActions() { Director::getInstance()->getActionManager()->removeAllActionsFromTarget(this); }

Action* Node::getActionByTag(int tag) const {
    return Director::getInstance()->getActionManager()->getActionByTag(tag, this);
}

size_t Node::getNumberOfRunningActions() const {
    return Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(this);
}

void Node::schedule(const TimerCallback& callback, float interval, const std::string& key) {
    schedule(callback, interval, -1, 0.f, key);
}

void Node::schedule(const TimerCallback& callback, float interval, int repeat, float delay, const std::string& key) {
    Director::getInstance()->getScheduler()->schedule(callback, this, interval, repeat, delay, frozen(), key);
}

void Node::scheduleOnce(const TimerCallback& callback, float delay, const std::string& key) {
    // A single shot is an interval of 0 with no repeats; the whole wait lies in the delay.
    schedule(callback, 0.f, 0, delay, key);
}

void Node::unschedule(const std::string& key) { Director::getInstance()->getScheduler()->unschedule(key, this); }

bool Node::isScheduled(const std::string& key) const {
    return Director::getInstance()->getScheduler()->isScheduled(key, const_cast<Node*>(this));
}

void Node::unscheduleAllCallbacks() { Director::getInstance()->getScheduler()->unscheduleAllForTarget(this); }

void Node::scheduleUpdate() {
    Scheduler* s = Director::getInstance()->getScheduler();
    s->scheduleUpdate(this, [this](float dt) { update(dt); });
    // scheduleUpdate() takes no frozen flag, unlike schedule(), so the pause is a second step.
    // ListView::init(), for one, schedules its update before the list has been added anywhere.
    if (frozen()) s->pauseTarget(this);
}

void Node::unscheduleUpdate() { Director::getInstance()->getScheduler()->unscheduleUpdate(this); }

void Node::pause() {
    // Affects this node alone; its children keep running.
    paused_ = true;
    Director* d = Director::getInstance();
    d->getScheduler()->pauseTarget(this);
    d->getActionManager()->pauseTarget(this);
}

void Node::resume() {
    // The wish is recorded even off stage.
    paused_ = false;
    if (!running_) return;  // stays frozen until it enters the running scene
    Director* d = Director::getInstance();
    d->getScheduler()->resumeTarget(this);
    d->getActionManager()->resumeTarget(this);
}

// --- life cycle ---

void Node::onEnter() {
    // Set before the children enter: a child added by one of their call-backs then enters at once
    // through addChild(), and the final resume() needs it to be true. The running_ check in the
    // loop keeps a child from entering twice.
    running_ = true;
    std::vector<Node*> kids = children_;
    for (Node* child : kids)
        if (child->parent_ == this && !child->running_) child->onEnter();
    resume();
}

void Node::onEnterTransitionDidFinish() {
    transitionFinished_ = true;
    std::vector<Node*> kids = children_;
    for (Node* child : kids)
        if (child->parent_ == this && child->running_) child->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    std::vector<Node*> kids = children_;
    for (Node* child : kids)
        if (child->parent_ == this) child->onExitTransitionDidStart();
}

void Node::onExit() {
    // Freeze first, so nothing of this node runs while it is off stage; pause() also
    // marks the node paused, which resume() on the next enter undoes.
    pause();
    // Cleared before the children leave, so a child added by one of their exit call-backs does not
    // enter a node that is going off stage.
    running_ = false;
    transitionFinished_ = false;
    std::vector<Node*> kids = children_;
    for (Node* child : kids)
        if (child->parent_ == this && child->running_) child->onExit();
}

// Drops timers and actions for the whole subtree but leaves the tree itself as it is.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    if (children_.empty()) return;
    std::vector<Node*> kids = children_;
    for (Node* child : kids)
        if (child->parent_ == this) child->cleanup();
}

// --- drawing ---

void Node::visit(Renderer* renderer, const AffineTransform& parentTransform, const DrawState& state) {
    // A hidden node hides its whole subtree.
    if (!visible_) return;
    AffineTransform world = parentTransform.concat(getNodeToParentTransform());
    DrawState own;
    // Multiplies the two opacities on a 0 to 255 scale, rounded to nearest: 128 and 127 give 16256
    // / 255 = 63.75, so 64, and 255 leaves the other value unchanged. Opacity builds up down the
    // tree this way, while the colour below is the node's own.
    own.opacity = uint8_t((unsigned(state.opacity) * unsigned(opacity_) + 127u) / 255u);
    own.color = color_;
    sortAllChildren();
    // Index walk: a draw call-back that changes the tree cannot invalidate it.
    size_t i = 0;
    // Children with negative z are drawn before the node's own content and so lie behind it; the
    // second loop goes on from the same index with the rest.
    for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i) children_[i]->visit(renderer, world, own);
    draw(renderer, world, own);
    for (; i < children_.size(); ++i) children_[i]->visit(renderer, world, own);
}

}  // namespace engine
