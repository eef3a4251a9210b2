#pragma once
// A button with a normal, a pressed and a disabled image (plain image files; an empty
// name means none). Without a pressed image it shows its normal image a little smaller
// and darker while pressed; without a disabled image it greys the normal one.
#include <string>

#include "engine/Widget.h"

namespace engine {

class Sprite;

class Button : public Widget {
public:
    static Button* create(const std::string& normalImage, const std::string& pressedImage = "",
                          const std::string& disabledImage = "");
    bool init(const std::string& normalImage, const std::string& pressedImage,
              const std::string& disabledImage);
    void loadTextures(const std::string& normalImage, const std::string& pressedImage,
                      const std::string& disabledImage);
    void setBright(bool bright) override;

protected:
    Button() = default;
    void onPressStateChanged() override;

private:
    void refreshLook();
    Sprite* normal_ = nullptr;    // children
    Sprite* pressed_ = nullptr;
    Sprite* disabled_ = nullptr;
};

}  // namespace engine
