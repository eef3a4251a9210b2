#pragma once
// First-time tips: the goals page of the level that first brings a mechanic (layers,
// double and triple layers, a line of four, a line of five, donuts, cakes, keys) shows a
// one-line tip with its picture, until the level is passed.
#include <string>
#include <vector>

#include "engine/Node.h"

struct LevelTip {
    enum Mechanic { kLayers, kDoubleLayers, kTripleLayers, kLineOfFour, kLineOfFive, kDonuts, kCakes, kKeys };
    Mechanic mechanic;
    int world = 0, level = 0;
    const char* text = "";
};

// Every tip, in the game's order. Layers, donuts, cakes and keys are found in the levels
// themselves (the first board or goal with them); the two lines are taught where the
// level plan teaches them.
const std::vector<LevelTip>& levelTips();
// The tip of this level, or nullptr.
const LevelTip* tipFor(int world, int level);
// The tip's picture, built from the board's own images: a layered cell, a row of candies,
// a donut, a cake, a key. Its content size is set; nullptr when an image is missing.
engine::Node* tipPicture(LevelTip::Mechanic mechanic);
