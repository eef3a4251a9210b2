#include "engine/ActionManager.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "TickTime.h"
#include "engine/Action.h"
#include "engine/Log.h"
#include "engine/Node.h"

namespace engine {

namespace {

// Rounds of catching up on actions started during an update by actions started
// during an update... A chain of instant call-backs that keeps starting new ones
// stops here and continues on the next tick instead of hanging this one.
constexpr int kMaxCatchUpRounds = 32;

struct ActionRecord {
    Action* action = nullptr;  // retained
    bool live = true;
    bool fresh = false;        // added during the running update
    float firstStep = -1.f;    // seconds for its first step instead of the tick's dt
};

struct TargetEntry {
    Node* node = nullptr;
    bool paused = false;
    bool removed = false;
    std::vector<ActionRecord> actions;
};

}  // namespace

struct ActionManager::Impl {
    std::vector<TargetEntry*> order;  // targets in the order they first got an action
    // Each manager's own id: a node's entry is looked up on the node, and an id never
    // repeats, so a node that outlived an earlier manager finds nothing stale.
    uint64_t id = nextId();
    static uint64_t nextId() {
        static std::atomic<uint64_t> counter{0};
        return ++counter;
    }
    bool updating = false;
    std::vector<Action*> graveyard;  // removed during an update; released after it
    std::vector<std::pair<TargetEntry*, Action*>> added;  // during the running update
    // Entries tidied away, kept with their lists' room for the next nodes (a clearing
    // pass gives actions to dozens of new pieces at once).
    std::vector<TargetEntry*> spare;
    static constexpr size_t kMaxSpare = 256;

    TargetEntry* newEntry(Node* node) {
        TargetEntry* e;
        if (spare.empty()) {
            e = new TargetEntry();
        } else {
            e = spare.back();
            spare.pop_back();
            e->paused = false;
            e->removed = false;
            e->actions.clear();
        }
        e->node = node;
        return e;
    }

    TargetEntry* find(const Node* n) const {
        return n ? static_cast<TargetEntry*>(ActionManager::entryOf(n, id)) : nullptr;
    }

    // Marks a record dead; the reference goes now, or after the update when one runs.
    void kill(ActionRecord& r) {
        if (!r.live) return;
        r.live = false;
        if (updating)
            graveyard.push_back(r.action);
        else
            r.action->release();
    }

    void compact(TargetEntry* e) {
        if (updating) return;
        e->actions.erase(std::remove_if(e->actions.begin(), e->actions.end(),
                                        [](const ActionRecord& r) { return !r.live; }),
                         e->actions.end());
        if (e->actions.empty()) dropEntry(e);
    }

    // The entry stays in `order`, marked removed, until the next update tidies it away:
    // taking it out at once would cost a search through every target for each piece a
    // clearing pass removes.
    void dropEntry(TargetEntry* e) {
        if (e->removed) return;
        e->removed = true;
        ActionManager::setEntry(e->node, id, nullptr);
    }

    std::vector<TargetEntry*> keep;   // compactAll's scratch, kept for its room

    void compactAll() {
        keep.clear();
        for (TargetEntry* e : order) {
            e->actions.erase(std::remove_if(e->actions.begin(), e->actions.end(),
                                            [](const ActionRecord& r) { return !r.live; }),
                             e->actions.end());
            if (!e->removed && e->actions.empty()) {
                e->removed = true;
                ActionManager::setEntry(e->node, id, nullptr);
            }
            if (e->removed)
                spare.push_back(e);
            else
                keep.push_back(e);
        }
        order.swap(keep);
        while (spare.size() > kMaxSpare) {
            delete spare.back();
            spare.pop_back();
        }
    }

    // Steps one action; a finished one is stopped and removed.
    void stepRecord(TargetEntry* e, size_t i, float dt) {
        Action* a = e->actions[i].action;
        a->step(dt);
        // The step may have removed the action, its target, or added actions (which can
        // move the records around): look the record up again.
        if (e->removed || i >= e->actions.size() || e->actions[i].action != a || !e->actions[i].live) return;
        if (a->isDone()) {
            a->stop();
            kill(e->actions[i]);
        }
    }

