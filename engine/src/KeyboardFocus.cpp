#include "engine/KeyboardFocus.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/FocusRing.h"
#include "engine/Layer.h"
#include "engine/ListView.h"
#include "engine/Scene.h"
#include "engine/View.h"
#include "engine/Widget.h"

namespace engine {

namespace {

// After the screens' own key listeners, which may use a key and stop it.
constexpr int kListenerPriority = 10;
constexpr int kRingZOrder = std::numeric_limits<int>::max();
constexpr int kKeyboardTouchId = 90;   // apart from the mouse (0) and fingers (1 and up)
// Buttons whose centres differ by less than this (design units) stand in one row.
constexpr float kRowTolerance = 24.f;

Vec2 centreOf(const Node* node) {
    const Size& size = node->getContentSize();
    return node->convertToWorldSpace(Vec2(size.width * 0.5f, size.height * 0.5f));
}

bool shownOnScreen(const Node* node) {
    for (const Node* n = node; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

ListView* listOf(const Widget* widget) {
    for (Node* n = widget->getParent(); n; n = n->getParent())
        if (auto* list = dynamic_cast<ListView*>(n)) return list;
    return nullptr;
}

struct Candidate {
    Widget* widget;
    Layer* layer;   // the nearest layer around it
};

// Every touchable widget, in draw order, with the layer it belongs to. A list is a
// container: its items are the buttons.
void collect(Node* node, Layer* layer, std::vector<Candidate>& out) {
    if (!node->isVisible()) return;
    if (auto* l = dynamic_cast<Layer*>(node)) layer = l;
    node->sortAllChildren();
    const auto& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) collect(children[i], layer, out);
    auto* widget = dynamic_cast<Widget*>(node);
    // A list's items count while the list shows them; the arrow keys scroll to the others.
    if (widget && !dynamic_cast<ListView*>(node) && widget->isTouchEnabled() && widget->isBright() &&
        widget->getContentSize().width > 0 && widget->getContentSize().height > 0 &&
        (!listOf(widget) || widget->hitTest(centreOf(widget))))
        out.push_back({widget, layer});
    for (; i < children.size(); ++i) collect(children[i], layer, out);
}

// Reading order: rows from the top (design y grows upwards), then left to right.
bool readsBefore(Widget* a, Widget* b) {
    Vec2 pa = centreOf(a), pb = centreOf(b);
    if (std::fabs(pa.y - pb.y) >= kRowTolerance) return pa.y > pb.y;
    return pa.x < pb.x;
}

}  // namespace

KeyboardFocus* KeyboardFocus::getInstance() {
    static KeyboardFocus instance;
    return &instance;
}

void KeyboardFocus::install() {
    uninstall();
    listener_ = EventListenerKeyboard::create();
    listener_->onKeyPressed = [this](KeyCode code, Event* event) {
        if (handleKey(code)) event->stopPropagation();
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener_.get(), kListenerPriority);
}

void KeyboardFocus::uninstall() {
    if (listener_) {
        if (Director* director = Director::existingInstance()) director->getEventDispatcher()->removeEventListener(listener_.get());
        listener_ = nullptr;
    }
    setFocused(nullptr);
    ring_ = nullptr;
}

std::vector<Widget*> KeyboardFocus::focusableWidgets() const {
    std::vector<Widget*> out;
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene || Director::getInstance()->isInTransition()) return out;
    std::vector<Candidate> all;
    collect(scene, nullptr, all);
    if (all.empty()) return out;
    // The layer of the last-drawn button is the one on top.
    Layer* top = all.back().layer;
    for (const Candidate& c : all)
        if (c.layer == top) out.push_back(c.widget);
    std::stable_sort(out.begin(), out.end(), readsBefore);
    return out;
}

Widget* KeyboardFocus::getFocused() const {
    if (!focused_ || !focused_->isRunning() || !shownOnScreen(focused_.get())) return nullptr;
    Scene* scene = Director::getInstance()->getRunningScene();
    if (focused_->getScene() != scene) return nullptr;
    std::vector<Widget*> now = focusableWidgets();
    return std::find(now.begin(), now.end(), focused_.get()) != now.end() ? focused_.get() : nullptr;
}

void KeyboardFocus::setFocused(Widget* widget) {
    if (widget) {
        show(widget);
        return;
    }
    focused_ = nullptr;
    if (ring_) {
        ring_->setTarget(nullptr);
        ring_->removeFromParent();
    }
}

void KeyboardFocus::show(Widget* widget) {
    focused_ = widget;
    if (!ring_) ring_ = FocusRing::create();
    ring_->setTarget(widget);
    Scene* scene = widget->getScene();
    if (ring_->getParent() != scene) {
        ring_->removeFromParent();
        if (scene) scene->addChild(ring_.get(), kRingZOrder);
    }
    // An item scrolled out of its list is brought into view.
    if (ListView* list = listOf(widget)) {
        const auto& items = list->getItems();
        auto it = std::find(items.begin(), items.end(), widget);
        if (it != items.end() && !widget->hitTest(centreOf(widget))) list->scrollToItem(size_t(it - items.begin()));
    }
}

bool KeyboardFocus::handleKey(KeyCode code) {
    switch (code) {
        case KeyCode::KEY_ENTER:
        case KeyCode::KEY_SPACE: {
            Widget* widget = getFocused();
            if (!widget) return false;
            queueTap(centreOf(widget));
            return true;
        }
        case KeyCode::KEY_TAB:
        case KeyCode::KEY_BACKTAB:
        case KeyCode::KEY_LEFT_ARROW:
        case KeyCode::KEY_RIGHT_ARROW:
        case KeyCode::KEY_UP_ARROW:
        case KeyCode::KEY_DOWN_ARROW:
            if (focusableWidgets().empty()) return false;
            move(code);
            return true;
        default:
            return false;
    }
}

void KeyboardFocus::move(KeyCode key) {
    std::vector<Widget*> widgets = focusableWidgets();
    Widget* current = getFocused();
    auto at = std::find(widgets.begin(), widgets.end(), current);
    if (!current || at == widgets.end()) {
        // The first key shows the focus, on the first button in reading order (the last
        // one for Shift+Tab).
        show(key == KeyCode::KEY_BACKTAB ? widgets.back() : widgets.front());
        return;
    }
    if (key == KeyCode::KEY_TAB || key == KeyCode::KEY_BACKTAB) {
        size_t i = size_t(at - widgets.begin()), n = widgets.size();
        show(widgets[key == KeyCode::KEY_TAB ? (i + 1) % n : (i + n - 1) % n]);
        return;
    }
    // Up and down walk a list item by item, scrolling it; past its ends they leave it.
    ListView* list = listOf(current);
    if (list && (key == KeyCode::KEY_UP_ARROW || key == KeyCode::KEY_DOWN_ARROW)) {
        const auto& items = list->getItems();
        auto it = std::find(items.begin(), items.end(), current);
        if (it != items.end()) {
            size_t i = size_t(it - items.begin());
            size_t next = key == KeyCode::KEY_DOWN_ARROW ? i + 1 : i - 1;   // wraps past 0 to the end
            if (next < items.size()) {
                show(items[next]);
                return;
            }
        }
    }
    // The nearest button that lies in the arrow's direction; the distance across the
    // arrow counts double, so the focus keeps to its row or column.
    Vec2 from = centreOf(current);
    Vec2 dir = key == KeyCode::KEY_LEFT_ARROW    ? Vec2(-1, 0)
               : key == KeyCode::KEY_RIGHT_ARROW ? Vec2(1, 0)
               : key == KeyCode::KEY_UP_ARROW    ? Vec2(0, 1)
                                                 : Vec2(0, -1);
    Widget* best = nullptr;
    float bestCost = std::numeric_limits<float>::max();
    for (Widget* w : widgets) {
        if (w == current || (list && listOf(w) == list)) continue;
        Vec2 d = centreOf(w) - from;
        float along = d.x * dir.x + d.y * dir.y;
        float across = std::fabs(d.x * dir.y - d.y * dir.x);
        if (along <= 1.f) continue;
        float cost = along + 2.f * across;
        if (cost < bestCost) {
            bestCost = cost;
            best = w;
        }
    }
    if (best) show(best);
}

void KeyboardFocus::queueTap(const Vec2& worldPoint) {
    Director* director = Director::getInstance();
    View* view = director->getView();
    Vec2 pixel = view ? view->designToFrame(worldPoint) : Vec2(worldPoint.x, director->getWinSize().height - worldPoint.y);
    Director::InputEvent e{};
    e.id = kKeyboardTouchId;
    e.framePixel = pixel;
    e.kind = Director::InputKind::TOUCH_DOWN;
    director->queueInput(e);
    e.kind = Director::InputKind::TOUCH_UP;
    director->queueInput(e);
}

}  // namespace engine
