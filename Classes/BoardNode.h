#pragma once
// The board's node: cells, pieces and effects in board space (one cell is kCellSize,
// row 0 at the bottom). Pieces and the effects over them (clear bursts, the lightning of
// a blast) are drawn only inside the board's cells, so a new piece waiting above the
// board, or falling past a hole, and a bolt running the board's length are never seen
// over the top bar, the background or a hole; the cells are drawn as usual.
#include <vector>

#include "BoardConstants.h"
#include "engine/Node.h"

class BoardNode : public engine::Node {
public:
    static BoardNode* create();

    // The cells pieces may be seen in: every cell that is not a hole, as few upright
    // rectangles as cover them exactly (runs of a row, stacked where rows agree).
    void setCells(const TileMap cells);
    const std::vector<engine::Rect>& getPieceArea() const { return pieceArea; }

    // Shakes the board's picture for `seconds`, up to `units` aside, fading out. Only the
    // drawing moves: the node stays put, so touches and the rules see no change.
    void shake(float seconds, float units);
    engine::Vec2 shakeOffset() const;

    void visit(engine::Renderer* renderer, const engine::AffineTransform& parentTransform,
               const engine::DrawState& state) override;

private:
    std::vector<engine::Rect> pieceArea;
    double shakeStart = 0, shakeEnd = 0;
    float shakeUnits = 0;
};

// The rectangles of setCells, in board units: rows of non-hole runs, a run merged with
// the one straight below it when both span the same columns.
std::vector<engine::Rect> pieceAreaOf(const TileMap cells, float cellSize);
