/*
 * Assembles each kind of popup from the parts PopupLayer provides and starts it moving. A factory
 * takes an empty popup from make, adds a blocker if taps behind must be held back, then the box if
 * the kind has one, its text and buttons, and last the slide. Texts and buttons hang on the box,
 * so it must exist before them and carries them along. Notices with a time limit also queue their
 * own close; the others wait for their owner. Positions are relative to the popup, which the
 * caller puts at the centre of the visible area.
 */
#include "shell/PopupLayer.h"

#include "core/DataManager.h"
#include "core/RankTable.h"
#include "engine/2d/Director.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/base/TextUtils.h"

namespace {
using engine::Color4B;
using engine::Size;
using engine::TextVAlignment;
using engine::Vec2;

constexpr int kRankUpText = 10358;
constexpr int kRankUpBoardsText = 10359;
// Shares its number with kRankUpBoardsText without a clash: a nation is at least 1, so the names
// are texts 10360 to 10362.
constexpr int kNationNameBase = 10359;  // + nation 1..3
constexpr int kDestroyedText = 10363;
constexpr int kCancelText = 10040;
constexpr int kOkText = 10041;
constexpr int kBlankText = 10751;

std::string text(int id) { return DataManager::getInstance()->getLocalStringData(id); }

Color4B opaque(const engine::Color3B& c) { return Color4B(c.r, c.g, c.b, 255); }

const Color4B kGrey(200, 200, 200, 255);
const Color4B kGold(255, 216, 0, 255);
// Far above the resting place (0, 0). A two-button popup built hidden keeps its box here until
// showPopAction.
const Vec2 kBoxAway(0, 1000);
}  // namespace

PopupLayer* PopupLayer::showNotiPopLayer(const std::string& message, float seconds, const engine::Color3B& color,
                                         bool low) {
    PopupLayer* popup = make();
    if (!popup) return nullptr;
    const Size vs = engine::Director::getInstance()->getVisibleSize();
    // The origin is the screen centre, so a visible height of 640 gives y 220, or -220 when low.
    // removePopCallback2 and removePopCallback3 work out the same two values for the way out.
    const float y = low ? -vs.height / 2 + 100 : vs.height / 2 - 100;
    popup->addBox("noticePopBG3.png", Vec2(vs.width / 2 + 400, y));
    popup->box->setOpacity(220);
    popup->mainLabel = popup->addLabel(popup->box, message, 16, Size(342, 90), Vec2(185, 70), TextVAlignment::CENTER, 1);
    if (popup->mainLabel) popup->mainLabel->setTextColor(opaque(color));
    // The close must match the row, because each of the two slides the box along its own fixed y.
    auto close = low ? &PopupLayer::removePopCallback3 : &PopupLayer::removePopCallback2;
    // Toasts move sideways instead of using slideIn, so ready stays 0. With a visible width of 960
    // the box goes from x 880 to 270, settles at 280 and waits there before it closes. The
    // sequence runs on the box, so a close that moves the box also stops this queued call.
    popup->box->runAction(engine::Sequence::create(
        engine::MoveTo::create(0.4f, Vec2(vs.width / 2 - 210, y)), engine::MoveTo::create(0.1f, Vec2(vs.width / 2 - 200, y)),
        engine::DelayTime::create(seconds), engine::CallFunc::create([popup, close] { (popup->*close)(); })));
    return popup;
}

PopupLayer* PopupLayer::showNotiWaitPopLayer(const std::string& message, const engine::Color3B& color) {
    PopupLayer* popup = make();
    if (!popup) return nullptr;
    // Taps are held back at once, while the dimming takes 0.4 seconds.
    popup->addBlocker(true);
    popup->fadeBlocker(0.4f, 120);
    popup->addBox("noticePopBG2.png", kBoxAway);
    popup->box->setOpacity(220);
    popup->mainLabel =
        popup->addLabel(popup->box, message, 16, Size(342, 150), Vec2(185, 100), TextVAlignment::CENTER, 1);
    if (popup->mainLabel) popup->mainLabel->setTextColor(opaque(color));
    // False keeps ready at 0, so the back keys leave the notice alone and it stays until its owner
    // ends it.
    popup->slideIn(false);
    return popup;
}

