/*
 * Builds the title screen and turns its touches into a scene change, a saved setting or a message
 * to the host. Everything is laid out once in init, as fractions of the window, and a missing
 * picture leaves a gap instead of stopping the screen. Music and motion each use two buttons on
 * the same spot, of which one is shown at a time; the setting itself is kept outside the layer and
 * read again at each tap. Play is the one button that leaves the screen, and a flag makes that
 * happen once.
 */
#include "MainMenuLayer.h"

#include <functional>

#include "AudioTools.h"
#include "FileHelper.h"
#include "GameScale.h"
#include "HostBridge.h"
#include "PlayFeel.h"
#include "SceneFade.h"
#include "SelectWorldScene.h"

using namespace engine;

namespace {

// Holds 1 for music on and 0 for off; both readers pass 1 as the default, so music plays until it
// is switched off.
const char* const kMusicKey = "KEY_MUSIC";
const char* const kBackMusic = "music/bg_music.mp3";

// Layout, as fractions of the window.
constexpr float kLogoY = 0.8f;
constexpr float kButtonRowY = 0.184f;
// Measured from the centre, so the outer buttons stand at 0.5 - 0.292 = 0.208 and 0.792 of the
// window's width.
constexpr float kSideButtonX = 0.292f;   // left and right of the centre
constexpr float kMusicX = 0.322f;        // right of the centre
constexpr float kMusicY = 0.345f;

// The play button's wobble: one liquid wave cycle.
constexpr float kWaveSeconds = 6.f;
const Size kWaveGrid(30.f, 10.f);
constexpr unsigned kWaves = 3;
constexpr float kWaveAmplitude = 5.f;    // design units

void playClick() { AudioTools::getInstance()->playerEffectMusic("music/click.mp3", 0); }

// The name lets tests and tools find the button; touches still go to where it is drawn.
Button* makeButton(const char* name, const char* image, const Vec2& position, const Widget::TouchCallback& callback) {
    // Returns null for a missing image, so callers test the result before adding it. The button
    // has no parent until then.
    Button* button = Button::create(image);
    if (!button) {
        log("MainMenuLayer: button image %s is missing", image);
        return nullptr;
    }
    button->setName(name);
    button->setTouchEnabled(true);
    button->setScale(getScaleWH());
    button->setPosition(position);
    button->addTouchEventListener(callback);
    return button;
}

}  // namespace

Scene* MainMenuLayer::createScene() {
    Scene* scene = Scene::create();
    if (MainMenuLayer* layer = MainMenuLayer::create()) scene->addChild(layer);
    return scene;
}

