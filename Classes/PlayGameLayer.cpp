#include "PlayGameLayer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "AudioTools.h"
#include "BoardChecks.h"
#include "BoardNode.h"
#include "BoardOutline.h"
#include "BoardRules.h"
#include "Candy.h"
#include "GameScale.h"
#include "HostBridge.h"
#include "MapGrid.h"
#include "PlayHud.h"
#include "ScreenRouter.h"
#include "SharedAnimation.h"
#include "StageInfo.h"
#include "TurnRules.h"
#include "PlacementRules.h"

using namespace engine;
using namespace board;

namespace {

// The same key starts, stops and queries the hint timer, so there is one such timer per screen.
const char* const kHintKey = "startPrompts";
const char* const kResultKey = "showResult";
const char* const kPageName = "PlayGamePage";

// Screens in order of construction. The constructor adds an entry and the destructor takes it out,
// so a pointer found here belongs to a screen that still exists. The list is a static inside the
// function and is therefore built on first use.
std::vector<PlayGameLayer*>& liveScreens() {
    static std::vector<PlayGameLayer*> screens;
    return screens;
}

// One observer shared by all screens; setting another replaces it. An empty function means that
// nobody listens, which doEliminateAction tests before it calls.
std::function<void(PlayGameLayer&)>& passObserver() {
    static std::function<void(PlayGameLayer&)> observer;
    return observer;
}

// World 2, level 7 gives "level-2-7". Two ints of full length need about 30 characters, so 64
// leaves room.
std::string levelName(int world, int level) {
    char text[64];
    std::snprintf(text, sizeof text, "level-%d-%d", world, level);
    return text;
}

// The row and column distances must add up to exactly 1: (3,4) and (3,5) give 1, the same cell
// gives 0, and a diagonal gives 2, so neither of the last two counts.
bool neighbours(int r1, int c1, int r2, int c2) {
    return std::abs(r1 - r2) + std::abs(c1 - c2) == 1;
}

void playEffect(const char* file) {
    AudioTools::getInstance()->playerEffectMusic(file, 0);
}

void removeEffect(Node* node) {
    node->removeFromParentAndCleanup(true);
}

}  // namespace

// A set-up starts as all plain cells, no keys and piece type 0, the same value createCandy hands
// to dealBoard for every cell when there is no set-up. A caller fills in just the cells it cares
// about.
PlayGameLayer::BoardSetup::BoardSetup() {
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            cells[r][c] = kCellPlain;
            candies[r][c] = 0;
            keys[r][c] = false;
        }
    }
}

// ------------------------------------------------------------------ life cycle

PlayGameLayer::PlayGameLayer() {
    liveScreens().push_back(this);

    touchListener = EventListenerTouchOneByOne::create();
    touchListener->setSwallowTouches(true);
    touchListener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    touchListener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    touchListener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    touchListener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener.get(), this);
    touchListenerRegistered = true;
}

PlayGameLayer::~PlayGameLayer() {
    removeTouchListener();
    auto& screens = liveScreens();
    screens.erase(std::remove(screens.begin(), screens.end(), this), screens.end());
}

// The screen constructed last among those still alive, or nullptr when there is none.
PlayGameLayer* PlayGameLayer::current() {
    return liveScreens().empty() ? nullptr : liveScreens().back();
}

void PlayGameLayer::setClearingPassObserver(std::function<void(PlayGameLayer&)> observer) {
    passObserver() = std::move(observer);
}

