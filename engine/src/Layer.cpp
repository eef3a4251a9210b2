#include "engine/Layer.h"

#include "engine/Director.h"

namespace engine {

Layer* Layer::create() {
    auto* l = new Layer();
    if (!l->init()) {
        delete l;
        return nullptr;
    }
    l->autorelease();
    return l;
}

bool Layer::init() {
    if (!Node::init()) return false;
    // Full window, origin at the bottom-left corner, like its scene.
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setIgnoreAnchorPointForPosition(true);
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

EventDispatcher* Layer::getEventDispatcher() { return Director::getInstance()->getEventDispatcher(); }

}  // namespace engine
