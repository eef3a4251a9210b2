#include "MainMenuLayer.h"

#include <functional>

#include "AudioTools.h"
#include "FileHelper.h"
#include "HostBridge.h"
#include "PlayFeel.h"
#include "ScreenRouter.h"

using namespace engine;

namespace {

// Holds 1 for music on and 0 for off; both readers pass 1 as the default, so music plays until it
// is switched off.
const char* const kMusicKey = "KEY_MUSIC";
const char* const kBackMusic = "music/bg_music.mp3";

// Layout, as fractions of the screen's column. The background keeps its ground at the
// bottom: the row of three sits on it, below the lollipops, and the two switches beside
// the play button, above them.
constexpr float kLogoY = 0.8f;
constexpr float kButtonRowY = 0.13f;
constexpr float kSideButtonX = 0.292f;   // left and right of the centre
constexpr float kSwitchX = 0.25f;        // left and right of the centre
constexpr float kSwitchY = 0.45f;        // a little below the play button: it stays first in reading order

// The play button's wobble grid.
const Size kWaveGrid(30.f, 10.f);

void playClick() { AudioTools::getInstance()->playerEffectMusic("music/click.mp3", 0); }

// The name lets tests and tools find the button; touches still go to where it is drawn.
Button* makeButton(const char* name, const char* image, const Widget::TouchCallback& callback) {
    Button* button = Button::create(image);
    if (!button) {
        log("MainMenuLayer: button image %s is missing", image);
        return nullptr;
    }
    button->setName(name);
    button->setTouchEnabled(true);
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

bool MainMenuLayer::init() {
    if (!Layer::init()) return false;
    setName("MainMenuLayer");
    log("MainMenuLayer init");
    using namespace std::placeholders;

    // Its ground and lollipops at the bottom of the picture stay at the bottom of the screen.
    addBackground("main/bg.jpg");
    setBackgroundAnchor(Vec2(0.5f, 0.f));
    if (Sprite* picture = Sprite::create("main/logo.png")) {
        logo = picture;
        addChild(logo, 1);
    }

    play = addWavingButton("play", "main/play.png", kWaveGrid, std::bind(&MainMenuLayer::menuPlayCallback, this, _1, _2));

    if ((rate = makeButton("rate", "main/rate.png", std::bind(&MainMenuLayer::menuRateCallback, this, _1, _2))))
        addChild(rate);
    if ((more = makeButton("more", "main/more.png", std::bind(&MainMenuLayer::menuMoreCallback, this, _1, _2))))
        addChild(more);
    if ((rank = makeButton("rank", "main/rank.png", std::bind(&MainMenuLayer::menuRankCallback, this, _1, _2))))
        addChild(rank);

    musicOnButton = makeButton("music_on", "main/music1.png", std::bind(&MainMenuLayer::menuMusicCallback, this, _1, _2));
    musicOffButton = makeButton("music_off", "main/music2.png", std::bind(&MainMenuLayer::menuMusicCallback, this, _1, _2));
    if (musicOnButton) addChild(musicOnButton);
    if (musicOffButton) addChild(musicOffButton);

    const bool musicOn = FileHelper::getIntDataFromSD(kMusicKey, 1) != 0;
    if (musicOn) AudioTools::getInstance()->playBackMusic(kBackMusic);
    showMusicSwitch(musicOn);

    // The motion switch mirrors the music switch: full movement, or reduced (no shake,
    // short pop-ups, no flying pieces).
    motionFullButton = makeButton("motion_full", "main/motion1.png", std::bind(&MainMenuLayer::menuMotionCallback, this, _1, _2));
    motionReducedButton =
        makeButton("motion_reduced", "main/motion2.png", std::bind(&MainMenuLayer::menuMotionCallback, this, _1, _2));
    if (motionFullButton) addChild(motionFullButton);
    if (motionReducedButton) addChild(motionReducedButton);
    showMotionSwitch(!feel::reduceMotion());

    relayout();
    sendToHost("showAdmobAds");
    onPageStart();
    return true;
}

void MainMenuLayer::layoutScreen(const ScreenArea& area) {
    const float scale = area.scale;
    place(logo, area.at(0.5f, kLogoY), scale);
    if (play) {
        play->setPosition(area.at(0.5f, 0.5f));
        if (Node* button = play->getChildByName("play")) button->setScale(scale);
    }
    place(rate, area.at(0.5f - kSideButtonX, kButtonRowY), scale);
    place(more, area.at(0.5f, kButtonRowY), scale);
    place(rank, area.at(0.5f + kSideButtonX, kButtonRowY), scale);
    const Vec2 musicPlace = area.at(0.5f + kSwitchX, kSwitchY);
    const Vec2 motionPlace = area.at(0.5f - kSwitchX, kSwitchY);
    place(musicOnButton, musicPlace, scale);
    place(musicOffButton, musicPlace, scale);
    place(motionFullButton, motionPlace, scale);
    place(motionReducedButton, motionPlace, scale);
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

void MainMenuLayer::menuPlayCallback(Ref* sender, Widget::TouchEventType type) {
    if (type == Widget::TouchEventType::BEGAN) playClick();
    if (type != Widget::TouchEventType::ENDED || !claimLeaving()) return;
    onPageEnd();
    router::goToWorlds();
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
    const bool reduce = !feel::reduceMotion();
    feel::setReduceMotion(reduce);
    showMotionSwitch(!reduce);
    showMotionCaption(reduce);
}

void MainMenuLayer::showMotionCaption(bool reduced) {
    // The switch is an icon: a caption under it says what it has just set.
    const char* words = reduced ? "Motion: reduced" : "Motion: full";
    Button* button = reduced ? motionReducedButton : motionFullButton;
    if (!button) return;
    if (motionCaption) motionCaption->removeFromParentAndCleanup(true);
    motionCaption = Label::createWithBMFont("gameresult/tip.fnt", words);
    if (!motionCaption) return;
    motionCaption->setName("motion_caption");
    // under the button, where nothing else stands
    const float below = button->getContentSize().height * button->getScale() * 0.78f;
    motionCaption->setPosition(button->getPositionX(), button->getPositionY() - below);
    motionCaption->setScale(button->getScale());
    addChild(motionCaption, 5);
    motionCaption->runAction(Sequence::create(DelayTime::create(1.6f), FadeTo::create(0.4f, 0),
                                              CallFuncN::create([this](Node* node) {
                                                  if (node == motionCaption) motionCaption = nullptr;
                                                  node->removeFromParentAndCleanup(true);
                                              })));
}

void MainMenuLayer::onBackKey() {
    playClick();
    sendToHost("showOblimoAds", {{"adsType", "2"}});
}

void MainMenuLayer::onPageStart() { sendToHost("onPageStart", {{"page", "MainPage"}}); }

// Sent from Play alone, just before the fade, so it pairs with the page start sent at the end of
// init.
void MainMenuLayer::onPageEnd() { sendToHost("onPageEnd", {{"page", "MainPage"}}); }
