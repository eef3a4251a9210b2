/*
 * Turns single-finger touches into press state and BEGAN, MOVED, ENDED or CANCELED reports.
 * updateListener keeps a dispatcher listener only while the widget is running, touch-enabled and
 * bright, and the setters and enter/exit hooks call it after each change. The listener forwards to
 * the onTouch methods, which tell the nearest enclosing ListView about each phase before reporting
 * to the handler, so the list can take the touch over through cancelTouch. touchId_ names the
 * finger being followed, while touchActive_ says whether the widget still reacts to it.
 */
#include "engine/Widget.h"

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/ListView.h"
#include "engine/Touch.h"

namespace engine {

Widget* Widget::create() {
    auto* w = new Widget();
    if (!w->init()) {
        delete w;
        return nullptr;
    }
    w->autorelease();
    return w;
}

Widget::Widget() = default;

Widget::~Widget() {
    if (listener_) {
        // The listener's lambdas hold a bare this, so it must leave the dispatcher before the
        // widget is gone. Without a Director only the widget's own reference is dropped.
        if (Director* d = Director::existingInstance()) d->getEventDispatcher()->removeEventListener(listener_);
        listener_->release();
        listener_ = nullptr;
    }
}

bool Widget::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return true;
}

void Widget::setTouchEnabled(bool enabled) {
    touchEnabled_ = enabled;
    updateListener();
}

void Widget::setBright(bool bright) {
    bright_ = bright;
    updateListener();
}

void Widget::setSwallowTouches(bool swallow) {
    swallow_ = swallow;
    // With no listener yet, the stored value is applied when updateListener creates one.
    if (listener_) listener_->setSwallowTouches(swallow);
}

void Widget::onEnter() {
    // The base call goes first because updateListener reads isRunning().
    Node::onEnter();
    updateListener();
}

void Widget::onExit() {
    Node::onExit();
    updateListener();  // off stage: no listener, and any touch is dropped quietly
}

// Safe to call repeatedly: it acts only when the wanted state and the presence of a listener
// differ.
void Widget::updateListener() {
    bool wanted = isRunning() && touchEnabled_ && bright_;
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    if (wanted && !listener_) {
        listener_ = EventListenerTouchOneByOne::create();
        // Balanced by the release below or in the destructor; create() alone would not keep the
        // listener alive for this pointer.
        listener_->retain();
        listener_->setSwallowTouches(swallow_);
        listener_->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
        listener_->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
        listener_->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
        listener_->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
        dispatcher->addEventListenerWithSceneGraphPriority(listener_, this);
    } else if (!wanted && listener_) {
        // Drops the press look without reporting CANCELED, unlike cancelTouch.
        if (touchActive_ || highlighted_) {
            touchActive_ = false;
            highlighted_ = false;
            onPressStateChanged();
        }
        // The removed listener will deliver no end for this finger, and a stale id would make
        // onTouchBegan refuse every later touch.
        touchId_ = -1;
        dispatcher->removeEventListener(listener_);
        listener_->release();
        listener_ = nullptr;
    }
}

ListView* Widget::enclosingList() const {
    for (Node* n = getParent(); n; n = n->getParent())
        if (auto* list = dynamic_cast<ListView*>(n)) return list;
    return nullptr;
}

// A hidden ancestor rules out a hit. The point is tested in the widget's own space, so its
// transform counts, and then against each enclosing list. The qualified call uses this same test
// even if the list overrides hitTest.
bool Widget::hitTest(const Vec2& worldPoint) const {
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    Vec2 local = convertToNodeSpace(worldPoint);
    Rect area(0.f, 0.f, getContentSize().width, getContentSize().height);
    if (!area.containsPoint(local)) return false;
    // Inside a list, only the part the list shows can be touched.
    for (Node* n = getParent(); n; n = n->getParent())
        if (auto* list = dynamic_cast<ListView*>(n))
            if (!list->Widget::hitTest(worldPoint)) return false;
    return true;
}

bool Widget::onTouchBegan(Touch* touch, Event*) {
    if (touchId_ != -1) return false;  // one finger at a time
    if (!touchEnabled_ || !bright_ || !isRunning()) return false;
    if (!hitTest(touch->getLocation())) return false;
    // The callbacks below may drop the last outside reference to the widget; this one keeps it
    // alive until the method returns.
    RefPtr<Widget> keep(this);
    touchId_ = touch->getID();
    touchActive_ = true;
    highlighted_ = true;
    onPressStateChanged();
    // The number is the touch phase: 0 began, 1 moved, 2 ended, 3 cancelled.
    if (ListView* list = enclosingList()) list->interceptTouch(this, 0, touch);
    report(TouchEventType::BEGAN);
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event*) {
    if (touch->getID() != touchId_) return;
    RefPtr<Widget> keep(this);
    // The list may decide this is a scroll and cancel our touch.
    if (ListView* list = enclosingList()) list->interceptTouch(this, 1, touch);
    // After cancelTouch the id still matches, so the list goes on receiving this finger's moves
    // while the widget stays silent.
    if (!touchActive_) return;
    bool inside = hitTest(touch->getLocation());
    // The look changes only when the finger crosses the edge; MOVED is reported either way.
    if (inside != highlighted_) {
        highlighted_ = inside;
        onPressStateChanged();
    }
    report(TouchEventType::MOVED);
}

void Widget::onTouchEnded(Touch* touch, Event*) {
    if (touch->getID() != touchId_) return;
    RefPtr<Widget> keep(this);
    // Cleared before the early return below, so a touch the list took over also frees the widget
    // for the next finger.
    touchId_ = -1;
    if (ListView* list = enclosingList()) list->interceptTouch(this, 2, touch);
    if (!touchActive_) return;
    touchActive_ = false;
    bool inside = hitTest(touch->getLocation());
    highlighted_ = false;
    onPressStateChanged();
    // Lifting the finger outside the widget counts as a cancel, not a click.
    report(inside ? TouchEventType::ENDED : TouchEventType::CANCELED);
}

void Widget::onTouchCancelled(Touch* touch, Event*) {
    if (touch->getID() != touchId_) return;
    RefPtr<Widget> keep(this);
    touchId_ = -1;
    if (ListView* list = enclosingList()) list->interceptTouch(this, 3, touch);
    if (!touchActive_) return;
    touchActive_ = false;
    highlighted_ = false;
    onPressStateChanged();
    report(TouchEventType::CANCELED);
}

// Leaves touchId_ set, so no other finger is accepted until this one ends. A second call does
// nothing, which keeps CANCELED to one report per touch.
void Widget::cancelTouch() {
    if (!touchActive_) return;
    RefPtr<Widget> keep(this);
    touchActive_ = false;
    highlighted_ = false;
    onPressStateChanged();
    report(TouchEventType::CANCELED);
}

void Widget::report(TouchEventType type) {
    // A copy: the handler may replace the handler, remove the widget or change scenes.
    TouchCallback callback = touchCallback_;
    if (callback) callback(this, type);
}

}  // namespace engine
