/*
 * Adds sounds, words, numbers and motion to a match without changing the match itself. The
 * functions in feel work out what a pass deserves, and PlayFeel draws it on the overlay that
 * attach hands over, so attach comes first. pass turns one clearing pass into pop-ups, praise and
 * pieces flying to the goal icons. A goal's shown count lags behind the count its icon holds:
 * landing pieces lower it, and goalsCounted brings the two together. When active() is false the
 * effects are skipped, while the pass count and the end of the swap lesson are still recorded.
 */
#include "PlayFeel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "AudioTools.h"
#include "BoardNode.h"
#include "Candy.h"
#include "FileHelper.h"
#include "GoalTick.h"
#include "MapGrid.h"
#include "Shade.h"
#include "StageInfo.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Sprite.h"

using namespace engine;
using namespace board;

namespace feel {

namespace {

// Relies on the numeric order of the marks: a constant moved into or out of this range changes
// which pieces count as cleared.
bool isCleared(int mark) { return mark >= kActionClear && mark <= kActionKindBlast; }

}  // namespace

// Flood fill over an explicit stack. Pieces join when they share a side, so two that meet only at
// a corner form two groups.
std::vector<ClearedGroup> clearedGroups(const ActionMarks pieceMarks, size_t max) {
    std::vector<ClearedGroup> out;
    bool seen[kRows][kColumns] = {};
    // A cell is flagged as seen when it is pushed, not when it is popped, so it enters the stack
    // once and one entry per cell is enough.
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
                // The half moves from a cell's edge to its centre: columns 2, 3 and 4 average to
                // 3.5, the middle of column 3.
                sumRow += float(pr) + 0.5f;
                sumColumn += float(pc) + 0.5f;
                group.points += pointsFor(pieceMarks[pr][pc]);
                ++group.pieces;
                const int around[4][2] = {{pr - 1, pc}, {pr + 1, pc}, {pr, pc - 1}, {pr, pc + 1}};
                for (const auto& n : around) {
                    if (n[0] < 0 || n[0] >= kRows || n[1] < 0 || n[1] >= kColumns) continue;
                    if (seen[n[0]][n[1]] || !isCleared(pieceMarks[n[0]][n[1]])) continue;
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
    // Largest groups first, so the cut to max drops the smallest. Groups of equal size keep their
    // scan order.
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
    // One pass can hold several kinds of blast; a sweep is named before a crossing, and a crossing
    // before a single row or column.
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
    // Null means there is nothing to praise.
    return nullptr;
}

const char* praiseForCascade(int passes) {
    // The thresholds are tested from the top, so the first one reached decides: 6 passes stop at 5
    // and give "Brilliant!".
    if (passes >= 7) return "Unstoppable!";
    if (passes >= 5) return "Brilliant!";
    if (passes >= 4) return "Lovely!";
    if (passes >= 3) return "Nice one!";
    return nullptr;
}

const char* praiseForPass(Special special, int passes) {
    const char* grown = praiseForCascade(passes);
    // A cascade word is given only in the pass that reaches a new step. Pass 5 moves from
    // "Lovely!" to "Brilliant!" and says so; pass 6 changes nothing, so the special clear's own
    // word, if any, is used.
    if (grown && grown != praiseForCascade(passes - 1)) return grown;
    return praiseFor(special);
}

// Passes are held between 1 and 6, so the scale runs from 1.0 for the first through 1.16 for the
// third to 1.4 from the sixth on.
float popUpScaleFor(int passes) { return 1.f + 0.08f * float(std::min(std::max(passes, 1), 6) - 1); }

const char* clearSoundFor(int passes) {
    static const char* const kSteps[kClearSoundSteps] = {"music/clear.mp3", "music/clear2.mp3", "music/clear3.mp3",
                                                         "music/clear4.mp3", "music/clear5.mp3"};
    // Clamped at both ends: 0 passes play the first sound, and a long cascade stays on the last
    // one.
    return kSteps[std::min(std::max(passes, 1), kClearSoundSteps) - 1];
}

// Tries the heights in order of preference and takes the first whose band touches no pop-up, else
// the least covered. On a board 1000 high with half 50 and a pop-up from 560 to 650, the band at
// 580 is covered by 70, and the one at 780 is free and wins.
float praiseHeight(const std::vector<Span>& popUps, float boardHeight, float half) {
    static const float kChoices[] = {0.58f, 0.78f, 0.36f, 0.9f, 0.18f};
    float best = boardHeight * kChoices[0], leastCovered = 1e9f;
    for (float choice : kChoices) {
        const float y = boardHeight * choice, bottom = y - half, top = y + half;
        float covered = 0;
        // A pop-up wholly above or below the band gives a negative overlap, which counts as 0.
        for (const Span& span : popUps) covered += std::max(0.f, std::min(top, span.top) - std::max(bottom, span.bottom));
        if (covered == 0) return y;
        // Strictly less, so on a tie the earlier, preferred height stays.
        if (covered < leastCovered) {
            leastCovered = covered;
            best = y;
        }
    }
    return best;
}

std::vector<int> landingShares(int drop, int fliers) {
    std::vector<int> out;
    if (fliers <= 0) return out;
    // Each share is the difference of two running totals rounded down, so the shares add up to
    // drop exactly: 7 among 3 fliers gives 2, 2 and 3.
    for (int k = 0; k < fliers; ++k) out.push_back(drop * (k + 1) / fliers - drop * k / fliers);
    return out;
}

// The lesson belongs to level 1 of world 1 and is due until a swap has been tried or that level
// has been passed.
bool swapLessonDue(int world, int level) {
    if (world != 1 || level != 1) return false;
    if (FileHelper::getIntDataFromSD(kSwapTaughtKey, 0) == 1) return false;
    return getStageInfo(world, level).state != kStagePassed;
}

// Only a stored 1 reduces motion; any other value leaves the effects in full.
bool reduceMotion() { return FileHelper::getIntDataFromSD(kReduceMotionKey, 0) == 1; }
void setReduceMotion(bool on) { FileHelper::saveDataToSD(kReduceMotionKey, on ? 1 : 0); }

// A local static is created on first use, so a listener can be set regardless of the order in
// which other statics start.
static std::function<void()>& blastListener() {
    static std::function<void()> listener;
    return listener;
}

// There is one listener for the whole program: a new one replaces the old, and an empty function
// takes it away.
void setBlastListener(std::function<void()> listener) { blastListener() = std::move(listener); }

void blastFelt() {
    // Calling an empty std::function throws, so the listener is tested first.
    if (blastListener()) blastListener()();
}

}  // namespace feel

namespace {

// Seconds and distances of the effects, in full and with motion reduced.
constexpr float kPopUpTime = 0.9f, kPopUpTimeReduced = 0.45f;
constexpr float kPopUpRise = 70.f, kPopUpRiseReduced = 24.f;
constexpr float kPraiseTime = 1.1f, kPraiseTimeReduced = 0.6f;
constexpr float kShakeTime = 0.25f, kShakeUnits = 9.f;
constexpr float kFlyTime = 0.45f;
constexpr float kPopUpHalfHeight = 24.f;   // the pop-up font's line, in board units
constexpr float kPraiseHalfHeight = 48.f;
// Drawing order on the overlay: what flies goes under the words, and the numbers over
// everything, so no word or banner hides one.
constexpr int kRingsZ = 0, kFlyersZ = 1, kPraiseZ = 2, kBannerZ = 3, kPopUpZ = 4;
// Applied per pass. clearedGroups sorts by size, so the smallest groups go without a number.
constexpr size_t kMostPopUps = 10;
// Limits the pieces flying in one pass over all icons together. Pieces beyond it still count,
// because the ones that fly share out the whole drop.
constexpr int kMostFlyers = 8;
constexpr float kCountUpTime = 0.4f;   // the score label reaches its new value in this time
// scoreIs and countScore use the same key, so either can stop the running count.
const char* const kCountKey = "feel_count_up";
constexpr int kGoalNodTag = 0x60a1;   // the nod of a goal icon as a piece lands in it

void removeNode(Node* node) { node->removeFromParentAndCleanup(true); }

std::string text(const char* format, int value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

}  // namespace

// False until attach has supplied an overlay, which lets the drawing code behind this test use it
// without checking again.
bool PlayFeel::active() const { return overlay && !Director::getInstance()->arePicturesSkipped(); }

// The three lists are kept by address and read again in later passes, so the vectors must stay in
// place while this object is in use. None may be null, as they are walked at once.
void PlayFeel::attach(Node* overlayNode, BoardNode* boardNode, Label* score, bool teach,
                      const std::vector<RefPtr<Candy>>* candies, const std::vector<RefPtr<MapGrid>>* maps,
                      const std::vector<RefPtr<Candy>>* keys) {
    overlay = overlayNode;
    board = boardNode;
    lessonDue = teach;
    scoreLabel = score;
    candyGoals = candies;
    mapGoals = maps;
    keyGoals = keys;
    // A repeated attach starts from an empty list, so icons of an earlier one do not linger.
    goalsShown.clear();
    auto add = [this](Node* icon, Label* label) {
        GoalShown goal;
        goal.icon = icon;
        goal.label = label;
        goal.shown = countOf(icon);
        // The resting scale is remembered because fly may find the icon in the middle of a nod.
        goal.scale = icon->getScale();
        goalsShown.push_back(goal);
    };
    for (const RefPtr<Candy>& icon : *candies) add(icon.get(), icon->getCollectLabel());
    for (const RefPtr<MapGrid>& icon : *maps) add(icon.get(), icon->getCollectLabel());
    for (const RefPtr<Candy>& icon : *keys) add(icon.get(), icon->getCollectLabel());
}

// Reads the count held by the icon itself, which the shown count has to end up at. A node that is
// neither a candy nor a cell gives 0.
int PlayFeel::countOf(const Node* icon) {
    if (auto* candy = dynamic_cast<const Candy*>(icon)) return candy->getCollectCount();
    if (auto* cell = dynamic_cast<const MapGrid*>(icon)) return cell->getCollectCount();
    return 0;
}

PlayFeel::GoalShown* PlayFeel::shownOf(const Node* icon) {
    for (GoalShown& goal : goalsShown)
        if (goal.icon == icon) return &goal;
    return nullptr;
}

// An icon attach was not given falls back to its own count.
int PlayFeel::shownCount(const Node* icon) const {
    for (const GoalShown& goal : goalsShown)
        if (goal.icon == icon) return goal.shown;
    return countOf(icon);
}

void PlayFeel::showCount(GoalShown& goal) {
    if (!goal.label) return;
    goal.label->setString(text("%d", goal.shown));
    Node* tick = goal.icon->getChildByName(kGoalTickName);
    // A count above 0 also takes off an earlier tick, so a goal whose count goes up again shows
    // its number again.
    if (goal.shown > 0) {
        if (tick) tick->removeFromParentAndCleanup(true);
        goal.label->setVisible(true);
    } else {
        showGoalMet(goal.icon, goal.label);
    }
}

void PlayFeel::goalsCounted() {
    if (!active()) return;
    for (GoalShown& goal : goalsShown) {
        const int model = countOf(goal.icon);
        // With nothing in flight the shown count becomes the icon's own. Otherwise it keeps its
        // lead until the pieces land and is raised only if it is too low: shown 8, count 5 and 3
        // pieces in flight leaves 8.
        if (goal.inFlight == 0 || goal.shown < model) goal.shown = std::max(goal.shown, model);
        if (goal.inFlight == 0) goal.shown = model;
        showCount(goal);
    }
}

void PlayFeel::landed(Node* icon, int share) {
    GoalShown* goal = shownOf(icon);
    if (!goal) return;
    if (goal->inFlight > 0) --goal->inFlight;
    const int model = countOf(icon);
    // The last piece to land sets the icon's own count outright, so no remainder is left over.
    // Earlier ones never go below that count: shown 8, share 2 and count 5 gives 6.
    goal->shown = goal->inFlight == 0 ? model : std::max(model, goal->shown - share);
    showCount(*goal);
}

bool PlayFeel::wantsSwapLesson() const { return lessonDue && !lessonHand && active(); }

void PlayFeel::showSwapLesson(int moverRow, int moverColumn, int targetRow, int targetColumn) {
    if (!wantsSwapLesson()) return;
    Sprite* hand = Sprite::create("game/tutorial_hand.png");
    if (!hand) return;
    // Keeping the hand makes wantsSwapLesson false, so a second call does not lay another over it.
    lessonHand = hand;
    hand->setName("swap_lesson");
    hand->setScale(1.2f);
    // the fingertip on the piece
    hand->setAnchorPoint(Vec2(30.f / 84.f, 1.f - 6.f / 104.f));
    // x comes from the column and y from the row; the half aims at the middle of the cell.
    const Vec2 from((moverColumn + 0.5f) * kCellSize, (moverRow + 0.5f) * kCellSize);
    const Vec2 to((targetColumn + 0.5f) * kCellSize, (targetRow + 0.5f) * kCellSize);
    hand->setPosition(from);
    hand->setOpacity(0);
    overlay->addChild(hand, kBannerZ);
    // press on the piece, drag it onto its neighbour, lift, and again
    hand->runAction(RepeatForever::create(Sequence::create(
        CallFuncN::create([from](Node* node) { node->setPosition(from); }), FadeTo::create(0.25f, 255),
        ScaleTo::create(0.15f, 1.05f), DelayTime::create(0.15f), MoveTo::create(0.55f, to), DelayTime::create(0.2f),
        ScaleTo::create(0.15f, 1.2f), FadeTo::create(0.3f, 0), DelayTime::create(0.35f))));
}

void PlayFeel::swapTried(bool made) {
    if (lessonHand) {   // taught: the hand goes and never comes back
        removeNode(lessonHand.get());
        lessonHand = nullptr;
    }
    // Recorded ahead of the active() test, so the lesson counts as given even when effects are
    // off, and whether or not the swap made a line.
    if (lessonDue) {
        lessonDue = false;
        FileHelper::saveDataToSD(feel::kSwapTaughtKey, 1);
    }
    if (!active()) return;
    AudioTools::getInstance()->playerEffectMusic(made ? "music/swap.mp3" : "music/swap_back.mp3", 0);
}

// Times the landing sound to the first piece that comes to rest, which is the one with the
// shortest fall.
void PlayFeel::fallPlanned(const FallPlan& plan) {
    if (!active()) return;
    // 0 means no fall found yet. It cannot be mistaken for a result, since steps of 0 rows are
    // passed over: falls of 3, 1 and 4 rows give 1.
    int shortest = 0;
    for (const ColumnFall& column : plan.columns) {
        for (int i = 0; i < column.count; ++i) {
            const FallStep& step = column.steps[i];
            if (step.kind != FallStep::kFall && step.kind != FallStep::kEnter) continue;
            const int rows = step.from - step.to;
            if (rows > 0 && (shortest == 0 || rows < shortest)) shortest = rows;
        }
    }
    // When nothing falls there is no landing to hear.
    if (shortest == 0) return;
    // a piece's fall waits, then takes a tenth of a second a row (the pieces' own timing)
    overlay->scheduleOnce([](float) { AudioTools::getInstance()->playerEffectMusic("music/land.mp3", 0); },
                          kFallDelay + kFallTimePerRow * float(shortest), "feel_land");
}

// Starts a cascade that belongs to the player's swap; boardQuiet ends it. Between the two, pass
// may give cascade words.
void PlayFeel::swapMade() {
    passes = 0;
    afterSwap = true;
}

void PlayFeel::pass(const ActionMarks pieceMarks, const CandyTypes types, const KeyFlags keys,
                    const ClearTally& tally) {
    // Counted even when effects are off, so the cascade's numbering stays right if they come back
    // on.
    ++passes;
    if (!active()) return;
    // popUp fills the spans and praise reads them to keep clear, so the pop-ups are made first.
    // They are kept after the pass because levelDecided reads them too.
    popUpSpans.clear();
    for (const feel::ClearedGroup& group : feel::clearedGroups(pieceMarks, kMostPopUps))
        if (group.points > 0) popUp(group);
    const feel::Special special = feel::specialOf(pieceMarks);
    if (special == feel::Special::ColourSweep) {
        colourSweep(pieceMarks);
        AudioTools::getInstance()->playerEffectMusic("music/sweep.mp3", 0);
    }
    // A colour sweep has its rings and does not shake the board. Reduced motion drops the shake
    // and the call to the blast listener together.
    if ((special == feel::Special::Blast || special == feel::Special::Crossing) && board && !feel::reduceMotion()) {
        board->shake(kShakeTime, kShakeUnits);
        feel::blastFelt();
    }
    // The first deal's cascades earn no cascade word; a special clear is praised anyway.
    if (const char* words = afterSwap ? feel::praiseForPass(special, passes) : feel::praiseFor(special)) praise(words);
    flyToGoals(pieceMarks, types, keys, tally);
}

void PlayFeel::boardQuiet() {
    afterSwap = false;
    passes = 0;
}

// From here on scoreIs ignores new scores.
void PlayFeel::levelOver() { over = true; }

void PlayFeel::levelDecided(bool won) {
    // The banner text doubles as the flag that the level is decided: later calls return here, and
    // praise stays silent. It is set before the label is made, so this holds even when the label
    // fails.
    if (banner || !active()) return;
    banner = won ? "Level complete!" : "Out of moves";
    Label* label = Label::createWithBMFont("game/praise.fnt", banner);
    if (!label) return;
    if (praiseLabel) {   // the banner takes the praise's place
        removeNode(praiseLabel.get());
        praiseLabel = nullptr;
    }
    const float room = kColumns * kCellSize * 0.94f;
    // Long words shrink to the room and short ones stop at 1.1: a room of 600 and a width of 800
    // give 0.75. The lower bound of 1 prevents a division by zero.
    const float scale = std::min(1.1f, room / std::max(1.f, label->getContentSize().width));
    // Half the height of the band, not of the words: 25 units are added above and below the scaled
    // text.
    const float half = label->getContentSize().height * scale / 2 + 25.f;
    // clear of the pop-ups of the pass that decided it, like the praise
    const float y = feel::praiseHeight(popUpSpans, kRows * kCellSize, half);
    // A band of shade across the whole screen, the words on it.
    const Size screen = Director::getInstance()->getWinSize();
    // The band is a child of the overlay but has to reach the screen's edges, so those are
    // converted into the overlay's coordinates.
    const Vec2 left = overlay->convertToNodeSpace(Vec2(0, 0));
    const Vec2 right = overlay->convertToNodeSpace(Vec2(screen.width, 0));
    Shade* band = Shade::create(Color4B(40, 10, 60, 150), right.x - left.x, 2 * half);
    if (!band) return;
    band->setPosition(left.x, y - half);
    overlay->addChild(band, kBannerZ);
    label->setPosition(kColumns * kCellSize / 2, y);
    overlay->addChild(label, kBannerZ);
    // Without motion, band and words appear at once in their final state.
    if (feel::reduceMotion()) {
        label->setScale(scale);
        return;
    }
    band->setOpacity(0);
    band->runAction(FadeTo::create(0.15f, 255));
    label->setScale(scale * 0.4f);
    label->runAction(Sequence::create(ScaleTo::create(0.16f, scale * 1.1f), ScaleTo::create(0.1f, scale)));
}

void PlayFeel::popUp(const feel::ClearedGroup& group) {
    Label* label = Label::createWithBMFont("game/popup_num.fnt", text("+%d", group.points));
    if (!label) return;
    const bool reduced = feel::reduceMotion();
    const float time = reduced ? kPopUpTimeReduced : kPopUpTime;
    const float rise = reduced ? kPopUpRiseReduced : kPopUpRise;
    const float scale = feel::popUpScaleFor(passes);
    const float y = group.row * kCellSize;
    label->setPosition(group.column * kCellSize, y);
    label->setScale(scale);
    overlay->addChild(label, kPopUpZ);
    // The span covers the whole climb, from the lower edge at the start to the upper edge at the
    // end: y 200, rise 70 and scale 1 give 176 to 294.
    popUpSpans.push_back({y - kPopUpHalfHeight * scale, y + rise + kPopUpHalfHeight * scale});
    // The fade waits for 55 percent of the time and takes the other 45, so it ends together with
    // the rise and the label is then removed.
    label->runAction(Sequence::create(
        Spawn::create(MoveBy::create(time, Vec2(0, rise)),
                      Sequence::create(DelayTime::create(time * 0.55f), FadeTo::create(time * 0.45f, 0))),
        CallFuncN::create(removeNode)));
}

void PlayFeel::praise(const char* words) {
    if (banner) return;   // the level is decided: the banner stands alone
    praised = words;
    AudioTools::getInstance()->playerEffectMusic("music/praise.mp3", 0);
    if (praiseLabel) removeNode(praiseLabel.get());   // a new word takes the old one's place
    Label* label = Label::createWithBMFont("game/praise.fnt", words);
    // Stored even when null, so praiseLabel no longer refers to the word just removed.
    praiseLabel = label;
    if (!label) return;
    const bool reduced = feel::reduceMotion();
    const float time = reduced ? kPraiseTimeReduced : kPraiseTime;
    // long words shrink to the board's width
    const float room = kColumns * kCellSize * 0.92f;
    // The scale only ever shrinks; a word that fits keeps its size of 1.
    const float scale = std::min(1.f, room / std::max(1.f, label->getContentSize().width));
    // clear of the pop-ups rising in this pass, so no "+N" is hidden
    const float half = std::max(kPraiseHalfHeight, label->getContentSize().height / 2) * scale;
    label->setPosition(kColumns * kCellSize / 2, feel::praiseHeight(popUpSpans, kRows * kCellSize, half));
    overlay->addChild(label, kPraiseZ);
    if (reduced) {
        label->setScale(scale);
        label->runAction(Sequence::create(DelayTime::create(time * 0.6f), FadeTo::create(time * 0.4f, 0),
                                          CallFuncN::create(removeNode)));
    } else {
        // Growing and settling take 0.14 and 0.08 seconds, the hold 0.55 and the fade 0.33, which
        // makes up the 1.1 of kPraiseTime.
        label->setScale(scale * 0.3f);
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
        if (!ring) return;
        ring->setColor(kColours[i]);
        ring->setPosition(centre);
        ring->setScale(0.4f);
        overlay->addChild(ring, kRingsZ);
        // The rings start 0.06 seconds apart, the sixth after 0.3. Reduced motion keeps them but
        // lets them grow to 3 instead of 9.
        const float delay = i * 0.06f, grow = reduced ? 3.f : 9.f;
        ring->runAction(Sequence::create(DelayTime::create(delay),
                                         Spawn::create(ScaleTo::create(0.55f, grow), FadeTo::create(0.55f, 0)),
                                         CallFuncN::create(removeNode)));
    }
}

// fx and fy are fractions of the icon's size, and values outside 0 to 1 give a point beside it.
// The way leads through world coordinates because icon and overlay need not share a parent.
Vec2 PlayFeel::overlayPointOf(Node* icon, float fx, float fy) const {
    const Size size = icon->getContentSize();
    return overlay->convertToNodeSpace(icon->convertToWorldSpace(Vec2(size.width * fx, size.height * fy)));
}

void PlayFeel::fly(Node* icon, Sprite* picture, float column, float row, int share) {
    // Without a picture the icon itself is copied. The cast is unchecked, so such an icon must
    // really be a Sprite.
    Sprite* image = picture ? picture : static_cast<Sprite*>(icon);
    // The frame is preferred because the texture alone would show a whole sheet when the picture
    // is cut from one.
    Sprite* flyer = image->getSpriteFrame() ? Sprite::createWithSpriteFrame(image->getSpriteFrame())
                                            : Sprite::createWithTexture(image->getTexture());
    if (!flyer) return;
    // Counted once the flyer exists, and taken back by landed. Counting one that was never made
    // would keep the shown count from settling.
    if (GoalShown* goal = shownOf(icon)) ++goal->inFlight;
    flyer->setPosition(column * kCellSize + kCellSize / 2, row * kCellSize + kCellSize / 2);
    overlay->addChild(flyer, kFlyersZ);
    const Vec2 target = overlayPointOf(icon);
    // its own size, not the size of a nod in progress
    const GoalShown* shownGoal = shownOf(icon);
    const float iconScale = shownGoal ? shownGoal->scale : icon->getScale();
    // It comes in beside the icon, from the panel's edge on the icon's side, so it does
    // not pass over the icon below or beside it, and shrinks and fades as it reaches its
    // own, so it never sits on a count.
    const bool leftColumn = icon->getParent() &&
                            icon->getPositionX() < icon->getParent()->getContentSize().width / 2;
    // -0.35 is a point left of the icon and 1.35 one to its right, each about a third of the
    // icon's width outside it.
    const Vec2 edge = overlayPointOf(icon, leftColumn ? -0.35f : 1.35f, 0.5f);
    // Three quarters of the time lead to the edge point and the last quarter into the icon. The
    // callback keeps plain pointers to this object and the icon, so both must outlive the flight.
    flyer->runAction(Sequence::create(
        Spawn::create(Sequence::create(MoveTo::create(kFlyTime * 0.75f, edge), MoveTo::create(kFlyTime * 0.25f, target)),
                      ScaleTo::create(kFlyTime, 0.3f),
                      Sequence::create(DelayTime::create(kFlyTime * 0.6f), FadeTo::create(kFlyTime * 0.4f, 90))),
        CallFuncN::create([this, icon, iconScale, share](Node* node) {
            // one sound for the pieces that land together
            const double now = Director::getInstance()->getTotalTime();
            if (now - lastCollectSound > 0.06) {
                lastCollectSound = now;
                AudioTools::getInstance()->playerEffectMusic("music/collect.mp3", 0);
            }
            landed(icon, share);
            // the icon nods as the piece lands in it
            icon->stopActionByTag(kGoalNodTag);
            // A nod stopped halfway leaves the icon enlarged; without this reset, repeated
            // landings would start from the wrong size.
            icon->setScale(iconScale);
            Action* nod = Sequence::create(ScaleTo::create(0.07f, iconScale * 1.18f), ScaleTo::create(0.1f, iconScale));
            nod->setTag(kGoalNodTag);
            icon->runAction(nod);
            removeNode(node);
        })));
}

void PlayFeel::flyToGoals(const ActionMarks pieceMarks, const CandyTypes types, const KeyFlags keys,
                          const ClearTally& tally) {
    // What each icon will lose when this pass is counted (icons of one kind count
    // together and stop at 0), and the hits whose pieces fly to it.
    struct Plan {
        GoalShown* goal;
        int drop;
        std::vector<const ClearTally::Hit*> hits;
    };
    std::vector<Plan> plans;
    // Makes one plan per icon. The pointer it returns is good only until the next push_back, and
    // the loops below do not keep it.
    auto planFor = [&](Node* icon, int cleared) -> Plan* {
        GoalShown* goal = shownOf(icon);
        if (!goal) return nullptr;
        for (Plan& plan : plans)
            if (plan.goal == goal) return &plan;
        // The drop is capped by what the icon still asks for: 3 left and 5 cleared gives 3.
        plans.push_back(Plan{goal, std::min(countOf(icon), std::max(0, cleared)), {}});
        return &plans.back();
    };
    // a level file may ask for a candy type no piece has: nothing of it is ever cleared
    auto clearedOf = [&](int type) { return type >= 0 && type <= board::kCakeMax ? tally.candies[type] : 0; };
    for (const RefPtr<Candy>& icon : *candyGoals) planFor(icon.get(), clearedOf(icon->getCandyType()));
    for (const RefPtr<MapGrid>& icon : *mapGoals)
        planFor(icon.get(), icon->getType() == kCellDonut ? tally.donuts : tally.layers);
    for (const RefPtr<Candy>& icon : *keyGoals) planFor(icon.get(), tally.keys);

    // With motion reduced no hits are gathered, so every plan with a drop takes the branch that
    // lowers the count at once.
    const bool flying = !feel::reduceMotion();
    int flyers = 0;
    for (int i = 0; flying && i < tally.hitCount && flyers < kMostFlyers; ++i) {
        const ClearTally::Hit& hit = tally.hits[i];
        // All plans are tried for each hit, so one piece can send a flyer to several icons. The
        // limit is checked between hits.
        for (Plan& plan : plans) {
            Node* icon = plan.goal->icon;
            bool match = false;
            if (hit.kind == ClearTally::kBurst) {
                // A piece carrying a key flies to the key icons and not to the icon of its candy
                // type.
                if (keys[hit.row][hit.column]) {
                    match = std::any_of(keyGoals->begin(), keyGoals->end(), [&](const RefPtr<Candy>& k) { return k.get() == icon; });
                } else if (auto* candy = dynamic_cast<Candy*>(icon)) {
                    // Key icons are Candy objects as well, so matching the type is not enough and
                    // they have to be ruled out.
                    match = candy->getCandyType() == types[hit.row][hit.column] &&
                            std::none_of(keyGoals->begin(), keyGoals->end(), [&](const RefPtr<Candy>& k) { return k.get() == icon; });
                }
            } else if (auto* cell = dynamic_cast<MapGrid*>(icon)) {
                // Compares two yes-or-no answers: a donut hit goes to a donut icon, and a layer
                // hit to an icon of another cell type.
                match = (cell->getType() == kCellDonut) == (hit.kind == ClearTally::kDonutHit);
            }
            // No more flyers than the count will drop, so each one takes at least 1 off when it
            // lands.
            if (!match || int(plan.hits.size()) >= plan.drop) continue;
            plan.hits.push_back(&hit);
            ++flyers;
        }
    }
    (void)pieceMarks;
    for (Plan& plan : plans) {
        if (plan.drop == 0) continue;
        // A drop of 12 carried by 8 flyers gives shares alternating between 1 and 2.
        const std::vector<int> shares = feel::landingShares(plan.drop, int(plan.hits.size()));
        if (shares.empty()) {   // nothing flies to it: it falls at once
            plan.goal->shown = std::max(0, plan.goal->shown - plan.drop);
            continue;
        }
        for (size_t k = 0; k < plan.hits.size(); ++k)
            fly(plan.goal->icon, nullptr, float(plan.hits[k]->column), float(plan.hits[k]->row), shares[k]);
    }
}

void PlayFeel::cakeCollected(int row, int column, int cakeType) {
    if (!active()) return;
    AudioTools::getInstance()->playerEffectMusic("music/cake.mp3", 0);
    for (const RefPtr<Candy>& icon : *candyGoals) {
        // Only icons of this cake type that still have something to collect react.
        if (icon->getCandyType() != cakeType || icon->getCollectCount() <= 0) continue;
        GoalShown* goal = shownOf(icon.get());
        if (!goal) continue;
        if (feel::reduceMotion()) {
            // Nothing flies, so the number is lowered here; the label takes it over at the next
            // showCount.
            goal->shown = std::max(0, goal->shown - 1);
        } else {
            fly(icon.get(), nullptr, float(column), float(row), 1);
        }
    }
}

void PlayFeel::scoreIs(int score) {
    if (over) return;   // the result page shows the score the level ended with
    targetScore = score;
    if (!scoreLabel) return;
    if (!active() || feel::reduceMotion()) {
        // shownScore is set along with the label, so a later count-up starts from the number on
        // screen.
        shownScore = score;
        scoreLabel->setString(text("%d", score));
        return;
    }
    // Counts from what it shows now, over a fixed time, however far it has to go.
    countFrom = float(shownScore);
    countTime = 0;
    // Stops a count-up still under way before the new one is scheduled under the same key.
    overlay->unschedule(kCountKey);
    overlay->schedule([this](float dt) { countScore(dt); }, 0.f, kCountKey);
}

void PlayFeel::countScore(float dt) {
    countTime += dt;
    // Capped at 1 so a long frame cannot run past the target. From 100 to 500, 0.2 seconds in, t
    // is 0.5 and the label shows 300.
    const float t = std::min(1.f, countTime / kCountUpTime);
    shownScore = int(std::lround(countFrom + (float(targetScore) - countFrom) * t));
    scoreLabel->setString(text("%d", shownScore));
    // At t = 1 the target itself has been shown, so the count-up takes itself off the schedule.
    if (t >= 1.f) overlay->unschedule(kCountKey);
}
