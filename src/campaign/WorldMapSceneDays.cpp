/*
 * Ends the day, opens the next one, and handles the coupon and the rewarded video. Confirming the
 * next day advances and saves the game, then leaves through the loading screen. On the new day a
 * banner plays, and startEvent begins a chain of notices in fixed order: new classes, rank,
 * destroyed nations, then the daily bonus or the review request. Each pop-up's close handler
 * starts the next link, so a handler that skips its call cuts the chain. Coupon and video results
 * count only while couponPending or videoPending is set.
 */
#include <algorithm>

#include "battle/Unit.h"
#include "campaign/WorldMapLayer.h"
#include "campaign/AdPlane.h"
#include "campaign/WorldMapNodes.h"
#include "campaign/WorldMapRules.h"
#include "campaign/WorldMapScene.h"
#include "core/BuildSettings.h"
#include "core/DataManager.h"
#include "core/UserData.h"
#include "engine/2d/MenuItem.h"
#include "engine/2d/Sprite.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/TextUtils.h"
#include "engine/platform/Application.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/platform/Platform.h"
#include "shell/AchievementIds.h"
#include "shell/JNIBridge.h"
#include "shell/NativeUtils.h"
#include "shell/PopupLayer.h"
#include "shell/TutorialLayer.h"

namespace {
constexpr const char* kTutorialKey = "tutorial_worldMap";
// The text itself is the stored key. Changing even one letter would make devices that were already
// asked count as new.
constexpr const char* kReviewKey = "amv2_reveiwCheck";
constexpr const char* kCouponKey = "Klemvo_coupon";
constexpr const char* kRing = "sound/se_ring.wav";
const engine::Color3B kNoticeBlue{107, 218, 255};
constexpr int kReviewDay = 20;
}  // namespace

// --- the end of the day ---------------------------------------------------------

void WorldMapScene::nextCallback(engine::Ref* sender) {
    (void)sender;
    if (optionPaused() || sceneLocked || leaving) return;
    WorldMapNodes::playClick();
    // The question depends on the attacks facing the player and the action points still unspent.
    const int textId = WorldMapRules::nextDayTextId(attacksOnPlayer, userData->activePoint);
    PopupLayer* popup = PopupLayer::showPopLayer(
        dataManager->getLocalStringData(textId), dataManager->getLocalStringData(10040),
        dataManager->getLocalStringData(10041), [this](engine::Ref* s) { pop_cancelCallback(s); },
        [this](engine::Ref* s) { pop_nextDayCallback(s); }, true, true);
    // No follow-up is passed, since dismissing this question leads nowhere; the pop-ups in the
    // start chain pass one.
    keepPopup(popup, nullptr);
}

void WorldMapScene::pop_cancelCallback(engine::Ref* sender) {
    if (!popupButton(sender)) return;
    removePop();
}

void WorldMapScene::pop_nextDayCallback(engine::Ref* sender) {
    // Permission to leave is checked before the day is processed. Otherwise a refused departure
    // would leave the player on the map with the day already advanced, free to advance it again.
    if (!canLeaveFor(SceneChange::Screen::Loading) || !popupButton(sender)) return;
    removePop();
    userData->nextDayProcessEvent();
    // Saving follows the day's processing, so both the save and the slot data below describe the
    // new day.
    userData->saveGame();
    dataManager->newDayPending = true;
    dataManager->saveSlotData(userData->getRuledWorldCount(), userData->gameDay, userData->warFunds, userData->orbs,
                              userData->clearCount);
    leaveFor({SceneChange::Screen::WorldMap, SceneChange::Screen::Loading, SceneWorldMap});
}

// --- the start sequence --------------------------------------------------------------

