/*
 * Delivers touches and keys to registered listeners. For each event ordered gathers those that may
 * hear it, scene-graph listeners topmost first and then fixed ones, and holds references to them,
 * so handlers may add or remove listeners meanwhile. A listener whose onTouchBegan returns true
 * claims that touch id, and the later phases go to claimers alone. Director feeds events in from
 * its input queue and calls cancelAllTouches before changing scenes.
 */
#include "engine/EventDispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Scene.h"

namespace engine {

namespace {

// First and latest position of a finger that is down, in design units; later phases take their
// start and previous positions from it.
struct TouchTrack {
    Vec2 start;
    Vec2 last;
};

// Where a node stands in the draw order of the scene it is in: one rank per level from
// the root down, the child's place among its parent's children (the parent itself
// standing between its negative z-orders and the rest), and last the node's own place
// among its children. Comparing two such keys in order compares their draw order, so
// only the listeners' own ancestors are looked at, never the whole tree (a board holds
// hundreds of nodes, and every touch asks).
struct DrawPlace {
    std::vector<size_t> ranks;
    Node* root = nullptr;
    bool visible = true;   // the node and every ancestor

    static size_t ownRank(Node* n) {
        // Sorted first, because counting the leading negative children works only while the list
        // is in z-order.
        n->sortAllChildren();
        const auto& kids = n->getChildren();
        size_t i = 0;
        while (i < kids.size() && kids[i]->getLocalZOrder() < 0) ++i;
        return i;
    }

    // Walks from the node up to its root, so the ranks are gathered backwards and reversed at the
    // end. Hiding an ancestor hides the node, so one invisible parent clears the flag.
    void locate(Node* n) {
        ranks.clear();
        visible = n->isVisible();
        ranks.push_back(ownRank(n));
        Node* child = n;
        for (Node* p = n->getParent(); p; child = p, p = p->getParent()) {
            visible = visible && p->isVisible();
            p->sortAllChildren();
            const auto& kids = p->getChildren();
            size_t i = size_t(std::find(kids.begin(), kids.end(), child) - kids.begin());
            // Example: a parent has children A with z -1 and B with z 0. A gets rank 0, the
            // parent's own rank is 1, and B at index 1 gets 2. The keys thus sort as A, parent, B,
            // which is the order they are drawn in.
            ranks.push_back(child->getLocalZOrder() < 0 ? i : i + 1);
        }
        // The last node reached has no parent. ordered compares it with the running scene.
        root = child;
        std::reverse(ranks.begin(), ranks.end());
    }
};

}  // namespace

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* l = new EventListenerTouchOneByOne();
    l->autorelease();
    return l;
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* l = new EventListenerKeyboard();
    l->autorelease();
    return l;
}

// The listener list and the fingers now down. A claim is kept in the listener itself, as a list of
// touch ids, so one listener can follow several fingers.
struct EventDispatcher::Impl {
    std::vector<EventListener*> listeners;  // retained, in order of registration
    std::unordered_map<int, TouchTrack> touches;

    static bool claims(EventListener* l, int id) {
        if (l->getType() != EventListener::Type::TOUCH_ONE_BY_ONE) return false;
        auto* t = static_cast<EventListenerTouchOneByOne*>(l);
        return std::find(t->claimedTouches_.begin(), t->claimedTouches_.end(), id) != t->claimedTouches_.end();
    }

    // The caller must know that this is a touch listener, which claims has checked; the cast here
    // is not checked.
    static void unclaim(EventListener* l, int id) {
        auto* t = static_cast<EventListenerTouchOneByOne*>(l);
        t->claimedTouches_.erase(std::remove(t->claimedTouches_.begin(), t->claimedTouches_.end(), id),
                                 t->claimedTouches_.end());
    }

