#pragma once
// Plain 2-D value types. Design units, y up, origin at the bottom-left,
// unless a function says it works in frame pixels.
#include <cstdint>
#include <cmath>

namespace engine {

struct Vec2 {
    float x = 0.f;
    float y = 0.f;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    Vec2& operator+=(const Vec2& o) { x += o.x; y += o.y; return *this; }
    bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Vec2& o) const { return !(*this == o); }
    float length() const { return std::sqrt(x * x + y * y); }
    static const Vec2 ZERO;
    static const Vec2 ANCHOR_MIDDLE;
};

struct Size {
    float width = 0.f;
    float height = 0.f;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    bool operator!=(const Size& o) const { return !(*this == o); }
    static const Size ZERO;
};

struct Rect {
    Vec2 origin;
    Size size;
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    float getMinX() const { return origin.x; }
    float getMaxX() const { return origin.x + size.width; }
    float getMidX() const { return origin.x + size.width * 0.5f; }
    float getMinY() const { return origin.y; }
    float getMaxY() const { return origin.y + size.height; }
    float getMidY() const { return origin.y + size.height * 0.5f; }
    // Edges count as inside, so a touch exactly on a cell border hits the first cell scanned.
    bool containsPoint(const Vec2& p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    bool intersectsRect(const Rect& r) const {
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() ||
                 getMaxY() < r.getMinY() || r.getMaxY() < getMinY());
    }
    static const Rect ZERO;
};

// How far in from each edge of the frame the game's controls must stay: a camera cutout,
// rounded corners, a gesture bar or system bars cover that band. Frame pixels.
struct Insets {
    float top = 0.f;
    float right = 0.f;
    float bottom = 0.f;
    float left = 0.f;
    constexpr Insets() = default;
    constexpr Insets(float top_, float right_, float bottom_, float left_)
        : top(top_), right(right_), bottom(bottom_), left(left_) {}
    bool operator==(const Insets& o) const {
        return top == o.top && right == o.right && bottom == o.bottom && left == o.left;
    }
    bool operator!=(const Insets& o) const { return !(*this == o); }
};

struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr Color3B() = default;
    constexpr Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
    bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    static const Color3B WHITE;
    static const Color3B BLACK;
    static const Color3B GRAY;  // (166, 166, 166): the dimming tint of overlays
};

struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr Color4B() = default;
    constexpr Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
};

// Column-vector 2-D affine transform:  x' = a*x + c*y + tx,  y' = b*x + d*y + ty.
struct AffineTransform {
    float a = 1.f, b = 0.f, c = 0.f, d = 1.f, tx = 0.f, ty = 0.f;
    Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // (this * o): apply o first, then this.
    AffineTransform concat(const AffineTransform& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    AffineTransform inverse() const {
        float det = a * d - b * c;
        if (det == 0.f) return {};
        float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
    static const AffineTransform IDENTITY;
};

}  // namespace engine
