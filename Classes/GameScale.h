#pragma once
// How much the 800 x 1280 design area shrank on each axis to match the screen's
// aspect ratio; never above 1. Each call reads the frame size again.
constexpr float kDesignWidth = 800.0f;    // design units
constexpr float kDesignHeight = 1280.0f;  // design units

float getScaleWidth();
float getScaleHeight();
float getScaleWH();

// The design resolution GameApp sets for a frame of the given pixels: one axis keeps its
// design value (800 or 1280), the other shrinks so the area has the frame's aspect ratio.
void designResolutionForFrame(float frameWidth, float frameHeight, float& designWidth,
                              float& designHeight);
