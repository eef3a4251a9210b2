#pragma once
// The scene-graph node: a transform, children ordered by z-order, actions and timers.
// Positions are in the parent's coordinates; the anchor point is a fraction of the
// node's content size and is the point that sits at the position. Rotation is in
// degrees, clockwise positive. Children are drawn after their parent, in ascending
// z-order, ties in the order they were added; negative z-orders draw before the parent.
#include <functional>
#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Ref.h"

namespace engine {

class Action;
class Renderer;
class Scene;
class Touch;

// What a parent hands down to its children while drawing. The state given to a node's
// own draw() already includes that node's opacity and colour.
struct DrawState {
    uint8_t opacity = 255;   // product of the ancestors' opacities (and the node's own in draw)
    Color3B color;           // not inherited: each node tints only itself
};

class Node : public Ref {
public:
    static Node* create();
    virtual bool init();

    // --- tree ---
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    // Removing with cleanup stops the child's actions and timers (recursively).
    // Safe during the child's own call-backs and during a walk over the tree:
    // the child leaves the tree at once but is freed only at the end of the frame.
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren();
    void removeAllChildrenWithCleanup(bool cleanup);
    void removeFromParent();                       // with cleanup
    void removeFromParentAndCleanup(bool cleanup);
    Node* getChildByTag(int tag) const;            // first child with the tag, or nullptr
    Node* getChildByName(const std::string& name) const;
    const std::vector<Node*>& getChildren() const { return children_; }
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    Scene* getScene() const;                       // the scene this node is in, or nullptr

    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder_; }

    // --- transform ---
    virtual void setPosition(const Vec2& p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return anchor_; }
    Vec2 getAnchorPointInPoints() const;
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return contentSize_; }
    virtual void setScale(float s);
    virtual void setScale(float sx, float sy);
    void setScaleX(float sx);
    void setScaleY(float sy);
    float getScale() const { return scaleX_; }  // the x scale; equal to y for uniform scales
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    virtual void setRotation(float degrees);
    float getRotation() const { return rotation_; }
    virtual void setVisible(bool visible) { visible_ = visible; }
    bool isVisible() const { return visible_; }
    virtual void setColor(const Color3B& color) { color_ = color; }
    const Color3B& getColor() const { return color_; }
    virtual void setOpacity(uint8_t opacity) { opacity_ = opacity; }
    uint8_t getOpacity() const { return opacity_; }
    // A layer-like node ignores its anchor for positioning (its origin sits at its position).
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }

    // Node space -> parent space.
    AffineTransform getNodeToParentTransform() const;
    // Node space -> world (the scene's design units).
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // The touch's location (design units) in this node's space.
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    // The node's rectangle (0,0)-(content size) in its parent's space: the smallest
    // axis-aligned rectangle holding the transformed corners.
    Rect getBoundingBox() const;

    // --- actions and timers (they advance with Director::tick on the main thread) ---
    Action* runAction(Action* action);
    void stopAction(Action* action);
    void stopActionByTag(int tag);   // every action of this node with the tag
    void stopAllActions();
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    using TimerCallback = std::function<void(float)>;
    // Calls back every `interval` seconds (0: every frame) under a key; scheduling a key
    // again replaces its timer. repeat = how many extra times after the first (-1: forever).
    void schedule(const TimerCallback& callback, float interval, const std::string& key);
    void schedule(const TimerCallback& callback, float interval, int repeat, float delay,
                  const std::string& key);
    void scheduleOnce(const TimerCallback& callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();
    // update(dt) every frame while running.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt) {}

    // Freezes (pause) or thaws (resume) this node's actions, timers and touch listeners.
    virtual void pause();
    virtual void resume();
    bool isPaused() const { return paused_; }

    // --- life cycle ---
    virtual void onEnter();                      // the node joined the running scene
    virtual void onEnterTransitionDidFinish();   // the fade that brought its scene in is over
    virtual void onExitTransitionDidStart();
    virtual void onExit();                       // the node left the running scene (or it was pushed over)
    virtual void cleanup();                      // stops actions and timers, recursively
    bool isRunning() const { return running_; }
    // Running, and the fade that brought its scene in (if any) is over.
    bool isTransitionFinished() const { return transitionFinished_; }

    // --- drawing ---
    // Draws this node and its children. `parentTransform` maps the parent's space to the
    // render target's design space.
    virtual void visit(Renderer* renderer, const AffineTransform& parentTransform, const DrawState& state);
    // Draws this node alone, `transform` mapping its own space to the target.
    virtual void draw(Renderer* renderer, const AffineTransform& transform, const DrawState& state) {}

    // Orders children by z-order (stable), called before each walk that needs it.
    void sortAllChildren();

protected:
    Node();
    ~Node() override;

    // Children in draw order once sorted; the order they were added breaks z ties.
    std::vector<Node*> children_;
    Node* parent_ = nullptr;

private:
    friend class ActionManager;   // keeps its entry for this node here, found without a search
    void detachChild(Node* child, bool cleanup);
    void insertSorted(Node* child);
    // Timers and actions follow the node's life: frozen unless running and not paused.
    bool frozen() const { return !running_ || paused_; }

    int tag_ = -1;
    std::string name_;
    int localZOrder_ = 0;
    unsigned orderOfArrival_ = 0;
    bool childrenDirty_ = false;
    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1.f, scaleY_ = 1.f;
    float rotation_ = 0.f;
    bool visible_ = true;
    bool ignoreAnchor_ = false;
    Color3B color_;
    uint8_t opacity_ = 255;
    bool running_ = false;
    bool paused_ = false;
    bool transitionFinished_ = false;
    uint64_t actionManagerId_ = 0;   // the manager that holds actionEntry_
    void* actionEntry_ = nullptr;
};

}  // namespace engine
