/*
 * Turns each clearing pass into feedback on an overlay: floating points, praise, rings, a board
 * shake, pieces flying to goal icons and a score that counts up. The functions in feel decide what
 * there is to show, and the PlayFeel methods show it. attach comes first; then swapMade opens a
 * count, pass adds to it and boardQuiet judges the total. The nodes put on the overlay remove
 * themselves when their actions end, so no caller has to clean up after an effect.
 */
#include "PlayFeel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "AudioTools.h"
#include "BoardNode.h"
#include "Candy.h"
#include "FileHelper.h"
#include "MapGrid.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Sprite.h"

using namespace engine;
using namespace board;

namespace feel {

namespace {

// A range test, so it relies on the clearing marks having consecutive values from kActionClear to
// kActionKindBlast; a new mark placed between them counts as cleared too.
bool isCleared(int mark) { return mark >= kActionClear && mark <= kActionKindBlast; }

}  // namespace

// Flood fill over the cleared cells: each cell not yet seen starts a group, and the stack spreads
// it to cleared neighbours. The groups come back largest first, at most `max` of them, each with
// its points and its centre in cell units.
std::vector<ClearedGroup> clearedGroups(const ActionMarks pieceMarks, size_t max) {
    std::vector<ClearedGroup> out;
    bool seen[kRows][kColumns] = {};
    int stack[kRows * kColumns][2];
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            if (seen[r][c] || !isCleared(pieceMarks[r][c])) continue;
            ClearedGroup group;
            float sumRow = 0, sumColumn = 0;
            int top = 0;
            stack[top][0] = r;
            stack[top][1] = c;
            ++top;
            seen[r][c] = true;
            while (top > 0) {
                --top;
                const int pr = stack[top][0], pc = stack[top][1];
                // The half moves from a cell's lower left corner to its middle. Cleared cells at
                // row 2, columns 3 to 5, give row 2.5 and column (3.5 + 4.5 + 5.5) / 3 = 4.5.
                sumRow += float(pr) + 0.5f;
                sumColumn += float(pc) + 0.5f;
                group.points += pointsFor(pieceMarks[pr][pc]);
                ++group.pieces;
                // Only side neighbours join a group; cleared cells that touch at a corner form
                // separate groups with a pop-up each.
                const int around[4][2] = {{pr - 1, pc}, {pr + 1, pc}, {pr, pc - 1}, {pr, pc + 1}};
                for (const auto& n : around) {
                    if (n[0] < 0 || n[0] >= kRows || n[1] < 0 || n[1] >= kColumns) continue;
                    if (seen[n[0]][n[1]] || !isCleared(pieceMarks[n[0]][n[1]])) continue;
                    // Marked when pushed, not when popped, so a cell enters the stack once at
                    // most. That keeps the points from being counted twice and the stack within
                    // its one slot per cell.
                    seen[n[0]][n[1]] = true;
                    stack[top][0] = n[0];
                    stack[top][1] = n[1];
                    ++top;
                }
            }
            group.row = sumRow / float(group.pieces);
            group.column = sumColumn / float(group.pieces);
            out.push_back(group);
        }
    }
    // The stable sort leaves groups of equal size in scan order, from the bottom row up, so the
    // cut below drops the same groups for the same marks.
    std::stable_sort(out.begin(), out.end(),
                     [](const ClearedGroup& a, const ClearedGroup& b) { return a.pieces > b.pieces; });
    if (out.size() > max) out.resize(max);
    return out;
}

Special specialOf(const ActionMarks pieceMarks) {
    bool blast = false, crossing = false, sweep = false;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            const int mark = pieceMarks[r][c];
            sweep |= mark == kActionKindBlast;
            crossing |= mark == kActionCrossBlast;
            blast |= mark == kActionRowBlast || mark == kActionColumnBlast;
        }
    }
    // One pass can hold several kinds of mark; the tests run from the strongest down, so a sweep
    // hides a crossing and a crossing hides a plain blast.
    if (sweep) return Special::ColourSweep;
    if (crossing) return Special::Crossing;
    if (blast) return Special::Blast;
    return Special::None;
}

const char* praiseFor(Special special) {
    switch (special) {
    case Special::Blast: return "Zap!";
    case Special::Crossing: return "Crossfire!";
    case Special::ColourSweep: return "Colour sweep!";
    case Special::None: break;
    }
    return nullptr;
}

// Thresholds are tested from the highest down: 6 passes give "Brilliant!", 3 give "Nice one!", and
// 1 or 2 give null, which callers take as no praise.
const char* praiseForCascade(int passes) {
    if (passes >= 7) return "Unstoppable!";
    if (passes >= 5) return "Brilliant!";
    if (passes >= 4) return "Lovely!";
    if (passes >= 3) return "Nice one!";
    return nullptr;
}

