#pragma once
// Maps the frame (the window's pixels, origin top-left) to the design area (design
// units, origin bottom-left) under a resolution policy.
#include <string>

#include "engine/Geometry.h"
#include "engine/Ref.h"

namespace engine {

enum class ResolutionPolicy : int {
    EXACT_FIT = 0,
    NO_BORDER = 1,
    SHOW_ALL = 2,
    FIXED_HEIGHT = 3,
    FIXED_WIDTH = 4,
};

class View : public Ref {
public:
    // A view of the given frame size in pixels. The platform layer makes the real window
    // for it; `create(title)` takes the default frame size, which the platform sets to
    // what fits its screen (720 x 1280 until then).
    static View* create(const std::string& title);
    static View* createWithFrameSize(const std::string& title, const Size& framePixels);
    static void setDefaultFrameSize(const Size& framePixels);
    static const Size& getDefaultFrameSize();

    const std::string& getTitle() const { return title_; }
    // The frame the game lays its screens out for. Also makes the window that size.
    void setFrameSize(const Size& framePixels);
    const Size& getFrameSize() const { return frame_; }
    // The window's own pixels once they differ from the frame (a live resize, full
    // screen): the whole frame is shown in the window, scaled to fit and centred, with
    // margins on two sides; nothing of it is cropped.
    void setWindowSize(const Size& windowPixels);
    const Size& getWindowSize() const { return window_; }
    // The frame's place in the window, in window pixels (origin top-left).
    Rect getFrameInWindow() const;
    // Window pixel -> frame pixel (both origin top-left); outside the frame's place the
    // result lies outside the frame.
    Vec2 windowToFrame(const Vec2& windowPixel) const;
    // FIXED_HEIGHT and FIXED_WIDTH keep the named axis and give the other one the
    // frame's aspect ratio, so getDesignResolutionSize() may differ from what was asked.
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    const Size& getDesignResolutionSize() const { return design_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    // The part of the design area that is on screen, in design units.
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    // The safe area: what the platform says is clear of cutouts, rounded corners and
    // system bars, as insets from the frame's edges in frame pixels. Screens draw their
    // backgrounds under the whole frame and keep every control inside the safe area.
    // Negative or non-finite insets are refused (one log line, the old ones kept); insets
    // larger than the frame leave an empty safe area. They stay when the frame changes:
    // a platform that knows new insets for a new frame sets both.
    void setSafeAreaInsets(const Insets& framePixels);
    const Insets& getSafeAreaInsets() const { return safeInsets_; }
    // The visible area minus the insets, in design units (origin bottom-left), never
    // larger than the visible area and never of negative size.
    Rect getSafeAreaRect() const;
    // Counts every change of the frame, the design resolution or the safe area, so the
    // screens on show can be laid out again when it moves.
    unsigned getLayoutGeneration() const { return layoutGeneration_; }
    // Frame pixels per design unit on each axis.
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // Frame pixel (top-left origin) -> design units (bottom-left origin), and back.
    Vec2 frameToDesign(const Vec2& pixel) const;
    Vec2 designToFrame(const Vec2& design) const;

protected:
    View() = default;

private:
    void updateScale();
    std::string title_;
    Size frame_{800.f, 1280.f};
    Size window_{800.f, 1280.f};
    Size design_{800.f, 1280.f};     // in effect (FIXED_* policies widen one axis)
    Size requested_{800.f, 1280.f};  // as asked for
    ResolutionPolicy policy_ = ResolutionPolicy::NO_BORDER;
    float scaleX_ = 1.f, scaleY_ = 1.f;
    Insets safeInsets_;
    unsigned layoutGeneration_ = 0;
};

}  // namespace engine
