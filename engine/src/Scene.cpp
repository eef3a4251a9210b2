#include "engine/Scene.h"

#include "engine/Director.h"

namespace engine {

Scene* Scene::create() {
    auto* s = new Scene();
    if (!s->init()) {
        delete s;
        return nullptr;
    }
    s->autorelease();
    return s;
}

bool Scene::init() {
    if (!Node::init()) return false;
    // A scene covers the design area with its origin at the bottom-left corner.
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setIgnoreAnchorPointForPosition(true);
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

}  // namespace engine
