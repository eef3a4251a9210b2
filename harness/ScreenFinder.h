#pragma once
// Finding what is on screen and where it is drawn: nodes by name, layers by class, and
// the frame pixel (origin top-left) of a node's centre or a board cell's centre.
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Scene.h"

class PlayGameLayer;

namespace harness {

// The scene on show: the incoming one while a fade runs.
engine::Scene* shownScene();

// Depth-first, children in draw order; the first node with the name.
engine::Node* findNode(engine::Node* root, const std::string& name);
void findAll(engine::Node* root, const std::string& name, std::vector<engine::Node*>& out);
inline engine::Node* findOnScreen(const std::string& name) { return findNode(shownScene(), name); }

// The first layer of the scene on show whose class is T.
template <class T>
T* findLayer() {
    engine::Scene* scene = shownScene();
    if (!scene) return nullptr;
    for (engine::Node* child : scene->getChildren())
        if (T* layer = dynamic_cast<T*>(child)) return layer;
    return nullptr;
}

// Depth-first, the root itself first; the first node whose class is T.
template <class T>
T* findFirstOf(engine::Node* root) {
    if (!root) return nullptr;
    if (T* hit = dynamic_cast<T*>(root)) return hit;
    for (engine::Node* child : root->getChildren())
        if (T* hit = findFirstOf<T>(child)) return hit;
    return nullptr;
}

// The frame pixel where the centre of the node is drawn.
engine::Vec2 framePointOf(const engine::Node* node);
engine::Vec2 framePointOfDesign(const engine::Vec2& design);
// The frame pixel of the centre of board cell (row, column) of a play screen.
engine::Vec2 framePointOfCell(const PlayGameLayer& screen, int row, int column);

}  // namespace harness