    ActionRecord* recordOf(TargetEntry* e, Action* a, size_t* index) {
        for (size_t i = 0; i < e->actions.size(); ++i) {
            if (e->actions[i].action == a && e->actions[i].live) {
                if (index) *index = i;
                return &e->actions[i];
            }
        }
        return nullptr;
    }
};

ActionManager::ActionManager() : impl_(new Impl) {}

void* ActionManager::entryOf(const Node* node, uint64_t manager) {
    return node->actionManagerId_ == manager ? node->actionEntry_ : nullptr;
}

void ActionManager::setEntry(Node* node, uint64_t manager, void* entry) {
    if (!entry && node->actionManagerId_ != manager) return;   // another manager's
    node->actionManagerId_ = entry ? manager : 0;
    node->actionEntry_ = entry;
}

ActionManager::~ActionManager() {
    // The nodes are gone or going: release without stopping.
    for (TargetEntry* e : impl_->order) {
        for (ActionRecord& r : e->actions)
            if (r.live) r.action->release();
        delete e;
    }
    for (Action* a : impl_->graveyard) a->release();
    for (TargetEntry* e : impl_->spare) delete e;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) {
        logWarning("ActionManager::addAction: %s is missing", action ? "the target" : "the action");
        return;
    }
    // One action object runs on one node at a time; running it again would restart it
    // under the first node's feet.
    if (TargetEntry* owner = impl_->find(action->getOriginalTarget())) {
        if (impl_->recordOf(owner, action, nullptr)) {
            logWarning("ActionManager::addAction: this action is running already; run a clone instead (ignored)");
            return;
        }
    }
    TargetEntry* e = impl_->find(target);
    if (!e) {
        e = impl_->newEntry(target);
        impl_->order.push_back(e);
        setEntry(target, impl_->id, e);
    }
    e->paused = paused;
    action->retain();
    ActionRecord r;
    r.action = action;
    r.fresh = impl_->updating;
    r.firstStep = detail::tickTimeLeft();
    e->actions.push_back(r);
    if (impl_->updating) impl_->added.emplace_back(e, action);
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    TargetEntry* e = impl_->find(action->getOriginalTarget());
    size_t i = 0;
    if (!e || !impl_->recordOf(e, action, &i)) return;
    action->retain();  // stop() below must not be the last thing holding it
    impl_->kill(e->actions[i]);
    action->stop();
    impl_->compact(e);
    action->release();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    TargetEntry* e = impl_->find(target);
    if (!e) return;
    std::vector<Action*> tagged;
    for (ActionRecord& r : e->actions)
        if (r.live && r.action->getTag() == tag) tagged.push_back(r.action);
    for (Action* a : tagged) removeAction(a);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    TargetEntry* e = impl_->find(target);
    if (!e) return;
    std::vector<Action*> all;
    for (ActionRecord& r : e->actions)
        if (r.live) all.push_back(r.action);
    for (Action* a : all) removeAction(a);
}

void ActionManager::dropTarget(Node* target) {
    TargetEntry* e = impl_->find(target);
    if (!e) return;
    for (ActionRecord& r : e->actions) {
        if (!r.live) continue;
        // The action may outlive the node if someone else holds it; it must not
        // point at freed memory then.
        r.action->target_ = nullptr;
        impl_->kill(r);
    }
    impl_->dropEntry(e);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    TargetEntry* e = impl_->find(target);
    if (!e) return nullptr;
    for (const ActionRecord& r : e->actions)
        if (r.live && r.action->getTag() == tag) return r.action;
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    TargetEntry* e = impl_->find(target);
    if (!e) return 0;
    return size_t(std::count_if(e->actions.begin(), e->actions.end(),
                                [](const ActionRecord& r) { return r.live; }));
}

void ActionManager::pauseTarget(Node* target) {
    if (TargetEntry* e = impl_->find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (TargetEntry* e = impl_->find(target)) e->paused = false;
}

void ActionManager::forEachAction(const std::function<void(Action*, Node*)>& fn) const {
    std::vector<std::pair<Action*, Node*>> all;
    for (TargetEntry* e : impl_->order) {
        if (e->removed) continue;
        for (const ActionRecord& r : e->actions)
            if (r.live) all.emplace_back(r.action, e->node);
    }
    for (auto& p : all) fn(p.first, p.second);
}

size_t ActionManager::totalActionCount() const {
    size_t n = 0;
    for (TargetEntry* e : impl_->order) {
        if (e->removed) continue;
        for (const ActionRecord& r : e->actions)
            if (r.live) ++n;
    }
    return n;
}

double ActionManager::timeToNextEvent() const {
    double next = kNoActionEvent;
    for (const TargetEntry* e : impl_->order) {
        if (e->removed || e->paused) continue;
        for (const ActionRecord& r : e->actions)
            if (r.live) next = std::min(next, r.action->timeToNextEvent());
    }
    return next;
}

void ActionManager::update(float dt) {
    Impl& m = *impl_;
    if (m.updating) {
        logWarning("ActionManager::update: called from inside an update (ignored)");
        return;
    }
    m.updating = true;
    m.added.clear();

    // Targets and actions added from here on are not in these counts; they catch up below.
    size_t targetCount = m.order.size();
    for (size_t t = 0; t < targetCount; ++t) {
        TargetEntry* e = m.order[t];
        size_t actionCount = e->actions.size();
        for (size_t i = 0; i < actionCount && i < e->actions.size(); ++i) {
            if (e->removed || e->paused) break;
            ActionRecord& r = e->actions[i];
            if (!r.live || r.fresh) continue;
            // Started part-way through this tick (by a timer): only the rest of the tick.
            float stepTime = r.firstStep >= 0.f ? r.firstStep : dt;
            r.firstStep = -1.f;
            m.stepRecord(e, i, stepTime);
        }
    }

    // Actions started by call-backs during this update get the time of the tick that
    // was still to come when they were started.
    for (int round = 0; round < kMaxCatchUpRounds && !m.added.empty(); ++round) {
        std::vector<std::pair<TargetEntry*, Action*>> batch;
        batch.swap(m.added);
        for (auto& [e, a] : batch) {
            size_t i = 0;
            ActionRecord* r = e->removed ? nullptr : m.recordOf(e, a, &i);
            if (!r) continue;
            r->fresh = false;
            float stepTime = r->firstStep;
            r->firstStep = -1.f;
            if (e->paused || stepTime <= 0.f) continue;
            m.stepRecord(e, i, stepTime);
        }
    }
    for (auto& [e, a] : m.added) {
        (void)a;
        for (ActionRecord& r : e->actions) r.fresh = false;
    }
    m.added.clear();
    // A head start only means something within the tick it was measured in.
    for (TargetEntry* e : m.order)
        for (ActionRecord& r : e->actions) r.firstStep = -1.f;

    m.updating = false;
    m.compactAll();
    std::vector<Action*> dead;
    dead.swap(m.graveyard);
    for (Action* a : dead) a->release();
}

}  // namespace engine