PopupLayer* PopupLayer::showPopLayer(const std::string& message, float seconds, const engine::Color3B& color) {
    PopupLayer* popup = make();
    if (!popup) return nullptr;
    popup->addBox("noticePopBG2.png", kBoxAway);
    popup->box->setOpacity(220);
    popup->mainLabel =
        popup->addLabel(popup->box, message, 16, Size(342, 150), Vec2(185, 100), TextVAlignment::CENTER, 1);
    if (popup->mainLabel) popup->mainLabel->setTextColor(opaque(color));
    popup->slideIn();
    // The slide-in takes 0.5 seconds, so a value of 2 closes the notice after 2.5 and leaves the
    // box at rest for the full 2. The timer runs on the popup, and stopping the box does not stop
    // it; if it fires during an earlier close, beginClose turns it away.
    popup->runAction(engine::Sequence::create(engine::DelayTime::create(0.5f + seconds),
                                              engine::CallFunc::create([popup] { popup->removePopCallback(); })));
    return popup;
}

PopupLayer* PopupLayer::showPopLayer(const std::string& message, const std::string& buttonText,
                                     const engine::MenuCallback& callback, bool dim) {
    PopupLayer* popup = make();
    if (!popup) return nullptr;
    popup->addBlocker(true);
    // dim only decides whether the background darkens; the blocker takes taps either way.
    if (dim) popup->fadeBlocker(0.4f, 120);
    popup->addBox("noticePopBG.png", kBoxAway);
    popup->mainLabel =
        popup->addLabel(popup->box, message, 18, Size(342, 150), Vec2(192, 162), TextVAlignment::CENTER, 1);
    if (popup->mainLabel) popup->mainLabel->setTextColor(kGrey);
    popup->addButtonMenu({popup->makeButton(buttonText, callback)});
    popup->slideIn();
    return popup;
}

PopupLayer* PopupLayer::showPopLayer(const std::string& message, const std::string& leftText,
                                     const std::string& rightText, const engine::MenuCallback& leftCallback,
                                     const engine::MenuCallback& rightCallback, bool dim, bool showNow) {
    PopupLayer* popup = make();
    if (!popup) return nullptr;
    // Disabled until the popup shows, because one built with showNow false may sit in the scene
    // and must not swallow taps.
    popup->addBlocker(false);
    popup->addBox("noticePopBG.png", kBoxAway);
    popup->mainLabel =
        popup->addLabel(popup->box, message, 18, Size(342, 150), Vec2(192, 162), TextVAlignment::CENTER, 1);
    if (popup->mainLabel) popup->mainLabel->setTextColor(kGrey);
    engine::MenuItemSprite* left = popup->makeButton(leftText, leftCallback);
    engine::MenuItemSprite* right = popup->makeButton(rightText, rightCallback);
    // Offsets from the menu's point at x 194 in the box, so the buttons stand at 120 and 268.
    if (left) left->setPosition(-74, 0);
    if (right) right->setPosition(74, 0);
    popup->addButtonMenu({left, right});
    // For a hidden popup shown and ready stay 0 and the box stays above, until showPopAction does
    // the same work. That call dims to 180 whatever dim was here.
    if (showNow) {
        popup->shown = 1;
        popup->slideIn();
        if (popup->blocker) popup->blocker->setEnabled(true);
        if (dim) popup->fadeBlocker(0.4f, 180);
    }
    return popup;
}

PopupLayer* PopupLayer::showPopLayerWithRankUp(int oldGrade, int newGrade, const std::string& buttonText,
                                               const engine::MenuCallback& callback) {
    PopupLayer* popup = make();
    if (!popup) return nullptr;
    popup->addBlocker(true);
    popup->fadeBlocker(0.4f, 120);
    popup->addBox("noticePopBG.png", kBoxAway);
    using engine::ArgKind;
    std::string message = engine::TextUtils::formatChecked(
        text(kRankUpText), {ArgKind::Int, ArgKind::Int},
        {RankTable::getMaxActivePoint(oldGrade), RankTable::getMaxActivePoint(newGrade)});
    float size = 16;
    const int oldBoards = RankTable::getFormationCount(oldGrade);
    const int newBoards = RankTable::getFormationCount(newGrade);
    // The second text is added only when the count changes: 3 to 3 keeps one text at size 16,
    // while 3 to 4 appends the other and drops to 14, as the label's area stays the same.
    if (oldBoards != newBoards) {
        message += engine::TextUtils::formatChecked(text(kRankUpBoardsText), {ArgKind::Int, ArgKind::Int},
                                                    {oldBoards, newBoards});
        size = 14;
    }
    // z 5 keeps the text over the arrow at 1 and the grade pictures at 2.
    popup->mainLabel =
        popup->addLabel(popup->box, message, size, Size(342, 100), Vec2(192, 122), TextVAlignment::CENTER, 5);
    if (popup->mainLabel) popup->mainLabel->setTextColor(kGold);
    const Size bs = popup->box->getContentSize();
    auto* arrow = engine::Sprite::createWithSpriteFrameName("rankupArrowBG.png");
    arrow->setPosition(bs.width / 2, bs.height / 2 + 45);
    popup->box->addChild(arrow, 1);
    engine::Sprite* oldPicture = getGradeSprite(oldGrade);
    oldPicture->setPosition(bs.width / 2 - 108, bs.height / 2 + 65);
    popup->box->addChild(oldPicture, 2);
    engine::Sprite* newPicture = getGradeSprite(newGrade);
    newPicture->setPosition(bs.width / 2 + 100, bs.height / 2 + 65);
    popup->box->addChild(newPicture, 2);
    popup->addButtonMenu({popup->makeButton(buttonText, callback)});
    popup->slideIn();
    return popup;
}

