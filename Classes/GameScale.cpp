#include "GameScale.h"

#include "engine/Director.h"
#include "engine/View.h"

namespace {

// The two axis ratios of the frame against the design area; 1 x 1 when there is no
// usable frame yet, so callers before launch get "no shrink" instead of a division by 0.
void frameRatios(float& sx, float& sy) {
    sx = sy = 1.f;
    engine::View* view = engine::Director::getInstance()->getView();
    if (view == nullptr) return;
    const engine::Size& frame = view->getFrameSize();
    if (!(frame.width > 0.f) || !(frame.height > 0.f)) return;
    sx = frame.width / kDesignWidth;
    sy = frame.height / kDesignHeight;
}

}  // namespace

void designResolutionForFrame(float frameWidth, float frameHeight, float& designWidth,
                              float& designHeight) {
    designWidth = kDesignWidth;
    designHeight = kDesignHeight;
    if (!(frameWidth > 0.f) || !(frameHeight > 0.f)) return;
    float sx = frameWidth / kDesignWidth;
    float sy = frameHeight / kDesignHeight;
    if (sx > sy)
        designHeight = kDesignHeight * sy / sx;
    else
        designWidth = kDesignWidth * sx / sy;
}

float getScaleWidth() {
    float sx, sy;
    frameRatios(sx, sy);
    return sx > sy ? 1.f : sx / sy;
}

float getScaleHeight() {
    float sx, sy;
    frameRatios(sx, sy);
    return sx > sy ? sy / sx : 1.f;
}

float getScaleWH() {
    if (getScaleWidth() < 1.f) return getScaleWidth();
    return getScaleHeight();
}
