#include "SdlRenderer.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Texture2D.h"
#include "engine/View.h"

namespace engine {

namespace {

// SDL textures we made, with the engine texture that holds each. Texture2D frees its
// handle through destroyHandle; a renderer that goes away first clears the handles,
// so neither side frees twice.
struct Uploaded {
    Texture2D* owner;
    SdlRenderer* renderer;
    bool premultiplied;   // a render target drawn with the premultiplied blend
    // Every pixel has full alpha: drawn at full opacity it covers what lies below, so
    // it is copied instead of blended (the software renderer blends pixel by pixel).
    bool opaque = false;
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;   // the texture's blend mode now
};
std::unordered_map<SDL_Texture*, Uploaded>& uploaded() {
    static auto* map = new std::unordered_map<SDL_Texture*, Uploaded>();
    return *map;
}

// Pictures drawn stretched, kept stretched. The software renderer stretches a blended
// picture into a scratch surface of the size drawn and blends that: every frame, for
// every picture, whenever the frame is not the design size (a phone's screen). A region
// drawn at the same size in two frames is stretched once into a texture of its own the
// same way, and that is blended: the same pixels for a fraction of the work.
struct StretchKey {
    int x, y, w, h;          // the region of the source texture
    int width, height;       // the size drawn, in pixels
    bool operator==(const StretchKey& o) const {
        return x == o.x && y == o.y && w == o.w && h == o.h && width == o.width && height == o.height;
    }
};
struct StretchKeyHash {
    size_t operator()(const StretchKey& k) const {
        size_t h = 0;
        for (int v : {k.x, k.y, k.w, k.h, k.width, k.height}) h = h * 1000003u ^ size_t(unsigned(v));
        return h;
    }
};
struct Stretched {
    SDL_Texture* texture = nullptr;   // null until the region was drawn at this size twice
    long long lastFrame = 0;
};
using StretchedRegions = std::unordered_map<StretchKey, Stretched, StretchKeyHash>;
std::unordered_map<SDL_Texture*, StretchedRegions>& stretched() {
    static auto* map = new std::unordered_map<SDL_Texture*, StretchedRegions>();
    return *map;
}
size_t& stretchedBytes() {
    static size_t bytes = 0;
    return bytes;
}
constexpr size_t kMaxStretchedBytes = size_t(96) << 20;   // about ten full screens at 1080 x 2340
constexpr long long kStretchedFrames = 90;                // unused this long: dropped

void dropStretched(StretchedRegions& regions, StretchedRegions::iterator it) {
    if (it->second.texture) {
        SDL_DestroyTexture(it->second.texture);
        stretchedBytes() -= size_t(it->first.width) * size_t(it->first.height) * 4;
    }
    regions.erase(it);
}

// The stretched copies of a source texture that goes away.
void dropStretched(SDL_Texture* source) {
    auto it = stretched().find(source);
    if (it == stretched().end()) return;
    while (!it->second.empty()) dropStretched(it->second, it->second.begin());
    stretched().erase(it);
}

void destroyHandle(void* handle) {
    auto* texture = static_cast<SDL_Texture*>(handle);
    auto it = uploaded().find(texture);
    if (it == uploaded().end()) return;
    uploaded().erase(it);
    dropStretched(texture);
    SDL_DestroyTexture(texture);
}

SDL_Color sdlColor(const Color4B& c) { return SDL_Color{c.r, c.g, c.b, c.a}; }

// Drawing with the usual blend into a transparent target leaves colours multiplied by
// their alpha. Such a picture is drawn with this blend, or soft edges come out dark.
const SDL_BlendMode kPremultipliedBlend =
    SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                               SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);

bool isPremultiplied(SDL_Texture* texture) {
    auto it = uploaded().find(texture);
    return it != uploaded().end() && it->second.premultiplied;
}

bool allOpaque(const Image& image) {
    for (size_t i = 3; i < image.rgba.size(); i += 4)
        if (image.rgba[i] != 255) return false;
    return true;
}

// Copies an opaque picture drawn at full opacity, blends everything else.
void chooseBlend(SDL_Texture* texture, Uploaded& record, uint8_t alpha) {
    if (record.premultiplied) return;
    const SDL_BlendMode wanted = record.opaque && alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    if (wanted == record.mode) return;
    if (SDL_SetTextureBlendMode(texture, wanted) == 0) record.mode = wanted;
}

// The tint for a premultiplied picture: opacity scales the colour too.
SDL_Color tintFor(const Color4B& c, bool premultiplied) {
    if (!premultiplied) return sdlColor(c);
    auto scale = [&](uint8_t v) { return uint8_t((unsigned(v) * c.a + 127u) / 255u); };
    return SDL_Color{scale(c.r), scale(c.g), scale(c.b), c.a};
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : renderer_(renderer) {
    levels_.push_back(Level{nullptr, screenMapping(), {}});
}

SdlRenderer::~SdlRenderer() { forgetAllTextures(); }

void SdlRenderer::forgetAllTextures() { forgetTextures(false); }

void SdlRenderer::forgetRenderTargets() { forgetTextures(true); }

void SdlRenderer::forgetTextures(bool targetsOnly) {
    for (auto it = uploaded().begin(); it != uploaded().end();) {
        if (it->second.renderer != this || (targetsOnly && !it->second.owner->isRenderTarget())) {
            ++it;
            continue;
        }
        it->second.owner->setBackendHandle(nullptr, nullptr);
        dropStretched(it->first);
        SDL_DestroyTexture(it->first);
        it = uploaded().erase(it);
    }
}

SDL_Texture* SdlRenderer::handleFor(Texture2D* texture) {
    if (!texture) return nullptr;
    if (auto* h = static_cast<SDL_Texture*>(texture->getBackendHandle())) return h;
    const int w = texture->getPixelsWide(), h = texture->getPixelsHigh();
    SDL_Texture* made = nullptr;
    bool opaque = false;
    if (texture->isRenderTarget()) {
        made = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        if (made) {
            // A new target starts transparent, not with whatever the memory held.
            SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
            SDL_SetRenderTarget(renderer_, made);
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
            SDL_RenderClear(renderer_);
            SDL_SetRenderTarget(renderer_, previous);
            applyClip();
            // Made again after the device lost it: the picture it last held comes back.
            const Image& kept = texture->getImage();
            if (kept.valid() && kept.width == w && kept.height == h) {
                std::vector<uint8_t> argb(kept.rgba.size());
                SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGBA32, kept.rgba.data(), w * 4, SDL_PIXELFORMAT_ARGB8888,
                                  argb.data(), w * 4);
                SDL_UpdateTexture(made, nullptr, argb.data(), w * 4);
            }
        }
    } else {
        const Image& image = texture->getImage();
        if (!image.valid()) return nullptr;  // its pixels were dropped; nothing to show
        // In the target's own pixel format: the software renderer then blends with its
        // fast same-format loops instead of converting every pixel it draws.
        made = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
        if (made) {
            std::vector<uint8_t> argb(image.rgba.size());
            SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), w * 4, SDL_PIXELFORMAT_ARGB8888,
                              argb.data(), w * 4);
            SDL_UpdateTexture(made, nullptr, argb.data(), w * 4);
        }
        opaque = allOpaque(image);
    }
    if (!made) {
        logWarning("SdlRenderer: cannot make a %d x %d texture for \"%s\": %s", w, h, texture->getPath().c_str(),
            SDL_GetError());
        return nullptr;
    }
    // The software renderer knows only the standard blends; there targets keep the usual one.
    bool premultiplied = texture->isRenderTarget() && SDL_SetTextureBlendMode(made, kPremultipliedBlend) == 0;
    if (!premultiplied) SDL_SetTextureBlendMode(made, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(made, SDL_ScaleModeLinear);
    uploaded()[made] = Uploaded{texture, this, premultiplied, opaque, SDL_BLENDMODE_BLEND};
    texture->setBackendHandle(made, &destroyHandle);
    return made;
}