// Asked for anew by each effect, so a changed setting applies from the next effect on. Any stored
// value other than 1 means full motion.
bool reduceMotion() { return FileHelper::getIntDataFromSD(kReduceMotionKey, 0) == 1; }
void setReduceMotion(bool on) { FileHelper::saveDataToSD(kReduceMotionKey, on ? 1 : 0); }

}  // namespace feel

namespace {

// Seconds and distances of the effects, in full and with motion reduced.
constexpr float kPopUpTime = 0.9f, kPopUpTimeReduced = 0.45f;
constexpr float kPopUpRise = 70.f, kPopUpRiseReduced = 24.f;
constexpr float kPraiseTime = 1.1f, kPraiseTimeReduced = 0.6f;
constexpr float kShakeTime = 0.25f, kShakeUnits = 9.f;
constexpr float kFlyTime = 0.45f;
// Caps on the labels and flyers one pass may add, so that clearing a large part of the board does
// not flood the overlay.
constexpr size_t kMostPopUps = 10;
constexpr int kMostFlyers = 8;
constexpr float kCountUpTime = 0.4f;   // the score label reaches its new value in this time
const char* const kCountKey = "feel_count_up";
constexpr int kGoalNodTag = 0x60a1;   // the nod of a goal icon as a piece lands in it

void removeNode(Node* node) { node->removeFromParentAndCleanup(true); }

std::string text(const char* format, int value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

}  // namespace

// False before attach has supplied an overlay, and while the director skips pictures. The private
// effect methods use the overlay unchecked, so their callers must pass this test first.
bool PlayFeel::active() const { return overlay && !Director::getInstance()->arePicturesSkipped(); }

// The goal lists are kept as pointers and read again in each pass, so the vectors must outlive
// their use here and none may be null once a pass looks for goals.
void PlayFeel::attach(Node* overlayNode, BoardNode* boardNode, Label* score,
                      const std::vector<RefPtr<Candy>>* candies, const std::vector<RefPtr<MapGrid>>* maps,
                      const std::vector<RefPtr<Candy>>* keys) {
    overlay = overlayNode;
    board = boardNode;
    scoreLabel = score;
    candyGoals = candies;
    mapGoals = maps;
    keyGoals = keys;
}

void PlayFeel::swapMade() {
    passes = 0;
    afterSwap = true;
}

void PlayFeel::pass(const ActionMarks pieceMarks, const CandyTypes types, const KeyFlags keys,
                    const ClearTally& tally) {
    // Counted before the active test, so passes made while pictures are skipped still count
    // towards the cascade.
    ++passes;
    if (!active()) return;
    for (const feel::ClearedGroup& group : feel::clearedGroups(pieceMarks, kMostPopUps))
        if (group.points > 0) popUp(group);
    const feel::Special special = feel::specialOf(pieceMarks);
    if (special == feel::Special::ColourSweep) colourSweep(pieceMarks);
    // A colour sweep gets rings instead of a shake; the shake belongs to blasts and crossings, and
    // reduced motion leaves it out.
    if ((special == feel::Special::Blast || special == feel::Special::Crossing) && board && !feel::reduceMotion())
        board->shake(kShakeTime, kShakeUnits);
    if (const char* words = feel::praiseFor(special)) praise(words);
    flyToGoals(pieceMarks, types, keys, tally);
}

// Copies the count and the flag, then resets both before any early return, so nothing carries over
// to the next cascade. Passes without a swapMade before them earn no praise here. A swap followed
// by 4 passes gives "Lovely!".
void PlayFeel::boardQuiet() {
    const int done = passes;
    const bool earned = afterSwap;
    afterSwap = false;
    passes = 0;
    if (!earned || !active()) return;
    if (const char* words = feel::praiseForCascade(done)) praise(words);
}

void PlayFeel::popUp(const feel::ClearedGroup& group) {
    Label* label = Label::createWithBMFont("game/popup_num.fnt", text("+%d", group.points));
    if (!label) return;
    const bool reduced = feel::reduceMotion();
    const float time = reduced ? kPopUpTimeReduced : kPopUpTime;
    // The group's centre already includes the half cell, so it is only multiplied by the cell
    // size.
    label->setPosition(group.column * kCellSize, group.row * kCellSize);
    overlay->addChild(label, 1);
    // The fade waits for 0.55 of the time and takes the other 0.45, so it ends together with the
    // rise: 0.495 s and 0.405 s of the full 0.9 s. The label is removed after both.
    label->runAction(Sequence::create(
        Spawn::create(MoveBy::create(time, Vec2(0, reduced ? kPopUpRiseReduced : kPopUpRise)),
                      Sequence::create(DelayTime::create(time * 0.55f), FadeTo::create(time * 0.45f, 0))),
        CallFuncN::create(removeNode)));
}

void PlayFeel::praise(const char* words) {
    // The word is recorded and the sound started before the label is made, so both happen even if
    // the font cannot be loaded.
    praised = words;
    AudioTools::getInstance()->playerEffectMusic("music/praise.mp3", 0);
    if (praiseLabel) removeNode(praiseLabel.get());   // a new word takes the old one's place
    Label* label = Label::createWithBMFont("game/praise.fnt", words);
    praiseLabel = label;
    if (!label) return;
    const bool reduced = feel::reduceMotion();
    const float time = reduced ? kPraiseTimeReduced : kPraiseTime;
    label->setPosition(kColumns * kCellSize / 2, kRows * kCellSize * 0.58f);
    // long words shrink to the board's width
    const float room = kColumns * kCellSize * 0.92f;
    // Never enlarges: a word narrower than the room keeps scale 1, one twice as wide gets 0.5. The
    // inner max keeps an empty label's zero width out of the division.
    const float scale = std::min(1.f, room / std::max(1.f, label->getContentSize().width));
    overlay->addChild(label, 2);
    if (reduced) {
        label->setScale(scale);
        label->runAction(Sequence::create(DelayTime::create(time * 0.6f), FadeTo::create(time * 0.4f, 0),
                                          CallFuncN::create(removeNode)));
    } else {
        label->setScale(scale * 0.3f);
        // Pops in past its final size and settles. The two scalings take 0.22 s, the hold 0.55 s
        // and the fade 0.33 s, together the 1.1 s of kPraiseTime. The first two are fixed, so
        // changing that constant stretches only the hold and the fade.
        label->runAction(Sequence::create(ScaleTo::create(0.14f, scale * 1.12f), ScaleTo::create(0.08f, scale),
                                          DelayTime::create(time * 0.5f),
                                          Spawn::create(FadeTo::create(time * 0.3f, 0),
                                                        MoveBy::create(time * 0.3f, Vec2(0, 30.f))),
                                          CallFuncN::create(removeNode)));
    }
}

void PlayFeel::colourSweep(const ActionMarks pieceMarks) {
    // Rings in the six candy colours spread from the line of five over the whole board.
    float sumRow = 0, sumColumn = 0;
    int count = 0;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            if (pieceMarks[r][c] == kActionKindBlast) {
                sumRow += r + 0.5f;
                sumColumn += c + 0.5f;
                ++count;
            }
    // Without a marked cell there is no centre, and the average below would divide by zero.
    if (count == 0) return;
    const Vec2 centre(sumColumn / count * kCellSize, sumRow / count * kCellSize);
    static const Color3B kColours[] = {{255, 90, 110}, {255, 170, 60}, {255, 230, 80},
                                       {110, 230, 120}, {90, 180, 255}, {190, 110, 255}};
    const bool reduced = feel::reduceMotion();
    for (int i = 0; i < 6; ++i) {
        Sprite* ring = Sprite::create("game/select.png");
        // All the rings use the same picture, so if one cannot be made there is no point in trying
        // the rest.
        if (!ring) return;
        ring->setColor(kColours[i]);
        ring->setPosition(centre);
        ring->setScale(0.4f);
        overlay->addChild(ring, 0);
        // Each ring starts 0.06 s after the one before: the sixth waits 0.3 s and ends at 0.85 s.
        // Reduced motion keeps the rings but lets them grow to a third of the size.
        const float delay = i * 0.06f, grow = reduced ? 3.f : 9.f;
        ring->runAction(Sequence::create(DelayTime::create(delay),
                                         Spawn::create(ScaleTo::create(0.55f, grow), FadeTo::create(0.55f, 0)),
                                         CallFuncN::create(removeNode)));
    }
}

// Icon and overlay may hang under different parents, so the icon's centre goes through world
// coordinates to become a point a child of the overlay can move to.
Vec2 PlayFeel::overlayPointOf(Node* icon) const {
    const Size size = icon->getContentSize();
    return overlay->convertToNodeSpace(icon->convertToWorldSpace(Vec2(size.width / 2, size.height / 2)));
}

// Sends a copy of the goal's picture, not of the cleared piece, from the cell to the icon. The
// icon must be a Sprite, as the cast is unchecked, and must still exist when the flight ends and
// the callback uses it.
void PlayFeel::fly(Node* icon, float column, float row) {
    Sprite* image = static_cast<Sprite*>(icon);
    // A picture cut from a sheet has a frame, which must be reused; the bare texture could show
    // the whole sheet.
    Sprite* flyer = image->getSpriteFrame() ? Sprite::createWithSpriteFrame(image->getSpriteFrame())
                                            : Sprite::createWithTexture(image->getTexture());
    if (!flyer) return;
    // Here column and row name a cell, so half a cell is added to start from its middle: column 3
    // starts 3.5 cells from the left.
    flyer->setPosition(column * kCellSize + kCellSize / 2, row * kCellSize + kCellSize / 2);
    overlay->addChild(flyer, 3);
    const Vec2 target = overlayPointOf(icon);
    const float iconScale = icon->getScale();
    flyer->runAction(Sequence::create(
        Spawn::create(MoveTo::create(kFlyTime, target), ScaleTo::create(kFlyTime, 0.55f)),
        CallFuncN::create([icon, iconScale](Node* node) {
            // the icon nods as the piece lands in it
            icon->stopActionByTag(kGoalNodTag);
            icon->setScale(iconScale);
            // An icon at scale 0.5 swells to 0.59 and returns to 0.5. The tag lets the next
            // landing find this nod and stop it.
            Action* nod = Sequence::create(ScaleTo::create(0.07f, iconScale * 1.18f), ScaleTo::create(0.1f, iconScale));
            nod->setTag(kGoalNodTag);
            icon->runAction(nod);
            removeNode(node);
        })));
}

// Matches each hit of the tally with a goal that still needs it. `types` and `keys` are read at
// the hit's cell, so they must describe the board as it was when the hits were made.
void PlayFeel::flyToGoals(const ActionMarks pieceMarks, const CandyTypes types, const KeyFlags keys,
                          const ClearTally& tally) {
    if (feel::reduceMotion()) return;
    int flyers = 0;
    // Generic because it serves both Candy and MapGrid icons. A goal with nothing left to collect
    // attracts no flyers.
    auto open = [](auto* icon) { return icon->getCollectCount() > 0; };
    for (int i = 0; i < tally.hitCount && flyers < kMostFlyers; ++i) {
        const ClearTally::Hit& hit = tally.hits[i];
        // The searches below do not stop at a match, so when several open goals fit, the last in
        // the list gets the flyer.
        Node* icon = nullptr;
        if (hit.kind == ClearTally::kBurst) {
            // A burst piece with a key looks only among the key goals, even if its type would suit
            // a candy goal.
            if (keys[hit.row][hit.column]) {
                for (const RefPtr<Candy>& goal : *keyGoals)
                    if (open(goal.get())) icon = goal.get();
            } else {
                for (const RefPtr<Candy>& goal : *candyGoals)
                    if (goal->getCandyType() == types[hit.row][hit.column] && open(goal.get())) icon = goal.get();
            }
        } else {
            // Donut hits fit only donut goals, and the other cell hits only goals of another type.
            const bool donut = hit.kind == ClearTally::kDonutHit;
            for (const RefPtr<MapGrid>& goal : *mapGoals)
                if ((goal->getType() == kCellDonut) == donut && open(goal.get())) icon = goal.get();
        }
        // A hit without a goal is skipped before the counter, so it does not use up one of the 8
        // flyers.
        if (!icon) continue;
        fly(icon, float(hit.column), float(hit.row));
        ++flyers;
    }
}

void PlayFeel::scoreIs(int score) {
    targetScore = score;
    if (!scoreLabel) return;
    // With no animation wanted the label jumps straight to the score; shownScore follows, so a
    // later count starts from the right number.
    if (!active() || feel::reduceMotion()) {
        shownScore = score;
        scoreLabel->setString(text("%d", score));
        return;
    }
    // Counts from what it shows now, over a fixed time, however far it has to go.
    countFrom = float(shownScore);
    countTime = 0;
    // Drops a count still under way, so that only one runs. The new one goes on from the number on
    // the label: a count from 100 to 500 cut short at 300 continues from 300.
    overlay->unschedule(kCountKey);
    overlay->schedule([this](float dt) { countScore(dt); }, 0.f, kCountKey);
}

void PlayFeel::countScore(float dt) {
    countTime += dt;
    // Capped at 1, so a long frame cannot carry the number past the target. From 100 to 500, 0.2 s
    // gives t = 0.5 and shows 300.
    const float t = std::min(1.f, countTime / kCountUpTime);
    shownScore = int(std::lround(countFrom + (float(targetScore) - countFrom) * t));
    scoreLabel->setString(text("%d", shownScore));
    // Stops itself on reaching the end; otherwise it would set the same text over and over.
    if (t >= 1.f) overlay->unschedule(kCountKey);
}
