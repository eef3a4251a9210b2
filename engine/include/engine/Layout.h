#pragma once
// A rectangular panel, optionally with a background image stretched to nothing:
// the image is drawn at its own size, centred, and the panel's content size is set
// by the caller (often to the image's size).
#include <string>

#include "engine/Widget.h"

namespace engine {

class Sprite;

class Layout : public Widget {
public:
    static Layout* create();
    bool init() override;
    void setBackGroundImage(const std::string& filename);
    Sprite* getBackGroundImage() const { return background_; }
    Size getBackGroundImageTextureSize() const;
    void setContentSize(const Size& size) override;

protected:
    Layout() = default;

private:
    Sprite* background_ = nullptr;  // child, drawn below the others
};

}  // namespace engine