AffineTransform SdlRenderer::screenMapping() const {
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    AffineTransform m;
    View* view = Director::getInstance()->getView();
    if (!view || view->getFrameSize().width <= 0 || view->getFrameSize().height <= 0) {
        // No view: one design unit per pixel, y up.
        m.d = -1.f;
        m.ty = float(outH);
        return m;
    }
    // The view's own mapping, read off at three points, then frame pixels -> the frame's
    // place in the window -> output pixels (a high-density display has more of them).
    Vec2 o = view->designToFrame(Vec2(0, 0));
    Vec2 ex = view->designToFrame(Vec2(1, 0)) - o;
    Vec2 ey = view->designToFrame(Vec2(0, 1)) - o;
    const Rect place = view->getFrameInWindow();
    const float toWindow = place.size.width / view->getFrameSize().width;
    float kx = float(outW) / view->getWindowSize().width, ky = float(outH) / view->getWindowSize().height;
    m.a = ex.x * toWindow * kx; m.b = ex.y * toWindow * ky;
    m.c = ey.x * toWindow * kx; m.d = ey.y * toWindow * ky;
    m.tx = (o.x * toWindow + place.origin.x) * kx; m.ty = (o.y * toWindow + place.origin.y) * ky;
    return m;
}

const SDL_Rect* SdlRenderer::frameClip() {
    View* view = Director::getInstance()->getView();
    if (!view) return nullptr;
    const Size& window = view->getWindowSize();
    if (window.width == view->getFrameSize().width && window.height == view->getFrameSize().height) return nullptr;
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    const Rect place = view->getFrameInWindow();
    const float kx = float(outW) / window.width, ky = float(outH) / window.height;
    frameClip_.x = int(std::lround(place.origin.x * kx));
    frameClip_.y = int(std::lround(place.origin.y * ky));
    frameClip_.w = std::max(1, int(std::lround(place.size.width * kx)));
    frameClip_.h = std::max(1, int(std::lround(place.size.height * ky)));
    return &frameClip_;
}

