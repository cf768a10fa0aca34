/*
 * Opens and closes the heroes panel, runs the cool-down between two heroes and plays the card show
 * when a hero is used. showHeroCardActiveAbility() starts the cool-down and fires the ability on
 * the board when its animation ends. heroBtnCoolTimeCheck() then counts heroCooldown down, one per
 * call, until heroReady lets showHeroesCallback() open the list again. openPanelId is shared with
 * the touch handlers and tells them where touches go.
 */
#include "battle/BattleBoard.h"
#include "battle/BattleScene.h"
#include "battle/HeroEntryList.h"
#include "core/DataManager.h"
#include "core/HeroCard.h"
#include "engine/2d/Label.h"
#include "engine/2d/MenuItem.h"
#include "engine/2d/ParticleSystem.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/audio/AudioEngine.h"
#include "shell/OptionLayer.h"
#include "shell/PanelChrome.h"
#include "shell/PopupLayer.h"

namespace {
constexpr const char* kNotoFont = "fonts/NotoSansCJKjp-Medium.otf";
const engine::Color3B kCoolingTint{150, 150, 150};
}  // namespace

void BattleScene::showHeroesCallback(engine::Ref*) {
    if (battleState != BattleRunning || openPanelId > 5 || !heroReady || isPaused() || !heroEntryList)
        return;
    PanelChrome::playClick();
    const float w = visibleSize.width, h = visibleSize.height;
    // A closing fade may still be running, and its last step would move the cover off the screen
    // again.
    blackCover->stopAllActions();
    blackCover->setPosition(0, h / 2);
    blackCover->runAction(engine::FadeTo::create(0.4f, 180));
    closeButton->stopAllActions();
    closeButton->runAction(engine::MoveTo::create(0.2f, {w / 2 - 40, h / 2 + 264}));
    allClosePopupMenu(PanelNone);
    heroEntryList->showCardList(true);
    // Set after allClosePopupMenu(), which has just stored PanelNone. Touches reach the card list
    // only while this id is PanelHeroList.
    openPanelId = PanelHeroList;
}

// Reached from the close button, the back key and showNotEnoughEtherPop(). While the fight is
// paused it leaves the panel as it is.
void BattleScene::closeHeroesCallback() {
    if (isPaused()) return;
    PanelChrome::playClick();
    const float w = visibleSize.width, h = visibleSize.height;
    blackCover->stopAllActions();
    engine::RefPtr<engine::MenuItemSprite> cover(blackCover);
    // The cover fades where it stands and is parked 1000 above the top only afterwards; moving it
    // at once would cut the fade short.
    blackCover->runAction(engine::Sequence::create(engine::FadeTo::create(0.4f, 0), engine::CallFunc::create([cover, h] {
                                                       cover->setPosition(0, h + 1000);
                                                   })));
    closeButton->stopAllActions();
    // Mirrors the opening move: at a width of 960 the button goes from x 440 back to 520.
    closeButton->runAction(engine::MoveTo::create(0.2f, {w / 2 + 40, h / 2 + 264}));
    if (heroEntryList) heroEntryList->showCardList(false);
    openPanelId = PanelNone;
    // With no cards left the button is retired: disabled, moved past the right edge, and marked in
    // heroesAvailable so that showEntryCallback() does not bring it back with the strip.
    if (heroEntryList && heroEntryList->cardCount == 0) {
        heroesButton->setEnabled(false);
        heroesButton->stopAllActions();
        heroesButton->setPosition(w / 2 + 300, h + 170);
        heroesAvailable = false;
    }
}

// Call once per tick. The call that lowers the count from 1 to 0 still leaves heroReady false, so
// a count of 300 frees the button on call 301.
void BattleScene::heroBtnCoolTimeCheck() {
    if (heroCooldown < 1) {
        heroReady = true;
        if (heroesButton) heroesButton->setColor(engine::Color3B::WHITE);
    } else {
        heroReady = false;
        --heroCooldown;
        if (heroesButton) heroesButton->setColor(kCoolingTint);
    }
    // The gauge fills from the left as the count falls: at width 80 with 75 of 300 ticks left it
    // shows 80 - 20 = 60. The test on the maximum avoids a division by zero.
    if (cooldownGauge && heroCooldownMax > 0) {
        const float w = static_cast<float>(cooldownGaugeWidth);
        cooldownGauge->setTextureRect(engine::Rect(
            0, 0, w - w * static_cast<float>(heroCooldown) / static_cast<float>(heroCooldownMax),
            static_cast<float>(cooldownGaugeHeight)));
    }
}