// The set-up is only borrowed: init and the methods it calls read it through the pointer, which is
// cleared straight afterwards so that nothing later can follow it to a caller's object that is
// gone. A failed init gives nullptr.
PlayGameLayer* PlayGameLayer::createLayer(int world, int level, const BoardSetup* boardSetup) {
    auto* layer = new PlayGameLayer();
    layer->setup = boardSetup;
    const bool ok = layer->init(world, level);
    layer->setup = nullptr;
    layer->levelRecord.reset();   // the set-up is over: the next screen reads the file again
    if (!ok) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// If the layer can't be built the caller still gets a scene, an empty one, and never has to test
// for nullptr on the layer's account.
Scene* PlayGameLayer::createScene(int world, int level) {
    Scene* scene = Scene::create();
    if (PlayGameLayer* layer = createLayer(world, level, nullptr)) scene->addChild(layer);
    return scene;
}

PlayGameLayer* PlayGameLayer::createForTest(int world, int level, const BoardSetup& boardSetup) {
    return createLayer(world, level, &boardSetup);
}

// Called from the last move, the end of the level and the destructor, which can all happen to one
// screen. The flag makes each call after the first do nothing.
void PlayGameLayer::removeTouchListener() {
    if (!touchListenerRegistered) return;
    touchListenerRegistered = false;
    getEventDispatcher()->removeEventListener(touchListener.get());
}

void PlayGameLayer::onEnter() {
    Layer::onEnter();
    if (!leftForLevelList) leaving = false;   // back from the pause overlay
    // A level that ended while it was being built, or in the frame the pause button was
    // pressed, shows its result once it is on screen.
    if (isGameOver && !resultShown) {
        // Put off to the scheduler with no delay instead of called directly, so the scene isn't
        // replaced while it is still being entered.
        scheduleOnce([this](float) { showResult(); }, 0.f, kResultKey);
    }
}

// ------------------------------------------------------------------ set-up

bool PlayGameLayer::init(int world_, int level_) {
    world = world_;
    level = level_;
    if (!Layer::init()) return false;

    std::vector<GoalRecord> candyGoals, mapGoals, keyGoals;
    readTargets(candyGoals, mapGoals, keyGoals);
    hud = buildPlayHud(this, world, level, 0, readMoves(), candyGoals, mapGoals, keyGoals, goals,
                                     [this](Ref* sender, Widget::TouchEventType type) { menuPauseCallback(sender, type); });
    scoreLabel = hud.scoreLabel;
    movesLabel = hud.movesLabel;

    initMap();
    attachFeel();
    relayout();
    loopCheck();
    schedule([this](float dt) { startPrompts(dt); }, kHintInterval, kHintKey);
    startLevel();
    onPageStart();
    return true;
}

// Read on first use and kept, so moves, goals and map come from one reading. createLayer drops the
// record after set-up, which means that a later call would read it again.
const LevelRecord& PlayGameLayer::levelFile() {
    if (!levelRecord) {
        levelRecord.reset(new LevelRecord());
        ::getLevel(world, level, *levelRecord);
    }
    return *levelRecord;
}

void PlayGameLayer::readTileMap(TileMap map) {
    if (setup) {
        // The size is taken from the type, not from the parameter: an array parameter is really a
        // pointer, and sizeof on it would copy only a few bytes.
        std::memcpy(map, setup->cells, sizeof(TileMap));
    } else {
        std::memcpy(map, levelFile().map, sizeof(TileMap));
    }
    // Both sources are checked, so the outline, deal and fall code meet only known cell codes. A
    // code of 9 or -1 is logged and becomes a hole.
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            if (map[r][c] < kCellHole || map[r][c] > kCellTypeMax) {
                log("PlayGameLayer: level %d-%d cell (%d,%d) has code %d, not 0-5; it is a hole",
                    world, level, r, c, map[r][c]);
                map[r][c] = kCellHole;
            }
        }
    }
}

// A set-up's own move count is used unless it asks for the level's goals; then the moves come from
// the level record too, although cells and pieces are still the set-up's.
int PlayGameLayer::readMoves() {
    // A limit below 0 is a limit of 0: no swap at all, and the count never shows less.
    if (setup && !setup->useLevelGoals) return std::max(0, setup->moves);
    return std::max(0, levelFile().moves);
}

void PlayGameLayer::readTargets(std::vector<GoalRecord>& candyGoals,
                                std::vector<GoalRecord>& mapGoals,
                                std::vector<GoalRecord>& keyGoals) {
    if (setup && !setup->useLevelGoals) {
        candyGoals = setup->candyGoals;
        mapGoals = setup->mapGoals;
        keyGoals = setup->keyGoals;
        return;
    }
    // These are appended while the set-up branch replaces. Both give the same result because init
    // passes empty lists.
    const LevelRecord& file = levelFile();
    candyGoals.insert(candyGoals.end(), file.candyGoals.begin(), file.candyGoals.end());
    mapGoals.insert(mapGoals.end(), file.mapGoals.begin(), file.mapGoals.end());
    keyGoals.insert(keyGoals.end(), file.keyGoals.begin(), file.keyGoals.end());
}

void PlayGameLayer::initMap() {
    createMapGrid();
    createCandy();
}

void PlayGameLayer::attachFeel() {
    // Laid over the board with its size, scale and place: board units place the effects.
    Node* board = getBoardNode();
    Node* overlay = Node::create();
    overlay->setContentSize(board->getContentSize());
    overlay->setAnchorPoint(board->getAnchorPoint());
    overlay->setScale(board->getScale());
    overlay->setPosition(board->getPosition());
    overlay->setName(kBoardOverlayName);
    addChild(overlay, 2);
    feel.attach(overlay, static_cast<BoardNode*>(board), scoreLabel, feel::swapLessonDue(world, level), &goals.candies, &goals.cells, &goals.keys);
}

