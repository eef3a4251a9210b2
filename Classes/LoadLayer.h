#pragma once
// The first screen: a background and an animated logo while the board's three atlases
// load in the background; then a fade to the main menu.
#include "ScreenLayer.h"

class LoadLayer : public ScreenLayer {
public:
    static engine::Scene* createScene();
    static LoadLayer* create();

    bool init() override;
    void onEnter() override;

    void doLogoBeamAction(engine::Sprite* logo);
    void doLogoTovelAction(engine::Sprite* logo);
    // Starts the asynchronous loads of the atlases not yet asked for.
    void loading();
    // The engine's call-back on the main thread; texture is nullptr when the image failed.
    void loadFinish(engine::Texture2D* texture);

    void onPageStart();
    void onPageEnd();

    int getLoadedCount() const { return loadedCount; }

protected:
    LoadLayer() = default;
    ~LoadLayer() override = default;
    void layoutScreen(const ScreenArea& area) override;

private:
    int loadedCount = 0;      // atlases loaded so far, and the index of the next one
    int requestedCount = 0;   // atlases asked for, each once even if onEnter runs again
    engine::Sprite* logo = nullptr;
    bool finished = false;      // the menu was asked for; later call-backs change nothing
};
