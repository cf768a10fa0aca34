/*
 * Shows the player's heroes as a fanned deck of cards, with the front card's texts beside it and
 * its castle's name above. heroCards holds every card, but only deckSize of them are on screen:
 * the front one at currentIndex and, behind it, those at the indices before it, wrapping round at
 * the ends. The arrow callbacks leaf through the deck by animating cards between slots, then
 * change currentIndex and currentCard and refresh the texts and page dots. Meanwhile update rolls
 * the two money labels towards the values in userData, and the back key closes an open purchase
 * panel before it leaves the screen.
 */
#include "army/HeroCardScene.h"

#include "core/CastleMap.h"
#include "core/DataManager.h"
#include "core/RollingCounter.h"
#include "core/UserData.h"
#include "engine/2d/Animation.h"
#include "engine/2d/Director.h"
#include "engine/2d/Menu.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/actions/Animate.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/TextUtils.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerKeyboard.h"
#include "shell/GoogleAnalyticsTracker.h"
#include "shell/PanelChrome.h"
#include "shell/PanelId.h"
#include "shell/PurchaseLayer.h"
#include "shell/SceneChange.h"
#include "shell/SceneWithLayer.h"
#include "shell/ScreenTable.h"

using namespace engine;

namespace {

constexpr const char* kLeafSound = "sound/se_menuOpen.wav";
constexpr const char* kCounterFont = "fonts/Trebuchet MS Bold Italic.ttf";
constexpr int kBackKey = 6;
constexpr int kHomeKey = 21;
constexpr uint8_t kDotDim = 40;
constexpr int kFrontZ = 22;
const char* const kCastlePrefixes[4] = {"btn_castleN", "btn_castleR", "btn_castleB", "btn_castleG"};

// The anchor is the top right corner, so a growing number extends to the left and stays clear of
// the screen edge.
Label* addMoneyLabel(Node* parent, const Vec2& at) {
    Label* label = Label::createWithTTF("", kCounterFont, 16);
    label->setAnchorPoint(Vec2(1, 1));
    label->enableShadow(Color4B::BLACK, Size(2, -2));
    label->setPosition(at);
    parent->addChild(label, 53);
    return label;
}

// The fixed box wraps the text, and the top left anchor keeps its first line in place however long
// the text is.
Label* addExplainLabel(Node* parent, const Size& box, const Color3B& colour, const Vec2& at) {
    Label* label = Label::createWithTTF("", PanelChrome::kFont, 13, box);
    label->setAnchorPoint(Vec2(0, 1));
    label->setTextColor(Color4B(colour.r, colour.g, colour.b, 255));
    label->setPosition(at);
    parent->addChild(label, 2);
    return label;
}

std::string abilityText(int abilityId) {
    AbilityExplain a = HeroCard::getAbilityInfo(abilityId);
    return "[" + a.name + "]\n" + a.explain;
}

}  // namespace

Scene* HeroCardScene::createScene() { return sceneWithLayer<HeroCardScene>(); }

