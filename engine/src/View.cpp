/*
 * Maps coordinates between three spaces: window pixels, frame pixels and design units. The window
 * shows the frame scaled evenly and centred, and the frame shows the design area scaled by the
 * current policy and centred. Changes to the frame, the design size or the policy go through
 * updateScale(), which derives the design size and scales that the conversions and visible-area
 * queries read. Setters reject sizes that are not positive and keep the old values, and those that
 * alter the layout also advance layoutGeneration_.
 */
#include "engine/View.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"

namespace engine {

namespace {
// The headless frame, until a platform knows the screen (pixels).
Size defaultFrame(720.f, 1280.f);
}  // namespace

View* View::create(const std::string& title) { return createWithFrameSize(title, defaultFrame); }

// Affects only views created afterwards, since each view copies the default into its own frame at
// creation.
void View::setDefaultFrameSize(const Size& framePixels) {
    if (framePixels.width <= 0.f || framePixels.height <= 0.f) {
        logWarning("View::setDefaultFrameSize: %g x %g pixels is not a frame size (kept %g x %g)", framePixels.width,
            framePixels.height, defaultFrame.width, defaultFrame.height);
        return;
    }
    defaultFrame = framePixels;
}

const Size& View::getDefaultFrameSize() { return defaultFrame; }

View* View::createWithFrameSize(const std::string& title, const Size& framePixels) {
    auto* v = new View();
    v->title_ = title;
    v->setFrameSize(framePixels);
    v->autorelease();
    return v;
}

void View::setFrameSize(const Size& framePixels) {
    if (framePixels.width <= 0.f || framePixels.height <= 0.f) {
        logWarning("View::setFrameSize: %g x %g pixels is not a frame size (kept %g x %g)", framePixels.width,
            framePixels.height, frame_.width, frame_.height);
        return;
    }
    // Compared before frame_ is overwritten, so setting the same size again leaves the generation
    // alone.
    if (framePixels != frame_) ++layoutGeneration_;
    frame_ = framePixels;
    // The window falls back to the frame size, so a differing window size has to be set after this
    // call.
    window_ = framePixels;
    updateScale();
}

void View::setWindowSize(const Size& windowPixels) {
    if (windowPixels.width <= 0.f || windowPixels.height <= 0.f) {
        logWarning("View::setWindowSize: %g x %g pixels is not a window size (kept %g x %g)", windowPixels.width,
            windowPixels.height, window_.width, window_.height);
        return;
    }
    // No rescale or new generation: the window only affects where the frame is shown, not the
    // layout inside it.
    window_ = windowPixels;
}

Rect View::getFrameInWindow() const {
    // The smaller ratio keeps the whole frame visible. A 720 x 1280 frame in a 1000 x 640 window
    // gets scale 0.5 and is shown 360 x 640 at (320, 0).
    float scale = std::min(window_.width / frame_.width, window_.height / frame_.height);
    Size shown(frame_.width * scale, frame_.height * scale);
    return Rect((window_.width - shown.width) * 0.5f, (window_.height - shown.height) * 0.5f, shown.width,
                shown.height);
}

// Undoes getFrameInWindow(). Points in the bars beside the frame are not clamped, so they come out
// negative or beyond the frame size.
Vec2 View::windowToFrame(const Vec2& windowPixel) const {
    Rect place = getFrameInWindow();
    float scale = place.size.width / frame_.width;
    return Vec2((windowPixel.x - place.origin.x) / scale, (windowPixel.y - place.origin.y) / scale);
}

void View::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (width <= 0.f || height <= 0.f) {
        logWarning("View::setDesignResolutionSize: %g x %g is not a design size (ignored)", width, height);
        return;
    }
    if (Size(width, height) != requested_ || policy != policy_) ++layoutGeneration_;
    requested_ = Size(width, height);
    policy_ = policy;
    updateScale();
}