void SdlRenderer::beginFrame(const Color4B& clear) {
    if (levels_.size() > 1) logWarning("SdlRenderer: %zu render targets were left pushed; dropping them", levels_.size() - 1);
    levels_.clear();
    levels_.push_back(Level{nullptr, screenMapping(), {}});
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(renderer_);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);  // flat fills blend like textures
    // In a window of another shape than the frame, the margins keep the clear colour.
    if (const SDL_Rect* frame = frameClip()) {
        levels_.back().clips.push_back(*frame);
        applyClip();
    }
    calls_ = 0;
    if (++frame_ % 30 == 0) dropUnusedStretched();
}

void SdlRenderer::dropUnusedStretched() {
    for (auto source = stretched().begin(); source != stretched().end();) {
        auto& regions = source->second;
        for (auto it = regions.begin(); it != regions.end();) {
            auto next = std::next(it);
            if (frame_ - it->second.lastFrame > kStretchedFrames) dropStretched(regions, it);
            it = next;
        }
        source = regions.empty() ? stretched().erase(source) : std::next(source);
    }
}

// Draws the region stretched to `target` (whole pixels, as the software renderer takes
// it) from its stretched copy, made on the second frame it is drawn at this size. False
// when it is drawn as usual: a size met for the first time, no room left, or SDL refused.
bool SdlRenderer::copyStretched(SDL_Texture* texture, const SDL_Rect& source, const SDL_FRect& target,
                                SDL_Color tint) {
    const int width = int(target.w), height = int(target.h);
    if (width <= 0 || height <= 0 || (width == source.w && height == source.h)) return false;
    StretchedRegions& regions = stretched()[texture];
    Stretched& entry = regions[StretchKey{source.x, source.y, source.w, source.h, width, height}];
    const bool seenBefore = entry.lastFrame != 0 && entry.lastFrame != frame_;
    entry.lastFrame = frame_;
    if (!entry.texture) {
        const size_t bytes = size_t(width) * size_t(height) * 4;
        if (!seenBefore || stretchedBytes() + bytes > kMaxStretchedBytes) return false;
        SDL_Texture* made = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
        if (!made) return false;
        // The region stretched as it is, alpha and all: copied, not blended, into the new texture.
        SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
        SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
        SDL_GetTextureBlendMode(texture, &mode);
        SDL_SetRenderTarget(renderer_, made);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        const bool copied = SDL_RenderCopy(renderer_, texture, &source, nullptr) == 0;
        SDL_SetTextureBlendMode(texture, mode);
        SDL_SetRenderTarget(renderer_, previous);
        applyClip();
        if (!copied) {
            SDL_DestroyTexture(made);
            return false;
        }
        SDL_SetTextureScaleMode(made, SDL_ScaleModeLinear);
        entry.texture = made;
        stretchedBytes() += bytes;
    }
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(texture, &mode);
    SDL_SetTextureBlendMode(entry.texture, mode);
    SDL_SetTextureColorMod(entry.texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(entry.texture, tint.a);
    const SDL_FRect whole{target.x, target.y, float(width), float(height)};
    if (SDL_RenderCopyF(renderer_, entry.texture, nullptr, &whole) != 0) return false;
    ++calls_;
    return true;
}

void SdlRenderer::endFrame() {
    while (levels_.size() > 1) popTarget();
    lastFrameCalls_ = calls_;
    if (autoPresent_) SDL_RenderPresent(renderer_);
}

void SdlRenderer::geometry(SDL_Texture* texture, const SDL_Vertex* vertices, int count, const int* indices,
                           int indexCount) {
    if (SDL_RenderGeometry(renderer_, texture, vertices, count, indices, indexCount) == 0) ++calls_;
}

void SdlRenderer::drawTexture(Texture2D* texture, const Rect& sourcePixels, bool rotated, const Size& quadSize,
                              const AffineTransform& transform, const Color4B& color, bool flipX, bool flipY) {
    SDL_Texture* handle = handleFor(texture);
    if (!handle || color.a == 0) return;
    const float tw = float(texture->getPixelsWide()), th = float(texture->getPixelsHigh());
    // The region the frame covers in the texture; a rotated frame lies turned, so its
    // width runs down the texture. Clamped so a bad rectangle never samples outside.
    float rw = rotated ? sourcePixels.size.height : sourcePixels.size.width;
    float rh = rotated ? sourcePixels.size.width : sourcePixels.size.height;
    float left = std::clamp(sourcePixels.origin.x, 0.f, tw), top = std::clamp(sourcePixels.origin.y, 0.f, th);
    float right = std::clamp(sourcePixels.origin.x + rw, 0.f, tw), bottom = std::clamp(sourcePixels.origin.y + rh, 0.f, th);
    float u0 = left / tw, u1 = right / tw, v0 = top / th, v1 = bottom / th;

    // Corners of the quad: top-left, top-right, bottom-right, bottom-left (quad space, y up).
    Vec2 uv[4];
    if (!rotated) {
        uv[0] = {u0, v0}; uv[1] = {u1, v0}; uv[2] = {u1, v1}; uv[3] = {u0, v1};
    } else {
        // Stored turned a quarter clockwise: the picture's top edge is the region's right edge.
        uv[0] = {u1, v0}; uv[1] = {u1, v1}; uv[2] = {u0, v1}; uv[3] = {u0, v0};
    }
    if (flipX) { std::swap(uv[0], uv[1]); std::swap(uv[3], uv[2]); }
    if (flipY) { std::swap(uv[0], uv[3]); std::swap(uv[1], uv[2]); }

    const AffineTransform m = levels_.back().toPixels.concat(transform);
    const Vec2 corners[4] = {{0, quadSize.height}, {quadSize.width, quadSize.height}, {quadSize.width, 0}, {0, 0}};
    auto record = uploaded().find(handle);
    const bool premultiplied = record != uploaded().end() && record->second.premultiplied;
    if (record != uploaded().end()) chooseBlend(handle, record->second, color.a);
    const SDL_Color tint = tintFor(color, premultiplied);
    SDL_Vertex v[4];
    for (int k = 0; k < 4; ++k) {
        Vec2 p = m.apply(corners[k]);
        v[k].position = SDL_FPoint{p.x, p.y};
        v[k].color = tint;
        v[k].tex_coord = SDL_FPoint{uv[k].x, uv[k].y};
    }
    static const int indices[6] = {0, 1, 2, 2, 3, 0};
    if (!rotated) {
        const SDL_FPoint tl = v[0].position;
        const SDL_Rect source{int(left), int(top), int(right - left), int(bottom - top)};
        // flipX and flipY only swap texture corners: the picture's top-left is wherever
        // (u0, v0) went.
        auto at = [&](float u, float w) {
            for (const SDL_Vertex& x : v)
                if (x.tex_coord.x == u && x.tex_coord.y == w) return x.position;
            return tl;
        };
        if (copyQuarterTurn(handle, at(u0, v0), at(u1, v0), at(u0, v1), source, tint)) return;
        // An unturned, unmirrored rectangle: SDL copies it from the box of its corners.
        const SDL_FPoint br = v[2].position;
        if (!flipX && !flipY && !texture->isRenderTarget() && tl.x <= br.x && tl.y <= br.y &&
            v[1].position.y == tl.y && v[1].position.x == br.x && v[3].position.x == tl.x && v[3].position.y == br.y &&
            copyStretched(handle, source, SDL_FRect{tl.x, tl.y, br.x - tl.x, br.y - tl.y}, tint))
            return;
        geometry(handle, v, 4, indices, 6);
        return;
    }
    // SDL turns a two-triangle rectangle into a plain copy, which can flip but not
    // turn a picture; a fan around the centre keeps the quarter turn.
    SDL_Vertex fan[5] = {v[0], v[1], v[2], v[3], v[0]};
    Vec2 centre = m.apply(Vec2(quadSize.width * 0.5f, quadSize.height * 0.5f));
    fan[4].position = SDL_FPoint{centre.x, centre.y};
    fan[4].tex_coord = SDL_FPoint{(u0 + u1) * 0.5f, (v0 + v1) * 0.5f};
    static const int fanIndices[12] = {0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4};
    geometry(handle, fan, 5, fanIndices, 12);
}

// A picture turned by a quarter or half turn: SDL takes only unturned rectangles for a
// plain copy and rasterises the rest as triangles, which its software renderer does many
// times slower (a row's lightning across the board cost more than the rest of the frame).
bool SdlRenderer::copyQuarterTurn(SDL_Texture* texture, SDL_FPoint topLeft, SDL_FPoint topRight,
                                  SDL_FPoint bottomLeft, const SDL_Rect& source, SDL_Color tint) {
    const float ex = topRight.x - topLeft.x, ey = topRight.y - topLeft.y;       // the picture's x axis
    const float fx = bottomLeft.x - topLeft.x, fy = bottomLeft.y - topLeft.y;   // its y axis, downwards
    const float width = std::hypot(ex, ey), height = std::hypot(fx, fy);
    if (width < 1.f || height < 1.f || source.w <= 0 || source.h <= 0) return false;
    const float slack = 1e-3f;
    const bool alongX = std::fabs(ey) <= slack * width && std::fabs(fx) <= slack * height;
    const bool acrossX = std::fabs(ex) <= slack * width && std::fabs(fy) <= slack * height;
    if (!alongX && !acrossX) return false;                 // any other angle: triangles
    if (alongX && ex > 0.f) return false;                  // unturned: SDL copies it already
    const double angle = alongX ? 180.0 : (ey > 0.f ? 90.0 : 270.0);   // clockwise, y down
    const bool mirrored = ex * fy - ey * fx < 0.f;
    const SDL_FRect target{(topRight.x + bottomLeft.x) * 0.5f - width * 0.5f,
                           (topRight.y + bottomLeft.y) * 0.5f - height * 0.5f, width, height};
    const SDL_FPoint centre{width * 0.5f, height * 0.5f};
    SDL_SetTextureColorMod(texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(texture, tint.a);
    const int rc = SDL_RenderCopyExF(renderer_, texture, &source, &target, angle, &centre,
                                     mirrored ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    if (rc == 0) ++calls_;
    return rc == 0;
}

void SdlRenderer::drawTriangles(Texture2D* texture, const std::vector<Vertex>& vertices,
                                const std::vector<int>& indices) {
    SDL_Texture* handle = texture ? handleFor(texture) : nullptr;
    if (texture && !handle) return;
    if (vertices.empty()) return;
    const AffineTransform& m = levels_.back().toPixels;
    const bool premultiplied = handle && isPremultiplied(handle);
    if (handle) {
        // Vertex colours may each have their own opacity: always blend a mesh.
        auto record = uploaded().find(handle);
        if (record != uploaded().end()) chooseBlend(handle, record->second, 0);
    }
    std::vector<SDL_Vertex> v(vertices.size());
    for (size_t k = 0; k < vertices.size(); ++k) {
        Vec2 p = m.apply(vertices[k].position);
        v[k].position = SDL_FPoint{p.x, p.y};
        v[k].color = tintFor(vertices[k].color, premultiplied);
        v[k].tex_coord = SDL_FPoint{vertices[k].texCoord.x, vertices[k].texCoord.y};
    }
    // Indices that point past the vertices would make SDL read out of bounds.
    const int n = int(vertices.size());
    std::vector<int> safe;
    safe.reserve(indices.size());
    for (size_t k = 0; k + 2 < indices.size(); k += 3) {
        int a = indices[k], b = indices[k + 1], c = indices[k + 2];
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
        safe.insert(safe.end(), {a, b, c});
    }
    if (safe.empty()) return;
    geometry(handle, v.data(), n, safe.data(), int(safe.size()));
}

void SdlRenderer::fillRect(const Size& size, const AffineTransform& transform, const Color4B& color) {
    if (color.a == 0) return;
    const AffineTransform m = levels_.back().toPixels.concat(transform);
    const Vec2 corners[4] = {{0, size.height}, {size.width, size.height}, {size.width, 0}, {0, 0}};
    SDL_Vertex v[4];
    for (int k = 0; k < 4; ++k) {
        Vec2 p = m.apply(corners[k]);
        v[k].position = SDL_FPoint{p.x, p.y};
        v[k].color = sdlColor(color);
        v[k].tex_coord = SDL_FPoint{0, 0};
    }
    static const int indices[6] = {0, 1, 2, 2, 3, 0};
    geometry(nullptr, v, 4, indices, 6);
}

void SdlRenderer::applyClip() {
    const Level& level = levels_.back();
    if (level.clips.empty())
        SDL_RenderSetClipRect(renderer_, nullptr);
    else
        SDL_RenderSetClipRect(renderer_, &level.clips.back());
}

void SdlRenderer::pushClip(const Rect& designRect) {
    Level& level = levels_.back();
    const Vec2 corners[4] = {{designRect.getMinX(), designRect.getMinY()}, {designRect.getMaxX(), designRect.getMinY()},
                             {designRect.getMinX(), designRect.getMaxY()}, {designRect.getMaxX(), designRect.getMaxY()}};
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const Vec2& c : corners) {
        Vec2 p = level.toPixels.apply(c);
        minX = std::min(minX, p.x); maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y); maxY = std::max(maxY, p.y);
    }
    SDL_Rect r{int(std::floor(minX)), int(std::floor(minY)), 0, 0};
    r.w = std::max(0, int(std::ceil(maxX)) - r.x);
    r.h = std::max(0, int(std::ceil(maxY)) - r.y);
    if (!level.clips.empty()) {
        SDL_Rect inter;
        if (!SDL_IntersectRect(&r, &level.clips.back(), &inter)) inter = SDL_Rect{r.x, r.y, 0, 0};
        r = inter;
    }
    // SDL treats an empty clip rectangle as "no clipping"; one pixel far outside clips all.
    if (r.w <= 0 || r.h <= 0) r = SDL_Rect{-10, -10, 1, 1};
    level.clips.push_back(r);
    applyClip();
}

void SdlRenderer::popClip() {
    Level& level = levels_.back();
    if (!level.clips.empty()) level.clips.pop_back();
    applyClip();
}

void SdlRenderer::pushTarget(Texture2D* target, const Size& designSize, const Color4B& clear) {
    SDL_Texture* handle = target && target->isRenderTarget() ? handleFor(target) : nullptr;
    if (!handle || designSize.width <= 0 || designSize.height <= 0) {
        // Keep pushes and pops paired even when the target is unusable: draw to nowhere.
        logWarning("SdlRenderer: cannot draw into that render target; its picture stays as it was");
        levels_.push_back(Level{levels_.back().texture, levels_.back().toPixels, {SDL_Rect{-10, -10, 1, 1}}});
        applyClip();
        return;
    }
    // Upright: design y up maps to texture rows from the top.
    AffineTransform m;
    m.a = float(target->getPixelsWide()) / designSize.width;
    m.d = -float(target->getPixelsHigh()) / designSize.height;
    m.ty = float(target->getPixelsHigh());
    levels_.push_back(Level{handle, m, {}});
    SDL_SetRenderTarget(renderer_, handle);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(renderer_);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void SdlRenderer::popTarget() {
    if (levels_.size() <= 1) {
        logWarning("SdlRenderer: popTarget without a pushed target");
        return;
    }
    levels_.pop_back();
    SDL_SetRenderTarget(renderer_, levels_.back().texture);
    applyClip();
}

bool SdlRenderer::readPixels(Image& out, Texture2D* target) {
    SDL_Texture* handle = nullptr;
    if (target) {
        handle = handleFor(target);
        if (!handle || !target->isRenderTarget()) {
            // A plain texture: its own pixels are the picture.
            if (!target->isRenderTarget() && target->getImage().valid()) {
                out = target->getImage();
                return true;
            }
            return false;
        }
    }
    SDL_Texture* current = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, handle);
    int w = 0, h = 0;
    if (handle)
        SDL_QueryTexture(handle, nullptr, nullptr, &w, &h);
    else
        SDL_GetRendererOutputSize(renderer_, &w, &h);
    Image image;
    image.width = w;
    image.height = h;
    image.rgba.resize(size_t(w) * size_t(h) * 4);
    int rc = w > 0 && h > 0 ? SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), w * 4) : -1;
    SDL_SetRenderTarget(renderer_, current);
    applyClip();
    if (rc != 0) {
        logWarning("SdlRenderer: cannot read the picture back: %s", SDL_GetError());
        return false;
    }
    out = std::move(image);
    return true;
}

}  // namespace engine
