/*
 * Builds two windows, one for paying for a building and one for trading Orbs for ether, and runs
 * the trade. Both windows are created once, parked above the screen and moved by slides. Opening
 * the exchange takes a snapshot of both balances; setSliderX turns the knob's position into an
 * offer and rewrites the labels, leaving the real balances alone. The balances change when
 * processExchangeCallback confirms the offer, so closing the window by cancel costs nothing.
 * popupMode tells the touch and button handlers which window is active.
 */
#include <algorithm>

#include "battle/BattleBoard.h"
#include "battle/BuildingPicture.h"
#include "campaign/ManagementScene.h"
#include "core/CastleObj.h"
#include "core/DataManager.h"
#include "core/UserData.h"
#include "engine/2d/Director.h"
#include "engine/2d/Label.h"
#include "engine/2d/Menu.h"
#include "engine/2d/MenuItem.h"
#include "engine/2d/Sprite.h"
#include "engine/actions/ActionInterval.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/TextUtils.h"
#include "shell/PanelChrome.h"

namespace {

constexpr const char* kClick = "sound/se_click1.wav";
constexpr const char* kEtherSound = "sound/se_ether.wav";
constexpr const char* kNotoFont = "fonts/NotoSansCJKjp-Medium.otf";
constexpr const char* kNumberFont = "fonts/Trebuchet MS Bold Italic.ttf";
// Key for getLocalStringData, as is kEtherName; neither is a number to display.
constexpr int kExchangeHelp = 10750;
constexpr int kEtherName = 10027;

using PanelChrome::frameButton;

// Adds a price text to a button and returns it, so that the caller can keep the pointer and change
// the text later. The bottom right corner is the anchor, 30 units in from the button's right edge,
// so a longer price grows to the left and stays on the button.
engine::Label* priceLabel(engine::MenuItem* button, bool shadow) {
    auto* label = engine::Label::createWithTTF("-0", kNumberFont, 20);
    label->setAnchorPoint({1, 0});
    label->setPosition(button->getContentSize().width - 30, 12);
    label->setTextColor(engine::Color4B(255, 227, 0, 255));
    label->enableOutline(engine::Color4B::BLACK, 1);
    if (shadow) label->enableShadow(engine::Color4B::BLACK, engine::Size(2, -2));
    button->addChild(label, 1);
    return label;
}

}  // namespace

// --- the windows, built once and parked ---------------------------------------------------------

void ManagementScene::buildBuildPopup() {
    float w = _visible.width, h = _visible.height;
    buildPopup = engine::Sprite::createWithSpriteFrameName("optionBG.png");
    // Parked 500 units above the top edge, out of sight. closeBuildPop puts the window back at
    // this same spot, so the two values must change together.
    buildPopup->setPosition(w / 2, h + 500);
    addChild(buildPopup, 30);
    engine::Size size = buildPopup->getContentSize();
    buildTitleNew = engine::Sprite::createWithSpriteFrameName("buildPop_title.png");
    buildTitleUpgrade = engine::Sprite::createWithSpriteFrameName("buildPop_upgrade.png");
    for (engine::Sprite* header : {buildTitleNew, buildTitleUpgrade}) {
        header->setPosition(size.width / 2, size.height / 2);
        buildPopup->addChild(header, 1);
    }
    buildDescriptionLabel = engine::Label::createWithTTF("", kNotoFont, 14, engine::Size(560, 80),
                                                         engine::TextHAlignment::CENTER, engine::TextVAlignment::TOP);
    buildDescriptionLabel->setAnchorPoint({0.5f, 1});
    buildDescriptionLabel->setPosition(size.width / 2, 204);
    buildDescriptionLabel->enableShadow(engine::Color4B::BLACK, engine::Size(2, -2));
    buildPopup->addChild(buildDescriptionLabel, 3);
    buildDaysLabel = engine::Label::createWithTTF("", kNotoFont, 16, engine::Size(560, 60),
                                                  engine::TextHAlignment::CENTER, engine::TextVAlignment::TOP);
    buildDaysLabel->setAnchorPoint({0.5f, 1});
    buildDaysLabel->setPosition(size.width / 2, 144);
    buildDaysLabel->setTextColor(engine::Color4B(255, 120, 0, 255));
    buildDaysLabel->enableShadow(engine::Color4B::BLACK, engine::Size(2, -2));
    buildPopup->addChild(buildDaysLabel, 3);

    auto* orbs = frameButton("btn_useOrbs", engine::menuCallback(this, &ManagementScene::buildByOrbsCallback));
    // Half the Orbs button's width spaces both buttons: with b = 80 the centres lie 90 units left
    // and right of the middle, leaving a gap of 20. This counts on the two buttons being equally
    // wide.
    float b = orbs->getContentSize().width / 2;
    orbs->setPosition(size.width / 2 - b - 10, 50);
    auto* funds = frameButton("btn_useFunds", engine::menuCallback(this, &ManagementScene::buildByFundsCallback));
    funds->setPosition(size.width / 2 + b + 10, 50);
    auto* close = frameButton("btn_close", engine::menuCallback(this, &ManagementScene::closeBuildCallback));
    close->setPosition(size.width - 50, size.height - 45);
    orbsPriceLabel = priceLabel(orbs, false);
    fundsPriceLabel = priceLabel(funds, true);
    auto* menu = engine::Menu::create(orbs, funds, close);
    menu->setPosition(0, 0);
    buildPopup->addChild(menu, 4);
}

