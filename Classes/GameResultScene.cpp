/*
 * Puts one LevelPage on screen: the factories choose the page, the layer owns it, and init has it
 * build its content before the layout is asked for. From then on the layer passes layout, star and
 * button queries on to that page. Leaving runs in two steps: beginLeaving claims the exit and
 * reports the page end, and only when it returns true may a fade be asked for.
 */
#include "GameResultScene.h"

#include "AudioTools.h"
#include "HostBridge.h"
#include "LevelPages.h"
#include "ScreenRouter.h"

using namespace engine;

namespace {

void playClick() { AudioTools::getInstance()->playerEffectMusic("music/click.mp3", 0); }

// When the layer cannot be made, the caller still gets a scene, but an empty one, not nullptr.
Scene* sceneOf(std::unique_ptr<LevelPage> page) {
    Scene* scene = Scene::create();
    if (GameResultScene* layer = GameResultScene::create(std::move(page))) scene->addChild(layer);
    return scene;
}

}  // namespace

Scene* GameResultScene::createGoalsScene(int world, int level) {
    return sceneOf(std::unique_ptr<LevelPage>(new GoalsPage(world, level)));
}

Scene* GameResultScene::createScene(bool win, int world, int level, int score, int movesLeft, WinRecord record,
                                    const std::vector<int>& goalsLeft) {
    if (win) return sceneOf(std::unique_ptr<LevelPage>(new WinPage(world, level, score, movesLeft, record)));
    return sceneOf(std::unique_ptr<LevelPage>(new FailPage(world, level, goalsLeft)));
}

GameResultScene* GameResultScene::create(std::unique_ptr<LevelPage> page) {
    GameResultScene* layer = new GameResultScene(std::move(page));
    // A layer whose init fails is deleted here, and the page goes with it, because the constructor
    // has already taken it over.
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

GameResultScene::GameResultScene(std::unique_ptr<LevelPage> shown) : page(std::move(shown)) {
    // Read through the member, since the parameter `shown` is empty once it has been moved from.
    world = page->getWorld();
    level = page->getLevel();
}

GameResultScene::~GameResultScene() = default;

bool GameResultScene::init() {
    if (!Layer::init()) return false;
    setName("GameResultScene");
    // A run that draws nothing (the bot's games) gets no pictures.
    if (!Director::getInstance()->arePicturesSkipped()) addBackground("game/bg.jpg");
    page->build(*this);
    relayout();
    // After a level, the host may show its full-screen ad.
    if (page->kind() != kGoalsPage) sendToHost("showInterstitialsAds");
    return true;
}

int GameResultScene::getPageKind() const { return page->kind(); }

int GameResultScene::getStars() const { return page->stars(); }

Button* GameResultScene::getNextButton() const { return page->nextButton(); }

void GameResultScene::layoutScreen(const ScreenArea& area) { page->layout(area); }

void GameResultScene::onBackKey() {
    // The rate dialog is closed first; the page stays.
    if (Node* dialog = getChildByName("MaskScene")) {
        playClick();
        dialog->removeFromParentAndCleanup(true);
        return;
    }
    // A back press after another way out was taken stops here, with no second click or fade.
    if (!beginLeaving()) return;
    leaveToLevelList();
}

bool GameResultScene::beginLeaving() {
    // A second release while the fade is asked for must not send a second page end.
    if (!claimLeaving()) return false;
    onPageEnd();
    playClick();
    return true;
}

void GameResultScene::leaveToLevelList() { router::goToListOf(router::levelAt(world, level), kLongFadeTime); }

void GameResultScene::onPageStart() { sendToHost("onPageStart", {{"page", page->pageName()}}); }

void GameResultScene::onPageEnd() { sendToHost("onPageEnd", {{"page", page->pageName()}}); }