Node* PlayGameLayer::getBoardNode() const {
    return getChildByTag(kBoardTag);
}

void PlayGameLayer::createMapGrid() {
    const Size win = Director::getInstance()->getWinSize();
    BoardNode* boardNode = BoardNode::create();
    boardNode->setContentSize(Size(kColumns * kCellSize, kRows * kCellSize));
    boardNode->setAnchorPoint(Vec2(0.5f, 0.5f));
    boardNode->setScale(getScaleWH());
    // The centre of the board lies 3% of the height below the middle of the window: with a height
    // of 1000 it is at 500 - 30 = 470.
    boardNode->setPosition(win.width / 2, win.height / 2 - 0.03f * win.height);
    addChild(boardNode, 1, kBoardTag);

    TileMap map;
    // The whole map is read before any cell is made, since the outline and inner corners of a cell
    // are worked out from the complete map.
    readTileMap(map);
    boardNode->setCells(map);
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            const int v = map[r][c];
            const int outline = getOuterBorderType(r, c, v, map);
            bool leftTop = false, rightTop = false, rightBottom = false, leftBottom = false;
            getInnerBorder(r, c, v, map, leftTop, rightTop, rightBottom, leftBottom);
            // Holes get a cell object as well, so every entry of grids is filled and the loops
            // over the board use them without a null test.
            MapGrid* cell = MapGrid::create(r, c, v, outline);
            grids[r][c] = cell;
            cell->setInnerBorder(leftTop, rightTop, rightBottom, leftBottom);
            cell->initBorder();
            cell->setPosition(cell->getGridPosition());
            boardNode->addChild(cell, kCellZ);
        }
    }
}

void PlayGameLayer::createCandy() {
    // The match deals from the cells as the views show them, with the level's goals and
    // moves, drawing from the clock's seed; the pieces are then made as it dealt them.
    LevelStart start;
    cellTypesShown(start.cells);
    start.moves = readMoves();
    std::vector<GoalRecord> candyGoals, mapGoals, keyGoals;
    readTargets(candyGoals, mapGoals, keyGoals);
    addGoals(start, candyGoals, mapGoals, keyGoals);
    match.setUp(start, long(Clock::nowSeconds()), setup ? setup->candies : nullptr, setup ? setup->keys : nullptr);

    Node* boardNode = getBoardNode();
    for (int r = 0; r < kRows; ++r) {
        for (int c = kColumns - 1; c >= 0; --c) {
            Candy* piece = Candy::RandomCandy(r, c, match.type(r, c), match.key(r, c));
            candies[r][c] = piece;
            piece->setPosition(piece->getCandyPosition());
            boardNode->addChild(piece, kPieceZ);
        }
    }
}

// Extras change pieces that already stand on the board: one gains a key, another has its type
// turned into a cake. A cake that found no place is only logged and play goes on.
void PlayGameLayer::putExtras(const Extras& extras) {
    if (extras.key) candies[extras.keySpot.row][extras.keySpot.column]->setKey();
    if (extras.cake) candies[extras.cakeSpot.row][extras.cakeSpot.column]->setCandyType(extras.cakeType);
    if (extras.cakeGaveUp) log("PlayGameLayer: no cake placed after %d draws", kMaxCakeDraws);
}

namespace {

// Keeps the order of the candidates, so an index that placeKey or placeCake returns for the spots
// can be used on the candidate list directly.
SpotList spotsOf(const std::vector<Candy*>& pieces) {
    SpotList spots;
    for (const Candy* piece : pieces) spots.add(piece->getRow(), piece->getColumn());
    return spots;
}

}  // namespace

void PlayGameLayer::randomKey(std::vector<Candy*> candidates) {
    const int k = match.placeKeyAmong(spotsOf(candidates));
    if (k >= 0) candidates[size_t(k)]->setKey();
}

bool PlayGameLayer::hasKey() {
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            if (match.key(r, c)) return true;
    return false;
}

void PlayGameLayer::randomCake(std::vector<Candy*> candidates) {
    const CakePlace cake = match.placeCakeAmong(spotsOf(candidates));
    if (cake.index >= 0) candidates[size_t(cake.index)]->setCandyType(cake.type);
    if (cake.gaveUp) log("PlayGameLayer: no cake placed after %d draws", kMaxCakeDraws);
}

