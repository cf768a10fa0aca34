/*
 * Builds and drives one store window that shows a single pack at a time and hands the chosen
 * pack's product id to the billing. reloadLayer has to run once after init, because it builds the
 * sprites, the price label and the menu that paging works on. The shared state is the pair panelId
 * and packIndex: panelId * 1000 + packIndex is the code from which picture, price and product id
 * are all looked up. Opening the window and pressing buy also register it in UserData for the
 * purchase notice, and the destructor withdraws that registration.
 */
#include "shell/PurchaseLayer.h"

#include "core/DataManager.h"
#include "core/UserData.h"
#include "engine/2d/Director.h"
#include "engine/2d/Menu.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/audio/AudioEngine.h"
#include "shell/GooglePlayIAB.h"
#include "shell/PanelChrome.h"
#include "shell/PanelHost.h"
#include "shell/PanelId.h"
#include "shell/PopupLayer.h"

using namespace engine;

namespace {

// Must equal the length of both art arrays: packArt checks a pack only against this number before
// it indexes with pack - 1.
constexpr int kPackCount = 5;
constexpr float kPackY = 50.0f;
constexpr float kSlideOffset = 200.0f;
constexpr const char* kTransactionTag = "101";
constexpr const char* kRingSound = "sound/se_ring.wav";
constexpr int kBuyTextId = 10385;
constexpr int kFundsNoticeId = 10386;
constexpr int kOrbsNoticeId = 10387;

}  // namespace

