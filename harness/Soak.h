#pragma once
// The soak: the bot plays level after level in one process through the real screens, the
// way a player would reach them: menu, world select, level list (dragged until the level
// shows), goals page, play, sometimes pause and resume or pause and leave, sometimes the
// back key, the win or fail page, the rate dialog, retry, next, and back up to the menu.
// Every touch is a frame-pixel touch at the place a node is drawn.
//
// After every clearing pass, and at every scene change while the board is settled, the
// board's invariants are checked. At the menu after each level the live engine objects
// (Ref::liveCount) and textures (Texture2D::liveCount, TextureCache::textureCount) must
// be back at or below the most any visit before left, once the textures nothing uses
// are dropped; only a few new highs are allowed, for caches filled on first use.
// The first problem stops the soak and is reported with where it happened.
//
//   harness::HeadlessSession game(options);
//   robust::SoakOptions options;  options.maxTurns = 2000;
//   robust::SoakReport report = robust::Soak(game, options).run();
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Automation.h"
#include "BotPlayer.h"
#include "Candy.h"
#include "FileHelper.h"
#include "GameApp.h"
#include "GameResultScene.h"
#include "HeadlessSession.h"
#include "Input.h"
#include "ScreenFinder.h"
#include "LevelData.h"
#include "MainMenuLayer.h"
#include "MaskScene.h"
#include "PauseScene.h"
#include "PlayGameLayer.h"
#include "SelectWorldScene.h"
#include "StageInfo.h"
#include "StageScene.h"
#include "engine/Engine.h"
#include "engine/Texture2D.h"

namespace robust {

struct SoakOptions {
    long long maxTurns = 0;        // stop after this many swaps; 0: no limit
    double maxWallSeconds = 0.0;   // stop after this much real time; 0: no limit
    long long maxLevels = 0;       // stop after this many levels; 0: no limit
    unsigned long long seed = 1;   // the soak's choices and every level's deal
    // The levels in the order they are played, round and round; empty: all 140.
    std::vector<std::pair<int, int>> levels;
    int drawEvery = 0;             // frames between drawings (with a renderer); 0: scene changes only
    // How often the soak takes each side path.
    double pauseChance = 0.3;      // a level is paused once, at one of its first turns
    double backKeyChance = 0.03;   // a level is left with the back key
    double retryChance = 0.15;     // the result page's retry
    double nextChance = 0.2;       // the win page's next, when the next level comes next anyway
    double cascadeSwapChance = 0.15;   // a swap made without waiting for the board to settle
    // Called with a one-line summary after every level.
    std::function<void(const std::string&)> onLevel;
};

struct SoakReport {
    long long turns = 0;           // swaps the bot made
    long long levels = 0;          // levels started from their goals page
    long long wins = 0, losses = 0, abandoned = 0;
    long long retries = 0, nexts = 0, pauses = 0, rateDialogs = 0;
    long long endedBeforePlay = 0;   // levels over while the fade to the play screen ran
    long long sceneChanges = 0;
    long long clearingPasses = 0;
    long long invariantChecks = 0;
    long long countChecks = 0;
    long long countRises = 0;      // times the counts at the menu rose (caches filling)
    long long lastRiseLevel = 0;   // the level count at the last rise
    long long frames = 0;
    double virtualSeconds = 0.0;
    double wallSeconds = 0.0;
    int64_t baselineRefs = 0, baselineTextures = 0;   // the most live at the menu
    std::string failure;           // the first problem, "" when none

    std::string summary() const {
        char line[512];
        std::snprintf(line, sizeof line,
                      "turns %lld, levels %lld (won %lld, lost %lld, left %lld), retries %lld, next %lld, pauses %lld, "
                      "rate dialogs %lld, over before play %lld, scene changes %lld, clearing passes %lld, invariant checks %lld, "
                      "count checks %lld (rises %lld, the last after level %lld), frames %lld, game time %.0f s, "
                      "wall %.1f s",
                      turns, levels, wins, losses, abandoned, retries, nexts, pauses, rateDialogs, endedBeforePlay, sceneChanges,
                      clearingPasses, invariantChecks, countChecks, countRises, lastRiseLevel, frames, virtualSeconds,
                      wallSeconds);
        return line;
    }
};

class Soak {
public:
    Soak(harness::HeadlessSession& game, const SoakOptions& options) : game_(game), options_(options), random_(options.seed) {
        if (options_.levels.empty()) {
            for (int world = 1; world <= kWorldCount; ++world)
                for (int level = 1; level <= getWorldStageCount(world); ++level) options_.levels.push_back({world, level});
        }
    }

