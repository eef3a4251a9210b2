#include "BoardNode.h"

#include <algorithm>
#include <cmath>

#include "engine/Director.h"
#include "engine/Renderer.h"

using namespace engine;
using namespace board;

BoardNode* BoardNode::create() {
    BoardNode* node = new BoardNode();
    if (node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

// Cuts each row into runs of non-hole cells and stacks equal runs of adjoining rows. A full map
// with cells of 91 gives one rectangle of 728 x 819; with a hole at (0,0) it gives two, columns
// 1-7 of row 0 and the full width of rows 1-8.
std::vector<Rect> pieceAreaOf(const TileMap cells, float cellSize) {
    struct Run {
        int first, last, bottom, top;   // columns and rows, inclusive
    };
    // `open` holds the runs that reach the row just handled and may still grow; `runs` holds the
    // finished ones.
    std::vector<Run> runs, open;
    for (int r = 0; r < kRows; ++r) {
        std::vector<Run> row;
        for (int c = 0; c < kColumns;) {
            if (cells[r][c] == kCellHole) {
                ++c;
                continue;
            }
            int end = c;
            while (end + 1 < kColumns && cells[r][end + 1] != kCellHole) ++end;
            row.push_back({c, end, r, r});
            c = end + 1;
        }
        // A run that spans the same columns as one ending on the row below grows it.
        std::vector<Run> next;
        for (Run& run : row) {
            auto below = std::find_if(open.begin(), open.end(),
                                      [&](const Run& o) { return o.first == run.first && o.last == run.last; });
            if (below != open.end()) {
                below->top = r;
                // Copied before the erase, which invalidates `below`. What then remains in `open`
                // found no match in this row.
                next.push_back(*below);
                open.erase(below);
            } else {
                next.push_back(run);
            }
        }
        runs.insert(runs.end(), open.begin(), open.end());   // runs that stop here
        open = next;
    }
    // Runs that reach the top row have no later row to close them.
    runs.insert(runs.end(), open.begin(), open.end());
    std::vector<Rect> out;
    for (const Run& run : runs)
        out.emplace_back(run.first * cellSize, run.bottom * cellSize, (run.last - run.first + 1) * cellSize,
                         (run.top - run.bottom + 1) * cellSize);
    return out;
}

void BoardNode::setCells(const TileMap cells) { pieceArea = pieceAreaOf(cells, kCellSize); }

// A new call replaces a shake still in progress; the two do not add up.
void BoardNode::shake(float seconds, float units) {
    shakeStart = Director::getInstance()->getTotalTime();
    shakeEnd = shakeStart + seconds;
    shakeUnits = units;
}

Vec2 BoardNode::shakeOffset() const {
    const double now = Director::getInstance()->getTotalTime();
    // The second test also keeps the division below from a zero length.
    if (now >= shakeEnd || shakeEnd <= shakeStart) return Vec2(0, 0);
    // Subtracted as doubles before narrowing, so a long running time costs no precision. Halfway
    // through a shake of 10 units `left` is 0.5, which limits the offset to 5 across and 3 up or
    // down.
    const float t = float(now - shakeStart), left = float((shakeEnd - now) / (shakeEnd - shakeStart));
    return Vec2(shakeUnits * left * std::sin(t * 71.f), shakeUnits * 0.6f * left * std::cos(t * 53.f));
}

void BoardNode::visit(Renderer* renderer, const AffineTransform& parentTransform, const DrawState& state) {
    if (!renderer || pieceArea.empty()) {
        Node::visit(renderer, parentTransform, state);
        return;
    }
    if (!isVisible()) return;
    AffineTransform world = parentTransform.concat(getNodeToParentTransform());
    const Vec2 shaken = shakeOffset();
    if (shaken.x != 0 || shaken.y != 0) {
        // board units to the target's: the board is scaled evenly, never turned
        world.tx += shaken.x * world.a;
        world.ty += shaken.y * world.d;
    }
    DrawState own;
    own.opacity = uint8_t((unsigned(state.opacity) * unsigned(getOpacity()) + 127u) / 255u);
    own.color = getColor();
    sortAllChildren();
    // Index walks: a draw call-back that changes the tree cannot invalidate them.
    size_t i = 0;
    for (; i < children_.size() && children_[i]->getLocalZOrder() < kPieceZ; ++i)
        children_[i]->visit(renderer, world, own);
    const size_t firstPiece = i;
    // Pieces, their clear effects and the lightning of a blast are seen only in the cells.
    while (i < children_.size() && children_[i]->getLocalZOrder() <= kLightningZ) ++i;
    const size_t endPiece = i;
    for (const Rect& area : pieceArea) {
        // The area in the target, as the upright box around its corners (the board is
        // scaled and moved, never turned, so the box is the area itself).
        const Vec2 a = world.apply(Vec2(area.getMinX(), area.getMinY()));
        const Vec2 b = world.apply(Vec2(area.getMaxX(), area.getMaxY()));
        renderer->pushClip(Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)));
        for (size_t k = firstPiece; k < endPiece && k < children_.size(); ++k) {
            Node* piece = children_[k];
            if (piece->getLocalZOrder() < kPieceZ || piece->getLocalZOrder() > kLightningZ) continue;
            if (piece->getBoundingBox().intersectsRect(area)) piece->visit(renderer, world, own);
        }
        renderer->popClip();
    }
    for (i = std::min(endPiece, children_.size()); i < children_.size(); ++i) children_[i]->visit(renderer, world, own);
}