    // The listeners that may hear an event now, in the order they are asked:
    // scene-graph ones topmost first, then fixed ones by ascending priority.
    std::vector<RefPtr<EventListener>> ordered(EventListener::Type type, bool needVisible,
                                               const std::function<bool(EventListener*)>& filter) {
        std::vector<std::pair<std::vector<size_t>, EventListener*>> graph;
        std::vector<std::pair<int, EventListener*>> fixed;
        Director* d = Director::existingInstance();
        Scene* running = d ? d->getRunningScene() : nullptr;
        DrawPlace place;
        for (EventListener* l : listeners) {
            if (l->getType() != type || !l->isEnabled() || !filter(l)) continue;
            // Negative priorities belong here too: -1 is asked before 1, but both come after all
            // scene-graph listeners.
            if (l->fixedPriority_ != 0) {
                fixed.emplace_back(l->fixedPriority_, l);
                continue;
            }
            Node* n = l->node_;
            // Only nodes on stage and awake hear anything.
            if (!n || !running || !n->isRunning() || n->isPaused()) continue;
            place.locate(n);
            if (place.root != running) continue;  // running, but in another scene
            // A new touch needs a visible node. The later phases and keys do not ask for it, so a
            // node hidden during a touch still hears its end.
            if (needVisible && !place.visible) continue;
            graph.emplace_back(place.ranks, l);
        }
        // Later in draw order means on top: asked first. Ties keep registration order.
        std::stable_sort(graph.begin(), graph.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        std::stable_sort(fixed.begin(), fixed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        // The result owns references, so a listener removed by a handler stays valid until the
        // dispatch is over.
        std::vector<RefPtr<EventListener>> out;
        out.reserve(graph.size() + fixed.size());
        for (auto& g : graph) out.emplace_back(g.second);
        for (auto& f : fixed) out.emplace_back(f.second);
        return out;
    }
};

EventDispatcher::EventDispatcher() : impl_(new Impl) {}

EventDispatcher::~EventDispatcher() { removeAllEventListeners(); }

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node) {
        logWarning("EventDispatcher: a scene-graph listener needs a listener and a node (ignored)");
        return;
    }
    if (listener->registered_) {
        logWarning("EventDispatcher: this listener is registered already; make a new one per node (ignored)");
        return;
    }
    listener->retain();
    listener->registered_ = true;
    listener->node_ = node;
    // Zero is how ordered recognises a scene-graph listener, which is why fixed listeners may not
    // use it.
    listener->fixedPriority_ = 0;
    impl_->listeners.push_back(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    if (!listener) return;
    if (priority == 0) {
        logWarning("EventDispatcher: fixed priority 0 is reserved for scene-graph listeners (ignored)");
        return;
    }
    if (listener->registered_) {
        logWarning("EventDispatcher: this listener is registered already (ignored)");
        return;
    }
    listener->retain();
    listener->registered_ = true;
    listener->node_ = nullptr;
    listener->fixedPriority_ = priority;
    impl_->listeners.push_back(listener);
}

// Gives up the reference taken at registration. The fields are cleared before the release, as that
// may free the listener. Claims go as well, so if it is registered again it does not resume an old
// touch.
void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->registered_) return;
    auto& all = impl_->listeners;
    auto it = std::find(all.begin(), all.end(), listener);
    if (it == all.end()) return;
    all.erase(it);
    // A dispatch in progress holds its own reference and skips unregistered listeners.
    listener->registered_ = false;
    listener->node_ = nullptr;
    if (listener->getType() == EventListener::Type::TOUCH_ONE_BY_ONE)
        static_cast<EventListenerTouchOneByOne*>(listener)->claimedTouches_.clear();
    listener->release();
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    // Collected first, because removing a listener changes the list being walked.
    std::vector<EventListener*> doomed;
    for (EventListener* l : impl_->listeners)
        if (l->node_ == node) doomed.push_back(l);
    for (EventListener* l : doomed) removeEventListener(l);
    if (recursive)
        for (Node* child : node->getChildren()) removeEventListenersForTarget(child, true);
}

void EventDispatcher::removeAllEventListeners() {
    // Works on a copy, as each removal erases from the original.
    std::vector<EventListener*> all = impl_->listeners;
    for (EventListener* l : all) removeEventListener(l);
}

size_t EventDispatcher::listenerCount() const { return impl_->listeners.size(); }