PurchaseLayer* PurchaseLayer::create() {
    auto* layer = new PurchaseLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

PurchaseLayer* PurchaseLayer::create(int category) {
    PurchaseLayer* layer = create();
    // Skipped when init failed, so the caller gets null and not a half-built window.
    if (layer) layer->reloadLayer(category);
    return layer;
}

bool PurchaseLayer::init() {
    if (!Layer::init()) return false;
    dataManager = DataManager::getInstance();
    // The code below asks UserData::hasInstance again where it needs the instance, so one created
    // after this point is still found.
    userData = UserData::hasInstance() ? UserData::getInstance() : nullptr;
    shown = 0;
    slideBusy = 0;
    blankPopup = nullptr;
    return true;
}

PurchaseLayer::~PurchaseLayer() {
    // A later answer is still credited and saved, without the notice.
    if (UserData::hasInstance() && UserData::getInstance()->purchaseLayer == this)
        UserData::getInstance()->purchaseLayer = nullptr;
}

// Splits the code with integer arithmetic: 2003 gives category 2 and pack 3, hence index 2 of the
// Orb array. A pack outside 1..5 falls back to index 0, as 1007 does, and a category other than 2
// reads the War Funds array, so the index stays in bounds for whatever code comes in.
const PackArt& PurchaseLayer::packArt(int code) {
    const auto& art = code / 1000 == 2 ? kOrbsPackArt : kFundsPackArt;
    int pack = code % 1000;
    return art[size_t(pack >= 1 && pack <= kPackCount ? pack - 1 : 0)];
}

std::string PurchaseLayer::getPaidProductName(int code) {
    for (const PaidProduct& p : paidProducts())
        if (p.code == code) return p.productId;
    return {};
}

Sprite* PurchaseLayer::makePackPicture() const {
    const PackArt& art = packArt(panelId * 1000 + packIndex);
    Sprite* picture = Sprite::createWithSpriteFrameName(art.picture);
    Sprite* bonus = Sprite::createWithSpriteFrameName(art.bonusTag);
    bonus->setAnchorPoint(Vec2(1, 1));
    bonus->setPosition(Vec2(460, 480));
    // As a child of the picture the tag slides along with it and goes away with it.
    picture->addChild(bonus, 2);
    return picture;
}

// Adds a full set of nodes without removing earlier ones, hence the limit of one call per layer.
// packIndex and panelId are set first because makePackPicture reads both.
void PurchaseLayer::reloadLayer(int category) {
    removePop();
    packIndex = 1;
    panelId = category;
    Director* director = Director::getInstance();
    visibleSize = director->getVisibleSize();
    const Vec2 origin = director->getVisibleOrigin();
    // The frames have to be in the cache before the first sprite below is created by frame name.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(PanelChrome::kPurchaseSheet);

    background = Sprite::createWithSpriteFrameName("optionBG.png");
    // Everything is laid out around the layer's own origin, so moving the layer alone moves the
    // whole window.
    background->setPosition(Vec2::ZERO);
    addChild(background, 1);
    const Size bs = background->getContentSize();
    Sprite* title = Sprite::createWithSpriteFrameName(category == 1 ? "purchaseFunds.png" : "purchaseOrbs.png");
    title->setPosition(Vec2(bs.width / 2, bs.height / 2));
    background->addChild(title, 4);

    leftArrow = PanelChrome::button("btn_nextSelect", true, true, menuCallback(this, &PurchaseLayer::prevPackCallback));
    leftArrow->setPosition(Vec2(origin.x - 245, origin.y + 220));
    rightArrow = PanelChrome::button("btn_nextSelect", true, false, menuCallback(this, &PurchaseLayer::nextPackCallback));
    rightArrow->setPosition(Vec2(origin.x + 245, origin.y + 220));
    buyButton = PanelChrome::button("btn_longBar", true, false, menuCallback(this, &PurchaseLayer::buyItemCallback));
    buyButton->setPosition(Vec2(origin.x, origin.y + 50));
    PanelChrome::addButtonText(buyButton, dataManager->getLocalStringData(kBuyTextId));
    closeButton = PanelChrome::button("btn_close", false, false, menuCallback(this, &PurchaseLayer::closeCallback));
    closeButton->setPosition(Vec2(origin.x + 260, origin.y + 410));
    Menu* menu = Menu::create(leftArrow, rightArrow, buyButton, closeButton);
    // The menu's origin is the middle of the bottom edge, which makes the arrow offsets of -245
    // and 245 symmetrical about the window when origin.x is 0.
    menu->setPosition(Vec2(bs.width / 2, 0));
    background->addChild(menu, 6);

    // Code category * 1000 + 1 is pack 1, matching the packIndex set above.
    priceLabel = Label::createWithTTF(packArt(category * 1000 + 1).price, PanelChrome::kFont, 24);
    priceLabel->setAnchorPoint(Vec2::ZERO);
    priceLabel->setPosition(Vec2(38, 90));
    priceLabel->enableShadow(Color4B::BLACK, Size(2, -2));
    background->addChild(priceLabel, 5);

    packPicture = makePackPicture();
    packPicture->setPosition(Vec2(0, kPackY));
    addChild(packPicture, 2);
}

// UserData holds one pointer, so the last caller wins and the notice goes to the window used most
// recently.
void PurchaseLayer::becomeTheNotifiedWindow() {
    if (UserData::hasInstance()) UserData::getInstance()->purchaseLayer = this;
}

void PurchaseLayer::globalClosePopup(int id) { PanelHost::closeOthers(this, panelId, id); }

void PurchaseLayer::showPopCallback(Ref*) {
    PanelChrome::playClick();
    globalClosePopup(panelId);
    // The same button opens and closes: with shown at 1 the negation asks for the slide out.
    showPurchasePop(!shown);
    becomeTheNotifiedWindow();
}

void PurchaseLayer::closeCallback(Ref*) {
    PanelChrome::playClick();
    globalClosePopup(PanelNone);
    showPurchasePop(false);
}

void PurchaseLayer::showPurchasePop(bool show) {
    const float W = visibleSize.width;
    const float H = visibleSize.height;
    // Drops an unfinished slide, so a quick open and close do not leave two moves competing for
    // the position. A pack change goes on, since its actions run on the pictures.
    stopAllActions();
    shown = show;
    if (show) {
        // A request the host never ended must not block the store for good.
        GooglePlayIAB::sharedInstance()->processEndIAB();
        // Drops to 50 points below the centre in 0.4 s, then settles back on the centre in 0.1 s.
        runAction(Sequence::create(EaseOut::create(MoveTo::create(0.4f, Vec2(W / 2, H / 2 - 50)), 0.8f),
                                   MoveTo::create(0.1f, Vec2(W / 2, H / 2))));
    } else {
        // The way out starts from the centre even when the opening slide was cut short.
        setPosition(Vec2(W / 2, H / 2));
        runAction(Sequence::create(EaseOut::create(MoveTo::create(0.1f, Vec2(W / 2, H / 2 - 50)), 0.8f),
                                   MoveTo::create(0.4f, Vec2(W / 2, H + 1000))));
    }
    PanelHost::reportShown(this, panelId, show);
}

void PurchaseLayer::putAway() {
    // A move still running would pull the layer away from its parking place again.
    stopAllActions();
    setPosition(Vec2(visibleSize.width / 2, visibleSize.height + 1000));
    shown = 0;
}

void PurchaseLayer::prevPackCallback(Ref*) {
    PanelChrome::playClick();
    changePurcaseImage(false);
}

void PurchaseLayer::nextPackCallback(Ref*) {
    PanelChrome::playClick();
    changePurcaseImage(true);
}

// Slides the old and the new picture at the same time. A turn that arrives during the 0.1 s slide
// is dropped, so incomingPicture never has to stand for two sprites, and without a background
// there is no window to page through.
void PurchaseLayer::changePurcaseImage(bool forward) {
    if (slideBusy || !background) return;
    slideBusy = 1;
    AudioEngine::playEffect(PanelChrome::kSlideSound);
    if (packPicture) {
        packPicture->stopAllActions();
        packPicture->runAction(Sequence::create(
            Spawn::create(FadeTo::create(0.1f, 0), MoveTo::create(0.1f, Vec2(forward ? -kSlideOffset : kSlideOffset, kPackY))),
            RemoveSelf::create()));
        // The old sprite removes itself when its fade ends, so the pointer is given up now and
        // cannot dangle.
        packPicture = nullptr;
    }
    // Wraps at both ends: forward from 5 gives 1, back from 1 gives 5.
    if (forward)
        packIndex = packIndex >= kPackCount ? 1 : packIndex + 1;
    else
        packIndex = packIndex <= 1 ? kPackCount : packIndex - 1;
    // Has to follow the change of packIndex, from which the picture is chosen.
    incomingPicture = makePackPicture();
    incomingPicture->setPosition(Vec2(forward ? kSlideOffset : -kSlideOffset, kPackY));
    incomingPicture->setOpacity(0);
    addChild(incomingPicture, 2);
    // The closing callback is the only place that unlocks paging. It runs as an action of the
    // incoming picture, so stopping that sprite's actions early would leave slideBusy at 1 and the
    // arrows dead.
    incomingPicture->runAction(Sequence::create(
        Spawn::create(FadeTo::create(0.1f, 255), MoveTo::create(0.1f, Vec2(0, kPackY))),
        CallFunc::create([this] {
            packPicture = incomingPicture;
            incomingPicture = nullptr;
            slideBusy = 0;
        })));
    priceLabel->setString(packArt(panelId * 1000 + packIndex).price);
}

void PurchaseLayer::buyItemCallback(Ref*) {
    PanelChrome::playClick();
    if (packIndex < 1 || packIndex > kPackCount) return;
    // Registered before the request goes out, so even an immediate answer finds this window.
    becomeTheNotifiedWindow();
    // In the Orbs window with pack 4 showing, the code looked up is 2004.
    GooglePlayIAB::sharedInstance()->requestIAB(getPaidProductName(panelId * 1000 + packIndex), kTransactionTag);
}

// Only announces the purchase; the balances are not touched here. Without a parent there is no
// node to carry the timer, and the notice is dropped.
void PurchaseLayer::successPurchase(int funds, int orbs, bool fundsPack) {
    Node* host = getParent();
    if (!host) return;
    // The two texts take their numbers in opposite order: funds come first for a funds pack, orbs
    // first otherwise.
    const std::string text = fundsPack ? PanelChrome::formatText(kFundsNoticeId, funds, orbs)
                                       : PanelChrome::formatText(kOrbsNoticeId, orbs, funds);
    const Vec2 centre(visibleSize.width / 2, visibleSize.height / 2);
    // On the host: its timers end with it, so a notice never outlives its screen.
    host->scheduleOnce(
        [host, text, centre](float) {
            if (PopupLayer* notice = PopupLayer::showPopLayer(text, 1.0f, Color3B(107, 218, 255))) {
                notice->setPosition(centre);
                host->addChild(notice, 1000);
            }
            AudioEngine::playEffect(kRingSound);
        },
        "purchaseNotice" + std::to_string(panelId) + "_" + std::to_string(++noticeCount), 0.4f);
}

void PurchaseLayer::removePop() {
    if (!blankPopup) return;
    blankPopup->removeBlankPopLayer();
    // Cleared so that a second call finds nothing to remove.
    blankPopup = nullptr;
}