    SoakReport run() {
        const auto wallStart = std::chrono::steady_clock::now();
        wallStart_ = wallStart;
        gameStart_ = director()->getTotalTime();
        framesStart_ = director()->getTotalFrames();
        PlayGameLayer::setClearingPassObserver([this](PlayGameLayer& screen) {
            ++report_.clearingPasses;
            checkBoard(screen, "after a clearing pass");
        });
        automation::setFrameObserver([this] { afterFrame(); });

        GameApp app;
        app.applicationDidFinishLaunching();
        if (awaitLayer("MainMenuLayer", 30.0)) {
            checkCounts(/*baseline=*/true);
            for (size_t visit = 0; !done(); ++visit) {
                // A level reached through the win page's next button was played already.
                if (skipNext_) {
                    skipNext_ = false;
                    continue;
                }
                const auto [world, level] = options_.levels[visit % options_.levels.size()];
                playFromMenu(world, level, visit);
            }
        }

        automation::setFrameObserver(nullptr);
        PlayGameLayer::setClearingPassObserver(nullptr);
        report_.frames = director()->getTotalFrames() - framesStart_;
        report_.virtualSeconds = director()->getTotalTime() - gameStart_;
        report_.wallSeconds = secondsSince(wallStart);
        return report_;
    }

private:
    static constexpr double kFrame = 1.0 / 30.0;
    static constexpr double kScreenLimit = 15.0;    // game seconds a screen may take to show
    static constexpr double kLevelLimit = 1800.0;   // game seconds one level may last
    static constexpr int kMaxRises = 6;             // times the live counts may rise at the menu

    struct Counts {
        int64_t refs = 0, textures = 0, cached = 0;
        std::string text() const {
            return std::to_string(refs) + " engine objects, " + std::to_string(textures) + " textures (" +
                   std::to_string(cached) + " cached)";
        }
    };

    static engine::Director* director() { return engine::Director::getInstance(); }
    static double secondsSince(std::chrono::steady_clock::time_point t) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
    }