HeroCardScene* HeroCardScene::create() {
    auto* layer = new HeroCardScene();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

HeroCardScene::~HeroCardScene() {
    removeAllChildren();
    heroCards.clear();
}

// Slot 0 is the front. Each slot further back lies 20 points to the left and 2 lower, so slot 3 is
// 60 left and 6 down.
Vec2 HeroCardScene::slotPosition(int j) const {
    return Vec2(visibleSize.width / 2 - 100 - 20.0f * float(j), visibleSize.height / 2 - 2.0f * float(j));
}

bool HeroCardScene::init() {
    if (!Layer::init()) return false;
    GoogleAnalyticsTracker::sendScreen(GoogleAnalyticsTracker::kHeroCardScene);
    dataManager = DataManager::getInstance();
    userData = UserData::getInstance();
    Director* director = Director::getInstance();
    visibleSize = director->getVisibleSize();
    origin = director->getVisibleOrigin();

    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [this](int code) { onKeyReleased(code); };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(keys, 1, this);
    currentIndex = 0;

    // The order matters: buildDeck disables the arrows made by buildChrome, and
    // setHeroCardDetailInfo fills labels made by buildChrome and buildCastle for the card that
    // buildDeck put in front.
    buildChrome();
    buildDeck();
    buildCastle();
    setHeroCardDetailInfo();
    scheduleUpdate();
    return true;
}

void HeroCardScene::buildChrome() {
    const float W = visibleSize.width;
    const float H = visibleSize.height;
    const float ox = origin.x;
    const float oy = origin.y;
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile("ui/heroCard.plist");

    Sprite* title = Sprite::createWithSpriteFrameName("heroCardTitle.png");
    title->setAnchorPoint(Vec2(0, 1));
    title->setPosition(Vec2(0, H + oy));
    addChild(title, 12);
    Sprite* bg = Sprite::createWithSpriteFrameName("heroCardBG.png");
    bg->setAnchorPoint(Vec2(0.5f, 0));
    bg->setPosition(Vec2(W / 2 + ox, oy));
    addChild(bg, 0);
    Sprite* top = Sprite::createWithSpriteFrameName("titleBG_top.png");
    top->setAnchorPoint(Vec2(0.5f, 1));
    top->setPosition(Vec2(W / 2 + ox, H + oy));
    top->setScaleX(50);
    addChild(top, 11);

    frames->addSpriteFramesWithFile(PanelChrome::kPurchaseSheet);
    Sprite* bar = Sprite::createWithSpriteFrameName("warfundsBar.png");
    bar->setAnchorPoint(Vec2(1, 1));
    bar->setPosition(Vec2(W + ox, H + oy));
    addChild(bar, 12);
    fundsStore = PurchaseLayer::create(PanelWarFunds);
    orbsStore = PurchaseLayer::create(PanelOrbs);
    for (PurchaseLayer* store : {fundsStore, orbsStore}) {
        // Both stores wait 1000 points above the top of the screen until their button calls
        // showPopCallback.
        store->setPosition(Vec2(W / 2, H + 1000));
        addChild(store, 100);
    }
    // Items of a menu at (W / 2, 0), placed by screen coordinates.
    const Vec2 menuAt(W / 2, 0);
    // Children are placed relative to their menu, so the menu's own position is taken off: on a
    // 960 wide screen x = 948 becomes 468.
    auto place = [&](MenuItemSprite* item, const Vec2& screen, const Vec2& anchor) {
        item->setAnchorPoint(anchor);
        item->setPosition(screen - menuAt);
    };
    PurchaseLayer* orbs = orbsStore;
    PurchaseLayer* funds = fundsStore;
    MenuItemSprite* buyOrbs = PanelChrome::button("btn_buyOrbs", false, false, [orbs](Ref* s) { orbs->showPopCallback(s); });
    place(buyOrbs, Vec2(W + ox - 320, H + oy - 6), Vec2(1, 1));
    MenuItemSprite* buyFunds = PanelChrome::button("btn_buyFunds", false, false, [funds](Ref* s) { funds->showPopCallback(s); });
    place(buyFunds, Vec2(W + ox - 12, H + oy - 6), Vec2(1, 1));
    // Starting from the real amounts keeps the counters from rolling up from zero when the screen
    // opens.
    shownWarFunds = userData->warFunds;
    shownOrbs = userData->orbs;
    warFundsLabel = addMoneyLabel(this, Vec2(W + ox - 20, H + oy - 10));
    orbsLabel = addMoneyLabel(this, Vec2(W + ox - 330, H + oy - 10));
    warFundsLabel->setString(std::to_string(shownWarFunds));
    orbsLabel->setString(std::to_string(shownOrbs));

    frames->addSpriteFramesWithFile(dataManager->localizationPath + "btn_local.plist");
    backButton = PanelChrome::button("btn_world", false, false, menuCallback(this, &HeroCardScene::backCallback));
    place(backButton, Vec2(ox + 20, oy + 10), Vec2(0, 0));
    // The left arrow steps currentIndex down through cardNextCallBack, and the right arrow steps
    // it up through cardPreCallBack.
    leftArrow = PanelChrome::button("btn_nextSelect", true, true, menuCallback(this, &HeroCardScene::cardNextCallBack));
    place(leftArrow, Vec2(W / 2 + ox - 380, H / 2 + oy), Vec2(0.5f, 0.5f));
    rightArrow = PanelChrome::button("btn_nextSelect", true, false, menuCallback(this, &HeroCardScene::cardPreCallBack));
    place(rightArrow, Vec2(W / 2 + ox + 380, H / 2 + oy), Vec2(0.5f, 0.5f));
    Menu* menu = Menu::create(buyOrbs, buyFunds, backButton, leftArrow, rightArrow);
    menu->setPosition(menuAt);
    addChild(menu, 52);

    Sprite* explain = Sprite::createWithSpriteFrameName("cardExplainBG.png");
    explain->setPosition(Vec2(W / 2 + 200, H / 2 + oy));
    addChild(explain, 20);
    biographyLabel = addExplainLabel(explain, Size(240, 200), Color3B(133, 225, 255), Vec2(34, 472));
    activeAbilityLabel = addExplainLabel(explain, Size(240, 100), Color3B(155, 255, 111), Vec2(34, 264));
    castleAbilityLabel = addExplainLabel(explain, Size(240, 100), Color3B(155, 255, 111), Vec2(34, 146));
}

void HeroCardScene::buildDeck() {
    const float W = visibleSize.width;
    // Rebuilds the list first, because the count and the ids below are read from it.
    userData->reflashMyHeroList();
    cardCount = userData->myHeroCount;
    deckSize = std::min(cardCount, kMaxDeck);
    pageLabel = Label::createWithTTF("", PanelChrome::kFont, 28);
    pageLabel->enableShadow(Color4B::BLACK, Size(2, -2));
    pageLabel->setAnchorPoint(Vec2(1, 0));
    pageLabel->setPosition(Vec2(W - 2, 30));
    addChild(pageLabel, 1);

    for (int i = 1; i <= cardCount; ++i) {
        Sprite* dot = Sprite::createWithSpriteFrameName("cardCountSpr.png");
        // The row is aligned to the right: the last dot sits at W - 24, and with five cards the
        // first is at W - 88.
        dot->setPosition(Vec2(W - float(cardCount - i) * 16 - 24, 26));
        dot->setOpacity(kDotDim);
        addChild(dot, 1, i);
        pageDots.push_back(dot);
        HeroCard* card = HeroCard::create(userData->myHeroList[size_t(i - 1)], false);
        if (card) heroCards.pushBack(card);
    }
    // A card that could not be made leaves the list shorter than the dots.
    cardCount = int(heroCards.size());
    deckSize = std::min(cardCount, kMaxDeck);
    if (cardCount > 0) {
        currentCard = heroCards.at(0);
        placeCard(currentCard, slotPosition(0), kFrontZ);
        // The cards behind the front one are taken from the end of the list. With eight cards,
        // slot 1 shows index 7 and slot 2 index 6, at depths 20 and 19. As deckSize never exceeds
        // cardCount, no card is placed twice.
        for (int j = 1; j < deckSize; ++j) placeCard(heroCards.at(size_t(cardCount - j)), slotPosition(j), 21 - j);
    }
    // With no card or a single one there is nothing to leaf to; both callbacks test the same
    // limit.
    if (cardCount < 2) {
        for (MenuItemSprite* arrow : {leftArrow, rightArrow}) {
            arrow->setEnabled(false);
            arrow->setColor(Color3B(80, 80, 80));
        }
    }
    showPage();
}

void HeroCardScene::buildCastle() {
    const float W = visibleSize.width;
    const float H = visibleSize.height;
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile("ui/worldMap.plist");
    int nation = dataManager->myNation;
    // A nation outside the four prefixes falls back to the first one, which keeps the array index
    // in range.
    if (nation < 0 || nation > 3) nation = 0;
    Sprite* castle = Sprite::createWithSpriteFrameName(std::string(kCastlePrefixes[nation]) + "_n.png");
    castle->setPosition(Vec2(W / 2 - 10, H / 2 + 170));
    castle->setOpacity(0);
    castle->runAction(FadeTo::create(0.5f, 255));
    addChild(castle, 100);

    Sprite* flag = Sprite::createWithSpriteFrameName("flag00.png");
    flag->setPosition(Vec2(50, 44));
    flag->setOpacity(0);
    std::vector<SpriteFrame*> flagFrames;
    // Frame names run from flag00.png to flag16.png, and a missing one is skipped. With all 17
    // frames a wave takes 17 * 0.065, about 1.1 seconds.
    for (int i = 0; i <= 16; ++i)
        if (SpriteFrame* f = frames->getSpriteFrameByName(TextUtils::format("flag%02d.png", i))) flagFrames.push_back(f);
    flag->runAction(RepeatForever::create(Animate::create(Animation::createWithSpriteFrames(flagFrames, 0.065f))));
    // Runs beside the endless wave, since one action changes the frame and the other the opacity.
    flag->runAction(FadeTo::create(0.5f, 255));
    castle->addChild(flag, 5);

    castleNameLabel = Label::createWithTTF("", PanelChrome::kFont, 15);
    castleNameLabel->setTextColor(Color4B(255, 255, 255, 255));
    castleNameLabel->enableOutline(Color4B::BLACK, 1);
    castleNameLabel->enableShadow(Color4B::BLACK, Size(2, -2));
    castleNameLabel->setPosition(Vec2(52, 14));
    castle->addChild(castleNameLabel, 3);
}

void HeroCardScene::placeCard(HeroCard* card, const Vec2& at, int z) {
    // A card still on the screen from a leaf in flight is moved, not added twice.
    if (card->getParent()) card->removeFromParentAndCleanup(true);
    card->setPosition(at);
    addChild(card, z);
}

// Wraps round once only, so i must lie between -cardCount and 2 * cardCount - 1. With five cards
// -2 gives 3 and 5 gives 0. The callers stay inside this because deckSize is at most cardCount.
int HeroCardScene::getCardIndex(int i) const {
    if (i >= cardCount) return i - cardCount;
    if (i < 0) return i + cardCount;
    return i;
}

void HeroCardScene::showPage() {
    for (Sprite* dot : pageDots) {
        // A fade still running from the previous page would light its dot up again after the
        // dimming.
        dot->stopAllActions();
        dot->setOpacity(kDotDim);
    }
    // The dot of the card in front: list position currentIndex (tag + 1).
    if (currentIndex >= 0 && size_t(currentIndex) < pageDots.size())
        pageDots[size_t(currentIndex)]->runAction(FadeTo::create(0.05f, 255));
    // Pages count from 1 for the reader; an empty deck shows 00 /00.
    const int shownPage = cardCount > 0 ? currentIndex + 1 : 0;
    pageLabel->setString(TextUtils::format("%02d /%02d", shownPage, cardCount));
}

// Leafs to the card one index lower. The front card flies off to the right, the others move up one
// slot and a new card slides in from the left to the last slot.
void HeroCardScene::cardNextCallBack(Ref*) {
    if (leafBlocked() || cardCount < 2) return;
    AudioEngine::playEffect(kLeafSound);
    const float W = visibleSize.width;
    const float H = visibleSize.height;
    const int m = deckSize;

    HeroCard* front = heroCards.at(size_t(getCardIndex(currentIndex)));
    // A copy plays the exit because the real card may be needed at once. When the whole list is in
    // the deck, the card that enters at the back is the same one: with five cards and index 0, 0 -
    // 5 wraps to 0. The copy removes itself when its move ends, and if it can't be made the leaf
    // goes on without it.
    HeroCard* copy = HeroCard::create(front->heroId, false);
    const Vec2 frontAt = front->getPosition();
    front->removeFromParentAndCleanup(true);
    if (copy) {
        copy->setPosition(frontAt);
        addChild(copy, kFrontZ);
        if (copy->cardSprite) copy->cardSprite->runAction(FadeTo::create(0.2f, 0));
        copy->runAction(Sequence::create(MoveTo::create(0.2f, Vec2(W / 2 - 100 + 300, H / 2)), RemoveSelf::create()));
    }
    for (int j = 0; j <= m - 2; ++j) {
        // The card in slot j + 1 moves to slot j. Its earlier move is stopped first, so a quick
        // second leaf starts from wherever the card is now.
        HeroCard* card = heroCards.at(size_t(getCardIndex(currentIndex - 1 - j)));
        card->stopAllActions();
        card->runAction(MoveTo::create(0.2f, slotPosition(j)));
        card->setLocalZOrder(20 - j);
    }
    HeroCard* back = heroCards.at(size_t(getCardIndex(currentIndex - m)));
    if (back->cardSprite) {
        back->cardSprite->stopAllActions();
        // cardPreCallBack may have left this sprite partly faded in, so it is made opaque again
        // before it comes back.
        back->cardSprite->setOpacity(255);
    }
    // The start position must be set before the move, which runs from where the card stands. Depth
    // 10 keeps it behind the rest of the deck.
    placeCard(back, Vec2(W / 2 - 100 - 500, H / 2 - 2.0f * float(m)), 10);
    back->runAction(MoveTo::create(0.2f, slotPosition(m - 1)));

    // Changed only now, because all index sums above count from the old front card.
    // setHeroCardDetailInfo then needs the new currentCard and showPage the new currentIndex.
    currentIndex = currentIndex - 1 < 0 ? cardCount - 1 : currentIndex - 1;
    currentCard = heroCards.at(size_t(currentIndex));
    setHeroCardDetailInfo();
    showPage();
}

// The reverse of cardNextCallBack: it leafs to the card one index higher, the rearmost card leaves
// to the left and each remaining card moves back one slot.
void HeroCardScene::cardPreCallBack(Ref*) {
    if (leafBlocked() || cardCount < 2) return;
    AudioEngine::playEffect(kLeafSound);
    const float W = visibleSize.width;
    const float H = visibleSize.height;
    const int m = deckSize;

    HeroCard* last = heroCards.at(size_t(getCardIndex(currentIndex - m + 1)));
    // A copy leaves here too, since the rearmost card can also be the next front one. With five
    // cards all in the deck and index 0, the rearmost index -4 wraps to 1, which is also
    // currentIndex + 1.
    HeroCard* copy = HeroCard::create(last->heroId, false);
    const Vec2 lastAt = last->getPosition();
    // Position and depth are read before the card is removed, so the copy takes over exactly where
    // it was.
    const int lastZ = last->getLocalZOrder();
    last->removeFromParentAndCleanup(true);
    if (copy) {
        copy->setPosition(lastAt);
        addChild(copy, lastZ);
        copy->runAction(Sequence::create(MoveBy::create(0.2f, Vec2(-500, 0)), RemoveSelf::create()));
    }
    for (int j = 0; j <= m - 2; ++j) {
        HeroCard* card = heroCards.at(size_t(getCardIndex(currentIndex - j)));
        card->stopAllActions();
        card->runAction(MoveTo::create(0.2f, slotPosition(j + 1)));
        // The old front card gets 21, just below the new one at kFrontZ, and the depth falls by
        // one for each slot behind it.
        card->setLocalZOrder(21 - j);
    }
    HeroCard* next = heroCards.at(size_t(getCardIndex(currentIndex + 1)));
    // The new front card starts 300 points to the right, where the other callback sends its copy,
    // and fades in while it moves to slot 0.
    placeCard(next, Vec2(W / 2 - 100 + 300, H / 2), kFrontZ);
    if (next->cardSprite) {
        next->cardSprite->stopAllActions();
        next->cardSprite->setOpacity(0);
        next->cardSprite->runAction(FadeTo::create(0.2f, 255));
    }
    next->runAction(MoveTo::create(0.2f, slotPosition(0)));

    currentIndex = currentIndex + 1 >= cardCount ? 0 : currentIndex + 1;
    currentCard = heroCards.at(size_t(currentIndex));
    setHeroCardDetailInfo();
    showPage();
}

void HeroCardScene::setHeroCardDetailInfo() {
    // An empty deck has no current card, so the labels keep their empty strings.
    if (!currentCard) return;
    const int h = currentCard->heroId;
    auto it = dataManager->heroDialogMap.find(h);
    // A hero without a dialog row gets an empty text, so the previous hero's biography does not
    // stay on screen; the castle name below is handled the same way.
    biographyLabel->setString(it != dataManager->heroDialogMap.end() ? it->second.biography : std::string());
    activeAbilityLabel->setString(abilityText(currentCard->activeSkillIndex));
    castleAbilityLabel->setString(abilityText(currentCard->castleSkillIndex));
    const HeroInfo* info = userData->getHeroInfo(h);
    castleNameLabel->setString(info ? CastleMap::getCastleName(info->castleNo) : std::string());
}

void HeroCardScene::update(float) {
    // The shown amount moves towards the real one in steps over several frames, and the label text
    // is set only when the number has changed.
    int orbs = RollingCounter::stepMoney(shownOrbs, userData->orbs);
    if (orbs != shownOrbs) {
        shownOrbs = orbs;
        orbsLabel->setString(std::to_string(shownOrbs));
    }
    int funds = RollingCounter::stepMoney(shownWarFunds, userData->warFunds);
    if (funds != shownWarFunds) {
        shownWarFunds = funds;
        warFundsLabel->setString(std::to_string(shownWarFunds));
    }
}

void HeroCardScene::backCallback(Ref* sender) {
    AudioEngine::playEffect(kLeafSound);
    // The back key passes null, for which the cast gives null and no button is disabled. A tapped
    // button is switched off so that a second tap can't start the change again.
    if (auto* item = dynamic_cast<MenuItem*>(sender)) item->setEnabled(false);
    // Straight to a new world map, not through the loading scene.
    ScreenTable::go({SceneChange::Screen::HeroCards, SceneChange::Screen::WorldMap, SceneWorldMap, nullptr});
}

void HeroCardScene::allClosePopupMenu(int panelId) {
    // Both stores are put away when a different panel is named. Naming the open panel again or
    // PanelNone moves nothing and only records the id, which is stored last because the test needs
    // the old one.
    if (panelId != PanelNone && panelId != openPanelId) {
        fundsStore->putAway();
        orbsStore->putAway();
    }
    openPanelId = panelId;
}

void HeroCardScene::onKeyReleased(int code) {
    if (code == kHomeKey) {
        engine::log("You pressed home button");
        return;
    }
    if (code != kBackKey) return;
    engine::log("You pressed back button");
    // The first press with a panel open only closes it; leaving the screen takes a press with no
    // panel open.
    if (openPanelId == PanelNone) {
        backCallback(nullptr);
        return;
    }
    allClosePopupMenu(PanelCloseAll);
    // allClosePopupMenu has just stored PanelCloseAll as the open panel. Without this reset the
    // next press would count as closing a panel again and never reach backCallback.
    openPanelId = PanelNone;
    inputLocked = 0;
    setPanelLock(false);
}