void WorldMapScene::newDayEvent(float dt) {
    (void)dt;
    // Cleared at once, so the day set up by pop_nextDayCallback is announced a single time.
    dataManager->newDayPending = false;
    const float W = visible.width, H = visible.height;
    if (engine::Sprite* bar = engine::Sprite::createWithSpriteFrameName("notice_bar.png")) {
        bar->setScaleX(12);
        bar->setOpacity(0);
        bar->setPosition(W / 2, H / 2);
        addChild(bar, 1000);
        bar->runAction(engine::Sequence::create(
            engine::FadeTo::create(0.5f, 255), engine::DelayTime::create(1.0f), engine::FadeTo::create(0.5f, 0),
            engine::RemoveSelf::create(), engine::CallFunc::create([this] {
                engine::KeyValueStore& store = engine::KeyValueStore::shared();
                // The store remembers that the tutorial was scheduled, so it takes the place of
                // startEvent once and later days go to the notices.
                if (!store.getBool(kTutorialKey)) {
                    scheduleOnce([this](float t) { tutorialEvent(t); }, "tutorialEvent", 0.5f);
                    store.setBool(kTutorialKey, true);
                } else {
                    scheduleOnce([this](float t) { startEvent(t); }, "startEvent", 0.5f);
                }
            })));
    }
    if (engine::Label* days = WorldMapNodes::shadowLabel(engine::TextUtils::format("Days %d", userData->gameDay),
                                                         WorldMapNodes::kNumberFont, 48)) {
        days->setPosition(W + 300, H / 2);
        addChild(days, 1001);
        // The label slides in, overshoots the centre by 50, settles, holds for a second and leaves
        // to the left, 2.1 seconds in all. Its end unlocks the map and the scene, which the
        // tutorial path needs because it does not pass through startEvent.
        days->runAction(engine::Sequence::create(
            engine::MoveTo::create(0.4f, {W / 2 + 50, H / 2}), engine::MoveTo::create(0.1f, {W / 2, H / 2}),
            engine::DelayTime::create(1.0f), engine::MoveTo::create(0.1f, {W / 2 - 50, H / 2}),
            engine::MoveTo::create(0.5f, {-300, H / 2}), engine::CallFunc::create([this] {
                if (mapLayer) mapLayer->inputLocked = 0;
                sceneLocked = 0;
            }),
            engine::RemoveSelf::create()));
    }
}

void WorldMapScene::tutorialEvent(float dt) {
    (void)dt;
    // The first map of a device shows the help and no notices.
    if (tutorialLayer) tutorialLayer->showTutorialPop(true);
}

void WorldMapScene::startEvent(float dt) {
    (void)dt;
    if (mapLayer) mapLayer->inputLocked = 0;
    sceneLocked = 0;
    // New classes come first. With none, the chain moves straight on to the rank; otherwise
    // closing the pop-up does that.
    std::vector<int> opened = userData->unitOpenCheck();
    if (!opened.empty()) {
        std::string text = dataManager->getLocalStringData(10747);
        for (size_t i = 0; i < opened.size(); ++i) {
            if (i > 0) text += ", ";
            text += Unit::getUnitInfoName(opened[i]);
        }
        PopupLayer* popup = PopupLayer::showPopLayer(text, dataManager->getLocalStringData(10041),
                                                     [this](engine::Ref* s) { pop_closeNewClassCallback(s); }, true);
        // The follow-up runs the same handler as the button, with a null sender, so the chain has
        // one way forward however the pop-up ends.
        keepPopup(popup, [this] { pop_closeNewClassCallback(nullptr); });
        int unlocked = 0;
        for (int flag : userData->unitOpenFlags)
            if (flag >= 1) ++unlocked;
        // The count reported is two below the number of open flags, capped at the total: 5 flags
        // at 1 or more report 3.
        NativeUtils::stepAchievement(AchievementIds::kUnlockedClasses,
                                     std::min(unlocked - 2, AchievementIds::kUnlockedClassesTotal),
                                     AchievementIds::kUnlockedClassesTotal);
    } else {
        rankUpOrNations();
    }
    NativeUtils::stepAchievement(AchievementIds::kDaysPlayed, std::min(userData->gameDay, AchievementIds::kDaysPlayedTotal),
                                 AchievementIds::kDaysPlayedTotal);
}

void WorldMapScene::pop_closeNewClassCallback(engine::Ref* sender) {
    if (!popupButton(sender)) return;
    removePop();
    rankUpOrNations();
}