bool PlayGameLayer::hasCake() {
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            if (isCake(match.type(r, c))) return true;
    return false;
}

void PlayGameLayer::putPiece(int row, int column, int type) {
    match.put(row, column, type);
    candies[row][column]->setCandyType(type);
}

// ------------------------------------------------------------------ touches

bool PlayGameLayer::touchable(const Candy* piece, const Vec2& point) const {
    // Only what the player sees: a piece shown, at a point of the board's cells (a new
    // piece waiting above the board, or passing a hole, is not drawn there).
    if (!piece->isVisible() || !piece->getBoundingBox().containsPoint(point)) return false;
    const auto* board = static_cast<const BoardNode*>(getBoardNode());
    // The point and the areas are both in the board node's own units, so the board's scale on
    // screen plays no part in this test.
    for (const Rect& area : board->getPieceArea())
        if (area.containsPoint(point)) return true;
    return false;
}

// Scans row by row and stops at the first piece that is shown under the finger. row and column are
// written only when the result is true.
bool PlayGameLayer::touchedCell(Touch* touch, int& row, int& column) const {
    const Vec2 point = getBoardNode()->convertTouchToNodeSpace(touch);
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            if (touchable(candies[r][c], point)) {
                row = r;
                column = c;
                return true;
            }
        }
    }
    return false;
}

bool PlayGameLayer::onTouchBegan(Touch* touch, Event* event) {
    if (touchId != -1) return false;   // a second finger does nothing
    if (match.moves() <= 0) return false;   // a level with no moves takes no swap, also not during its first cascade
    int r = 0, c = 0;
    if (!touchedCell(touch, r, c)) return false;
    touchId = touch->getID();
    Candy* piece = candies[r][c];
    const bool selectable = !isMarker(piece->getCandyType());
    if (selectedCandy && selectedCandy != piece && selectable) {
        const int sr = selectedCandy->getRow(), sc = selectedCandy->getColumn();
        if (neighbours(sr, sc, r, c)) {
            trySwap(sr, sc, r, c);
        } else {
            selectedCandy->uncheck();
            piece->select();
            selectedCandy = piece;
        }
    } else if (!selectedCandy && selectable) {
        piece->select();
        selectedCandy = piece;
    }
    return true;
}

void PlayGameLayer::onTouchMoved(Touch* touch, Event* event) {
    const Vec2 point = getBoardNode()->convertTouchToNodeSpace(touch);
    // No early stop: after a swap nothing is selected, so the rest of the scan does nothing.
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            Candy* piece = candies[r][c];
            if (!touchable(piece, point)) continue;
            // A drag swaps as soon as the finger enters a direct neighbour of the selected piece;
            // a diagonal one is ignored. trySwap clears the selection, so one drag makes one swap
            // at most.
            if (selectedCandy && selectedCandy != piece && !isMarker(piece->getCandyType()) &&
                neighbours(selectedCandy->getRow(), selectedCandy->getColumn(), r, c)) {
                trySwap(selectedCandy->getRow(), selectedCandy->getColumn(), r, c);
            }
        }
    }
}

void PlayGameLayer::onTouchEnded(Touch* touch, Event* event) {
    touchId = -1;
}

void PlayGameLayer::onTouchCancelled(Touch* touch, Event* event) {
    // A touch the system takes away ends like a lifted finger, or the board would never
    // take a touch again.
    touchId = -1;
}

void PlayGameLayer::trySwap(int sr, int sc, int r, int c) {
    selectedCandy->uncheck();
    if (match.moves() <= 0 || winAtNextPass) {
        selectedCandy = nullptr;
        return;
    }
    stopPrompts();
    exchange(sr, sc, r, c, false);
    const bool made = check();
    feel.swapTried(made);
    if (made) {
        decreaseMoves();
        feel.swapMade();
        storeWinOfThisSwap();
        // The clearing pass waits for the swap move to end.
        runAction(Sequence::create(DelayTime::create(kSwapTime),
                                   CallFunc::create([this] { doEliminateAction(); })));
    } else {
        exchange(sr, sc, r, c, true);
    }
    selectedCandy = nullptr;
}

void PlayGameLayer::exchange(int row1, int column1, int row2, int column2, bool delayed) {
    match.swap(row1, column1, row2, column2);
    candies[row1][column1]->exchange(row2, column2, delayed);
    candies[row2][column2]->exchange(row1, column1, delayed);
    std::swap(candies[row1][column1], candies[row2][column2]);
}

// ------------------------------------------------------------------ match detection

