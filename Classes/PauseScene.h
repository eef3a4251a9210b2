#pragma once
// The overlay pushed over the play screen: a dimmed still of the board, a panel and
// three buttons (level list, retry, resume).
#include "ScreenLayer.h"

class PauseScene : public ScreenLayer {
public:
    // The scene to push: the snapshot's picture, dimmed, under a new PauseScene.
    static engine::Scene* createScene(engine::RenderTexture* snapshot, int world, int level);
    static PauseScene* create();

    bool init() override;
    void initData(int world, int level);

    void menuMainMenuCallback(engine::Ref* sender, engine::Widget::TouchEventType type);
    void menuRetryCallback(engine::Ref* sender, engine::Widget::TouchEventType type);
    void menuResumeCallback(engine::Ref* sender, engine::Widget::TouchEventType type);

    void onPageStart();
    void onPageEnd();

    int getWorld() const { return world; }
    int getLevel() const { return level; }

protected:
    PauseScene() = default;
    ~PauseScene() override = default;
    void layoutScreen(const ScreenArea& area) override;

private:
    bool beginLeaving();

    int level = 0;
    int world = 0;
    engine::Sprite* mask = nullptr;
    engine::Sprite* panel = nullptr;
    engine::Button* buttons[3] = {nullptr, nullptr, nullptr};   // level list, retry, resume
};