// Shows the rise from oldRankGrade to the current grade if one is pending; if not, the nations are
// checked without waiting for a button.
void WorldMapScene::rankUpOrNations() {
    if (!rankUpPending) {
        checkDestroyedNations();
        return;
    }
    PopupLayer* popup = PopupLayer::showPopLayerWithRankUp(oldRankGrade, userData->rankGrade,
                                                           dataManager->getLocalStringData(10041),
                                                           [this](engine::Ref* s) { pop_closeRankCallback(s); });
    keepPopup(popup, [this] { pop_closeRankCallback(nullptr); });
}

void WorldMapScene::pop_closeRankCallback(engine::Ref* sender) {
    if (!popupButton(sender)) return;
    removePop();
    checkDestroyedNations();
}

void WorldMapScene::pop_detroyNationCallback(engine::Ref* sender) {
    if (!popupButton(sender)) return;
    removePop();
    checkDestroyedNations();
}

// Shows one destroyed nation per call and comes back through pop_detroyNationCallback until the
// list is empty. With two nations in it, the bonus and the review wait for the third call.
void WorldMapScene::checkDestroyedNations() {
    if (!userData->destroyedNations.empty()) {
        const int nation = userData->destroyedNations.front();
        removePop();
        const bool mine = nation == userData->myNation;
        // The player's own nation ends the game; any other goes on with the chain.
        auto onward = [this, mine](engine::Ref* s) {
            if (mine)
                pop_gameoverCallback(s);
            else
                pop_detroyNationCallback(s);
        };
        PopupLayer* popup = PopupLayer::showDestroyNation(nation, dataManager->getLocalStringData(10041), onward);
        if (mine) engine::AudioEngine::playEffect("sound/voice_GameOver.wav");
        // The entry goes before onward can run, because onward may lead back here and would
        // otherwise meet the same nation again.
        userData->destroyedNations.erase(userData->destroyedNations.begin());
        if (!popup) {
            onward(nullptr);
            return;
        }
        keepPopup(popup, [onward] { onward(nullptr); });
        return;
    }
    // A day that pays the bonus ends here, so the review request waits for a later pass.
    if (dataManager->dailyBonusPending) {
        addTimedNotice(dataManager->getLocalStringData(10746), 2, kNoticeBlue);
        userData->orbs += 100;
        dataManager->dailyBonusPending = false;
        savePoint();
        engine::AudioEngine::playEffect(kRing);
        return;
    }
    engine::KeyValueStore& store = engine::KeyValueStore::shared();
    if (userData->gameDay >= kReviewDay && !store.getBool(kReviewKey)) {
        removePop();
        PopupLayer* popup = PopupLayer::showPopLayer(
            dataManager->getLocalStringData(10297), dataManager->getLocalStringData(10298),
            dataManager->getLocalStringData(10299), [this](engine::Ref* s) { pop_cancelCallback(s); },
            [this](engine::Ref* s) { pop_goToReviewCallback(s); }, true, true);
        keepPopup(popup, nullptr);
        // Marked as soon as the question is put, whatever the answer, so the player is asked only
        // once.
        store.setBool(kReviewKey, true);
    }
}

void WorldMapScene::pop_gameoverCallback(engine::Ref* sender) {
    if (!popupButton(sender) || !canLeaveFor(SceneChange::Screen::Title)) return;
    removePop();
    // Progress is saved before the game-over exit; pop_goToTitleCallback makes no such call.
    savePoint();
    leaveFor({SceneChange::Screen::WorldMap, SceneChange::Screen::Title, SceneTitle, SceneChange::kMusicTitle});
}

void WorldMapScene::pop_goToTitleCallback(engine::Ref* sender) {
    if (!canLeaveFor(SceneChange::Screen::Title) || !popupButton(sender)) return;
    removePop();
    leaveFor({SceneChange::Screen::WorldMap, SceneChange::Screen::Title, SceneTitle, SceneChange::kMusicTitle});
}

void WorldMapScene::pop_goToReviewCallback(engine::Ref* sender) {
    if (!popupButton(sender)) return;
    removePop();
    // The platform call is the fallback for when there is no application instance to open the
    // page.
    if (engine::Application* app = engine::Application::getInstance())
        app->openURL(BuildSettings::storePageUrl());
    else
        engine::Platform::openURL(BuildSettings::storePageUrl());
}

