#pragma once
// A node whose children are drawn through a grid effect: the children's picture is
// rendered into a texture, then drawn as a mesh of grid cells whose vertices the
// running grid action displaces (a real distortion, not a transform).
#include "engine/Action.h"
#include "engine/Node.h"

namespace engine {

class NodeGrid;
class Texture2D;

// Base of the actions that move a NodeGrid's vertices.
class GridAction : public ActionInterval {
public:
    void startWithTarget(Node* target) override;  // the target must be a NodeGrid
    void stop() override;
    const Size& getGridSize() const { return gridSize_; }
    // Displacement (design units) of grid vertex (i, j), 0 <= i <= columns, 0 <= j <= rows,
    // at normalized time t, for a grid covering `area` (NodeGrid space).
    virtual Vec2 displacement(int i, int j, const Vec2& vertex, float t) const = 0;
    // How far (design units) a vertex may move: the picture gets this much room around it.
    virtual float getMaxDisplacement() const { return 0.f; }
    ~GridAction() override;

protected:
    friend class NodeGrid;
    bool initGrid(float duration, const Size& gridSize);
    void showOnGrid(float t);   // tells the target NodeGrid to draw through this action at t
    Size gridSize_;
    NodeGrid* gridNode_ = nullptr;  // the NodeGrid drawing through this action; both unlink on destruction
};

// A liquid wobble: `waves` full waves over the duration, `amplitude` design units.
class Liquid : public GridAction {
public:
    static Liquid* create(float duration, const Size& gridSize, unsigned waves, float amplitude);
    void update(float t) override;
    Vec2 displacement(int i, int j, const Vec2& vertex, float t) const override;
    float getMaxDisplacement() const override { return amplitude_; }
    Liquid* clone() const override;
    Liquid* reverse() const override;

private:
    unsigned waves_ = 1;
    float amplitude_ = 0.f;
};

class NodeGrid : public Node {
public:
    static NodeGrid* create();
    bool init() override;
    // Set by the running grid action; nullptr draws the children plainly.
    void setGridAction(GridAction* action, float t);
    GridAction* getGridAction() const { return grid_; }
    void visit(Renderer* renderer, const AffineTransform& parentTransform, const DrawState& state) override;

protected:
    NodeGrid() = default;
    ~NodeGrid() override;

private:
    friend class GridAction;
    Rect childrenArea() const;      // NodeGrid space
    GridAction* grid_ = nullptr;   // observed; the action manager owns it (unlinked both ways)
    float time_ = 0.f;
    Texture2D* target_ = nullptr;  // retained render target, reused while big enough
};

}  // namespace engine
