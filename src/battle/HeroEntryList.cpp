/*
 * Fills a sliding layer with hero cards, scrolls it by touch and turns a tap into a paid ability.
 * init builds the cards, showCardList slides the layer in or out, and the three touch methods
 * share touchStart, touchMoved and listHidden to tell a drag from a tap. Lifting the finger sets
 * touchState to 2, which lets the scheduled moveScreenUpdate glide the list until it rests. Taps
 * need the host, so setHost must come before them.
 */
#include "battle/HeroEntryList.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "battle/BattleBoard.h"
#include "battle/BattleStripHost.h"
#include "battle/HeroAbilityTable.h"
#include "core/DataManager.h"
#include "core/HeroCard.h"
#include "core/StripScroll.h"
#include "core/UserData.h"
#include "engine/2d/Director.h"
#include "engine/2d/Label.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/actions/ActionInterval.h"
#include "engine/audio/AudioEngine.h"

namespace {
constexpr const char* kNotoFont = "fonts/NotoSansCJKjp-Medium.otf";
constexpr const char* kNumberFont = "fonts/Trebuchet MS Bold Italic.ttf";
const engine::Color3B kUnusable{80, 80, 80};
}  // namespace

HeroEntryList* HeroEntryList::create() {
    auto* layer = new HeroEntryList();
    if (!layer->init()) {
        // Not yet autoreleased at this point, a layer whose init failed has to be deleted by hand.
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

HeroEntryList::HeroEntryList() = default;
HeroEntryList::~HeroEntryList() = default;

bool HeroEntryList::init() {
    if (!engine::Layer::init()) return false;
    dataManager = DataManager::getInstance();
    userData = UserData::getInstance();
    auto* director = engine::Director::getInstance();
    visibleSize = director->getVisibleSize();
    const engine::Vec2 origin = director->getVisibleOrigin();
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/pubScene.plist");
    cards.clear();

    // The player's own castle is the defender's in a defence and the attacker's otherwise.
    const int castle = dataManager->battleSide == SidePlayerDefends ? dataManager->defenderCastleIndex
                                                                     : dataManager->attackerCastleIndex;
    const std::vector<int> heroes = userData->getHeroListInCastle(castle + 1);
    cardCount = static_cast<int>(heroes.size());
    int n = 0;
    for (int heroId : heroes) {
        HeroCard* card = HeroCard::create(heroId, false);
        if (!card) continue;
        card->setPosition(origin.x + static_cast<float>(n) * kCardSpacing + 320, visibleSize.height / 2);
        addChild(card, 10);
        cards.pushBack(card);
        // Counts only cards that were made, so a hero without one leaves no gap: the cards stand
        // at 320, 630, 940 and so on from the origin.
        ++n;
        // A card without a picture stays in the list but gets no ability box, since the box is a
        // child of that picture.
        if (!card->cardSprite) continue;
        auto* box = engine::Sprite::createWithSpriteFrameName("heroAbilityBox.png");
        const engine::Size picture = card->cardSprite->getContentSize();
        box->setPosition(picture.width / 2, picture.height / 2);
        card->cardSprite->addChild(box, 2);
        const float w = box->getContentSize().width;
        const AbilityExplain ability = HeroCard::getAbilityInfo(card->activeSkillIndex);

        auto* name = engine::Label::createWithTTF(ability.name, kNotoFont, 16);
        name->setTextColor(engine::Color4B{133, 225, 255, 255});
        name->enableShadow(engine::Color4B::BLACK, engine::Size(2, -2));
        name->setPosition(w / 2, 222);
        box->addChild(name);
        auto* cost = engine::Label::createWithTTF("-" + std::to_string(ability.etherCost), kNumberFont, 14);
        cost->setTextColor(engine::Color4B{153, 153, 153, 255});
        cost->setAnchorPoint({1, 0});
        cost->setPosition(w - 36, 192);
        box->addChild(cost);
        auto* explain = engine::Label::createWithTTF(ability.explain, kNotoFont, 12, engine::Size(240, 100));
        explain->setTextColor(engine::Color4B{220, 220, 220, 255});
        explain->setAnchorPoint({0.5f, 1});
        explain->setPosition(w / 2, 190);
        box->addChild(explain);
        // The card is greyed but still listed; touchEndCheck makes the same test and ignores its
        // tap.
        if (!HeroAbilityTable::usableInBattle(card->activeSkillIndex, dataManager->battleSide))
            card->cardSprite->setColor(kUnusable);
    }
    // Counted again because some heroes may have given no card; scrollWidth relies on this number,
    // with 3 cards giving 3 * 350 + 100 = 1150.
    cardCount = static_cast<int>(cards.size());
    schedule(&HeroEntryList::moveScreenUpdate);
    return true;
}

void HeroEntryList::showCardList(bool show) {
    // A slide still running would fight the new one over the position, so both nodes are stopped
    // first.
    stopAllActions();
    engine::Node* sideMenu = battleScene ? battleScene->hostSideMenu() : nullptr;
    if (sideMenu) sideMenu->stopAllActions();
    // Both slides keep x, so the scroll offset survives closing and opening.
    const float x = getPositionX();
    if (show) {
        if (sideMenu) sideMenu->runAction(engine::MoveTo::create(0.2f, {visibleSize.width / 2 - 100, 0}));
        // Closes the gaps left by used cards: once the first is gone, the second moves from 630 to
        // 320.
        for (size_t i = 0; i < cards.size(); ++i)
            cards.at(i)->setPosition(static_cast<float>(i) * kCardSpacing + 320, visibleSize.height / 2);
        setPosition(x, -1000);
        // Set at once and not at the end of the slide, so touches count while the panel is still
        // coming in; hiding likewise shuts them out immediately.
        listHidden = false;
        runAction(engine::Sequence::create(engine::MoveTo::create(0.4f, {x, 50}), engine::MoveTo::create(0.1f, {x, 0})));
    } else {
        if (sideMenu) sideMenu->runAction(engine::MoveTo::create(0.2f, {visibleSize.width / 2, 0}));
        setPosition(x, 0);
        listHidden = true;
        runAction(
            engine::Sequence::create(engine::MoveTo::create(0.1f, {x, 50}), engine::MoveTo::create(0.4f, {x, -1000})));
    }
}

bool HeroEntryList::touchBeganCheck(const engine::Vec2& point) {
    if (!listHidden) {
        touchStart = point;
        touchMoved = false;
    }
    return false;
}

bool HeroEntryList::touchMoveCheck(const engine::Vec2& delta, const engine::Vec2& point) {
    if (listHidden) return false;
    const float step = StripScroll::dampedStep(getPositionX(), delta.x, scrollWidth(), getContentSize().width);
    setPosition(getPositionX() + step, getPositionY());
    // Kept with the sign turned: a finger moving 30 points left gives +30, the form glideStep
    // receives later.
    scrollVelocity = -delta.x;
    lastListPos = getPosition();
    dragSoundDistance += std::fabs(scrollVelocity);
    const engine::Vec2 d = touchStart - point;
    // The cast drops the fraction, so 10.9 is still a tap and 11 a drag. Once set, the flag stays
    // until the next touch begins, so returning to the start does not make a tap of it.
    if (!touchMoved && static_cast<int>(std::fabs(d.x + d.y)) > 10) touchMoved = true;
    // One click per stretch of dragging: with moves of 30 points the fourth reaches 120, plays the
    // sound and starts again from 0.
    if (dragSoundDistance > 100) {
        dragSoundDistance = 0;
        engine::AudioEngine::playEffect("sound/se_click2.wav");
    }
    return true;
}

void HeroEntryList::moveScreenUpdate(float dt) {
    // Runs on every scheduled update but moves the list only after a finger has been lifted.
    if (touchState != 2) return;
    const float step = StripScroll::glideStep(getPositionX(), scrollWidth(), getContentSize().width, scrollVelocity, dt);
    // The state ends the glide from the next update on; this last small step is still applied
    // below.
    if (StripScroll::atRest(step)) touchState = 0;
    setPosition(getPositionX() + step, getPositionY());
    lastListPos = getPosition();
}

void HeroEntryList::touchEndCheck(const engine::Vec2& point) {
    if (listHidden) return;
    touchState = 2;
    lastListPos = getPosition();
    dragSoundDistance = 0;
    if (touchMoved || !battleScene) return;
    for (size_t i = 0; i < cards.size(); ++i) {
        HeroCard* card = cards.at(i);
        const engine::Size size = card->cardSprite ? card->cardSprite->getContentSize() : engine::Size(0, 0);
        // Cards are placed relative to the sliding layer, so its position is added before
        // comparing with the touch point.
        const engine::Vec2 c = card->getPosition() + getPosition();
        if (!engine::Rect(c.x - size.width / 2, c.y - size.height / 2, size.width, 2 * size.height).containsPoint(point))
            continue;
        // A card of no use here takes no tap (and no ether).
        if (!HeroAbilityTable::usableInBattle(card->activeSkillIndex, dataManager->battleSide)) return;
        const AbilityExplain ability = HeroCard::getAbilityInfo(card->activeSkillIndex);
        // A reference to the battle's own ether, so the subtraction below is the payment itself.
        // Ether equal to the cost is enough and leaves 0.
        int& ether = battleScene->playerEtherRef();
        if (ether < ability.etherCost) {
            battleScene->showNotEnoughEtherPop();
            return;
        }
        ether -= ability.etherCost;
        engine::AudioEngine::playEffect("sound/se_menuOpen.wav");
        // Reads heroId while the list still holds the card; erasing it below may free it.
        battleScene->showHeroCardActiveAbility(card->heroId);
        removeChild(card, true);
        cards.erase(i);
        // Keeps scrollWidth in step with the list: going from 3 cards to 2 shortens it from 1150
        // to 800.
        cardCount = static_cast<int>(cards.size());
        battleScene->closeHeroesCallback();
        // The erase has shifted the indexes, so the loop must not go on; one tap uses one card at
        // most.
        return;
    }
}

void HeroEntryList::removeSpr(engine::Node* node) {
    if (node) node->removeFromParentAndCleanup(true);
}