void ManagementScene::buildExchangePopup() {
    float w = _visible.width, h = _visible.height;
    exchangePopup = engine::Sprite::createWithSpriteFrameName("optionBG.png");
    exchangePopup->setPosition(w / 2, h + 500);
    addChild(exchangePopup, 30);
    engine::Size size = exchangePopup->getContentSize();
    for (const char* frame : {"etherExePop1.png", "etherExePop2.png"}) {
        auto* part = engine::Sprite::createWithSpriteFrameName(frame);
        part->setPosition(size.width / 2, size.height / 2);
        exchangePopup->addChild(part, 1);
    }
    engine::Sprite* ether = BuildingPicture::create(BuildingEther, 0);
    // The picture is optional; without it the window still gets its labels, slider and buttons.
    if (ether) {
        ether->setAnchorPoint({0.5f, 0});
        ether->setPosition(size.width / 2, size.height / 2 + 12);
        exchangePopup->addChild(ether, 2);
        // The level on the bar is read here, when the window is built, and not in showExchangPop.
        addLabelBarImage(ether, 1, _userData->addEtherLevelByHero(castleNo()),
                         _dataManager->getLocalStringData(kEtherName));
    }
    exchangeRateLabel = engine::Label::createWithTTF("", kNotoFont, 12);
    exchangeRateLabel->setAnchorPoint({0.5f, 0});
    exchangeRateLabel->setPosition(size.width / 2, 214);
    exchangeRateLabel->enableShadow(engine::Color4B::BLACK, engine::Size(2, -2));
    exchangePopup->addChild(exchangeRateLabel, 3);
    auto number = [&](float x, float y, float fontSize, engine::Vec2 anchor) {
        auto* label = engine::Label::createWithTTF("0", kNumberFont, fontSize);
        label->setAnchorPoint(anchor);
        label->setPosition(x, y);
        exchangePopup->addChild(label, 3);
        return label;
    };
    // The two balances are anchored at their right edge, so that changing digits during a drag do
    // not shift the units column. The formula is centred instead.
    exchangeOrbsLabel = number(174, 182, 16, {1, 0});
    exchangeEtherLabel = number(568, 182, 16, {1, 0});
    exchangeFormulaLabel = number(size.width / 2, 184, 14, {0.5f, 0});
    sliderKnob = engine::Sprite::createWithSpriteFrameName("slide_circle.png");
    // The knob is a child of the window, so kSliderLeft, kSliderRight and kSliderY are window
    // coordinates and touches have to be converted before they are compared with it.
    sliderKnob->setPosition(kSliderLeft, kSliderY);
    exchangePopup->addChild(sliderKnob, 4);
    auto* help = engine::Label::createWithTTF(_dataManager->getLocalStringData(kExchangeHelp), kNotoFont, 16,
                                              engine::Size(560, 60), engine::TextHAlignment::CENTER);
    help->setTextColor(engine::Color4B(255, 120, 0, 255));
    help->setAnchorPoint({0.5f, 0});
    help->setPosition(size.width / 2, 82);
    exchangePopup->addChild(help, 3);

    auto* cancel = frameButton("btn_cancel", engine::menuCallback(this, &ManagementScene::closeExchangeCallback));
    float b = cancel->getContentSize().width / 2;
    cancel->setPosition(size.width / 2 - (b + 10), 50);
    auto* ok = frameButton("btn_ok", engine::menuCallback(this, &ManagementScene::processExchangeCallback));
    ok->setPosition(size.width / 2 + (b + 10), 50);
    auto* menu = engine::Menu::create(cancel, ok);
    menu->setPosition(0, 0);
    exchangePopup->addChild(menu, 4);
}

