/*
 * Defines the shared geometry and colour constants; IDENTITY takes whatever values a default
 * AffineTransform starts with.
 */
#include "engine/Geometry.h"

namespace engine {

const Vec2 Vec2::ZERO(0.f, 0.f);
const Vec2 Vec2::ANCHOR_MIDDLE(0.5f, 0.5f);
const Size Size::ZERO(0.f, 0.f);
const Rect Rect::ZERO(0.f, 0.f, 0.f, 0.f);
const Color3B Color3B::WHITE(255, 255, 255);
const Color3B Color3B::BLACK(0, 0, 0);
const Color3B Color3B::GRAY(166, 166, 166);
const AffineTransform AffineTransform::IDENTITY{};

}  // namespace engine
