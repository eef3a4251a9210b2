#pragma once
// Runs the actions of every node. Safe against actions that add or remove actions,
// or remove their own node, from inside a step.
#include <functional>
#include <memory>

namespace engine {

class Action;
class Node;

class ActionManager {
public:
    void addAction(Action* action, Node* target, bool paused);  // retains the action
    void removeAction(Action* action);
    // Stops and removes every action of the target with this tag.
    void removeActionByTag(int tag, Node* target);
    // Stops and removes every action of the target.
    void removeAllActionsFromTarget(Node* target);
    // The node is being destroyed: its actions are released without being stopped
    // (stopping could call back into the half-destroyed node).
    void dropTarget(Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    // Visits every action still running (paused ones included).
    void forEachAction(const std::function<void(Action*, Node*)>& fn) const;
    size_t totalActionCount() const;
    // Seconds until some action of an unpaused target runs a call-back or ends, or
    // kNoActionEvent (Action.h) when none will.
    double timeToNextEvent() const;

    void update(float dt);

    ActionManager();
    ~ActionManager();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    // A node's entry, kept on the node under this manager's id (no other manager's).
    static void* entryOf(const Node* node, uint64_t manager);
    static void setEntry(Node* node, uint64_t manager, void* entry);
};

}  // namespace engine
