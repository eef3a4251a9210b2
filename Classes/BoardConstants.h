#pragma once
// The board's codes, tags and timings in one place.
#include "LevelData.h"   // kBoardRows, kBoardColumns, TileMap

namespace board {

constexpr int kRows = kBoardRows;         // 9, row 0 at the bottom
constexpr int kColumns = kBoardColumns;   // 8, column 0 at the left
constexpr float kCellSize = 91.f;         // design units, width and height of one cell

// Cell types (the values of a level's tile map).
constexpr int kCellHole = 0;
constexpr int kCellPlain = 1;
constexpr int kCellLayerMin = 2;   // 2, 3, 4: one, two, three coloured layers left
constexpr int kCellLayerMax = 4;
constexpr int kCellDonut = 5;
constexpr int kCellTypeMax = 5;

// Candy types.
constexpr int kCandyMin = 1;       // 1-6: the ordinary candies that form lines
constexpr int kCandyMax = 6;
constexpr int kCandyKinds = 6;
constexpr int kDonutFiller = 7;    // stands on a donut cell, never matches
constexpr int kHoleMarker = 8;     // stands on a hole, never matches, never moves
constexpr int kCakeMin = 9;        // 9, 10, 11: the three cakes
constexpr int kCakeMax = 11;

// Action types of pieces and cells.
constexpr int kActionNone = 100;
constexpr int kActionClear = 101;        // cells: 101 means "the piece on it is cleared"
constexpr int kActionRowBlast = 102;
constexpr int kActionColumnBlast = 103;
constexpr int kActionCrossBlast = 104;   // row and column through the crossing
constexpr int kActionKindBlast = 105;    // every candy of the same kind
constexpr int kActionCake = 106;         // a cake collected at the bottom

// Points per cleared piece.
constexpr int kScoreClear = 100;
constexpr int kScoreBlast = 300;
constexpr int kScoreKindBlast = 105;

// Tags.
constexpr int kBoardTag = 99;            // the board node on the play screen
constexpr int kSelectMarkTag = 1000;     // selection mark, child of a piece
constexpr int kDonutOverlayTag = 1000;   // donut overlay, child of a cell
constexpr int kPromptActionTag = 1005;   // hint wiggle action

// Z-orders inside the board node.
constexpr int kCellZ = 1;
constexpr int kPieceZ = 2;
constexpr int kLightningZ = 3;

// Timings, seconds.
constexpr float kSwapTime = 0.2f;            // one swap move, also the wait before a clearing pass
constexpr float kCakeCollectTime = 0.3f;
constexpr float kFallDelay = 0.4f;           // falls start while the clear effects still play
constexpr float kFallTimePerRow = 0.1f;
constexpr float kBigBounceTime = 0.2f;
constexpr float kSmallBounceTime = 0.1f;
constexpr float kLoopDelayBase = 0.76f;      // clearing pass -> next turn-loop step
constexpr float kLoopDelayPerRow = 0.06f;    // ... plus this per row of the longest gap
constexpr float kClearFrameTime = 0.05f;     // 12 frames, 0.6 s
constexpr int kClearFrames = 12;
constexpr float kLightningFrameTime = 0.07f; // 7 frames, 0.49 s
constexpr int kLightningFrames = 7;
constexpr float kRegenerateHalfTime = 0.8f;  // reshuffle: shrink, then grow back
constexpr float kHintInterval = 7.0f;
constexpr float kSelectPulseTime = 0.35f;
constexpr float kPromptSwingTime = 0.25f;
constexpr float kPromptSwingDegrees = 30.f;
constexpr float kLayerFlipHalfTime = 0.3f;

inline bool isOrdinaryCandy(int type) { return type >= kCandyMin && type <= kCandyMax; }
inline bool isCake(int type) { return type >= kCakeMin && type <= kCakeMax; }
inline bool isMarker(int type) { return type == kDonutFiller || type == kHoleMarker; }
inline bool onBoard(int row, int column) {
    return row >= 0 && row < kRows && column >= 0 && column < kColumns;
}

}  // namespace board