// Plays the card show for one hero and triggers the ability as its last step. The cool-down starts
// at once, before the animation.
void BattleScene::showHeroCardActiveAbility(int heroId) {
    heroCooldown = heroCooldownMax;
    // No second hero until the cool-down has run, whatever the strip's tick.
    heroReady = false;
    openPanelId = PanelHeroAbility;
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/battleUI.plist");
    const engine::Vec2 centre(visibleSize.width / 2, visibleSize.height / 2);

    HeroCard* card = HeroCard::create(heroId, false);
    if (!card) return;
    card->setPosition(centre);
    addChild(card, 200);
    const int ability = card->activeSkillIndex;
    engine::RefPtr<BattleScene> self(this);
    engine::RefPtr<HeroCard> held(card);
    // Fires from an action on the card or its picture, so held keeps the card alive while it is
    // taken out of the scene. The skill index is copied beforehand.
    auto fire = engine::CallFunc::create([self, held, ability] {
        held->removeFromParent();
        // The ability acts only on a fight that still runs.
        if (self->battleState == BattleRunning && self->battleBoard) self->battleBoard->heroBattleAbilityProcess(ability);
    });
    engine::Sprite* picture = card->cardSprite;
    if (picture) {
        picture->setOpacity(0);
        picture->setScale(0.1f);
        // Narrows the picture to nothing, waits and widens it again, 0.4 seconds a turn. The card
        // back fills the gap.
        auto turn = engine::Sequence::create(engine::ScaleTo::create(0.1f, 0, 1), engine::DelayTime::create(0.2f),
                                             engine::ScaleTo::create(0.1f, 1, 1));
        engine::RefPtr<engine::Sprite> pictureHeld(picture);
        const std::string name = HeroCard::getAbilityInfo(ability).name + "!!";
        auto bubble = engine::CallFunc::create([pictureHeld, name] {
            auto* box = engine::Sprite::createWithSpriteFrameName("dialogBox_small.png");
            box->setPosition(-50, 100);
            box->setAnchorPoint({0.8f, 0});
            box->setScale(0.1f);
            auto* text = engine::Label::createWithTTF(name, kNotoFont, 24, engine::Size(180, 100),
                                                      engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
            text->setTextColor(engine::Color4B{75, 58, 6, 255});
            text->setPosition(116, 104);
            box->addChild(text);
            pictureHeld->addChild(box, 10);
            // The bubble lasts 0.18 + 0.02 + 1.5 + 0.2 = 1.9 seconds and is gone before the
            // picture's two-second wait ends.
            box->runAction(engine::Sequence::create(engine::ScaleTo::create(0.18f, 1.1f), engine::ScaleTo::create(0.02f, 1.0f),
                                                    engine::DelayTime::create(1.5f), engine::ScaleTo::create(0.2f, 0.0f)));
        });
        // Adds up to 0.2 + 4 x 0.4 + 2.0 + 0.2 = 4.0 seconds before the ability fires, the same
        // wait as for a card without a picture.
        picture->runAction(engine::Sequence::create(
            engine::Spawn::create(engine::FadeIn::create(0.2f), engine::ScaleTo::create(0.2f, 1.0f)),
            engine::Repeat::create(turn, 4), bubble, engine::DelayTime::create(2.0f),
            engine::Spawn::create(engine::FadeOut::create(0.2f), engine::ScaleTo::create(0.2f, 2.0f)), fire));
    } else {
        card->runAction(engine::Sequence::create(engine::DelayTime::create(4.0f), fire));
    }

    auto* back = engine::Sprite::create("card/card_bg.png");
    back->setPosition(centre);
    back->setScaleX(0);
    addChild(back, 201);
    // Also 0.4 seconds a round and started after the picture's 0.2 second fade-in, so the back
    // widens and narrows exactly while the picture has no width.
    auto flip = engine::Sequence::create(engine::DelayTime::create(0.1f), engine::ScaleTo::create(0.1f, 1, 1),
                                         engine::ScaleTo::create(0.1f, 0, 1), engine::DelayTime::create(0.1f));
    back->runAction(engine::Sequence::create(engine::DelayTime::create(0.2f), engine::Repeat::create(flip, 4),
                                             engine::RemoveSelf::create()));

    engine::AudioEngine::playEffect("sound/se_flame.wav");
    if (auto* particle = engine::ParticleSystemQuad::create("particle/summonParticle.plist")) {
        particle->setPosition(centre);
        addChild(particle, 100);
        // Emission stops after three seconds, and the particles still in flight get
        // battleSpeedFactor seconds more before the node is removed.
        engine::RefPtr<engine::ParticleSystem> p(particle);
        particle->runAction(engine::Sequence::create(engine::DelayTime::create(3.0f),
                                                     engine::CallFunc::create([p] { p->stopSystem(); }),
                                                     engine::DelayTime::create(dataManager->battleSpeedFactor),
                                                     engine::RemoveSelf::create()));
    }
}

// The panel closes even when no popup could be made.
void BattleScene::showNotEnoughEtherPop() {
    if (auto* pop = PopupLayer::showPopLayer(dataManager->getLocalStringData(10038), 1.0f, engine::Color3B{255, 120, 0})) {
        pop->setPosition(visibleSize.width / 2, visibleSize.height / 2);
        addChild(pop, 1000);
    }
    closeHeroesCallback();
}