PopupLayer* PopupLayer::showDestroyNation(int nation, const std::string& buttonText,
                                          const engine::MenuCallback& callback) {
    static constexpr const char* kFlags[] = {"nation_m.png", "nation_a.png", "nation_y.png"};
    // Checked before anything is built: nation - 1 indexes the three flags, so 0 or 4 would read
    // outside the array.
    if (nation < 1 || nation > 3) {
        engine::logWarning("PopupLayer::showDestroyNation: nation %d is not 1..3; no popup", nation);
        return nullptr;
    }
    PopupLayer* popup = make();
    if (!popup) return nullptr;
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/worldMap.plist");
    popup->addBlocker(true);
    popup->fadeBlocker(0.4f, 120);
    popup->addBox("noticePopBG.png", kBoxAway);
    using engine::ArgKind;
    // Nation 2, for example, takes its name from text 10361 and its flag from kFlags[1].
    const std::string message = engine::TextUtils::formatChecked(text(kDestroyedText), {ArgKind::String},
                                                                 {text(kNationNameBase + nation)});
    popup->mainLabel =
        popup->addLabel(popup->box, message, 16, Size(342, 50), Vec2(192, 114), TextVAlignment::BOTTOM, 5);
    auto* flag = engine::Sprite::createWithSpriteFrameName(kFlags[nation - 1]);
    flag->setPosition(192, 180);
    popup->box->addChild(flag, 6);
    auto* destroyed = engine::Sprite::createWithSpriteFrameName("destroyedSpr.png");
    const Size bs = popup->box->getContentSize();
    destroyed->setPosition(bs.width / 2, bs.height / 2);
    // Drawn last at z 7, over the flag at 6 and the text at 5.
    popup->box->addChild(destroyed, 7);
    popup->addButtonMenu({popup->makeButton(buttonText, callback)});
    popup->slideIn();
    return popup;
}

PopupLayer* PopupLayer::showCouponPop(const engine::MenuCallback& leftCallback,
                                      const engine::MenuCallback& rightCallback) {
    PopupLayer* popup = make();
    if (!popup) return nullptr;
    auto* frames = engine::SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile("ui/worldMap.plist");
    frames->addSpriteFramesWithFile("ui_extra/extra.plist");
    popup->addBlocker(true);
    popup->fadeBlocker(0.4f, 120);
    popup->addBox("coupopPopBox.png", kBoxAway);
    auto* edit = engine::EditBox::create(Size(340, 40), "coupopEditBox.png");
    if (!edit) {
        engine::logError("PopupLayer::showCouponPop: no edit box; no popup");
        // make has already autoreleased the popup, so it must not be deleted here.
        return nullptr;
    }
    edit->setPosition(192, 107);
    edit->setFontColor(engine::Color3B::WHITE);
    // The code goes to the host as it is.
    edit->setMaxLength(kCouponMaxLength);
    // Typed text reaches couponText through this link. _editBox is kept below so that the
    // destructor can cut it again.
    edit->setDelegate(popup);
    popup->box->addChild(edit, 1);
    popup->_editBox = edit;
    engine::MenuItemSprite* left = popup->makeButton(text(kCancelText), leftCallback);
    engine::MenuItemSprite* right = popup->makeButton(text(kOkText), rightCallback);
    if (left) left->setPosition(-74, 0);
    if (right) right->setPosition(74, 0);
    popup->addButtonMenu({left, right});
    popup->slideIn();
    return popup;
}

PopupLayer* PopupLayer::showBlankPop() {
    PopupLayer* popup = make();
    if (!popup) return nullptr;
    popup->addBlocker(true);
    popup->fadeBlocker(0.4f, 180);
    // With no box the text hangs on the popup itself, 80 below the centre and at z 3, over the
    // blocker's 2. Nothing slides here, so ready stays 0.
    popup->mainLabel = popup->addLabel(popup, text(kBlankText), 18, Size::ZERO, Vec2(0, -80), TextVAlignment::CENTER, 3);
    return popup;
}
