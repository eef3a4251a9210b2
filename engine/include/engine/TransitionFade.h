#pragma once
// Replaces the running scene through black: the old scene fades out over the first half
// of the duration, the new one fades in over the second. Input is off while it runs.
// The new scene has been built before the transition is made.
#include "engine/Scene.h"

namespace engine {

class TransitionFade : public Scene {
public:
    static TransitionFade* create(float duration, Scene* scene, const Color3B& color = Color3B::BLACK);
    bool init(float duration, Scene* scene, const Color3B& color);
    Scene* getInScene() const { return inScene_; }
    float getDuration() const { return duration_; }
    // Jumps to the end: the new scene is shown and running at once.
    void finish();
    // The scene that fades out; the Director sets it when the fade starts.
    void setOutScene(Scene* scene);
    Scene* getOutScene() const { return outScene_; }
    bool isFinished() const { return finished_; }
    // Seconds until the fade is over.
    double timeLeft() const { return finished_ ? 0.0 : double(duration_) - elapsed_; }
    // The scene drawn at this moment: the old one in the first half, the new one after.
    Scene* getVisibleScene() const;
    // How much of the fade colour covers the picture now (0 clear, 255 solid).
    uint8_t getCoverOpacity() const;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void visit(Renderer* renderer, const AffineTransform& parentTransform, const DrawState& state) override;

protected:
    TransitionFade() = default;
    ~TransitionFade() override;

private:
    Scene* inScene_ = nullptr;   // retained
    Scene* outScene_ = nullptr;  // retained
    float duration_ = 0.f;
    double elapsed_ = 0.0;   // seconds
    Color3B color_;
    bool finished_ = false;
};

}  // namespace engine
