#pragma once
// The Renderer on SDL2's 2-D API: every quad and mesh goes through SDL_RenderGeometry,
// so rotation, per-axis scale, tint and opacity all come out right on the hardware and
// on the software renderer alike. Textures upload the first time they are drawn.
#include <SDL.h>

#include <vector>

#include "engine/Renderer.h"

namespace engine {

class SdlRenderer : public Renderer {
public:
    explicit SdlRenderer(SDL_Renderer* renderer);   // not owned; outlive it
    ~SdlRenderer() override;                        // frees every texture it uploaded

    void beginFrame(const Color4B& clear) override;
    void endFrame() override;
    void drawTexture(Texture2D* texture, const Rect& sourcePixels, bool rotated, const Size& quadSize,
                     const AffineTransform& transform, const Color4B& color, bool flipX, bool flipY) override;
    void drawTriangles(Texture2D* texture, const std::vector<Vertex>& vertices,
                       const std::vector<int>& indices) override;
    void fillRect(const Size& size, const AffineTransform& transform, const Color4B& color) override;
    void pushClip(const Rect& designRect) override;
    void popClip() override;
    void pushTarget(Texture2D* target, const Size& designSize, const Color4B& clear) override;
    void popTarget() override;
    bool readPixels(Image& out, Texture2D* target = nullptr) override;
    int drawCallsLastFrame() const override { return lastFrameCalls_; }

    // endFrame presents unless this is off (a screenshot reads the frame first).
    void setAutoPresent(bool on) { autoPresent_ = on; }
    // The device lost its textures (SDL_RENDER_DEVICE_RESET): each is made again the next
    // time it is drawn, from the pixels its Texture2D kept (a render target from the
    // picture it kept, or blank until drawn into again).
    void forgetAllTextures();
    // Only the render targets were lost (SDL_RENDER_TARGETS_RESET).
    void forgetRenderTargets();
    SDL_Renderer* sdl() const { return renderer_; }

private:
    struct Level {
        SDL_Texture* texture;      // nullptr: the screen
        AffineTransform toPixels;  // design units of this target -> its pixels
        std::vector<SDL_Rect> clips;
    };
    SDL_Texture* handleFor(Texture2D* texture);
    void forgetTextures(bool targetsOnly);
    AffineTransform screenMapping() const;
    // The frame's place on the screen when the window has another shape; nullptr when the
    // frame fills the window.
    const SDL_Rect* frameClip();
    void applyClip();
    void geometry(SDL_Texture* texture, const SDL_Vertex* vertices, int count, const int* indices, int indexCount);
    bool copyQuarterTurn(SDL_Texture* texture, SDL_FPoint topLeft, SDL_FPoint topRight, SDL_FPoint bottomLeft,
                         const SDL_Rect& source, SDL_Color tint);
    bool copyStretched(SDL_Texture* texture, const SDL_Rect& source, const SDL_FRect& target, SDL_Color tint);
    void dropUnusedStretched();

    SDL_Renderer* renderer_;
    std::vector<Level> levels_;   // [0] is the screen
    bool autoPresent_ = true;
    SDL_Rect frameClip_{0, 0, 0, 0};
    int calls_ = 0;
    int lastFrameCalls_ = 0;
    long long frame_ = 1;         // frames begun
};

}  // namespace engine
