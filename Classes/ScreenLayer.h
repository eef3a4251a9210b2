#pragma once
// What every screen shares: a background drawn under the whole frame, the back key, the
// waving button, one way out at a time, and laying itself out again whenever the frame,
// its turn or the platform's safe area changes.
//
// A screen makes its nodes once (in init) and places them in layoutScreen, from the area
// it is given; relayout() runs layoutScreen again after every change, in whatever order
// the phone was turned, so nothing may be placed anywhere else.
#include "engine/Engine.h"

// Where a screen lays itself out, in design units: the visible area (backgrounds go under
// all of it), the safe area inside it (every control, panel and dialog stays inside), and
// the column the screen's portrait layout takes: the safe area itself on a phone held
// upright, its middle at the design's 800:1280 shape where the safe area is wider (a
// tablet, a phone on its side), so the layout keeps its proportions. `scale` fits the
// 800 x 1280 design into the column; without insets on an upright phone it is getScaleWH()
// and the column is the whole screen.
struct ScreenArea {
    engine::Rect visible;
    engine::Rect safe;
    engine::Rect column;
    float scale = 1.f;
    // A point given as fractions of the column's width and height.
    engine::Vec2 at(float fx, float fy) const {
        return engine::Vec2(column.origin.x + fx * column.size.width, column.origin.y + fy * column.size.height);
    }
    // The scale of a panel laid out for the full 1280 units of height: 1 where the column
    // is that tall, less where it is not, and never wider than the safe area.
    float panelScale(float pictureWidth) const;
};
ScreenArea screenArea();
// Puts a node of a screen at `position` with `scale`; a node whose picture is missing
// (nullptr) is passed over.
void place(engine::Node* node, const engine::Vec2& position, float scale);

// Sets the design resolution for the view's frame again and lays out every screen that may
// be shown (the one on top, those under an overlay, both sides of a fade). The Director
// calls it after the frame or the safe area changed; GameApp and the test session set it up.
void relayoutScreens();
// Makes the Director call relayoutScreens on every change of layout.
void followLayoutChanges();

class ScreenLayer : public engine::Layer {
public:
    // Places everything for the current frame and safe area: the background, then the
    // screen's own layoutScreen.
    void relayout();
    // The back key: released, it calls onBackKey.
    void onKeyReleased(engine::KeyCode code, engine::Event* event) override;
    // A button drawn through a grid with a slow liquid wave. The grid is returned to be
    // placed in layoutScreen; nullptr (with one log line) when the picture is missing.
    engine::NodeGrid* addWavingButton(const char* name, const char* image, const engine::Size& waveGrid,
                                      const engine::Widget::TouchCallback& callback, float buttonScale = 1.f,
                                      const char* pressedImage = "");

protected:
    ScreenLayer();   // registers the back-key listener
    ~ScreenLayer() override;

    virtual void layoutScreen(const ScreenArea& area) {}
    virtual void onBackKey() {}

    // The screen's background, centred on the visible area and never smaller than it.
    // A missing picture leaves the screen without one (the engine logged the file).
    engine::Sprite* addBackground(const char* file);
    // Which point of the background sits at the visible area's centre, as fractions of
    // the picture (0.5, 0.5 by default): a screen whose picture has its ground at the
    // bottom keeps the ground on screen.
    void setBackgroundAnchor(const engine::Vec2& anchor) { backgroundAnchor = anchor; }
    // Claims the screen's one way out: false when one was taken already (a second press
    // before the fade must not send a second page end).
    bool claimLeaving();
    // A way out given up (the screen is on show again, for example after an overlay).
    void releaseLeaving() { leaving = false; }
    bool isLeaving() const { return leaving; }

    engine::Sprite* background = nullptr;   // child of the layer, or nullptr

private:
    engine::RefPtr<engine::EventListenerKeyboard> keyListener;   // removed by the destructor
    engine::Vec2 backgroundAnchor{0.5f, 0.5f};
    bool leaving = false;
};
