#pragma once
// How much the 800 x 1280 design area shrank on each axis to match the screen's
// aspect ratio; never above 1. Each call reads the frame size again.
constexpr float kDesignWidth = 800.0f;    // design units
constexpr float kDesignHeight = 1280.0f;  // design units

float getScaleWidth();
float getScaleHeight();
float getScaleWH();
