#pragma once
// A vertical scrolling list of widgets, first item at the top, stacked with a margin
// between items (a negative margin overlaps them). A drag of more than a few units
// scrolls the list and cancels the item's touch; released, the list glides and, with
// bounce on, springs back when dragged past an end. Items outside the list's
// rectangle are clipped.
#include <vector>

#include "engine/Layout.h"
#include "engine/Touch.h"

namespace engine {

class EventListenerKeyboard;

class ListView : public Layout {
public:
    enum class Direction { VERTICAL };
    enum class Gravity { LEFT, RIGHT, CENTER_HORIZONTAL, TOP, BOTTOM, CENTER_VERTICAL };

    static ListView* create();
    bool init() override;

    void setDirection(Direction d) { direction_ = d; }
    // A vertical list ignores vertical gravities: items then stand at its left edge.
    void setGravity(Gravity g);
    void setItemsMargin(float margin);
    float getItemsMargin() const { return margin_; }
    void setBounceEnabled(bool enabled) { bounce_ = enabled; }
    bool isBounceEnabled() const { return bounce_; }
    void setScrollBarEnabled(bool enabled) { scrollBar_ = enabled; }
    void setContentSize(const Size& size) override;

    void pushBackCustomItem(Widget* item);
    void removeAllItems();
    const std::vector<Widget*>& getItems() const { return items_; }
    Widget* getItem(size_t index) const;

    // Scroll offset: 0 with the first item at the top; grows as the list moves up.
    float getScrollOffset() const;
    float getMaxScrollOffset() const;
    void jumpToTop();
    void jumpToBottom();
    void scrollToItem(size_t index);
    // The keyboard and the mouse wheel: Page Up/Down move by most of the list's height, a
    // wheel notch by a fixed step, Home and End to the ends. False for any other key.
    bool scrollForKey(KeyCode code);
    ~ListView() override;

    Node* getInnerContainer() const { return inner_; }
    bool hitTest(const Vec2& worldPoint) const override;
    void update(float dt) override;
    void visit(Renderer* renderer, const AffineTransform& parentTransform, const DrawState& state) override;

    // Called by an item's touch handling so the list can turn a drag into a scroll.
    void interceptTouch(Widget* item, int phase, Touch* touch);

protected:
    ListView() = default;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

private:
    void relayout();
    void applyOffset();
    void scrollBy(float dy);
    float touchY(const Touch* touch) const;   // in the list's own units
    float innerHeight() const;
    Direction direction_ = Direction::VERTICAL;
    Gravity gravity_ = Gravity::CENTER_VERTICAL;
    float margin_ = 0.f;
    bool bounce_ = false;
    bool scrollBar_ = true;
    Node* inner_ = nullptr;          // child holding the items
    std::vector<Widget*> items_;     // children of inner_
    float velocity_ = 0.f;           // units per second, while gliding
    bool dragging_ = false;
    Widget* touchedItem_ = nullptr;  // observed; the item whose touch may become a scroll
    float offset_ = 0.f;             // design units of the list
    float contentHeight_ = 0.f;
    int listTouchId_ = -1;           // a touch the list took itself (not on an item)
    Vec2 touchStart_;                // world, where the deciding touch began
    float lastTouchY_ = 0.f;
    std::vector<std::pair<double, float>> samples_;  // (time, offset) of the recent drag
    EventListenerKeyboard* keyListener_ = nullptr;   // retained; hears keys while on stage
};

}  // namespace engine