// --- the exchange ---------------------------------------------------------------------------------

void ManagementScene::showExchangPop(bool show) {
    // Closing leaves exchangeOrbs and exchangeEther as they are, because processExchangeCallback
    // closes the window first and reads the offer afterwards.
    if (!show) {
        slideOut(exchangePopup);
        if (castleBoard) {
            castleBoard->inputLocked = false;
            castleBoard->buildBtnEnable(true);
        }
        sliderGrabbed = false;
        popupMode = PopupNone;
        return;
    }
    payBusy = false;
    if (castleBoard) {
        // onTouchesBegan goes on passing touches to the board while this window is up, so the
        // board needs its own lock. The closing branch must undo both of these settings.
        castleBoard->inputLocked = true;
        castleBoard->buildBtnEnable(false);
    }
    slideIn(exchangePopup);
    // Drags are worked out from these opening balances. Taking the offer from a fixed start means
    // that moving the knob back and forth never accumulates.
    exchangeOrbsAtOpen = _userData->orbs;
    exchangeEtherAtOpen = currentCastle->ether;
    exchangeOrbs = exchangeEther = 0;
    exchangeOrbsLabel->setString(engine::TextUtils::format("%d", exchangeOrbsAtOpen));
    exchangeEtherLabel->setString(engine::TextUtils::format("%d", exchangeEtherAtOpen));
    exchangeFormulaLabel->setString(engine::TextUtils::format("%d x %.2f = %d", 0, exchangeRate, 0));
    sliderKnob->setPosition(kSliderLeft, kSliderY);
    popupMode = PopupExchange;
}

// Takes an x in the window's own coordinates and clamps it to the track, so a finger may run past
// either end. With 300 Orbs at opening, a rate of 1.5 and the knob halfway, the offer is 150 Orbs
// for 225 ether, and the labels show 150 Orbs left and the ether raised by 225.
void ManagementScene::setSliderX(float windowX) {
    float x = std::clamp(windowX, kSliderLeft, kSliderRight);
    sliderKnob->setPositionX(x);
    // The cast drops the fraction: 101 Orbs at the halfway point offer 50, not 50.5. The left end
    // gives 0.
    exchangeOrbs = static_cast<int>(static_cast<float>(exchangeOrbsAtOpen) * (x - kSliderLeft) /
                                    (kSliderRight - kSliderLeft));
    // Computed from the whole Orbs just found, not from the knob, so the formula on screen agrees
    // with itself: 3 Orbs at 1.5 give 4 ether.
    exchangeEther = static_cast<int>(static_cast<float>(exchangeOrbs) * exchangeRate);
    exchangeFormulaLabel->setString(engine::TextUtils::format("%d x %.2f = %d", exchangeOrbs, exchangeRate, exchangeEther));
    exchangeOrbsLabel->setString(engine::TextUtils::format("%d", exchangeOrbsAtOpen - exchangeOrbs));
    exchangeEtherLabel->setString(engine::TextUtils::format("%d", exchangeEtherAtOpen + exchangeEther));
}

void ManagementScene::processExchangeCallback(engine::Ref* /*sender*/) {
    // The mode check also stops a second tap on OK while the window is still sliding out, since
    // closing has already set PopupNone.
    if (isPaused() || popupMode != PopupExchange) return;
    engine::AudioEngine::playEffect(kEtherSound);
    showExchangPop(false);
    // By the difference: a purchase credited while the window was open stays,
    // and no more Orbs go than are held now.
    int spent = std::clamp(exchangeOrbs, 0, std::max(0, _userData->orbs));
    // An offer still fully covered pays exactly the ether that was displayed. If 150 Orbs were
    // offered but 100 are held now, 100 are spent and the gain is worked out again, 150 at a rate
    // of 1.5.
    int gained = spent == exchangeOrbs ? exchangeEther : static_cast<int>(static_cast<float>(spent) * exchangeRate);
    _userData->orbs -= spent;
    currentCastle->ether += gained;
    // Clears the offer once it is paid, so that it cannot be counted again.
    exchangeOrbs = exchangeEther = 0;
}

// Cancelling needs no refund, because dragging changed labels and the pending offer but neither
// balance. The next opening resets those.
void ManagementScene::closeExchangeCallback(engine::Ref* /*sender*/) {
    if (isPaused()) return;
    engine::AudioEngine::playEffect(kClick);
    showExchangPop(false);
}
