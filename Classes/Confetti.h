#pragma once
// The win page's celebration: a burst of little candies thrown up from a point, tumbling
// and falling away. Only a picture: its own seeded generator (never the game's), nothing
// waits for it, and it removes itself when done.
#include "engine/Node.h"

// A node holding the burst, thrown from `from` (in the parent's space the node is added
// to, with the node at the origin), covering about `spread` units across. nullptr when
// pictures are skipped or the candy images are missing.
engine::Node* makeSugarBurst(const engine::Vec2& from, float spread, unsigned seed, bool reducedMotion);