// --- the partner coupon --------------------------------------------------------------

void WorldMapScene::couponCallback(engine::Ref* sender) {
    (void)sender;
    if (leaving) return;
    removePop();
    PopupLayer* popup = PopupLayer::showCouponPop([this](engine::Ref* s) { pop_cancelCallback(s); },
                                                  [this](engine::Ref* s) { pop_couponCallback(s); });
    keepPopup(popup, nullptr);
}

void WorldMapScene::pop_couponCallback(engine::Ref* sender) {
    (void)sender;
    if (!currentPopup || leaving) return;
    // The text belongs to the pop-up, so it is read before removePop. An empty code sends nothing
    // but still closes the pop-up.
    const std::string code = WorldMapRules::capCouponText(currentPopup->couponText);
    if (!code.empty()) {
        // Set before the code is sent, so that even an immediate reply finds it.
        couponPending = 1;
        JNIBridge::sendKlemvoEventID(code);
    }
    WorldMapNodes::playClick();
    removePop();
}

void WorldMapScene::couponEventResult(int code) {
    if (!couponPending) {
        engine::logWarning("world map: a coupon result %d with no code sent; ignored", code);
        return;
    }
    couponPending = 0;
    addTimedNotice(WorldMapRules::couponResultText(code), 2, kNoticeBlue);
    engine::KeyValueStore& store = engine::KeyValueStore::shared();
    // Every awaited result shows its message, but only code 0 pays, and only once: the mark is
    // kept in the key-value store, not in userData.
    if (code != 0 || store.getBool(kCouponKey)) return;
    store.setBool(kCouponKey, true);
    if (couponButton) couponButton->setVisible(false);
    userData->orbs += 1000;
    userData->warFunds += 100000;
    engine::AudioEngine::playEffect(kRing);
    savePoint();
}

// --- the rewarded video -----------------------------------------------------------------

bool WorldMapScene::showUnityAdsPop() {
    if (optionPaused() || sceneLocked || leaving) return false;
    WorldMapNodes::playClick();
    removePop();
    PopupLayer* popup = PopupLayer::showPopLayer(
        dataManager->getLocalStringData(10752), dataManager->getLocalStringData(10040),
        dataManager->getLocalStringData(10041), [this](engine::Ref* s) { pop_unityAdsCancelCallback(s); },
        [this](engine::Ref* s) { pop_goToUnityAdsMovie(s); }, true, true);
    keepPopup(popup, [this] { pop_unityAdsCancelCallback(nullptr); });
    return true;
}

void WorldMapScene::pop_goToUnityAdsMovie(engine::Ref* sender) {
    if (!popupButton(sender)) return;
    removePop();
    // Accepting removes the plane for good, while declining only clears its offer and sends it
    // flying on.
    if (mapLayer) mapLayer->removeAdPlane();
    videoPending = 1;
    NativeUtils::showUnityAds();
}

void WorldMapScene::pop_unityAdsCancelCallback(engine::Ref* sender) {
    if (!popupButton(sender)) return;
    removePop();
    if (mapLayer && mapLayer->adPlane) {
        mapLayer->adPlane->offered = 0;
        mapLayer->adPlane->setNewPosMoving();
    }
}

void WorldMapScene::unityRewardSucess(bool ok) {
    if (!videoPending) {
        engine::logWarning("world map: a video result with no video asked for; ignored");
        return;
    }
    // Cleared right away and not inside the delayed step, so a second result arriving within the
    // 0.4 seconds is ignored and can't pay twice.
    videoPending = 0;
    scheduleOnce(
        [this, ok](float) {
            // A failed video takes the same path: videoReward picks both the text and the orbs
            // from ok.
            WorldMapRules::VideoReward reward = WorldMapRules::videoReward(ok);
            addTimedNotice(dataManager->getLocalStringData(reward.textId), 2, kNoticeBlue);
            userData->orbs += reward.orbs;
            dataManager->dailyBonusPending = false;
            savePoint();
            engine::AudioEngine::playEffect(kRing);
        },
        "videoReward", 0.4f);
}