void PlayGameLayer::candyTypes(int out[kRows][kColumns]) const { match.types(out); }

void PlayGameLayer::keyFlags(KeyFlags out) const { match.keyFlags(out); }

void PlayGameLayer::cellTypes(TileMap out) const { match.cellTypes(out); }

void PlayGameLayer::cellTypesShown(TileMap out) const {
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) out[r][c] = grids[r][c]->getType();
}

bool PlayGameLayer::findBoardLines(LineMarks& lines) const { return match.findLines(lines); }

void PlayGameLayer::markLines(const LineMarks& lines) {
    match.markLines(lines);
    // The views show the marks the match gave: only the pieces in lines and their cells.
    for (int r = 0; r < kRows; ++r) {
        for (unsigned bits = lines.rows[r]; bits; bits &= bits - 1) {
            const int c = __builtin_ctz(bits);
            Candy* piece = candies[r][c];
            if (piece->getActionType() != match.mark(r, c)) piece->setActionType(match.mark(r, c));
            grids[r][c]->setActionType(match.cellMark(r, c));
        }
    }
}

// Nothing is marked when there is no line, so trySwap can put the pieces back without having marks
// to clean up.
bool PlayGameLayer::check() {
    LineMarks lines;
    if (!findBoardLines(lines)) return false;
    markLines(lines);
    return true;
}

// ------------------------------------------------------------------ the clearing pass

void PlayGameLayer::doPropsAction() {
    // The blasts spread in the match's clearing pass; their lightning shows here.
    for (int i = 0; i < pass.lightning.count; ++i) {
        const Lightning& bolt = pass.lightning.items[i];
        playLightningAction(candies[bolt.row][bolt.column], bolt.code);
    }
}

void PlayGameLayer::playLightningAction(Candy* candy, int code) {
    log("playLightningAction row:%d,column:%d,action:%d", candy->getRow(), candy->getColumn(), code);
    playEffect("music/lightning.mp3");
    if (Director::getInstance()->arePicturesSkipped()) return;   // nobody will see it
    Node* boardNode = getBoardNode();
    Sprite* lightning = Sprite::createWithSpriteFrameName("lightning_effect1.png");
    if (!lightning) return;
    // Created on the first blast and kept for the rest of the run, so later blasts share the same
    // animation.
    static SharedAnimation* flash = new SharedAnimation("lightning_effect%d.png", kLightningFrames, kLightningFrameTime);
    // A row blast is centred across the board at the piece's height with the picture turned by 90
    // degrees; a column blast keeps it unturned at the piece's x and half the board's height.
    if (code == kActionRowBlast) {
        lightning->setPosition(boardNode->getContentSize().width / 2, candy->getPositionY());
        lightning->setRotation(90.f);
    } else {
        lightning->setPosition(candy->getPositionX(), boardNode->getContentSize().height / 2);
    }
    boardNode->addChild(lightning, kLightningZ);
    lightning->runAction(Sequence::create(
        Animate::create(flash->get()),
        CallFuncN::create([](Node* node) { removeEffect(node); })));
}

void PlayGameLayer::doEliminateAction() {
    log("doEliminateAction");
    // The match decides the whole pass (blasts, tally, goals, score, fall, refill, key
    // and cake); the views then show it in the order they always have.
    match.clearingPass(pass);
    doPropsAction();
    const ClearTally& tally = pass.tally;
    feel.pass(pass.pieceMarks, pass.types, pass.keys, tally);
    applyClear(tally);

    // Each goal is told once a pass, so its label is laid out once.
    goals.show(match.goals());
    feel.goalsCounted();
    if (tally.cleared) playEffect(feel.clearSound());
    if (tally.points) feel.scoreIs(match.score());   // the label counts up to it
    // Once the level is over the board may still score, but what is stored is what the
    // result page shows: the score when the level ended.
    if (match.goalsMet() && !isGameOver) storeWin();

    applyFall(pass.plan);
    feel.fallPlanned(pass.plan);
    putExtras(pass.extras);

    // The next step may come while pieces still fall: it reads the match, not the picture.
    runAction(Sequence::create(DelayTime::create(pass.plan.longestDrop * kLoopDelayPerRow + kLoopDelayBase),
                               CallFunc::create([this] { loopCheck(); })));
    foreseeEnd();
    if (passObserver()) passObserver()(*this);
}

