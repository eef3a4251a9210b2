/*
 * Draws a node's children into an off-screen texture, then puts that picture on screen as a grid
 * of triangles whose inner vertices an action moves. A GridAction hands itself and its progress to
 * the NodeGrid through showOnGrid and setGridAction, and the next visit asks it for the
 * displacement of each inner vertex. Action and node point at each other without a retain, so
 * stop, a change of action and both destructors cut the links. With no action set, the node draws
 * like an ordinary one.
 */
#include "engine/NodeGrid.h"

#include <algorithm>
#include <cmath>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Texture2D.h"
#include "engine/View.h"

namespace engine {

namespace {
constexpr float kPi = 3.14159265358979f;
// Grids finer than this cost triangles without looking any different.
constexpr int kMaxGridCells = 256;
// Off-screen picture limits (pixels per design unit, and side length).
constexpr float kMinDensity = 0.25f, kMaxDensity = 4.f;
constexpr int kMaxTargetSide = 4096;
}  // namespace

// --- GridAction --------------------------------------------------------------------

bool GridAction::initGrid(float duration, const Size& gridSize) {
    // Whole cells, 1 to 256 a side: 0.5 becomes 1 and 300.7 becomes 256. The lower bound matters
    // because visit divides by both counts.
    gridSize_ = Size(std::max(1.f, std::min(float(kMaxGridCells), std::floor(gridSize.width))),
                     std::max(1.f, std::min(float(kMaxGridCells), std::floor(gridSize.height))));
    return initWithDuration(duration);
}

GridAction::~GridAction() {
    if (gridNode_ && gridNode_->grid_ == this) gridNode_->grid_ = nullptr;
}

void GridAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!dynamic_cast<NodeGrid*>(target)) logWarning("GridAction: its target is not a NodeGrid; nothing will wave");
    showOnGrid(0.f);
}

void GridAction::stop() {
    // Only a node still showing this action is reset, so stopping an action that was replaced
    // leaves its successor in place.
    if (gridNode_ && gridNode_->grid_ == this) gridNode_->setGridAction(nullptr, 0.f);
    gridNode_ = nullptr;
    ActionInterval::stop();
}

void GridAction::showOnGrid(float t) {
    if (auto* node = dynamic_cast<NodeGrid*>(target_)) node->setGridAction(this, t);
}

// --- Liquid ------------------------------------------------------------------------

Liquid* Liquid::create(float duration, const Size& gridSize, unsigned waves, float amplitude) {
    auto* l = new Liquid();
    l->initGrid(duration, gridSize);
    l->waves_ = waves;
    // A NaN or infinite amplitude would spoil the vertex positions; zero gives a still picture
    // instead.
    l->amplitude_ = std::isfinite(amplitude) ? amplitude : 0.f;
    l->autorelease();
    return l;
}

void Liquid::update(float t) { showOnGrid(t); }

Vec2 Liquid::displacement(int i, int j, const Vec2& vertex, float t) const {
    // Each vertex bobs on a sine whose phase drifts across the picture, so neighbouring
    // vertices move together and the picture ripples instead of shaking.
    float phase = t * kPi * float(waves_) * 2.f;
    // The x shift depends on y and the y shift on x. The phase makes waves_ full turns, so t = 1
    // looks like t = 0. With 2 waves, t = 0.125 gives a phase of pi / 2, and a vertex at y = 0
    // moves by the full amplitude in x.
    return Vec2(std::sin(phase + vertex.y * 0.01f) * amplitude_, std::sin(phase + vertex.x * 0.01f) * amplitude_);
}

Liquid* Liquid::clone() const { return Liquid::create(duration_, gridSize_, waves_, amplitude_); }

// The wave looks the same run backwards.
Liquid* Liquid::reverse() const { return clone(); }

// --- NodeGrid ----------------------------------------------------------------------

NodeGrid* NodeGrid::create() {
    auto* n = new NodeGrid();
    if (n->init()) {
        n->autorelease();
        return n;
    }
    n->release();
    return nullptr;
}

bool NodeGrid::init() { return Node::init(); }

NodeGrid::~NodeGrid() {
    // The action can outlive the node, and its stop and destructor both follow gridNode_.
    if (grid_ && grid_->gridNode_ == this) grid_->gridNode_ = nullptr;
    if (target_) target_->release();
}

void NodeGrid::setGridAction(GridAction* action, float t) {
    if (grid_ && grid_ != action && grid_->gridNode_ == this) grid_->gridNode_ = nullptr;
    grid_ = action;
    if (action) action->gridNode_ = this;
    time_ = t;
}

Rect NodeGrid::childrenArea() const {
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    // Every visible descendant's rectangle, carried into this node's space.
    struct Item { const Node* node; AffineTransform toGrid; };
    std::vector<Item> stack;
    for (Node* child : children_) stack.push_back({child, child->getNodeToParentTransform()});
    while (!stack.empty()) {
        Item item = stack.back();
        stack.pop_back();
        // A hidden node's children are never pushed, so its whole subtree is left out.
        if (!item.node->isVisible()) continue;
        const Size& s = item.node->getContentSize();
        // Under rotation any corner can be the extreme one, so all four are carried over.
        const Vec2 corners[4] = {{0, 0}, {s.width, 0}, {0, s.height}, {s.width, s.height}};
        for (const Vec2& c : corners) {
            Vec2 p = item.toGrid.apply(c);
            minX = std::min(minX, p.x); maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y); maxY = std::max(maxY, p.y);
        }
        for (Node* child : item.node->getChildren())
            stack.push_back({child, item.toGrid.concat(child->getNodeToParentTransform())});
    }
    // With nothing visible the bounds are still inverted infinities, which must not reach the
    // subtraction below.
    if (!(minX <= maxX) || !(minY <= maxY)) return Rect();
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

