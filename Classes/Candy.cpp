/*
 * Builds one piece of the board, or a goal counter with a number on it, and plays its pictures and
 * movements. The create functions hand out autoreleased sprites whose init step settles type and
 * key first, then the picture, then whatever is measured from the picture's size. Later type and
 * key changes go through the same picture choice, which reads frames from a cache shared by all
 * pieces. Movements update row and column at once and let an action bring the sprite after them,
 * so the logical cell runs ahead of what is on screen. When pictures are skipped, selection marks
 * and bursts are left out, while falls keep their duration.
 */
#include "Candy.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "BoardConstants.h"
#include "GoalTick.h"
#include "SharedAnimation.h"

using namespace engine;
using namespace board;

namespace {

std::string frameName(const char* format, int n) {
    char name[64];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

// A piece whose picture is missing still needs its cell's size: the board's geometry and
// hit tests are measured in it.
void keepCellSize(Node* node) {
    if (node->getContentSize().width <= 0.f || node->getContentSize().height <= 0.f) {
        node->setContentSize(Size(kCellSize, kCellSize));
    }
}

// The clear burst, shared by every cleared piece.
SharedAnimation& burstAnimation() {
    // Built on the first call and kept for the rest of the run; later calls return the same
    // object.
    static SharedAnimation* burst = new SharedAnimation("candy_effect%d.png", kClearFrames, kClearFrameTime);
    return *burst;
}

// The frame of a piece's picture, found by name once for as long as the frame cache
// stays the same (each refill asks for dozens). Null when the atlas lacks it.
SpriteFrame* pieceFrame(int type, bool key) {
    static unsigned generation = 0;
    static bool valid = false;
    static SpriteFrame* frames[2][kCakeMax + 1];
    static bool looked[2][kCakeMax + 1];
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    // A new cache generation makes the remembered pointers stale, so every entry is forgotten
    // before one is handed out. The valid flag forces this on the first call, whatever number the
    // generation starts at.
    if (!valid || generation != cache->generation()) {
        valid = true;
        generation = cache->generation();
        for (auto& row : looked)
            for (bool& b : row) b = false;
    }
    if (type < 0 || type > kCakeMax) return nullptr;
    if (!looked[key][type]) {
        // Marked before the search, so a frame that is missing is remembered as null and not
        // searched for again until the generation changes.
        looked[key][type] = true;
        const std::string name = isCake(type) ? frameName("cake%d.png", type - kCakeMin + 1)
                                              : frameName(key ? "candy%d_key.png" : "candy%d.png", type);
        frames[key][type] = cache->getSpriteFrameByName(name);
    }
    return frames[key][type];
}

// Nothing of this run will be drawn (Director::setPicturesSkipped).
bool picturesSkipped() { return Director::getInstance()->arePicturesSkipped(); }

void removeEffect(Node* node) {
    node->removeFromParentAndCleanup(true);
}

// A piece's fall in one action: it waits kFallDelay hidden-or-not, shows, drops `rows`
// rows at kFallTimePerRow each, then bounces twice on the spot (15 and 7 units high).
// It moves exactly as that sequence of six actions would, and a refill starts dozens of
// falls at once, so one object instead of seven.
class FallAction : public ActionInterval {
public:
    static FallAction* create(int rows, float rowHeight) {
        auto* fall = new FallAction();
        fall->rows_ = rows;
        fall->rowHeight_ = rowHeight;
        fall->initWithDuration(kFallDelay + rows * kFallTimePerRow + kBigBounceTime + kSmallBounceTime);
        fall->autorelease();
        return fall;
    }
    // Only the per-run state is reset here; start_ waits until the drop begins, because the piece
    // may still be moved during the delay.
    void startWithTarget(Node* target) override {
        ActionInterval::startWithTarget(target);
        previous_ = Vec2();
        shown_ = false;
    }
    // Works from elapsed_ and not from the progress argument, since the phases have fixed lengths
    // in seconds while their share of the whole depends on the number of rows.
    void update(float) override {
        if (!target_) return;
        const double drop = rows_ * double(kFallTimePerRow);
        const double e = elapsed_;
        if (!shown_) {
            // The epsilon lets a call that rounding brings slightly early count as the end of the
            // wait. A finished action goes on even if one long step jumped over the whole wait, so
            // the piece is still shown and placed.
            if (!finished_ && e < kFallDelay - kActionTimeEpsilon) return;   // still waiting
            // The drop starts from wherever the piece stands when the wait ends.
            shown_ = true;
            target_->setVisible(true);
            start_ = target_->getPosition();
        }
        // Row 0 is at the bottom, so falling is negative y: 3 rows of height 70 give -210.
        const Vec2 delta(0.f, -rows_ * rowHeight_);
        Vec2 wanted;
        // The end is set exactly, so no remainder of a bounce or of rounding is left in the
        // position.
        if (finished_) {
            wanted = delta;
        } else if (e < kFallDelay) {
            // Reached when the epsilon ended the wait a little early; without this case the drop
            // fraction would be slightly negative and lift the piece.
            wanted = Vec2();
        } else if (e < kFallDelay + drop) {
            wanted = delta * float((e - kFallDelay) / drop);
        } else {
            const double bounce = e - kFallDelay - drop;
            const bool big = bounce < kBigBounceTime;
            const float frac = big ? float(bounce / kBigBounceTime) : float((bounce - kBigBounceTime) / kSmallBounceTime);
            const float height = big ? 15.f : 7.f;
            // A parabola that is 0 at both ends of the bounce and full height in the middle: for
            // the big one, frac 0.25 gives 15 * 4 * 0.25 * 0.75 = 11.25 and frac 0.5 gives 15.
            wanted = delta + Vec2(0.f, height * 4.f * frac * (1.f - frac));
        }
        moveTarget(start_, previous_, wanted);   // a swap mid-fall keeps its part
    }
    // While the piece waits, this is the time left until it must be shown, never below zero; after
    // that there is no further event to announce.
    double timeToNextCall() const override {
        return shown_ || finished_ ? kNoActionEvent : std::max(0.0, double(kFallDelay) - elapsed_);
    }
    double firstCallAfterStart() const override { return kFallDelay; }
    FallAction* clone() const override { return create(rows_, rowHeight_); }
    FallAction* reverse() const override { return create(rows_, rowHeight_); }   // never needed

private:
    int rows_ = 0;
    float rowHeight_ = 0.f;
    Vec2 start_, previous_;
    bool shown_ = false;
};

}  // namespace

Candy::~Candy() = default;

// The type is the one passed in; nothing is drawn at random here. Returns null if the init fails,
// and the object is deleted directly because it has not been autoreleased yet.
Candy* Candy::RandomCandy(int row, int column, int candyType, bool key) {
    Candy* candy = new Candy();
    if (!candy->initBoardPiece(row, column, candyType, key)) {
        delete candy;
        return nullptr;
    }
    candy->autorelease();
    return candy;
}

Candy* Candy::createCollectCandy(int candyType, int count) {
    Candy* candy = new Candy();
    if (!candy->initCollectCandy(candyType, count)) {
        delete candy;
        return nullptr;
    }
    candy->autorelease();
    return candy;
}

Candy* Candy::createCollectKey(int count) {
    Candy* candy = new Candy();
    if (!candy->initCollectKey(count)) {
        delete candy;
        return nullptr;
    }
    candy->autorelease();
    return candy;
}

bool Candy::initBoardPiece(int row_, int column_, int type, bool key) {
    if (!Sprite::init()) return false;
    row = row_;
    column = column_;
    candyType = type;
    // A key asked for on a cake or a marker is dropped. This must be settled before the picture is
    // chosen, which depends on it.
    keyFlag = key && isOrdinaryCandy(type);
    setImageForType();
    const Size size = getContentSize();
    // The centre of the cell, measured after the picture has set the size: column 2 at width 70
    // gives 2 * 70 + 35 = 175. It is only stored; the sprite itself is not moved here.
    candyPosition = Vec2(column * size.width + size.width / 2, row * size.height + size.height / 2);
    return true;
}

bool Candy::initCollectCandy(int type, int count) {
    if (!Sprite::init()) return false;
    candyType = type;
    collectCount = count;
    setImageForType();
    initCollectLabel();
    return true;
}

// A key counter has no candy type, so it bypasses setImageForType and has to ensure the cell size
// itself before the label is placed by it.
bool Candy::initCollectKey(int count) {
    if (!Sprite::init()) return false;
    collectCount = count;
    setTexture("grid/collect_key.png");
    keepCellSize(this);
    initCollectLabel();
    return true;
}

void Candy::initCollectLabel() {
    collectLabel = Label::createWithBMFont("game/order_num.fnt", frameName("%d", collectCount),
                                           TextHAlignment::LEFT, 0);
    // The counter works without its label, which is why later uses test the pointer.
    if (!collectLabel) return;
    const Size size = getContentSize();
    collectLabel->setPosition(size.width * 0.8f, size.height * 0.4f);
    addChild(collectLabel);
}

void Candy::setImageForType() {
    const bool framed = isOrdinaryCandy(candyType) || isCake(candyType);
    // The key flag outlives a type change, so it is tested together with the type: a cake never
    // asks for a key picture. A null frame falls through to the lookups by name.
    if (SpriteFrame* frame = framed ? pieceFrame(candyType, keyFlag && isOrdinaryCandy(candyType)) : nullptr) {
        setSpriteFrame(frame);
    } else if (isOrdinaryCandy(candyType)) {
        setSpriteFrame(frameName(keyFlag ? "candy%d_key.png" : "candy%d.png", candyType));   // logs the missing frame
    } else if (isMarker(candyType)) {
        setTexture("grid/blank.png");
    } else if (isCake(candyType)) {
        setSpriteFrame(frameName("cake%d.png", candyType - kCakeMin + 1));
    }
    keepCellSize(this);
}

// The key flag is left alone, so a candy that carries a key still shows it in its new type.
void Candy::setCandyType(int type) {
    if (type == candyType) return;
    candyType = type;
    setImageForType();
}

// Fillers and hole markers ignore marks and keep the action type they had.
void Candy::setActionType(int type) {
    if (isMarker(candyType)) return;
    actionType = type;
}

void Candy::setKey() {
    if (!isOrdinaryCandy(candyType)) return;
    keyFlag = true;
    setImageForType();
}

void Candy::setCollectCount(int count) {
    // Also keeps a repeated zero from showing the met goal again.
    if (count == collectCount) return;
    collectCount = count;
    if (collectLabel) collectLabel->setString(frameName("%d", collectCount));
    if (collectCount == 0) showGoalMet(this, collectLabel);
}

void Candy::collecting(int count) {
    if (collectCount <= 0 || count <= 0) return;
    // Clamped at zero: 5 left and 7 collected gives 0. Later calls then return at the top, so the
    // met goal is shown once.
    collectCount = std::max(0, collectCount - count);
    if (collectLabel) collectLabel->setString(frameName("%d", collectCount));
    if (collectCount == 0) showGoalMet(this, collectLabel);
}

void Candy::select() {
    if (getChildByTag(kSelectMarkTag) || picturesSkipped()) return;   // one mark, so one uncheck removes it
    Sprite* mark = Sprite::create("game/select.png");
    if (!mark) return;
    const Size size = getContentSize();
    mark->setPosition(size.width / 2, size.height / 2);
    // The pulse ends each round at this same scale, so it repeats without a jump.
    mark->setScale(1.1f);
    addChild(mark, 1, kSelectMarkTag);
    mark->runAction(RepeatForever::create(Sequence::create(ScaleTo::create(kSelectPulseTime, 1.0f),
                                                           ScaleTo::create(kSelectPulseTime, 1.1f))));
}

void Candy::uncheck() {
    if (getChildByTag(kSelectMarkTag)) removeChildByTag(kSelectMarkTag);
}

// Each swing is followed by its reverse, so a full round turns the piece by nothing and the wiggle
// does not drift.
void Candy::doPrompts() {
    if (getActionByTag(kPromptActionTag)) return;
    RotateBy* right = RotateBy::create(kPromptSwingTime, kPromptSwingDegrees);
    RotateBy* left = RotateBy::create(kPromptSwingTime, -kPromptSwingDegrees);
    Action* wiggle = RepeatForever::create(
        Sequence::create(right, right->reverse(), left, left->reverse()));
    wiggle->setTag(kPromptActionTag);
    runAction(wiggle);
}

void Candy::stopPrompts() {
    stopActionByTag(kPromptActionTag);
    // The wiggle may be stopped in mid-swing, which would leave the piece tilted.
    setRotation(0.f);
}

// Expects a cell in the same row or the same column: a row difference is animated first, and a
// column difference only if the row is unchanged. The distance is taken from the old row and
// column, so the move is built before they are overwritten.
void Candy::exchange(int newRow, int newColumn, bool delayed) {
    const Size size = getContentSize();
    FiniteTimeAction* move = nullptr;
    if (newRow != row) {
        move = MoveBy::create(kSwapTime, Vec2(0.f, (newRow - row) * size.height));
    } else if (newColumn != column) {
        move = MoveBy::create(kSwapTime, Vec2((newColumn - column) * size.width, 0.f));
    }
    row = newRow;
    column = newColumn;
    if (!move) return;
    if (delayed) {
        runAction(Sequence::create(DelayTime::create(kSwapTime), move));
    } else {
        runAction(move);
    }
}

// Takes the number of rows to fall from offsetRow, which must be set beforehand: row 9 with offset
// 3 becomes row 6 at once. Clearing the offset at the end makes a second call harmless.
void Candy::down() {
    row -= offsetRow;
    if (offsetRow > 0 && picturesSkipped()) {
        // Nobody will see the fall: one straight move that ends when the fall would.
        const float h = getContentSize().height;
        // FallAction shows the piece when its wait ends; the plain move has no such step.
        setVisible(true);
        runAction(MoveBy::create(kFallDelay + offsetRow * kFallTimePerRow + kBigBounceTime + kSmallBounceTime,
                                 Vec2(0.f, -offsetRow * h)));
    } else if (offsetRow > 0) {
        runAction(FallAction::create(offsetRow, getContentSize().height));
    }
    offsetRow = 0;
}

// The burst is a sprite of its own on the piece's parent, placed where the piece stands now, so
// removing the piece does not cut it short.
void Candy::doEliminateAction() {
    if (isMarker(candyType) || picturesSkipped()) return;
    Node* boardNode = getParent();
    if (!boardNode) return;
    SpriteFrame* first = burstAnimation().firstFrame();
    Animation* burst = burstAnimation().get();
    Sprite* effect = first ? Sprite::createWithSpriteFrame(first) : Sprite::createWithSpriteFrameName("candy_effect1.png");
    if (!effect || !burst) return;   // the atlas is missing: the engine logged it
    effect->setPosition(getPosition());
    boardNode->addChild(effect, kPieceZ);
    effect->runAction(Sequence::create(
        Animate::create(burst),
        // The piece is gone by the time the burst ends: the call-back must not need it.
        CallFuncN::create([](Node* node) { removeEffect(node); })));
}

// Only shrinks the piece to nothing; it stays a child of the board until someone removes it.
void Candy::doCollectCakeAction() {
    runAction(ScaleTo::create(kCakeCollectTime, 0.f));
}

// newType is called halfway, when the scale has reached zero, and not when the spin starts. The
// picture therefore changes while it cannot be seen, and the type reflects the board at that
// moment.
void Candy::doRegenerateAction(std::function<int()> newType, std::function<void()> afterSpin) {
    runAction(Sequence::create(
        Spawn::create(ScaleTo::create(kRegenerateHalfTime, 0.f),
                      RotateBy::create(kRegenerateHalfTime, 720.f)),
        CallFunc::create([this, newType, afterSpin] { regenerate(newType(), afterSpin); })));
}

void Candy::regenerate(int type, const std::function<void()>& afterSpin) {
    candyType = type;
    setImageForType();
    FiniteTimeAction* grow = Spawn::create(ScaleTo::create(kRegenerateHalfTime, 1.f),
                                           RotateBy::create(kRegenerateHalfTime, 720.f));
    // Calling an empty std::function throws, so without a follow-up the second half runs alone.
    if (!afterSpin) {
        runAction(grow);
        return;
    }
    runAction(Sequence::create(grow, CallFunc::create(afterSpin)));
}

void Candy::removeAnimationCallBack(Node* node, int number) {
    removeEffect(node);
}