void PlayGameLayer::foreseeEnd() {
    // The model is complete when a pass ends, and the next turn-loop step decides on it:
    // once the goals are met they stay met, and with no move left nothing changes the
    // board before that step. So the banner can say now what that step will decide.
    if (isGameOver) return;
    LineMarks lines;
    const TurnStep next = decideTurn(match.goalsMet(), match.moves(), findBoardLines(lines), false);
    if (next.end != TurnStep::kPlaying) feel.levelDecided(next.end == TurnStep::kWon);
}

void PlayGameLayer::applyClear(const ClearTally& tally) {
    for (int i = 0; i < tally.hitCount; ++i) {
        const ClearTally::Hit& hit = tally.hits[i];
        if (hit.kind == ClearTally::kBurst) {
            candies[hit.row][hit.column]->doEliminateAction();
        } else {
            grids[hit.row][hit.column]->doBackgroundAction(match.cell(hit.row, hit.column));
        }
    }
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) grids[r][c]->setActionType(kActionNone);
}

// The steps of a column must run in the order of the plan. A fall writes over the target place
// without looking, so whatever stood there has to be removed or moved on by an earlier step, and
// the place left behind keeps an old pointer until a later step fills it.
void PlayGameLayer::applyFall(const FallPlan& plan) {
    Node* boardNode = getBoardNode();
    for (int c = 0; c < kColumns; ++c) {
        const ColumnFall& fall = plan.columns[c];
        for (int i = 0; i < fall.count; ++i) {
            const FallStep& step = fall.steps[i];
            switch (step.kind) {
            case FallStep::kRemove:
                removePiece(candies[step.from][c]);
                break;
            case FallStep::kFall: {
                Candy* piece = candies[step.from][c];
                // The offset is the number of rows to fall: from 5 to 2 gives 3.
                piece->setOffsetRow(step.from - step.to);
                piece->down();
                candies[step.to][c] = piece;
                break;
            }
            case FallStep::kFiller: {   // stands at once, with no fall
                Candy* filler = Candy::RandomCandy(step.to, c, kDonutFiller, false);
                candies[step.to][c] = filler;
                filler->setPosition(filler->getCandyPosition());
                boardNode->addChild(filler);
                break;
            }
            case FallStep::kEnter: {   // hidden above the board until its fall starts
                Candy* piece = Candy::RandomCandy(step.from, c, step.type, false);
                piece->setVisible(false);
                piece->setOffsetRow(step.from - step.to);
                piece->down();
                candies[step.to][c] = piece;
                piece->setPosition(piece->getCandyPosition());
                boardNode->addChild(piece, kPieceZ);
                break;
            }
            }
        }
    }
}

void PlayGameLayer::removePiece(Candy* piece) {
    if (piece == selectedCandy) selectedCandy = nullptr;
    getBoardNode()->removeChild(piece, true);
}

// ------------------------------------------------------------------ goals, moves, score

bool PlayGameLayer::cakeAtBottom(int& row, int& column) const { return match.cakeAtBottom(row, column); }

void PlayGameLayer::collectCake() {
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            if (!match.collectCake(r, c)) continue;   // not marked, or already on its way
            Candy* piece = candies[r][c];
            piece->doCollectCakeAction();
            feel.cakeCollected(r, c, piece->getCandyType());
            goals.show(match.goals());
            feel.goalsCounted();
            runAction(Sequence::create(DelayTime::create(kCakeCollectTime),
                                       CallFunc::create([this] { doEliminateAction(); })));
        }
    }
}

void PlayGameLayer::decreaseMoves() {
    match.useMove();
    showNumber(movesLabel, match.moves());
    if (match.moves() == 0) {
        // No more swaps, also none during the last cascade.
        removeTouchListener();
        touchId = -1;
    }
}

void PlayGameLayer::increaseScore(int points) {
    match.addPoints(points);
    feel.scoreIs(match.score());   // the label counts up to it
}

void PlayGameLayer::gameOver(bool win) {
    if (leftForLevelList) return;   // the back key left the level in this frame: nothing is recorded
    onPageEnd();
    removeTouchListener();
    touchId = -1;
    isGameOver = true;
    won = win;
    feel.levelDecided(win);
    feel.levelOver();
    if (win) {
        storeWin();
        finishLevel();
        playEffect("music/win.mp3");
    } else {
        failLevel();
        playEffect("music/fail.mp3");
    }
    resultScore = match.score();
    resultMoves = match.moves();
    resultGoalsLeft = goalCountsLeft();
    // While the screen is still being built, the scene that shows it has not been asked
    // for yet; replacing it now would be overridden, so the result waits for onEnter. So
    // it does when the pause overlay is about to cover the screen.
    if (isRunning() && !leaving) showResult();
}

