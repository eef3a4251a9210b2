/*
 * Stacks widgets from the top down inside an inner node and scrolls that node behind a clipped
 * box. The scroll state is offset_, the distance in list units from the top: drags, keys and jumps
 * change it, update() glides it on and springs it back, and applyOffset() turns it into the inner
 * node's position. relayout() must follow a change of items, margin, gravity or size, because it
 * recomputes contentHeight_, on which the scroll limits rest. Touches go through interceptTouch(),
 * whose drag samples give update() its release speed.
 */
#include "engine/ListView.h"

#include <algorithm>
#include <cmath>

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Touch.h"

namespace engine {

namespace {

constexpr float kScrollStartDistance = 10.f;  // design units (world) before a drag scrolls
constexpr float kGlideDecay = 4.f;            // 1/s: the glide speed falls by e every 1/4 s
constexpr float kMinGlideSpeed = 5.f;         // list units per second: slower stops
constexpr float kBounceRate = 12.f;           // 1/s: how fast an over-scroll springs back
constexpr float kOverDragResistance = 0.5f;   // dragging past an end moves half as far
constexpr double kVelocityWindow = 0.1;       // seconds of drag that set the release speed
constexpr float kScrollBarWidth = 4.f;        // list units
const Color4B kScrollBarColor(255, 255, 255, 110);
constexpr float kPageShare = 0.9f;            // of the list's height per page key
constexpr float kWheelStep = 120.f;           // list units per wheel notch

}  // namespace

ListView* ListView::create() {
    auto* l = new ListView();
    if (!l->init()) {
        delete l;
        return nullptr;
    }
    l->autorelease();
    return l;
}

bool ListView::init() {
    if (!Layout::init()) return false;
    inner_ = Node::create();
    addChild(inner_);
    setTouchEnabled(true);
    scheduleUpdate();
    // Heard only while the list is on the running screen.
    keyListener_ = EventListenerKeyboard::create();
    keyListener_->retain();
    keyListener_->onKeyPressed = [this](KeyCode code, Event* event) {
        // A scrolling key is used up even when the offset cannot change, such as End at the
        // bottom; with other keys, or while the list is hidden, the event travels on.
        if (isVisible() && scrollForKey(code)) event->stopPropagation();
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keyListener_, this);
    return true;
}

ListView::~ListView() {
    if (!keyListener_) return;
    // The call-back holds a raw pointer to this list, so it must leave the dispatcher before the
    // list is gone. Without a Director there is no dispatcher to ask, but the reference taken in
    // init() is still given back.
    if (Director* d = Director::existingInstance()) d->getEventDispatcher()->removeEventListener(keyListener_);
    keyListener_->release();
}

bool ListView::scrollForKey(KeyCode code) {
    float step = 0.f;
    switch (code) {
        case KeyCode::KEY_PG_UP: step = -kPageShare * getContentSize().height; break;
        case KeyCode::KEY_PG_DOWN: step = kPageShare * getContentSize().height; break;
        case KeyCode::KEY_WHEEL_UP: step = -kWheelStep; break;
        case KeyCode::KEY_WHEEL_DOWN: step = kWheelStep; break;
        case KeyCode::KEY_HOME: jumpToTop(); return true;
        case KeyCode::KEY_END: jumpToBottom(); return true;
        default: return false;
    }
    // A glide or a bounce in progress gives way to the key.
    velocity_ = 0.f;
    // A list 500 high with 800 of content has a limit of 300, so Page Down from the top asks for
    // 450 and stops at 300.
    offset_ = std::min(std::max(offset_ + step, 0.f), getMaxScrollOffset());
    applyOffset();
    return true;
}

void ListView::setGravity(Gravity g) {
    gravity_ = g;
    relayout();
}

void ListView::setItemsMargin(float margin) {
    margin_ = margin;
    relayout();
}

void ListView::setContentSize(const Size& size) {
    Layout::setContentSize(size);
    relayout();
}

void ListView::pushBackCustomItem(Widget* item) {
    if (!item) {
        logWarning("ListView::pushBackCustomItem: no item given (ignored)");
        return;
    }
    if (item->getParent()) {
        logWarning("ListView::pushBackCustomItem: the item already has a parent (ignored)");
        return;
    }
    inner_->addChild(item);
    items_.push_back(item);
    relayout();
}

void ListView::removeAllItems() {
    for (Widget* item : items_)
        if (item->getParent() == inner_) inner_->removeChild(item, true);
    items_.clear();
    // Forgotten together with the items, or a later drag would call cancelTouch() on a removed
    // widget.
    touchedItem_ = nullptr;
    offset_ = 0.f;
    relayout();
}

Widget* ListView::getItem(size_t index) const { return index < items_.size() ? items_[index] : nullptr; }

// At least as high as the list, so that a short stack hangs from the top edge instead of sitting
// at the bottom.
float ListView::innerHeight() const { return std::max(getContentSize().height, contentHeight_); }

void ListView::relayout() {
    // A size set before init() has made the inner node has nothing to lay out yet.
    if (!inner_) return;
    const Size& box = getContentSize();
    float total = 0.f;
    for (size_t i = 0; i < items_.size(); ++i)
        total += items_[i]->getContentSize().height * std::fabs(items_[i]->getScaleY()) + (i ? margin_ : 0.f);
    // A negative margin can pull the sum below zero.
    contentHeight_ = std::max(0.f, total);
    float height = innerHeight();
    inner_->setContentSize(Size(box.width, height));
    // From the top down; each item's own anchor and scale decide where its box falls.
    float top = height;
    for (Widget* item : items_) {
        float w = item->getContentSize().width * std::fabs(item->getScaleX());
        float h = item->getContentSize().height * std::fabs(item->getScaleY());
        const Vec2& a = item->getAnchorPoint();
        float x = a.x * w;  // left edge at the list's left (vertical gravities land here too)
        if (gravity_ == Gravity::RIGHT) x = box.width - (1.f - a.x) * w;
        if (gravity_ == Gravity::CENTER_HORIZONTAL) x = box.width * 0.5f - (0.5f - a.x) * w;
        // The position is where the anchor goes, so the item's top edge lands on top. In a list
        // 300 high, items of 100 and 50 with anchor 0.5 and margin 10 get y = 250 and 165.
        item->setPosition(x, top - (1.f - a.y) * h);
        top -= h + margin_;
    }
    // Shorter content may leave the offset past the new end. During a drag it stays as it is,
    // since a finger may hold the list beyond an end.
    if (!dragging_) offset_ = std::min(std::max(offset_, 0.f), getMaxScrollOffset());
    applyOffset();
}

void ListView::applyOffset() {
    // With a list 300 high and 500 of content, offset 0 gives y = -200, where the top edges meet,
    // and offset 200 gives y = 0, where the bottom edges meet.
    inner_->setPosition(0.f, getContentSize().height - innerHeight() + offset_);
}

float ListView::getScrollOffset() const { return offset_; }

float ListView::getMaxScrollOffset() const { return std::max(0.f, contentHeight_ - getContentSize().height); }

void ListView::jumpToTop() {
    velocity_ = 0.f;
    offset_ = 0.f;
    applyOffset();
}

void ListView::jumpToBottom() {
    velocity_ = 0.f;
    offset_ = getMaxScrollOffset();
    applyOffset();
}

void ListView::scrollToItem(size_t index) {
    if (index >= items_.size()) return;
    Widget* item = items_[index];
    float h = item->getContentSize().height * std::fabs(item->getScaleY());
    float itemTop = item->getPositionY() + (1.f - item->getAnchorPoint().y) * h;
    velocity_ = 0.f;
    // The item's top is measured up from the inner node's bottom, the offset down from its top.
    // With an inner height of 500 and an item top at 350 the offset is 150. Items near the end
    // stop at the limit and so may not reach the top edge.
    offset_ = std::min(std::max(innerHeight() - itemTop, 0.f), getMaxScrollOffset());
    applyOffset();
}

bool ListView::hitTest(const Vec2& worldPoint) const { return Widget::hitTest(worldPoint); }

// Measured in the list's own space, not the inner node's, which moves with the scroll and would
// change the reading under a resting finger.
float ListView::touchY(const Touch* touch) const { return convertToNodeSpace(touch->getLocation()).y; }

void ListView::scrollBy(float dy) {
    float maxOffset = getMaxScrollOffset();
    if (!bounce_) {
        offset_ = std::min(std::max(offset_ + dy, 0.f), maxOffset);
        applyOffset();
        return;
    }
    // Full speed between the ends; past an end the list follows the finger half way.
    float o = offset_;
    float left = dy;
    if (o >= 0.f && o <= maxOffset) {
        // The signed distance to the end that the drag heads for. With a limit of 100, an offset
        // of 90 and dy = 30, the first 10 count in full and the other 20 by half, giving 110.
        float room = left > 0.f ? maxOffset - o : -o;
        if (std::fabs(left) <= std::fabs(room)) {
            o += left;
            left = 0.f;
        } else {
            o += room;
            left -= room;
        }
    }
    // Only movement away from the content is damped; dragging back from beyond an end runs at full
    // speed.
    bool outward = (o >= maxOffset && left > 0.f) || (o <= 0.f && left < 0.f);
    offset_ = o + left * (outward ? kOverDragResistance : 1.f);
    applyOffset();
}

void ListView::interceptTouch(Widget* item, int phase, Touch* touch) {
    double now = Director::getInstance()->getTotalTime();
    switch (phase) {
        case 0:  // began: catch a gliding list, and remember where the touch started
            velocity_ = 0.f;
            dragging_ = false;
            touchedItem_ = item;
            touchStart_ = touch->getLocation();
            lastTouchY_ = touchY(touch);
            samples_.clear();
            // The starting point is a sample too, so a single move is enough to work out a speed.
            samples_.emplace_back(now, offset_);
            break;
        case 1: {  // moved
            if (!dragging_) {
                if ((touch->getLocation() - touchStart_).length() <= kScrollStartDistance) return;
                dragging_ = true;
                // The drag is a scroll now: the item loses the touch.
                if (Widget* w = touchedItem_) {
                    // Cleared before the call, so that code run by cancelTouch() no longer finds
                    // the item here.
                    touchedItem_ = nullptr;
                    w->cancelTouch();
                }
            }
            float y = touchY(touch);
            // The first scroll covers the whole way since the touch began, including the stretch
            // below the threshold, so the content catches up with the finger.
            scrollBy(y - lastTouchY_);
            lastTouchY_ = y;
            samples_.emplace_back(now, offset_);
            while (samples_.size() > 2 && now - samples_.front().first > kVelocityWindow) samples_.erase(samples_.begin());
            break;
        }
        default: {  // ended or cancelled: glide on with the speed of the last moments
            if (dragging_ && samples_.size() >= 2) {
                double span = samples_.back().first - samples_.front().first;
                // Offsets of 0 and 60 taken 0.1 s apart give 600 units per second. Samples that
                // share one time stamp give no speed rather than a division by zero.
                velocity_ = span > 0.0 ? float((samples_.back().second - samples_.front().second) / span) : 0.f;
            }
            dragging_ = false;
            touchedItem_ = nullptr;
            samples_.clear();
            break;
        }
    }
}

bool ListView::onTouchBegan(Touch* touch, Event*) {
    // One finger at a time: listTouchId_ is -1 while free, and the other handlers ignore touches
    // with a different id.
    if (listTouchId_ != -1 || !isTouchEnabled() || !isBright() || !isRunning()) return false;
    if (!hitTest(touch->getLocation())) return false;
    listTouchId_ = touch->getID();
    interceptTouch(nullptr, 0, touch);
    return true;
}

void ListView::onTouchMoved(Touch* touch, Event*) {
    if (touch->getID() == listTouchId_) interceptTouch(nullptr, 1, touch);
}

void ListView::onTouchEnded(Touch* touch, Event*) {
    if (touch->getID() != listTouchId_) return;
    listTouchId_ = -1;
    interceptTouch(nullptr, 2, touch);
}

void ListView::onTouchCancelled(Touch* touch, Event*) {
    if (touch->getID() != listTouchId_) return;
    listTouchId_ = -1;
    interceptTouch(nullptr, 3, touch);
}

void ListView::update(float dt) {
    if (dragging_ || dt <= 0.f) return;
    float maxOffset = getMaxScrollOffset();
    float before = offset_;
    if (velocity_ != 0.f) {
        // Exponential slow-down, integrated exactly over the step.
        float decay = std::exp(-kGlideDecay * dt);
        // At 400 units per second a step of 0.25 s moves the list about 63 units and leaves a
        // speed of about 147. Because the step is integrated, the path hardly depends on the frame
        // rate.
        offset_ += velocity_ * (1.f - decay) / kGlideDecay;
        velocity_ *= decay;
        if (std::fabs(velocity_) < kMinGlideSpeed) velocity_ = 0.f;
    }
    if (offset_ < 0.f || offset_ > maxOffset) {
        float limit = offset_ < 0.f ? 0.f : maxOffset;
        if (!bounce_) {
            offset_ = limit;
            velocity_ = 0.f;
        } else {
            // Past an end: the glide stops and the list springs back.
            velocity_ = 0.f;
            float over = (offset_ - limit) * std::exp(-kBounceRate * dt);
            // Over-scroll shrinks by a constant share per unit of time and would never quite reach
            // zero, so the last half unit is snapped to the limit.
            offset_ = std::fabs(over) < 0.5f ? limit : limit + over;
        }
    }
    if (offset_ != before) applyOffset();
}

void ListView::visit(Renderer* renderer, const AffineTransform& parentTransform, const DrawState& state) {
    if (!isVisible()) return;
    if (!renderer) {
        Layout::visit(renderer, parentTransform, state);
        return;
    }
    // The list's rectangle in the target, as an upright box around its corners.
    AffineTransform world = parentTransform.concat(getNodeToParentTransform());
    const Size& box = getContentSize();
    Vec2 corners[4] = {world.apply(Vec2(0, 0)), world.apply(Vec2(box.width, 0)), world.apply(Vec2(0, box.height)),
                       world.apply(Vec2(box.width, box.height))};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // The clip is upright, so a rotated list gets one larger than itself. It has to be popped
    // after the items and the bar are drawn.
    renderer->pushClip(Rect(minX, minY, maxX - minX, maxY - minY));
    Layout::visit(renderer, parentTransform, state);
    bool moving = dragging_ || velocity_ != 0.f || offset_ < 0.f || offset_ > getMaxScrollOffset();
    if (scrollBar_ && moving && contentHeight_ > box.height && box.height > 0.f) {
        // The bar takes the share of the height that the list shows of its content: 300 of 600
        // gives a bar of 150, which has 150 left to travel.
        float barHeight = box.height * box.height / contentHeight_;
        float travel = box.height - barHeight;
        float at = getMaxScrollOffset() > 0.f ? std::min(std::max(offset_ / getMaxScrollOffset(), 0.f), 1.f) : 0.f;
        AffineTransform place = AffineTransform::IDENTITY;
        place.tx = box.width - kScrollBarWidth * 1.5f;
        // y points up, so the bar starts at full travel for the top of the content and comes down
        // to 0 at the end.
        place.ty = travel * (1.f - at);
        renderer->fillRect(Size(kScrollBarWidth, barHeight), world.concat(place), kScrollBarColor);
    }
    renderer->popClip();
}

}  // namespace engine