// Autorelease is reached only after init succeeds; a layer whose init fails is deleted here, and
// createScene then returns a scene without a menu.
MainMenuLayer* MainMenuLayer::create() {
    MainMenuLayer* layer = new MainMenuLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

// The key listener is registered here, before init, so the destructor always has one to remove,
// even for a layer that create deletes after a failed init.
MainMenuLayer::MainMenuLayer() {
    keyListener = EventListenerKeyboard::create();
    keyListener->onKeyReleased = [this](KeyCode code, Event* event) { onKeyReleased(code, event); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(keyListener.get(), this);
}

// The listener's lambda holds a plain this, so it has to leave the dispatcher before the layer is
// gone.
MainMenuLayer::~MainMenuLayer() { getEventDispatcher()->removeEventListener(keyListener.get()); }

bool MainMenuLayer::init() {
    if (!Layer::init()) return false;
    setName("MainMenuLayer");
    log("MainMenuLayer init");

    const Size win = Director::getInstance()->getWinSize();
    const float scale = getScaleWH();
    using namespace std::placeholders;

    if (Sprite* background = Sprite::create("main/bg.jpg")) {
        background->setPosition(win.width / 2, win.height / 2);
        addChild(background);
    }
    if (Sprite* logo = Sprite::create("main/logo.png")) {
        logo->setPosition(win.width / 2, kLogoY * win.height);
        logo->setScale(scale);
        addChild(logo, 1);
    }

    // The button sits at the grid's origin and the grid at the window's centre, so the wave bends
    // the button alone and not the rest of the menu.
    if (Button* play = makeButton("play", "main/play.png", Vec2::ZERO,
                                  std::bind(&MainMenuLayer::menuPlayCallback, this, _1, _2))) {
        NodeGrid* grid = NodeGrid::create();
        grid->addChild(play);
        grid->runAction(RepeatForever::create(Liquid::create(kWaveSeconds, kWaveGrid, kWaves, kWaveAmplitude)));
        grid->setPosition(win.width / 2, win.height / 2);
        addChild(grid);
    }

    const float rowY = kButtonRowY * win.height;
    if (Button* rate = makeButton("rate", "main/rate.png", Vec2(win.width / 2 - kSideButtonX * win.width, rowY),
                                  std::bind(&MainMenuLayer::menuRateCallback, this, _1, _2)))
        addChild(rate);
    if (Button* more = makeButton("more", "main/more.png", Vec2(win.width / 2, rowY),
                                  std::bind(&MainMenuLayer::menuMoreCallback, this, _1, _2)))
        addChild(more);
    if (Button* rank = makeButton("rank", "main/rank.png", Vec2(win.width / 2 + kSideButtonX * win.width, rowY),
                                  std::bind(&MainMenuLayer::menuRankCallback, this, _1, _2)))
        addChild(rank);

    const Vec2 musicPlace(win.width / 2 + kMusicX * win.width, kMusicY * win.height);
    // Both halves share one place and one callback. The callback goes by the saved value, so it
    // need not know which half was touched.
    musicOnButton = makeButton("music_on", "main/music1.png", musicPlace,
                               std::bind(&MainMenuLayer::menuMusicCallback, this, _1, _2));
    musicOffButton = makeButton("music_off", "main/music2.png", musicPlace,
                                std::bind(&MainMenuLayer::menuMusicCallback, this, _1, _2));
    if (musicOnButton) addChild(musicOnButton);
    if (musicOffButton) addChild(musicOffButton);

    // The saved setting decides both whether music starts and which half is shown, so the two
    // agree from the first frame.
    const bool musicOn = FileHelper::getIntDataFromSD(kMusicKey, 1) != 0;
    if (musicOn) AudioTools::getInstance()->playBackMusic(kBackMusic);
    showMusicSwitch(musicOn);

    // The motion switch mirrors the music switch: full movement, or reduced (no shake,
    // short pop-ups, no flying pieces).
    const Vec2 motionPlace(win.width / 2 - kMusicX * win.width, kMusicY * win.height);
    motionFullButton = makeButton("motion_full", "main/motion1.png", motionPlace,
                                  std::bind(&MainMenuLayer::menuMotionCallback, this, _1, _2));
    motionReducedButton = makeButton("motion_reduced", "main/motion2.png", motionPlace,
                                     std::bind(&MainMenuLayer::menuMotionCallback, this, _1, _2));
    if (motionFullButton) addChild(motionFullButton);
    if (motionReducedButton) addChild(motionReducedButton);
    // The argument means full motion, the opposite of what reduceMotion answers, hence the
    // negation.
    showMotionSwitch(!feel::reduceMotion());

    sendToHost("showAdmobAds");
    onPageStart();
    return true;
}

void MainMenuLayer::showMusicSwitch(bool on) {
    // Only the visible half of the switch takes touches, so a tap always toggles what it shows.
    if (musicOnButton) {
        musicOnButton->setVisible(on);
        musicOnButton->setTouchEnabled(on);
    }
    if (musicOffButton) {
        musicOffButton->setVisible(!on);
        musicOffButton->setTouchEnabled(!on);
    }
}

// The click sounds on touch down, but the action waits for the release, so a touch that ends in
// any other way changes nothing.
void MainMenuLayer::menuPlayCallback(Ref* sender, Widget::TouchEventType type) {
    if (type == Widget::TouchEventType::BEGAN) playClick();
    if (type != Widget::TouchEventType::ENDED || leaving) return;
    // Set before the fade starts: the menu may still receive touches while it fades, and a second
    // release would otherwise report another page end and build another scene.
    leaving = true;
    onPageEnd();
    fadeToScene(SelectWorldScene::createScene());
}

// Rate, more and rank leave the menu in place, so they have no guard like Play's and send one
// message for each completed tap.
void MainMenuLayer::menuRateCallback(Ref* sender, Widget::TouchEventType type) {
    if (type == Widget::TouchEventType::BEGAN) playClick();
    if (type == Widget::TouchEventType::ENDED) sendToHost("rate");
}

void MainMenuLayer::menuMoreCallback(Ref* sender, Widget::TouchEventType type) {
    if (type == Widget::TouchEventType::BEGAN) playClick();
    if (type == Widget::TouchEventType::ENDED) sendToHost("more");
}

void MainMenuLayer::menuRankCallback(Ref* sender, Widget::TouchEventType type) {
    if (type == Widget::TouchEventType::BEGAN) playClick();
    if (type == Widget::TouchEventType::ENDED) sendToHost("showRank");
}

void MainMenuLayer::menuMusicCallback(Ref* sender, Widget::TouchEventType type) {
    if (type == Widget::TouchEventType::BEGAN) playClick();
    if (type != Widget::TouchEventType::ENDED) return;
    // Reads the saved value afresh, then writes its opposite, updates the switch and starts or
    // stops the music. A value other than 0 counts as on, as it does in init.
    if (FileHelper::getIntDataFromSD(kMusicKey, 1) == 0) {
        FileHelper::saveDataToSD(kMusicKey, 1);
        showMusicSwitch(true);
        AudioTools::getInstance()->playBackMusic(kBackMusic);
    } else {
        FileHelper::saveDataToSD(kMusicKey, 0);
        showMusicSwitch(false);
        AudioTools::getInstance()->stopBackMusic();
    }
}

void MainMenuLayer::showMotionSwitch(bool full) {
    // Either pointer is null when its picture was missing; the other half is still switched. The
    // hidden half must refuse touches because it lies exactly on the visible one.
    if (motionFullButton) {
        motionFullButton->setVisible(full);
        motionFullButton->setTouchEnabled(full);
    }
    if (motionReducedButton) {
        motionReducedButton->setVisible(!full);
        motionReducedButton->setTouchEnabled(!full);
    }
}

void MainMenuLayer::menuMotionCallback(Ref* sender, Widget::TouchEventType type) {
    if (type == Widget::TouchEventType::BEGAN) playClick();
    if (type != Widget::TouchEventType::ENDED) return;
    // From full motion, reduceMotion is false, so reduce becomes true, the setting is stored and
    // showMotionSwitch(false) brings up the reduced half.
    const bool reduce = !feel::reduceMotion();
    feel::setReduceMotion(reduce);
    showMotionSwitch(!reduce);
}

void MainMenuLayer::onKeyReleased(KeyCode code, Event* event) {
    if (code != KeyCode::KEY_BACK) return;
    // The menu stays; every release asks the host again.
    playClick();
    sendToHost("showOblimoAds", {{"adsType", "2"}});
}

void MainMenuLayer::onPageStart() { sendToHost("onPageStart", {{"page", "MainPage"}}); }

// Sent from Play alone, just before the fade, so it pairs with the page start sent at the end of
// init.
void MainMenuLayer::onPageEnd() { sendToHost("onPageEnd", {{"page", "MainPage"}}); }