// The win reaches the disk the moment the last goal is met, not when the result page is
// built a second later: a reload or a kill during the goal tick and the fade must not
// cost it. Stored again only if the score grew since.
void PlayGameLayer::storeWin() {
    const int score = match.score();
    if (leftForLevelList || (winStoredScore >= 0 && winStoredScore == score)) return;
    winStored = saveWonLevel(world, level, starsForMovesLeft(match.moves()), score);
    winStoredScore = score;
}

std::vector<int> PlayGameLayer::goalCountsLeft() const {
    std::vector<int> left;
    for (const board::Goal& goal : match.goals()) left.push_back(goal.count);
    return left;
}

// With nothing else pending, the swap's clearing pass runs on the match as it is now: when
// that pass meets every goal, the level is won by this swap, and the win is stored now,
// not 0.2 s later when the pass runs. No other swap is taken until then, so the pass
// counts exactly what was foreseen.
void PlayGameLayer::storeWinOfThisSwap() {
    if (isGameOver || leftForLevelList || winStoredScore >= 0 || getNumberOfRunningActions() > 0) return;
    Match foreseen = match;
    Match::Pass foreseenPass;
    foreseen.clearingPass(foreseenPass);
    if (!foreseen.goalsMet()) return;
    winAtNextPass = true;
    winStored = saveWonLevel(world, level, starsForMovesLeft(foreseen.moves()), foreseen.score());
    winStoredScore = foreseen.score();
}

void PlayGameLayer::showResult() {
    if (resultShown) return;
    resultShown = true;
    router::goToResult(won, router::levelAt(world, level), resultScore, resultMoves,
                       winStored ? WinRecord::kStored : WinRecord::kRefused, resultGoalsLeft);
}

// The host gets the level as text, for example "level-1-3", under the key "level".
void PlayGameLayer::startLevel() {
    sendToHost("startLevel", {{"level", levelName(world, level)}});
}

void PlayGameLayer::finishLevel() {
    sendToHost("finishLevel", {{"level", levelName(world, level)}});
}

void PlayGameLayer::failLevel() {
    sendToHost("failLevel", {{"level", levelName(world, level)}});
}

void PlayGameLayer::onPageStart() {
    sendToHost("onPageStart", {{"page", kPageName}});
}

void PlayGameLayer::onPageEnd() {
    sendToHost("onPageEnd", {{"page", kPageName}});
}

void PlayGameLayer::onKeyReleased(KeyCode code, Event* event) {
    if (code != KeyCode::KEY_BACK || leaving || isGameOver) return;
    leaving = true;
    leftForLevelList = true;
    // The level is simply left: nothing is recorded.
    onPageEnd();
    playEffect("music/click.mp3");
    router::goToListOf(router::levelAt(world, level));
}

void PlayGameLayer::menuPauseCallback(Ref* sender, Widget::TouchEventType eventType) {
    if (eventType != Widget::TouchEventType::ENDED || leaving || isGameOver) return;
    leaving = true;
    onPageEnd();
    playEffect("music/click.mp3");
    const Size win = Director::getInstance()->getWinSize();
    RenderTexture* snapshot = RenderTexture::create(int(win.width), int(win.height));
    snapshot->capture(this);
    router::pushPause(snapshot, router::levelAt(world, level));
}

// ------------------------------------------------------------------ turn loop

void PlayGameLayer::loopCheck() {
    LineMarks lines;
    int cakeRow = 0, cakeColumn = 0;
    const TurnStep step = match.decide(lines, cakeRow, cakeColumn);
    if (step.end != TurnStep::kPlaying && !isGameOver) gameOver(step.end == TurnStep::kWon);
    if (step.markLines) markLines(lines);
    switch (step.next) {
    case TurnStep::kCollectCake:
        match.markCake(cakeRow, cakeColumn);
        candies[cakeRow][cakeColumn]->setActionType(kActionCake);
        collectCake();
        break;
    case TurnStep::kClear:
        doEliminateAction();
        break;
    case TurnStep::kQuiet:
        feel.boardQuiet();
        if (!isGameSolvable()) {
            regenerateCandy();
        } else if (feel.wantsSwapLesson()) {
            Move move;
            if (match.hint(move))   // the hint's move
                feel.showSwapLesson(move.moverRow, move.moverColumn, move.targetRow, move.targetColumn);
        }
        break;
    }
}