    bool chance(double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(random_) < p; }
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }

    bool done() const {
        if (!report_.failure.empty()) return true;
        if (options_.maxTurns > 0 && report_.turns >= options_.maxTurns) return true;
        if (options_.maxLevels > 0 && report_.levels >= options_.maxLevels) return true;
        return options_.maxWallSeconds > 0 && secondsSince(wallStart_) >= options_.maxWallSeconds;
    }

    void fail(const std::string& what) {
        if (!report_.failure.empty()) return;
        report_.failure = what + " (on " + automation::topLayerName() + ", after " + std::to_string(report_.turns) +
                          " turns, level " + std::to_string(world_) + "-" + std::to_string(level_) + ")";
        engine::log("soak: %s", report_.failure.c_str());
    }

    // --- what every frame checks --------------------------------------------------------

    void afterFrame() {
        engine::Scene* shown = director()->getCurrentOrIncomingScene();
        const size_t depth = director()->getSceneStackSize();
        if (shown != lastScene_ || depth != lastDepth_) {
            lastScene_ = shown;
            lastDepth_ = depth;
            ++report_.sceneChanges;
            if (depth > 2) fail("the scene stack holds " + std::to_string(depth) + " scenes");
            if (PlayGameLayer* play = PlayGameLayer::current())
                if (play->isSettled()) checkBoard(*play, "at a scene change");
            if (game_.hasRenderer()) game_.draw();
        } else if (options_.drawEvery > 0 && game_.hasRenderer() &&
                   director()->getTotalFrames() % unsigned(options_.drawEvery) == 0) {
            game_.draw();
        }
    }

    void checkBoard(PlayGameLayer& screen, const char* when) {
        ++report_.invariantChecks;
        const std::string problem = screen.checkInvariants();
        if (!problem.empty()) fail(std::string("board invariant broken ") + when + ": " + problem);
    }

    // At the menu: nothing of the levels before may stay alive. The counts may never
    // pass the most they were at the menu before, except a few times, for caches the game
    // fills on first use (an effect's shared animation, say); past kMaxRises a new high is
    // a leak. Below the high is fine: a cache may renew its contents. With a renderer the
    // menu is drawn first, so the render targets it makes on its first drawing exist.
    void checkCounts(bool baseline) {
        if (game_.hasRenderer()) game_.draw();
        engine::AutoreleasePool::instance().drain();
        engine::TextureCache::getInstance()->removeUnusedTextures();
        const Counts now{engine::Ref::liveCount(), engine::Texture2D::liveCount(),
                         int64_t(engine::TextureCache::getInstance()->textureCount())};
        if (!baseline) {
            ++report_.countChecks;
            if (now.refs > high_.refs || now.textures > high_.textures || now.cached > high_.cached) {
                const std::string what = "back at the menu " + now.text() + " live; the most before was " + high_.text();
                if (report_.countRises >= kMaxRises) return fail(what + ", and the counts rose " +
                                                                 std::to_string(kMaxRises) + " times before");
                ++report_.countRises;
                report_.lastRiseLevel = report_.levels;
                engine::log("soak: %s (rise %lld of at most %d: a cache filled on first use)", what.c_str(),
                            report_.countRises, kMaxRises);
            }
        }
        high_ = {std::max(high_.refs, now.refs), std::max(high_.textures, now.textures),
                 std::max(high_.cached, now.cached)};
        report_.baselineRefs = high_.refs;
        report_.baselineTextures = high_.textures;
    }

    // --- finding and touching what is on screen -------------------------------------------

    static engine::Node* findNode(engine::Node* root, const std::string& name) { return harness::findNode(root, name); }
    template <class T>
    static T* findLayer() {
        return harness::findLayer<T>();
    }
    static engine::Vec2 frameOf(const engine::Node* node) { return harness::framePointOf(node); }
    static bool quiet() { return !director()->isInTransition() && !director()->hasPendingSceneChange(); }

    // Runs frames until the play screen is on top with no fade running, or until the
    // result page is: a level can end while the fade to it still runs (its first board's
    // cascade meets the goals, or it has no moves), and that is a game, not a stall.
    bool awaitPlay() {
        for (double t = 0; t <= kScreenLimit; t += kFrame) {
            if (quiet() && automation::topLayerName() == "PlayGameLayer") return true;
            if (quiet() && endedBeforePlay()) return true;
            game_.frame();
        }
        fail("waited " + std::to_string(int(kScreenLimit)) + " s for PlayGameLayer");
        return false;
    }
    static bool endedBeforePlay() {
        GameResultScene* page = findLayer<GameResultScene>();
        return PlayGameLayer::current() == nullptr && page && page->getPageKind() != GameResultScene::kGoalsPage;
    }

    // Runs frames until `layer` is on top with no fade running.
    bool awaitLayer(const std::string& layer, double limit = kScreenLimit) {
        for (double t = 0; t <= limit; t += kFrame) {
            if (quiet() && automation::topLayerName() == layer) return true;
            game_.frame();
        }
        fail("waited " + std::to_string(int(limit)) + " s for " + layer);
        return false;
    }

    void tapNode(const engine::Node* node) {
        const engine::Vec2 p = frameOf(node);
        game_.tapAt(p.x, p.y);
    }
    bool tapNamed(const std::string& name) {
        engine::Node* node = findNode(director()->getCurrentOrIncomingScene(), name);
        if (!node) {
            fail("no button \"" + name + "\" to tap");
            return false;
        }
        tapNode(node);
        return true;
    }
    // The back key, or the screen's back button when it has one and the dice say so.
    void goBack(const char* button) {
        if (button && chance(0.5) && findNode(director()->getCurrentOrIncomingScene(), button))
            tapNamed(button);
        else
            game_.pressBack();
    }

    // --- one level, from the menu back to the menu -------------------------------------------

    // Levels are played in any order, so the soak opens what it is about to play the way
    // the game would have: the level itself, and the world through its previous world's
    // last level.
    static void openTheWay(int world, int level) {
        if (world > 1 && !worldUnLocked(world)) {
            StageInfo last = getStageInfo(world - 1, getWorldStageCount(world - 1));
            last.state = kStagePassed;
            saveStageLevel(last);
        }
        const StageInfo record = getStageInfo(world, level);
        if (record.state == kStageLocked) unLockStageLevel(record);
    }

    void playFromMenu(int world, int level, size_t visit) {
        world_ = world;
        level_ = level;
        openTheWay(world, level);
        MainMenuLayer* menu = findLayer<MainMenuLayer>();
        if (!menu) return fail("not at the menu");
        // The menu's other buttons only talk to the host or flip the music.
        for (const char* button : {"rate", "more", "rank"})
            if (chance(0.05)) tapNamed(button);
        if (chance(0.1)) tapNamed(FileHelper::getIntDataFromSD("KEY_MUSIC", 1) ? "music_on" : "music_off");

        if (!tapNamed("play") || !awaitLayer("SelectWorldScene")) return;
        if (!tapNamed("world" + std::to_string(world)) || !awaitLayer("StageScene")) return;
        if (!openFromList(level) || !awaitLayer("GameResultScene")) return;

        // At most one next level per visit, so the menu's counts are checked often.
        if (playFromGoalsPage(visit, true) && report_.failure.empty()) playFromGoalsPage(visit, false);
        if (!report_.failure.empty()) return;
        if (!awaitLayer("StageScene")) return;
        goBack("previous");
        if (!awaitLayer("SelectWorldScene")) return;
        goBack("previous");
        if (!awaitLayer("MainMenuLayer")) return;
        checkCounts(false);
        if (options_.onLevel) {
            report_.frames = director()->getTotalFrames() - framesStart_;
            report_.virtualSeconds = director()->getTotalTime() - gameStart_;
            report_.wallSeconds = secondsSince(wallStart_);
            options_.onLevel(report_.summary());
        }
    }

    // Drags the list until the level's item shows, then taps it.
    bool openFromList(int level) {
        StageScene* list = findLayer<StageScene>();
        engine::ListView* view = list ? list->getListView() : nullptr;
        engine::Widget* item = view ? view->getItem(size_t(level - 1)) : nullptr;
        if (!item) {
            fail("the level list has no item " + std::to_string(level));
            return false;
        }
        auto centre = [item] {
            const engine::Size size = item->getContentSize();
            return item->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
        };
        const engine::Vec2 middle = frameOf(view);
        for (int drag = 0; drag < 30 && !view->hitTest(centre()); ++drag) {
            // Finger up shows later items; down shows earlier ones.
            const float step = centre().y < view->convertToWorldSpace(engine::Vec2()).y ? -60.f : 60.f;
            harness::queueTouch(engine::Director::InputKind::TOUCH_DOWN, middle.x, middle.y, 2);
            game_.frame();
            for (int i = 1; i <= 4; ++i) {
                harness::queueTouch(engine::Director::InputKind::TOUCH_MOVE, middle.x, middle.y + step * float(i), 2);
                game_.frame();
            }
            harness::queueTouch(engine::Director::InputKind::TOUCH_UP, middle.x, middle.y + step * 4.f, 2);
            game_.tick(1.5);   // the glide and the bounce run out
        }
        if (!view->hitTest(centre())) {
            fail("dragging never brought level " + std::to_string(level) + " into the list");
            return false;
        }
        const engine::Vec2 p = director()->getView()->designToFrame(centre());
        game_.tapAt(p.x, p.y);
        return true;
    }

    // A new deal for the play screen about to be built: it seeds the shared generator
    // from the clock.
    void newDeal() { engine::Clock::fix(int64_t(options_.seed % 1000000) * 1000000 + int64_t(++deals_)); }

    // Plays the level of the goals page on show. Returns true when it goes on with the
    // next level's goals page (only with `allowNext`), false once it is on its way to
    // the level list.
    bool playFromGoalsPage(size_t visit, bool allowNext) {
        GameResultScene* goals = findLayer<GameResultScene>();
        if (!goals || goals->getPageKind() != GameResultScene::kGoalsPage) {
            fail("expected a goals page");
            return false;
        }
        ++report_.levels;
        newDeal();
        if (!tapNamed("play") || !awaitPlay()) return false;
        for (bool again = true; again && report_.failure.empty();) {
            again = false;
            const int outcome = playLevel();
            if (outcome == kLeftToList || outcome == kFailed) return false;
            if (outcome == kRetried) {
                ++report_.retries;
                again = true;
                continue;
            }
            if (!awaitResultPage()) return false;
            GameResultScene* page = findLayer<GameResultScene>();
            const bool won = page->getPageKind() == GameResultScene::kFinishPage;
            ++(won ? report_.wins : report_.losses);
            if (findLayer<GameResultScene>() && findNode(page, "MaskScene")) {
                ++report_.rateDialogs;
                if (chance(0.5)) tapNamed("rate");
                tapNamed("close");
                game_.frame();
            }
            if (chance(options_.retryChance)) {
                ++report_.retries;
                newDeal();
                if (!tapNamed("retry") || !awaitPlay()) return false;
                again = true;
                continue;
            }
            const bool lastLevel = world_ == kWorldCount && level_ == getWorldStageCount(kWorldCount);
            const auto& order = options_.levels;
            const auto following = order[(visit + 1) % order.size()];
            const bool nextInOrder = level_ < getWorldStageCount(world_)
                                         ? following == std::make_pair(world_, level_ + 1)
                                         : following == std::make_pair(world_ + 1, 1);
            if (allowNext && won && !lastLevel && nextInOrder && chance(options_.nextChance) && !done()) {
                ++report_.nexts;
                if (!tapNamed("next") || !awaitLayer("GameResultScene")) return false;
                if (level_ < getWorldStageCount(world_)) {
                    ++level_;
                } else {
                    ++world_;
                    level_ = 1;
                }
                // The visit that follows would play it again from the menu: skip it there.
                skipNext_ = true;
                return true;
            }
            tapNamed("level_list");
        }
        return false;
    }

    enum Outcome { kOver, kRetried, kLeftToList, kFailed };

    // The bot's turns until the level is over, with now and then a pause (resumed, or left
    // for a retry or the list) or the back key.
    int playLevel() {
        engine::RefPtr<PlayGameLayer> play(PlayGameLayer::current());
        if (!play && endedBeforePlay()) {
            ++report_.endedBeforePlay;
            return kOver;
        }
        if (!play) {
            fail("no play screen");
            return kFailed;
        }
        const int pauseAtTurn = chance(options_.pauseChance) ? pick(0, 6) : -1;
        const int backAtTurn = chance(options_.backKeyChance) ? pick(0, 8) : -1;
        const double start = director()->getTotalTime();
        int turn = 0, idle = 0;
        while (!play->getIsGameOver() && report_.failure.empty()) {
            if (director()->getTotalTime() - start > kLevelLimit) {
                fail("the level did not end in " + std::to_string(int(kLevelLimit)) + " s of game time");
                return kFailed;
            }
            // Mostly the bot waits for a quiet board; sometimes it swaps into a cascade.
            if (!chance(options_.cascadeSwapChance)) bot::waitUntilQuiet(60.0);
            if (play->getIsGameOver()) break;
            if (turn == pauseAtTurn) {
                const int outcome = pauseAndChoose();
                if (outcome != kOver) return outcome;
            }
            if (turn == backAtTurn) {
                ++report_.abandoned;
                game_.pressBack();
                return awaitLayer("StageScene") ? kLeftToList : kFailed;
            }
            bot::Swap swap;
            const int movesBefore = play->getMoves();
            if (bot::chooseSwap(*play, swap)) {
                makeSwap(*play, swap);
                ++report_.turns;
                ++turn;
            } else {
                game_.frame();
            }
            idle = play->getMoves() == movesBefore && !play->getIsGameOver() ? idle + 1 : 0;
            if (idle > 200) {
                fail("the bot's swaps stopped counting as moves");
                return kFailed;
            }
        }
        return report_.failure.empty() ? kOver : kFailed;
    }

    int pauseAndChoose() {
        PlayGameLayer* play = PlayGameLayer::current();
        engine::Button* pause = nullptr;
        for (engine::Node* child : play->getChildren())
            if (auto* button = dynamic_cast<engine::Button*>(child)) pause = button;
        if (!pause) {
            fail("the play screen has no pause button");
            return kFailed;
        }
        ++report_.pauses;
        tapNode(pause);
        if (!awaitLayer("PauseScene")) return kFailed;
        game_.tick(pick(0, 20) * kFrame);   // a paused board stays as it was
        const int choice = pick(0, 9);
        if (choice < 8) {
            if (!tapNamed("resume") || !awaitLayer("PlayGameLayer")) return kFailed;
            return kOver;
        }
        if (choice == 8) {
            newDeal();
            if (!tapNamed("retry") || !awaitPlay()) return kFailed;
            return kRetried;
        }
        ++report_.abandoned;
        if (!tapNamed("level_list") || !awaitLayer("StageScene")) return kFailed;
        return kLeftToList;
    }

    bool awaitResultPage() {
        for (double t = 0; t <= kScreenLimit; t += kFrame) {
            GameResultScene* page = findLayer<GameResultScene>();
            if (quiet() && page && page->getPageKind() != GameResultScene::kGoalsPage) return true;
            game_.frame();
        }
        fail("no result page after the level ended");
        return false;
    }

    // The swap as two taps, or as a drag from one piece onto the other; a piece still
    // selected from before decides the order of taps, so it cannot pair with the wrong one.
    void makeSwap(const PlayGameLayer& screen, const bot::Swap& swap) {
        const Candy* selected = screen.getSelectedCandy();
        const Candy* first = screen.candyAt(swap.row1, swap.column1);
        const Candy* second = screen.candyAt(swap.row2, swap.column2);
        if (!selected && chance(0.5)) {
            const engine::Vec2 a = frameOf(first), b = frameOf(second);
            harness::queueTouch(engine::Director::InputKind::TOUCH_DOWN, a.x, a.y, 1);
            game_.frame();
            harness::queueTouch(engine::Director::InputKind::TOUCH_MOVE, b.x, b.y, 1);
            game_.frame();
            harness::queueTouch(engine::Director::InputKind::TOUCH_UP, b.x, b.y, 1);
            game_.frame();
            return;
        }
        auto adjacent = [](int r1, int c1, int r2, int c2) { return std::abs(r1 - r2) + std::abs(c1 - c2) == 1; };
        if (selected == first) {
            bot::tapCell(screen, swap.row2, swap.column2);
        } else if (selected == second) {
            bot::tapCell(screen, swap.row1, swap.column1);
        } else if (selected && adjacent(selected->getRow(), selected->getColumn(), swap.row1, swap.column1)) {
            bot::tapCell(screen, swap.row2, swap.column2);
            bot::tapCell(screen, swap.row1, swap.column1);
        } else {
            bot::tapCell(screen, swap.row1, swap.column1);
            bot::tapCell(screen, swap.row2, swap.column2);
        }
    }

    harness::HeadlessSession& game_;
    SoakOptions options_;
    std::mt19937_64 random_;
    SoakReport report_;
    std::chrono::steady_clock::time_point wallStart_;
    double gameStart_ = 0.0;
    unsigned framesStart_ = 0;
    engine::Scene* lastScene_ = nullptr;
    size_t lastDepth_ = 0;
    Counts high_;   // the most live at the menu so far
    int world_ = 0, level_ = 0;
    bool skipNext_ = false;
    long long deals_ = 0;
};

}  // namespace robust
