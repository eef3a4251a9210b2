/*
 * Provides a container widget with an optional background sprite, centred behind the other
 * children. setBackGroundImage() replaces the sprite, and setContentSize() centres it again when
 * the box changes; the picture keeps its own size and is not stretched to fit.
 */
#include "engine/Layout.h"

#include <limits>

#include "engine/Log.h"
#include "engine/Sprite.h"

namespace engine {

namespace {
constexpr int kBackgroundZ = std::numeric_limits<int>::min();  // below every other child
}

Layout* Layout::create() {
    auto* l = new Layout();
    if (!l->init()) {
        delete l;
        return nullptr;
    }
    l->autorelease();
    return l;
}

bool Layout::init() {
    if (!Widget::init()) return false;
    setAnchorPoint(Vec2::ZERO);
    return true;
}

void Layout::setBackGroundImage(const std::string& filename) {
    // The old picture goes first, so an empty name or a failed load leaves the layout with none.
    if (background_) {
        removeChild(background_, true);
        background_ = nullptr;
    }
    if (filename.empty()) return;
    background_ = Sprite::create(filename);
    if (!background_) {
        logWarning("Layout: background image \"%s\" not found", filename.c_str());
        return;
    }
    background_->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    background_->setPosition(getContentSize().width * 0.5f, getContentSize().height * 0.5f);
    addChild(background_, kBackgroundZ);
}

Size Layout::getBackGroundImageTextureSize() const { return background_ ? background_->getContentSize() : Size(); }

void Layout::setContentSize(const Size& size) {
    Widget::setContentSize(size);
    if (background_) background_->setPosition(size.width * 0.5f, size.height * 0.5f);
}

}  // namespace engine