void PlayGameLayer::regenerateCandy() {
    bool first = true;
    std::vector<Candy*> spinning;
    for (int r = 0; r < kRows; ++r) {
        for (int c = kColumns - 1; c >= 0; --c) {
            Candy* piece = candies[r][c];
            if (!isOrdinaryCandy(match.type(r, c))) continue;
            // All spins end together; the first one runs the turn loop afterwards.
            piece->doRegenerateAction([this, piece] { return reshuffledType(piece); },
                                      first ? std::function<void()>([this] { loopCheckIfLive(); }) : nullptr);
            spinning.push_back(piece);
            first = false;
        }
    }
    // The new types are drawn in the order the engine steps the spinning pieces (the
    // order in which each last started to move): the order the game has always drawn in.
    reshuffleOrder.clear();
    std::vector<const Node*> seen;
    Director::getInstance()->getActionManager()->forEachAction([&](Action*, Node* target) {
        if (std::find(spinning.begin(), spinning.end(), target) == spinning.end()) return;
        if (std::find(seen.begin(), seen.end(), target) != seen.end()) return;
        seen.push_back(target);
        const auto* piece = static_cast<const Candy*>(target);
        reshuffleOrder.push_back(Spot{piece->getRow(), piece->getColumn()});
    });
    reshufflePending = !reshuffleOrder.empty();
}

int PlayGameLayer::reshuffledType(const Candy* piece) {
    // A piece kept alive by someone else may finish its spin after this screen is gone:
    // its type no longer matters then.
    const auto& screens = liveScreens();
    if (std::find(screens.begin(), screens.end(), this) == screens.end()) return kCandyMin;
    // The first spin to reach its middle has the match draw them all.
    if (reshufflePending) {
        reshufflePending = false;
        match.reshuffle(reshuffleOrder.data(), int(reshuffleOrder.size()));
    }
    return match.type(piece->getRow(), piece->getColumn());
}

void PlayGameLayer::loopCheckIfLive() {
    // A piece kept alive by someone else may finish its spin after this screen is gone.
    const auto& screens = liveScreens();
    // Just the address is compared, and no member is touched until it has been found in the list.
    if (std::find(screens.begin(), screens.end(), this) != screens.end()) loopCheck();
}

bool PlayGameLayer::isGameSolvable() {
    return automaticallyTip(false);
}

bool PlayGameLayer::automaticallyTip(bool show) {
    Move move;
    if (!match.hint(move)) return false;
    if (show) {
        candies[move.moverRow][move.moverColumn]->doPrompts();
        candies[move.targetRow][move.targetColumn]->doPrompts();
    }
    return true;
}

// A hint is given once: the timer is taken off whether or not a move was found, and the next swap
// attempt starts it anew.
void PlayGameLayer::startPrompts(float dt) {
    automaticallyTip(true);
    unschedule(kHintKey);
}

// Called for each swap attempt, refused ones included. Taking the timer off before scheduling it
// again makes the full interval count from this attempt.
void PlayGameLayer::stopPrompts() {
    unschedule(kHintKey);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) candies[r][c]->stopPrompts();
    schedule([this](float dt) { startPrompts(dt); }, kHintInterval, kHintKey);
}

// False from the moment a hint's time has come until the next swap attempt puts the timer back.
bool PlayGameLayer::isHintScheduled() const {
    return isScheduled(kHintKey);
}

// ------------------------------------------------------------------ checks for tools

bool PlayGameLayer::isSettled() const {
    return screenSettled(this, getBoardNode());
}

std::string PlayGameLayer::checkInvariants() const {
    std::string faults = boardFaults(getBoardNode(), candies, grids);
    // The views show the match: each piece its type and key, each cell its type.
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            const Candy* piece = candies[r][c];
            if (!piece || !grids[r][c]) continue;
            char line[160];
            if (piece->getCandyType() != match.type(r, c) || piece->isKey() != match.key(r, c)) {
                std::snprintf(line, sizeof line, "(%d,%d): the piece shows %d%s, the match holds %d%s; ", r, c,
                              piece->getCandyType(), piece->isKey() ? " with a key" : "", match.type(r, c),
                              match.key(r, c) ? " with a key" : "");
                faults += line;
            }
            if (grids[r][c]->getType() != match.cell(r, c)) {
                std::snprintf(line, sizeof line, "(%d,%d): the cell shows %d, the match holds %d; ", r, c,
                              grids[r][c]->getType(), match.cell(r, c));
                faults += line;
            }
            if (match.mark(r, c) != kActionNone || match.cellMark(r, c) != kActionNone) {
                std::snprintf(line, sizeof line, "(%d,%d): the match keeps a mark; ", r, c);
                faults += line;
            }
        }
    }
    return faults;
}