void View::updateScale() {
    // Restarts from the requested size because the FIXED policies overwrite one side of design_,
    // which would otherwise carry over into the next calculation.
    design_ = requested_;
    float sx = frame_.width / design_.width;
    float sy = frame_.height / design_.height;
    switch (policy_) {
        case ResolutionPolicy::EXACT_FIT:
            break;
        case ResolutionPolicy::NO_BORDER:
            sx = sy = std::max(sx, sy);
            break;
        case ResolutionPolicy::SHOW_ALL:
            sx = sy = std::min(sx, sy);
            break;
        case ResolutionPolicy::FIXED_HEIGHT:
            sx = sy;
            // Widens or narrows the design to fill the frame: 640 x 960 requested on a 720 x 1280
            // frame gives scale 1.333 and a width of 540.
            design_.width = frame_.width / sx;
            break;
        case ResolutionPolicy::FIXED_WIDTH:
            sy = sx;
            design_.height = frame_.height / sy;
            break;
    }
    scaleX_ = sx;
    scaleY_ = sy;
}

Size View::getVisibleSize() const {
    // Only NO_BORDER crops the design area; the others show all of it.
    if (policy_ == ResolutionPolicy::NO_BORDER)
        return Size(frame_.width / scaleX_, frame_.height / scaleY_);
    return design_;
}

Vec2 View::getVisibleOrigin() const {
    if (policy_ == ResolutionPolicy::NO_BORDER) {
        Size visible = getVisibleSize();
        // With NO_BORDER, a 640 x 960 design on a 720 x 1280 frame shows 540 x 960 units, so the
        // origin is (50, 0).
        return Vec2((design_.width - visible.width) * 0.5f, (design_.height - visible.height) * 0.5f);
    }
    return Vec2();
}

void View::setSafeAreaInsets(const Insets& framePixels) {
    const float edges[] = {framePixels.top, framePixels.right, framePixels.bottom, framePixels.left};
    for (float edge : edges) {
        // The finite test is needed for NaN, which would pass the comparison with zero.
        if (!std::isfinite(edge) || edge < 0.f) {
            logWarning("View::setSafeAreaInsets: %g, %g, %g, %g pixels (top, right, bottom, left) are not insets "
                       "(kept %g, %g, %g, %g)",
                framePixels.top, framePixels.right, framePixels.bottom, framePixels.left, safeInsets_.top,
                safeInsets_.right, safeInsets_.bottom, safeInsets_.left);
            return;
        }
    }
    if (framePixels == safeInsets_) return;
    safeInsets_ = framePixels;
    ++layoutGeneration_;
}

Rect View::getSafeAreaRect() const {
    const Vec2 visibleOrigin = getVisibleOrigin();
    const Size visible = getVisibleSize();
    // The safe frame's corners in design units (frame y grows down, design y up).
    const Vec2 topLeft = frameToDesign(Vec2(safeInsets_.left, safeInsets_.top));
    const Vec2 bottomRight =
        frameToDesign(Vec2(frame_.width - safeInsets_.right, frame_.height - safeInsets_.bottom));
    // Clipped to the visible area, as a frame corner can lie in a border outside the design under
    // SHOW_ALL.
    const float minX = std::max(topLeft.x, visibleOrigin.x);
    const float maxX = std::min(bottomRight.x, visibleOrigin.x + visible.width);
    const float minY = std::max(bottomRight.y, visibleOrigin.y);
    const float maxY = std::min(topLeft.y, visibleOrigin.y + visible.height);
    // Insets that overlap give a zero-sized side rather than a negative one.
    return Rect(std::min(minX, maxX), std::min(minY, maxY), std::max(0.f, maxX - minX), std::max(0.f, maxY - minY));
}

// The design area sits centred in the frame, design_ * scale pixels large.
Vec2 View::frameToDesign(const Vec2& pixel) const {
    // Negative when NO_BORDER crops this axis, which shifts frame pixel 0 to the visible origin
    // instead of design 0.
    float offsetX = (frame_.width - design_.width * scaleX_) * 0.5f;
    float offsetY = (frame_.height - design_.height * scaleY_) * 0.5f;
    return Vec2((pixel.x - offsetX) / scaleX_, (frame_.height - pixel.y - offsetY) / scaleY_);
}

// Exact inverse of frameToDesign() apart from rounding, so both must use the same offsets and y
// flip.
Vec2 View::designToFrame(const Vec2& design) const {
    float offsetX = (frame_.width - design_.width * scaleX_) * 0.5f;
    float offsetY = (frame_.height - design_.height * scaleY_) * 0.5f;
    return Vec2(design.x * scaleX_ + offsetX, frame_.height - (design.y * scaleY_ + offsetY));
}

}  // namespace engine
