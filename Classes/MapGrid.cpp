/*
 * Builds a sprite for one board cell or for one goal icon, and keeps its type, count and corner
 * flags. The two create functions run the matching initGrid, which picks a picture, falls back to
 * a standard size and, for an icon, adds the count label. A board cell's outline is a separate
 * step: setInnerBorder stores the corner flags, then initBorder turns them and the border type
 * into child sprites. Later changes come through doBackgroundAction for cells, and through
 * collecting or setCollectCount for icons.
 */
#include "MapGrid.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "BoardConstants.h"
#include "BoardOutline.h"
#include "GoalTick.h"

using namespace engine;
using namespace board;

namespace {

// The format must take exactly one int. Text beyond 63 characters is cut, not overrun:
// formatted("grid/outer-line%d.png", 4) gives "grid/outer-line4.png" and fits easily.
std::string formatted(const char* format, int n) {
    char text[64];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

// "grid/outer-line1.png" .. "grid/outer-line6.png": 1-3 horizontal, 4-6 vertical, with two,
// one or no ends at a joint.
std::string line(int n) { return formatted("grid/outer-line%d.png", n); }

// Returns null when the picture cannot be made; addAt, widthOf and heightOf all accept that null,
// so the border builders need no checks of their own.
Sprite* newPiece(const std::string& image, const Vec2& anchor) {
    Sprite* piece = Sprite::create(image);
    if (piece) piece->setAnchorPoint(anchor);
    return piece;
}

// A missing piece measures 0, so a corner placed by it moves in against the cell's edge instead of
// failing.
float widthOf(const Node* node) { return node ? node->getContentSize().width : 0.f; }
float heightOf(const Node* node) { return node ? node->getContentSize().height : 0.f; }

// The position is in the parent's own coordinates, and the parent must not be null.
void addAt(Node* parent, Node* piece, const Vec2& position) {
    if (!piece) return;
    piece->setPosition(position);
    parent->addChild(piece);
}

// Hangs a line on a corner piece, at the corner of the corner piece given as fractions of
// its size.
Sprite* hang(Sprite* corner, const std::string& image, const Vec2& anchor, const Vec2& at) {
    // The line is returned even when the corner is missing. It then has no parent and is not
    // drawn, but its thickness can still place a second corner.
    Sprite* piece = newPiece(image, anchor);
    if (corner) addAt(corner, piece, Vec2(at.x * widthOf(corner), at.y * heightOf(corner)));
    return piece;
}

}  // namespace

MapGrid::~MapGrid() = default;

// Sprite::init comes first because initGrid sets textures and reads the content size. A failed
// grid is deleted before autorelease, so the caller gets null and owns nothing.
MapGrid* MapGrid::create(int row, int column, int type, int borderType) {
    MapGrid* grid = new MapGrid();
    if (!grid->Sprite::init() || !grid->initGrid(row, column, type, borderType)) {
        delete grid;
        return nullptr;
    }
    grid->autorelease();
    return grid;
}

MapGrid* MapGrid::createCollectMap(int mapType, int count) {
    MapGrid* grid = new MapGrid();
    if (!grid->Sprite::init() || !grid->initGrid(mapType, count)) {
        delete grid;
        return nullptr;
    }
    grid->autorelease();
    return grid;
}

// The cell only records its place on the board in gridPosition; it does not move itself there.
bool MapGrid::initGrid(int row_, int column_, int type_, int borderType_) {
    borderType = borderType_;
    row = row_;
    column = column_;
    if (type_ >= kCellHole && type_ <= kCellTypeMax) type = type_;
    // Row and column must be stored by now, since plainImage reads them. The raw code is passed
    // on: one outside the known types matches no picture and gets just the fallback size.
    const bool ok = initGridSprite(type_);
    if (type == kCellDonut) {
        // The donut is a separate child over a plain background, tagged so that doBackgroundAction
        // can find and remove it. Without its picture the cell looks plain but still counts as a
        // donut cell.
        if (Sprite* donut = Sprite::create("grid/donuts.png")) {
            donut->setPosition(getContentSize().width / 2, getContentSize().height / 2);
            addChild(donut, 0, kDonutOverlayTag);
        }
    }
    const Size size = getContentSize();
    // The centre of the cell, measured from the grid's origin. With cells of 80 by 80, row 2 and
    // column 3 give (3 * 80 + 40, 2 * 80 + 40) = (280, 200). The size must be settled first.
    gridPosition = Vec2(column * size.width + size.width / 2, row * size.height + size.height / 2);
    return ok;
}

// Goal icons keep the type as given, with no range check, and leave row and column at 0. The label
// comes after the picture because it is placed by the content size.
bool MapGrid::initGrid(int type_, int count) {
    type = type_;
    collectCount = count;
    const bool ok = initCollectGridSprite(type_);
    initCollectLabel();
    return ok;
}

// Makes a checkerboard: cells (0, 0) and (1, 1) have even sums and use grid_1, while (0, 1) has an
// odd sum and uses grid_2.
const char* MapGrid::plainImage() const {
    return (row + column) % 2 == 0 ? "grid/grid_1.png" : "grid/grid_2.png";
}

bool MapGrid::initGridSprite(int type_) {
    if (type_ == kCellHole) {
        setTexture("grid/blank.png");
    } else if (type_ == kCellPlain || type_ == kCellDonut) {
        // A donut cell takes the plain picture here; initGrid lays the donut itself on top.
        setTexture(plainImage());
    } else if (type_ >= kCellLayerMin && type_ <= kCellLayerMax) {
        setTexture(formatted("grid/grid%d.png", type_));
    }
    // A cell without a usable picture still needs a size, because its grid position and its
    // outline are computed from it.
    if (getContentSize().width <= 0.f) setContentSize(Size(kCellSize, kCellSize));
    return true;
}

// Differs from the board version in two cases: layers have their own icon pictures, and the donut
// is the icon's own texture instead of a child over a plain cell.
bool MapGrid::initCollectGridSprite(int type_) {
    if (type_ == kCellHole) {
        setTexture("grid/blank.png");
    } else if (type_ == kCellPlain) {
        setTexture(plainImage());
    } else if (type_ >= kCellLayerMin && type_ <= kCellLayerMax) {
        setTexture(formatted("grid/collect_map%d.png", type_));
    } else if (type_ == kCellDonut) {
        setTexture("grid/donuts.png");
    }
    if (getContentSize().width <= 0.f) setContentSize(Size(kCellSize, kCellSize));
    return true;
}

void MapGrid::initCollectLabel() {
    collectLabel = Label::createWithBMFont("game/order_num.fnt", formatted("%d", collectCount),
                                           TextHAlignment::LEFT, 0);
    if (!collectLabel) return;
    // Right of the centre and a little below it: on an icon of 80 by 80 the label sits at (64,
    // 32).
    collectLabel->setPosition(getContentSize().width * 0.8f, getContentSize().height * 0.4f);
    addChild(collectLabel);
}

void MapGrid::doBackgroundAction(int newType) {
    // The old type decides which effect plays, so it is saved before being overwritten. A cell
    // that was neither layered nor a donut changes its type with no visible effect.
    const int before = type;
    // The type changes at once, so the next test of the cell already sees it; a layer's
    // picture changes at the middle of the flip.
    if (newType >= kCellHole && newType <= kCellTypeMax) type = newType;
    // The width shrinks to 0, the picture is swapped while nothing of it can be seen, and the
    // width opens again. The flip ends at scale 1, so a cell scaled otherwise would lose its scale
    // here.
    if (before >= kCellLayerMin && before <= kCellLayerMax) {
        runAction(Sequence::create(ScaleTo::create(kLayerFlipHalfTime, 0.f, 1.f),
                                   CallFunc::create([this] { changeBackground(); }),
                                   ScaleTo::create(kLayerFlipHalfTime, 1.f, 1.f)));
    } else if (before == kCellDonut) {
        // The overlay is absent if its picture could not be loaded, hence the test.
        if (getChildByTag(kDonutOverlayTag)) removeChildByTag(kDonutOverlayTag, true);
    }
}

// Reads the stored type when called, not the one that started the flip. If the cell is cleared
// again before the middle of a flip, the newest type's picture appears.
void MapGrid::changeBackground() {
    if (type == kCellPlain) {
        setTexture(plainImage());
    } else if (type >= kCellLayerMin) {
        setTexture(formatted("grid/grid%d.png", type));
    }
}

// An unchanged count returns early, so repeating 0 does not play the goal effect again. Unlike
// collecting, this takes the number as given, without a lower limit.
void MapGrid::setCollectCount(int count) {
    if (count == collectCount) return;
    collectCount = count;
    if (collectLabel) collectLabel->setString(formatted("%d", collectCount));
    if (collectCount == 0) showGoalMet(this, collectLabel);
}

// Does nothing once the count is 0, nor on a board cell, whose count stays at -1. With 3 left,
// collecting(5) gives max(0, -2) = 0, and the goal effect plays just that once.
void MapGrid::collecting(int count) {
    if (collectCount <= 0 || count <= 0) return;
    collectCount = std::max(0, collectCount - count);
    if (collectLabel) collectLabel->setString(formatted("%d", collectCount));
    if (collectCount == 0) showGoalMet(this, collectLabel);
}

// The corners run clockwise from the left top. Call this before initBorder, which reads the flags
// to choose corner pieces on holes and line lengths on other cells.
void MapGrid::setInnerBorder(bool leftTop, bool rightTop, bool rightBottom, bool leftBottom) {
    innerLeftTop = leftTop;
    innerRightTop = rightTop;
    innerRightBottom = rightBottom;
    innerLeftBottom = leftBottom;
}

// Pieces are added and none are removed, so a second call would stack another outline on the
// first.
void MapGrid::initBorder() {
    if (Director::getInstance()->arePicturesSkipped()) return;   // the outline is only a picture
    // On a hole each flag adds its corner independently, so up to four can appear; the border type
    // is not consulted.
    if (type <= kCellHole) {
        if (innerLeftTop) createInnerLeftTopBorder();
        if (innerRightTop) createInnerRightTopBorder();
        if (innerRightBottom) createInnerRightBottomBorder();
        if (innerLeftBottom) createInnerLeftBottomBorder();
        return;
    }
    // The border type names the open sides, and exactly one builder runs for it. A value not
    // listed draws nothing.
    switch (borderType) {
    case kBorderLeftTop: createLeftTopBorder(); break;
    case kBorderTop: createTopBorder(); break;
    case kBorderTopRight: createTopRightBorder(); break;
    case kBorderRight: createRightBorder(); break;
    case kBorderRightBottom: createRightBottomBorder(); break;
    case kBorderBottom: createBottomBorder(); break;
    case kBorderBottomLeft: createBottomLeftBorder(); break;
    case kBorderLeft: createLeftBorder(); break;
    case kBorderLeftTopRight: createLeftTopRightBorder(); break;
    case kBorderRightBottomLeft: createRightBottomLeftBorder(); break;
    case kBorderBottomLeftTop: createBottomLeftTopBorder(); break;
    case kBorderTopRightBottom: createTopRightBottomBorder(); break;
    case kBorderAll: createLTRBBorder(); break;
    case kBorderLeftRight: createLeftRightBorder(); break;
    case kBorderTopBottom: createTopBottomBorder(); break;
    default: break;
    }
}

// Single sides: with both ends at joints the line is centred on the side; with one it is
// aligned to the other end, leaving the flagged corner to the inner corner piece.

void MapGrid::createLeftBorder() {
    // The line's right edge is anchored to x = 0, so it lies wholly outside the cell. With only
    // the left top flag set, the line starts at y = 0 and grows upwards, leaving the top end free.
    const float H = getContentSize().height;
    if (innerLeftTop && innerLeftBottom) {
        addAt(this, newPiece(line(4), Vec2(1.f, 0.5f)), Vec2(0.f, H / 2));
    } else if (innerLeftTop) {
        addAt(this, newPiece(line(5), Vec2(1.f, 0.f)), Vec2(0.f, 0.f));
    } else if (innerLeftBottom) {
        addAt(this, newPiece(line(5), Vec2(1.f, 1.f)), Vec2(0.f, H));
    } else {
        addAt(this, newPiece(line(6), Vec2(1.f, 0.f)), Vec2(0.f, 0.f));
    }
}

void MapGrid::createTopBorder() {
    // The line's bottom edge rests on y = H, outside the cell. With only the left top flag it is
    // aligned to the right end, x = W; with only the right top flag, to x = 0.
    const float W = getContentSize().width, H = getContentSize().height;
    if (innerLeftTop && innerRightTop) {
        addAt(this, newPiece(line(1), Vec2(0.5f, 0.f)), Vec2(W / 2, H));
    } else if (innerLeftTop) {
        addAt(this, newPiece(line(2), Vec2(1.f, 0.f)), Vec2(W, H));
    } else if (innerRightTop) {
        addAt(this, newPiece(line(2), Vec2(0.f, 0.f)), Vec2(0.f, H));
    } else {
        addAt(this, newPiece(line(3), Vec2(0.f, 0.f)), Vec2(0.f, H));
    }
}

void MapGrid::createRightBorder() {
    // Mirrors the left side: the line's left edge lies on x = W, and the flagged end is again the
    // one left free.
    const float W = getContentSize().width, H = getContentSize().height;
    if (innerRightTop && innerRightBottom) {
        addAt(this, newPiece(line(4), Vec2(0.f, 0.5f)), Vec2(W, H / 2));
    } else if (innerRightTop) {
        addAt(this, newPiece(line(5), Vec2(0.f, 0.f)), Vec2(W, 0.f));
    } else if (innerRightBottom) {
        addAt(this, newPiece(line(5), Vec2(0.f, 1.f)), Vec2(W, H));
    } else {
        addAt(this, newPiece(line(6), Vec2(0.f, 0.f)), Vec2(W, 0.f));
    }
}

void MapGrid::createBottomBorder() {
    // The line hangs below the cell with its top edge on y = 0, so the height is not needed.
    const float W = getContentSize().width;
    if (innerLeftBottom && innerRightBottom) {
        addAt(this, newPiece(line(1), Vec2(0.5f, 1.f)), Vec2(W / 2, 0.f));
    } else if (innerLeftBottom) {
        addAt(this, newPiece(line(2), Vec2(1.f, 1.f)), Vec2(W, 0.f));
    } else if (innerRightBottom) {
        addAt(this, newPiece(line(2), Vec2(0.f, 1.f)), Vec2(0.f, 0.f));
    } else {
        addAt(this, newPiece(line(3), Vec2(0.f, 1.f)), Vec2(0.f, 0.f));
    }
}

// Opposite sides share no corner, so two single sides are enough and no outer corner piece is
// needed. Each side still reads its own two flags.
void MapGrid::createLeftRightBorder() {
    createLeftBorder();
    createRightBorder();
}

void MapGrid::createTopBottomBorder() {
    createTopBorder();
    createBottomBorder();
}

// Corners: one outer corner piece diagonally outside the cell's corner, with the lines of
// the two open sides hanging on it. Each line has one end at the corner piece; its far
// end's flag picks the two-joint or the one-joint picture.

void MapGrid::createLeftTopBorder() {
    const float H = getContentSize().height;
    Sprite* corner = newPiece("grid/outer-top-left.png", Vec2(0.f, 1.f));
    Sprite* left = hang(corner, line(innerLeftBottom ? 4 : 5), Vec2(0.f, 1.f), Vec2(0.f, 0.f));
    Sprite* top = hang(corner, line(innerRightTop ? 1 : 2), Vec2(0.f, 1.f), Vec2(1.f, 1.f));
    addAt(this, corner, Vec2(-widthOf(left), H + heightOf(top)));
}

void MapGrid::createTopRightBorder() {
    // The left top case mirrored: the corner is anchored by its top right and placed at (W +
    // thickness, H + thickness), and the top line runs left from it.
    const float W = getContentSize().width, H = getContentSize().height;
    Sprite* corner = newPiece("grid/outer-top-right.png", Vec2(1.f, 1.f));
    Sprite* right = hang(corner, line(innerRightBottom ? 4 : 5), Vec2(1.f, 1.f), Vec2(1.f, 0.f));
    Sprite* top = hang(corner, line(innerLeftTop ? 1 : 2), Vec2(1.f, 1.f), Vec2(0.f, 1.f));
    addAt(this, corner, Vec2(W + widthOf(right), H + heightOf(top)));
}

void MapGrid::createRightBottomBorder() {
    // Here the right line rises from the corner's top and the bottom line runs left from its side.
    // The corner's lower edge is one line thickness below the cell.
    const float W = getContentSize().width;
    Sprite* corner = newPiece("grid/outer-bottom-right.png", Vec2(1.f, 0.f));
    Sprite* right = hang(corner, line(innerRightTop ? 4 : 5), Vec2(1.f, 0.f), Vec2(1.f, 1.f));
    Sprite* bottom = hang(corner, line(innerLeftBottom ? 1 : 2), Vec2(1.f, 0.f), Vec2(0.f, 0.f));
    addAt(this, corner, Vec2(W + widthOf(right), -heightOf(bottom)));
}

void MapGrid::createBottomLeftBorder() {
    // Both offsets are measured from the cell's origin, so neither its width nor its height is
    // needed.
    Sprite* corner = newPiece("grid/outer-bottom-left.png", Vec2(0.f, 0.f));
    Sprite* left = hang(corner, line(innerLeftTop ? 4 : 5), Vec2(0.f, 0.f), Vec2(0.f, 1.f));
    Sprite* bottom = hang(corner, line(innerRightBottom ? 1 : 2), Vec2(0.f, 0.f), Vec2(1.f, 0.f));
    addAt(this, corner, Vec2(-widthOf(left), -heightOf(bottom)));
}

// Three sides: a corner piece at each end of the middle side, whose line runs between
// them and so always has two joints.

void MapGrid::createLeftTopRightBorder() {
    const float W = getContentSize().width, H = getContentSize().height;
    Sprite* first = newPiece("grid/outer-top-left.png", Vec2(0.f, 1.f));
    Sprite* left = hang(first, line(innerLeftBottom ? 4 : 5), Vec2(0.f, 1.f), Vec2(0.f, 0.f));
    // The top line hangs on the first corner only, but its height places both corners, which keeps
    // them level.
    Sprite* top = hang(first, line(1), Vec2(0.f, 1.f), Vec2(1.f, 1.f));
    Sprite* second = newPiece("grid/outer-top-right.png", Vec2(1.f, 1.f));
    Sprite* right = hang(second, line(innerRightBottom ? 4 : 5), Vec2(1.f, 1.f), Vec2(1.f, 0.f));
    addAt(this, first, Vec2(-widthOf(left), H + heightOf(top)));
    addAt(this, second, Vec2(W + widthOf(right), H + heightOf(top)));
}

void MapGrid::createTopRightBottomBorder() {
    const float W = getContentSize().width, H = getContentSize().height;
    Sprite* first = newPiece("grid/outer-top-right.png", Vec2(1.f, 1.f));
    // The right side is the middle one: its line hangs down from the upper corner, and its width
    // sets the x of both corners.
    Sprite* right = hang(first, line(4), Vec2(1.f, 1.f), Vec2(1.f, 0.f));
    Sprite* top = hang(first, line(innerLeftTop ? 1 : 2), Vec2(1.f, 1.f), Vec2(0.f, 1.f));
    Sprite* second = newPiece("grid/outer-bottom-right.png", Vec2(1.f, 0.f));
    Sprite* bottom = hang(second, line(innerLeftBottom ? 1 : 2), Vec2(1.f, 0.f), Vec2(0.f, 0.f));
    addAt(this, first, Vec2(W + widthOf(right), H + heightOf(top)));
    addAt(this, second, Vec2(W + widthOf(right), -heightOf(bottom)));
}

void MapGrid::createRightBottomLeftBorder() {
    const float W = getContentSize().width;
    Sprite* first = newPiece("grid/outer-bottom-right.png", Vec2(1.f, 0.f));
    Sprite* right = hang(first, line(innerRightTop ? 4 : 5), Vec2(1.f, 0.f), Vec2(1.f, 1.f));
    // The bottom line runs left from the right corner towards the left one, and its height lowers
    // both corners equally.
    Sprite* bottom = hang(first, line(1), Vec2(1.f, 0.f), Vec2(0.f, 0.f));
    Sprite* second = newPiece("grid/outer-bottom-left.png", Vec2(0.f, 0.f));
    Sprite* left = hang(second, line(innerLeftTop ? 4 : 5), Vec2(0.f, 0.f), Vec2(0.f, 1.f));
    addAt(this, first, Vec2(W + widthOf(right), -heightOf(bottom)));
    addAt(this, second, Vec2(-widthOf(left), -heightOf(bottom)));
}

void MapGrid::createBottomLeftTopBorder() {
    const float H = getContentSize().height;
    Sprite* first = newPiece("grid/outer-bottom-left.png", Vec2(0.f, 0.f));
    // The left line rises from the lower corner, and its width shifts both corners left by the
    // same amount.
    Sprite* left = hang(first, line(4), Vec2(0.f, 0.f), Vec2(0.f, 1.f));
    Sprite* bottom = hang(first, line(innerRightBottom ? 1 : 2), Vec2(0.f, 0.f), Vec2(1.f, 0.f));
    Sprite* second = newPiece("grid/outer-top-left.png", Vec2(0.f, 1.f));
    Sprite* top = hang(second, line(innerRightTop ? 1 : 2), Vec2(0.f, 1.f), Vec2(1.f, 1.f));
    addAt(this, first, Vec2(-widthOf(left), -heightOf(bottom)));
    addAt(this, second, Vec2(-widthOf(left), H + heightOf(top)));
}

// A cell alone among holes: four two-joint lines and four corners, flags ignored.
void MapGrid::createLTRBBorder() {
    const float W = getContentSize().width, H = getContentSize().height;
    Sprite* left = newPiece(line(4), Vec2(1.f, 0.5f));
    Sprite* right = newPiece(line(4), Vec2(0.f, 0.5f));
    Sprite* top = newPiece(line(1), Vec2(0.5f, 0.f));
    Sprite* bottom = newPiece(line(1), Vec2(0.5f, 1.f));
    addAt(this, left, Vec2(0.f, H / 2));
    addAt(this, right, Vec2(W, H / 2));
    addAt(this, top, Vec2(W / 2, H));
    addAt(this, bottom, Vec2(W / 2, 0.f));
    const float wl = widthOf(left), wr = widthOf(right), ht = heightOf(top), hb = heightOf(bottom);
    addAt(this, newPiece("grid/outer-top-left.png", Vec2(0.f, 1.f)), Vec2(-wl, H + ht));
    addAt(this, newPiece("grid/outer-bottom-left.png", Vec2(0.f, 0.f)), Vec2(-wl, -hb));
    addAt(this, newPiece("grid/outer-bottom-right.png", Vec2(1.f, 0.f)), Vec2(W + wr, -hb));
    addAt(this, newPiece("grid/outer-top-right.png", Vec2(1.f, 1.f)), Vec2(W + wr, H + ht));
}

// Inner corners, on holes only: the concave corners of the outline.

void MapGrid::createInnerLeftTopBorder() {
    // Anchor and position are the same corner, so the piece lies inside the hole, whereas the
    // outer pieces lie outside their cell. The other three inner corners follow the same rule.
    addAt(this, newPiece("grid/inner-top-left.png", Vec2(0.f, 1.f)),
          Vec2(0.f, getContentSize().height));
}

void MapGrid::createInnerRightTopBorder() {
    addAt(this, newPiece("grid/inner-top-right.png", Vec2(1.f, 1.f)),
          Vec2(getContentSize().width, getContentSize().height));
}

void MapGrid::createInnerRightBottomBorder() {
    addAt(this, newPiece("grid/inner-bottom-right.png", Vec2(1.f, 0.f)),
          Vec2(getContentSize().width, 0.f));
}

void MapGrid::createInnerLeftBottomBorder() {
    addAt(this, newPiece("grid/inner-bottom-left.png", Vec2(0.f, 0.f)), Vec2(0.f, 0.f));
}