void EventDispatcher::dispatchTouch(TouchPhase phase, int id, const Vec2& location) {
    Impl& m = *impl_;
    // Track the finger even while input is off, so its start is known if it lives on.
    Vec2 start = location, previous = location;
    if (phase == TouchPhase::BEGAN) {
        m.touches[id] = TouchTrack{location, location};
    } else {
        auto it = m.touches.find(id);
        // A finger that was never seen to go down has the current location as its start and
        // previous position.
        if (it != m.touches.end()) {
            start = it->second.start;
            previous = it->second.last;
            it->second.last = location;
            if (phase != TouchPhase::MOVED) m.touches.erase(it);
        }
    }
    // Claims are not given up while input is off, so cancelAllTouches has to run before input is
    // disabled, as Director::startScene does.
    if (!enabled_) return;

    // This function's reference ends with the dispatch. A handler that needs the touch for longer
    // must retain it, and must not keep the event, which lives on the stack.
    Touch* touch = new Touch(id, location, start, previous);
    Event event(Event::Type::TOUCH);

    if (phase == TouchPhase::BEGAN) {
        auto order = m.ordered(EventListener::Type::TOUCH_ONE_BY_ONE, true, [](EventListener*) { return true; });
        for (auto& ref : order) {
            auto* l = static_cast<EventListenerTouchOneByOne*>(ref.get());
            if (!l->registered_ || !l->isEnabled()) continue;  // removed by an earlier handler
            event.setCurrentTarget(l->node_);
            bool claimed = l->onTouchBegan ? l->onTouchBegan(touch, &event) : false;
            // Checked again because the handler may have removed its own listener, which must not
            // be left with a claim.
            if (claimed && l->registered_) {
                if (!Impl::claims(l, id)) l->claimedTouches_.push_back(id);
                // Swallowing takes a claim: a listener that declines lets the touch through to
                // those below it.
                if (l->isSwallowTouches()) break;
            }
            if (event.isStopped()) break;
        }
    } else {
        // Only the listeners that claimed this touch hear the rest of it.
        auto order = m.ordered(EventListener::Type::TOUCH_ONE_BY_ONE, false,
                               [id](EventListener* l) { return Impl::claims(l, id); });
        // A claimer that went off stage gives up its claim without hearing more.
        for (EventListener* l : m.listeners)
            if (phase != TouchPhase::MOVED && Impl::claims(l, id)) Impl::unclaim(l, id);
        // For an ended or cancelled touch the claims were dropped just above, after the order had
        // been built from them. Handlers thus see the touch as over, and its id can be used again.
        for (auto& ref : order) {
            auto* l = static_cast<EventListenerTouchOneByOne*>(ref.get());
            if (!l->registered_ || !l->isEnabled()) continue;
            // An earlier handler may have ended the claim, for example through cancelAllTouches.
            // This is asked for moves alone, because at the end of a touch no claims are left.
            if (phase == TouchPhase::MOVED && !Impl::claims(l, id)) continue;
            event.setCurrentTarget(l->node_);
            switch (phase) {
                case TouchPhase::MOVED:
                    if (l->onTouchMoved) l->onTouchMoved(touch, &event);
                    break;
                case TouchPhase::ENDED:
                    if (l->onTouchEnded) l->onTouchEnded(touch, &event);
                    break;
                case TouchPhase::CANCELLED:
                    if (l->onTouchCancelled) l->onTouchCancelled(touch, &event);
                    break;
                case TouchPhase::BEGAN:
                    break;
            }
            if (event.isStopped()) break;
        }
    }
    touch->release();
}

// Keys have no claims: a press and its release are dispatched separately, each to the listeners
// that qualify at that moment, until one stops the event.
void EventDispatcher::dispatchKey(KeyCode code, bool pressed) {
    if (!enabled_) return;
    auto order = impl_->ordered(EventListener::Type::KEYBOARD, false, [](EventListener*) { return true; });
    Event event(Event::Type::KEYBOARD);
    for (auto& ref : order) {
        auto* l = static_cast<EventListenerKeyboard*>(ref.get());
        if (!l->registered_ || !l->isEnabled()) continue;
        event.setCurrentTarget(l->getAssociatedNode());
        if (pressed) {
            if (l->onKeyPressed) l->onKeyPressed(code, &event);
        } else {
            if (l->onKeyReleased) l->onKeyReleased(code, &event);
        }
        if (event.isStopped()) break;
    }
}

// Tells the claimers that their touches are over, even if they are disabled or off stage, and even
// while input is off. The fingers stay tracked, but their later moves and ends find no claimer.
void EventDispatcher::cancelAllTouches() {
    Impl& m = *impl_;
    // A copy with references, since a cancel handler may remove any listener, its own included.
    std::vector<RefPtr<EventListener>> all(m.listeners.begin(), m.listeners.end());
    for (auto& ref : all) {
        if (ref->getType() != EventListener::Type::TOUCH_ONE_BY_ONE) continue;
        auto* l = static_cast<EventListenerTouchOneByOne*>(ref.get());
        std::vector<int> ids;
        // The claims are taken away before the first call-back, so a nested call to this method
        // does not cancel the same touch twice.
        ids.swap(l->claimedTouches_);
        for (int id : ids) {
            // Once its handler has removed the listener, it hears nothing of its remaining
            // touches.
            if (!l->registered_) break;
            auto it = m.touches.find(id);
            Vec2 at = it != m.touches.end() ? it->second.last : Vec2();
            Vec2 start = it != m.touches.end() ? it->second.start : at;
            // Previous and current position are equal, so a cancel carries no movement.
            Touch* touch = new Touch(id, at, start, at);
            Event event(Event::Type::TOUCH);
            event.setCurrentTarget(l->node_);
            if (l->onTouchCancelled) l->onTouchCancelled(touch, &event);
            touch->release();
        }
    }
}

}  // namespace engine
