/*
 * Shows a button as up to three stacked child sprites, of which at most one is visible.
 * loadTextures builds the sprites and sizes the button, and refreshLook picks the one to show from
 * the bright and highlighted states. Changes of either state end in refreshLook, which works out
 * the whole look anew.
 */
#include "engine/Button.h"

#include "engine/Log.h"
#include "engine/Sprite.h"

namespace engine {

namespace {
// Without a pressed image the normal one shrinks a little and darkens while pressed.
constexpr float kPressedScale = 0.95f;
const Color3B kPressedTint(190, 190, 190);
// Without a disabled image the normal one is greyed.
const Color3B kDisabledTint(128, 128, 128);
// The images sit below anything the game adds to the button.
constexpr int kImageZ = -1;
}  // namespace

Button* Button::create(const std::string& normalImage, const std::string& pressedImage,
                       const std::string& disabledImage) {
    auto* b = new Button();
    if (!b->init(normalImage, pressedImage, disabledImage)) {
        delete b;
        return nullptr;
    }
    // Handed to the pool only after init succeeded; a failed button is deleted directly and must
    // not be in the pool as well.
    b->autorelease();
    return b;
}

bool Button::init(const std::string& normalImage, const std::string& pressedImage, const std::string& disabledImage) {
    if (!Widget::init()) return false;
    setTouchEnabled(true);
    loadTextures(normalImage, pressedImage, disabledImage);
    return true;
}

void Button::loadTextures(const std::string& normalImage, const std::string& pressedImage,
                          const std::string& disabledImage) {
    // Old sprites go first and their slots become null, so loading again neither stacks images nor
    // leaves a pointer to a removed child.
    for (Sprite** slot : {&normal_, &pressed_, &disabled_}) {
        if (*slot) removeChild(*slot, true);
        *slot = nullptr;
    }
    auto make = [this](const std::string& name) -> Sprite* {
        if (name.empty()) return nullptr;
        Sprite* s = Sprite::create(name);
        if (!s) {
            logWarning("Button: image \"%s\" not found; the button shows nothing for it", name.c_str());
            return nullptr;
        }
        addChild(s, kImageZ);
        return s;
    };
    normal_ = make(normalImage);
    pressed_ = make(pressedImage);
    disabled_ = make(disabledImage);
    // The first image present sets the size, in the order normal, pressed, disabled. A missing
    // normal image thus still gives a button with an area.
    Sprite* sizer = normal_ ? normal_ : (pressed_ ? pressed_ : disabled_);
    setContentSize(sizer ? sizer->getContentSize() : Size());
    for (Sprite* s : {normal_, pressed_, disabled_}) {
        if (!s) continue;
        s->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        s->setPosition(getContentSize().width * 0.5f, getContentSize().height * 0.5f);
    }
    refreshLook();
}

void Button::setBright(bool bright) {
    // The base class goes first, because refreshLook reads the state back through isBright().
    Widget::setBright(bright);
    refreshLook();
}

void Button::onPressStateChanged() { refreshLook(); }

void Button::refreshLook() {
    for (Sprite* s : {normal_, pressed_, disabled_}) {
        if (!s) continue;
        // Everything is undone first, so a scale or tint from the previous state cannot linger.
        s->setVisible(false);
        s->setScale(1.f);
        s->setColor(Color3B::WHITE);
    }
    // Disabled beats pressed: a button that is not bright never shows its pressed look.
    if (!isBright()) {
        if (disabled_) {
            disabled_->setVisible(true);
        } else if (normal_) {
            normal_->setVisible(true);
            normal_->setColor(kDisabledTint);
        }
        return;
    }
    if (highlighted_ && pressed_) {
        pressed_->setVisible(true);
        return;
    }
    if (!normal_) return;
    normal_->setVisible(true);
    if (highlighted_) {
        normal_->setScale(kPressedScale);
        normal_->setColor(kPressedTint);
    }
}

}  // namespace engine