void NodeGrid::visit(Renderer* renderer, const AffineTransform& parentTransform, const DrawState& state) {
    if (!renderer || !grid_ || !isVisible()) {
        Node::visit(renderer, parentTransform, state);
        return;
    }
    Rect area = childrenArea();
    // Leaves an empty band around the children, because the grid's outer vertices do not move.
    // Children spanning 0 to 100 with a displacement of 10 get a margin of 12 and an area from -12
    // to 112.
    float margin = std::fabs(grid_->getMaxDisplacement()) + 2.f;
    area = Rect(area.origin.x - margin, area.origin.y - margin, area.size.width + 2 * margin,
                area.size.height + 2 * margin);
    const AffineTransform transform = parentTransform.concat(getNodeToParentTransform());

    // Draw the picture at about the resolution it lands on screen.
    float scale = std::max(std::sqrt(transform.a * transform.a + transform.b * transform.b),
                           std::sqrt(transform.c * transform.c + transform.d * transform.d));
    if (View* view = Director::getInstance()->getView()) scale *= std::max(view->getScaleX(), view->getScaleY());
    float density = std::min(kMaxDensity, std::max(kMinDensity, scale));
    // The side limit comes last and wins over kMinDensity: an area 20000 units wide gets a density
    // of about 0.2.
    density = std::min(density, float(kMaxTargetSide) / std::max(area.size.width, area.size.height));
    int needW = std::max(1, int(std::ceil(area.size.width * density)));
    int needH = std::max(1, int(std::ceil(area.size.height * density)));

    // Reuse the picture while it is big enough and not wastefully so.
    if (!target_ || target_->getPixelsWide() < needW || target_->getPixelsHigh() < needH ||
        target_->getPixelsWide() > needW * 2 || target_->getPixelsHigh() > needH * 2) {
        // The picture is replaced when a side is too small or more than twice the need. With 372
        // pixels needed, 372 to 744 are kept, so small changes of scale do not make a new texture
        // each frame.
        if (target_) target_->release();
        target_ = Texture2D::createRenderTarget(needW, needH);
        target_->retain();
    }
    // The design size of the whole texture, spare room included: 500 pixels at density 3 cover
    // about 166.7 units, even if the area needs only 124.
    const Size targetDesign(float(target_->getPixelsWide()) / density, float(target_->getPixelsHigh()) / density);

    // The children's picture goes to the top-left of the texture.
    AffineTransform toTarget;
    // Moves the area's corner to the origin, then up by the unused height, so that spare rows lie
    // below the picture. The texture coordinates further down rely on this.
    toTarget.tx = -area.origin.x;
    toTarget.ty = -area.origin.y + (targetDesign.height - area.size.height);
    DrawState childState;
    // Multiplies the opacities with rounding: 128 and 128 give 64. It goes into the picture here,
    // so the grid's vertices stay opaque white and do not fade it twice.
    childState.opacity = uint8_t((unsigned(state.opacity) * getOpacity() + 127u) / 255u);
    childState.color = getColor();
    renderer->pushTarget(target_, targetDesign, Color4B(0, 0, 0, 0));
    sortAllChildren();
    for (Node* child : children_) child->visit(renderer, toTarget, childState);
    renderer->popTarget();

    const int cols = int(grid_->getGridSize().width), rows = int(grid_->getGridSize().height);
    std::vector<Vertex> vertices;
    vertices.reserve(size_t(cols + 1) * size_t(rows + 1));
    for (int j = 0; j <= rows; ++j) {
        for (int i = 0; i <= cols; ++i) {
            // A grid only one cell wide or high has nothing but border vertices and so does not
            // move.
            float fx = float(i) / float(cols), fy = float(j) / float(rows);
            Vec2 p(area.origin.x + fx * area.size.width, area.origin.y + fy * area.size.height);
            Vec2 moved = p;
            // The border stays put so the picture's edges never tear open.
            if (i > 0 && i < cols && j > 0 && j < rows) moved += grid_->displacement(i, j, p, time_);
            Vertex v;
            v.position = transform.apply(moved);
            // The coordinates come from the unmoved position, which is what bends the picture. The
            // vertical one runs from 0 at the top, and neither reaches into the texture's spare
            // room.
            v.texCoord = Vec2(fx * area.size.width / targetDesign.width,
                              (1.f - fy) * area.size.height / targetDesign.height);
            v.color = Color4B(255, 255, 255, 255);
            vertices.push_back(v);
        }
    }
    std::vector<int> indices;
    indices.reserve(size_t(cols) * size_t(rows) * 6);
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < cols; ++i) {
            // Vertices lie row by row, cols + 1 to a row. With 32 columns, the first cell of the
            // second row has bl 33, br 34, tl 66 and tr 67.
            int bl = j * (cols + 1) + i, br = bl + 1, tl = bl + cols + 1, tr = tl + 1;
            indices.insert(indices.end(), {bl, br, tr, tr, tl, bl});
        }
    }
    renderer->drawTriangles(target_, vertices, indices);
}

}  // namespace engine
