/*
 * Runs the command menu for one of the player's castles on the world map, and the target picking
 * it leads to. The menu waits parked off screen; a tap on a castle moves it into view, builds a
 * fresh summary of buildings and heroes, and prices the batch upgrade. mapActionMode carries the
 * state: from idle to the castle menu, then back to idle or on to a transport or invasion target,
 * which a cancel ends. selectedCastle names the castle under command, and mapLayer->inputLocked
 * shuts the map to taps meanwhile.
 */
#include <algorithm>

#include "campaign/WorldMapLayer.h"
#include "campaign/WorldMapNodes.h"
#include "campaign/WorldMapRules.h"
#include "campaign/WorldMapScene.h"
#include "core/BuildLines.h"
#include "core/CastleMap.h"
#include "core/DataManager.h"
#include "core/UserData.h"
#include "engine/2d/Menu.h"
#include "engine/2d/MenuItem.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/TextUtils.h"
#include "shell/PopupLayer.h"
#include "shell/ScrollMenu.h"

using WorldMapNodes::kNumberFont;
using WorldMapNodes::kTextFont;

namespace {
// Panels are hidden by moving them here, so they keep their children and stay in the scene;
// showing one again is only a setPosition.
const engine::Vec2 kParked{-999, -999};
// Marks the slides of the bottom menus, so an unfinished one can be stopped without touching other
// actions on the same node.
constexpr int kMenuTweenTag = 7001;
}  // namespace

// Without the background sprite no button is built. A single missing button is merely left out, so
// later methods test each pointer before they use it.
void WorldMapScene::buildCastleMenu() {
    castleMenu = engine::Sprite::createWithSpriteFrameName("castleMenuBG.png");
    if (!castleMenu) return;
    castleMenu->setPosition(kParked);
    addChild(castleMenu, 12);
    invasionButton = WorldMapNodes::button("btn_invasion_n.png", "btn_invasion_s.png",
                                           [this](engine::Ref* s) { invasionCallback(s); });
    engine::MenuItemSprite* move =
        WorldMapNodes::button("btn_move_n.png", "btn_move_s.png", [this](engine::Ref* s) { moveCallback(s); });
    engine::MenuItemSprite* develop =
        WorldMapNodes::button("btn_develop_n.png", "btn_develop_s.png", [this](engine::Ref* s) { developCallback(s); });
    allUpgradeButton = WorldMapNodes::button("btn_allUpgrade_n.png", "btn_allUpgrade_s.png",
                                             [this](engine::Ref* s) { allUpgradeCallback(s); });
    std::vector<engine::MenuItem*> items;
    const std::pair<engine::MenuItemSprite*, engine::Vec2> placed[] = {
        {invasionButton, {-2, 4}}, {move, {-2, 64}}, {develop, {-2, 124}}, {allUpgradeButton, {1, -200}}};
    for (const auto& [item, at] : placed) {
        if (!item) continue;
        item->setPosition(at);
        items.push_back(item);
    }
    if (allUpgradeButton) {
        float size = dataManager->language == LanguageEnglish ? 13 : 14;
        if (engine::Label* text =
                WorldMapNodes::shadowLabel(dataManager->getLocalStringData(10677), kTextFont, size, {300, 100})) {
            text->setAnchorPoint({0, 0});
            text->setPosition(82, -30);
            allUpgradeButton->addChild(text);
        }
        // Stays hidden until showCastleMenu has priced the upgrade for a particular castle.
        allUpgradeButton->setVisible(false);
    }
    if (ScrollMenu* menu = ScrollMenu::createWithArray(items)) {
        menu->setAnchorPoint({0.5f, 0});
        menu->setPosition(118, 164);
        castleMenu->addChild(menu);
    }
}

// Handles a tap on a castle, with index counted from 0. True means the menu has opened; false also
// covers taps answered by an action pop-up instead.
bool WorldMapScene::showCastleMenu(int index) {
    if (sceneLocked || leaving || isPanelLocked() || !mapLayer || !WorldMapRules::isCastleIndex(index)) return false;
    // In a target mode the tap picks a destination: not the source castle, and only a target of
    // the map layer without an engage marker. Any other tap changes nothing here, so the player
    // can pick again.
    if (mapActionMode == ModeTransportTarget || mapActionMode == ModeInvasionTarget) {
        if (index != selectedCastle && mapLayer->isTarget(index) && !mapLayer->hasEngageMarker(index)) {
            targetCastle = index;
            showCastleActionPop(mapActionMode);
        }
        return false;
    }
    if (mapActionMode != ModeIdle) return false;
    const CastleObj* castle = userData->castles[static_cast<size_t>(index)];
    if (castle->nation != userData->myNation) return false;
    // An own castle with an engage marker gets the action pop-up in place of the menu, and the
    // mode stays idle.
    if (mapLayer->hasEngageMarker(index)) {
        targetCastle = index;
        showCastleActionPop(6);
        return false;
    }

    selectedCastle = index;
    mapActionMode = ModeCastleMenu;
    // closeCastleMenu does not undo this lock. closeMenuAndIdle, cancelCallback and the timed step
    // in enterTargetMode do.
    mapLayer->inputLocked = 1;
    if (castleMenu) castleMenu->setPosition(visible.width - 200, visible.height / 2);

    const castleInfo* info = mapLayer->getCastleInfo(index);
    bool foreignNeighbour = false;
    // connections holds castle numbers counted from 1, while castles is indexed from 0, so
    // neighbour 3 is castles[2]. isCastleNo has to pass before the number is used as an index.
    for (int castleNo : info->connections)
        if (CastleMap::isCastleNo(castleNo) && userData->castles[static_cast<size_t>(castleNo - 1)]->nation != userData->myNation)
            foreignNeighbour = true;
    if (invasionButton) {
        const bool enabled = foreignNeighbour && formationExists;
        invasionButton->setEnabled(enabled);
        invasionButton->setColor(enabled ? engine::Color3B::WHITE : engine::Color3B(100, 100, 100));
    }

    // The summary is rebuilt from the castle's current data on each opening, and a leftover one
    // goes first so that two never stack.
    if (buildSummary) buildSummary->removeFromParent();
    buildSummary = engine::Sprite::createWithSpriteFrameName("castle_buildInfo.png");
    const int castleNo = index + 1;
    if (buildSummary) {
        // The summary is a child of the scene, not of castleMenu, so it copies the menu's position
        // and has to be removed separately when the menu is parked.
        buildSummary->setPosition(castleMenu ? castleMenu->getPosition() : engine::Vec2());
        addChild(buildSummary, 15);
        if (engine::Label* durability = WorldMapNodes::shadowLabel(
                engine::TextUtils::format("%d / %d", castle->durability, castle->getMaxDurability()), kNumberFont, 14)) {
            durability->setAnchorPoint({1, 0});
            durability->setPosition(buildSummary->getContentSize().width - 22, 116);
            buildSummary->addChild(durability);
        }
        for (int slot = 0; slot < CastleObj::kSlots; ++slot) {
            const int layer = castle->buildLayers[slot];
            if (layer == 0) continue;
            const char* name = WorldMapRules::buildIconName(layer);
            // An unknown building costs only its own icon; the remaining slots are still drawn.
            if (!name) {
                engine::logWarning("world map: castle %d slot %d holds unknown building %d", castleNo, slot, layer);
                continue;
            }
            engine::Sprite* icon = engine::Sprite::createWithSpriteFrameName(std::string("buildIcon_") + name + ".png");
            if (!icon) continue;
            // Four icons to a row, with rows going upwards: slot 5 is column 1, row 1, and lands
            // at x 90, y 88.
            icon->setPosition(static_cast<float>((slot % 4) * 52 + 38), static_cast<float>((slot / 4) * 46 + 42));
            buildSummary->addChild(icon, 2);
            const int level = castle->buildLevels[slot];
            // The pub shows no number. Other buildings show their level plus the hero bonus, so
            // level 2 with a bonus of 1 reads 3. At level 0 no bonus is asked for and the figure
            // stays 0.
            if (layer != BuildingPub) {
                int bonus = 0;
                if (level >= 1) {
                    switch (layer) {
                        case BuildingDefense: bonus = userData->addDefenseLevelByHero(castleNo); break;
                        case BuildingEther: bonus = userData->addEtherLevelByHero(castleNo); break;
                        case BuildingMarket: bonus = userData->addMarketLevelByHero(castleNo); break;
                        default: bonus = userData->addUnitLevelByHero(castleNo, BuildLines::getClassIDByLayer(layer));
                    }
                }
                if (engine::Label* text =
                        engine::Label::createWithTTF(engine::TextUtils::format("%d", level + bonus), kNumberFont, 16)) {
                    text->setTextColor({155, 255, 111, 255});
                    text->setAnchorPoint({1, 0});
                    text->enableOutline(engine::Color4B::BLACK, 2);
                    text->setPosition(42, -1);
                    icon->addChild(text);
                }
            }
            if (castle->buildDays[slot] != 0) {
                if (engine::Sprite* busy = engine::Sprite::createWithSpriteFrameName("buildIcon_upgrade.png")) {
                    busy->setPosition(icon->getContentSize().width / 2, icon->getContentSize().height / 2);
                    icon->addChild(busy, 1);
                }
            }
        }
        std::vector<int> heroes = userData->getHeroListInCastle(castleNo);
        if (!heroes.empty()) {
            if (engine::Sprite* list = engine::Sprite::createWithSpriteFrameName("heroListBG.png")) {
                // The offset follows the screen width: 1024 gives x -200, and 960 gives 32 - 200 =
                // -168.
                list->setPosition(static_cast<float>(static_cast<int>((1024 - visible.width) / 2) - 200), 350);
                buildSummary->addChild(list, 2);
                for (size_t i = 0; i < heroes.size(); ++i) {
                    // This is the first hero past the limit, so a castle with exactly
                    // kMaxSummaryHeroes heroes shows them all and no "more..." label.
                    if (i == kMaxSummaryHeroes) {
                        if (engine::Label* more = WorldMapNodes::shadowLabel("more...", kTextFont, 15)) {
                            more->setTextColor({155, 255, 111, 255});
                            more->setAnchorPoint({0, 1});
                            more->setPosition(12, 24);
                            list->addChild(more, 3);
                        }
                        break;
                    }
                    engine::Sprite* face = engine::Sprite::createWithSpriteFrameName(
                        engine::TextUtils::format("hero_small%02d.png", heroes[i]));
                    if (!face) continue;
                    face->setScale(0.8f);
                    // Eight faces to a row, with rows going down: i = 9 gives x 77, y 33. A face
                    // without a sprite leaves a gap, because the place comes from i.
                    face->setPosition(static_cast<float>((i % 8) * 45 + 32), static_cast<float>(78 - (i / 8) * 45));
                    list->addChild(face, 2);
                }
            }
        }
    }

    WorldMapRules::BatchUpgrade batch = WorldMapRules::batchUpgradePrice(*userData, index);
    // Both costs are kept because allUpgradeCallback prints them and pop_setBatchUpgradeCallback
    // charges them later.
    batchUpgradeFunds = batch.funds;
    batchUpgradeAP = batch.ap;
    // Offered only when there is a slot to upgrade and both costs can be met; a cost equal to the
    // stock is enough.
    if (allUpgradeButton)
        allUpgradeButton->setVisible(batch.slots > 0 && batchUpgradeFunds <= userData->warFunds &&
                                     batchUpgradeAP <= userData->activePoint);
    return true;
}

// Clears the screen but leaves mapActionMode, selectedCastle and the input lock alone.
// enterTargetMode depends on that, as it still needs the source castle afterwards.
void WorldMapScene::closeCastleMenu() {
    if (castleMenu) castleMenu->setPosition(kParked);
    if (alarmPanel) alarmPanel->setPosition(kParked);
    if (buildSummary) buildSummary->removeFromParent();
    // The sprite may be freed once it leaves its parent, so the pointer is cleared and a second
    // close skips it.
    buildSummary = nullptr;
    if (mapLayer) mapLayer->removeSpecialtyIcon();
}

// The full way back to idle, for when no target mode follows: it also frees the map for taps and
// forgets the selected castle.
void WorldMapScene::closeMenuAndIdle() {
    closeCastleMenu();
    if (mapLayer) {
        mapLayer->hideSelection();
        mapLayer->inputLocked = 0;
    }
    mapActionMode = ModeIdle;
    selectedCastle = -1;
}

void WorldMapScene::showAlarmPanel(const std::string& text) {
    if (!alarmPanel) return;
    alarmPanel->setPosition(visible.width / 2 - 430, visible.height / 2);
    if (alarmLabel) alarmLabel->setString(text);
}

// --- buttons ----------------------------------------------------------------------

void WorldMapScene::formationCallback(engine::Ref* sender) {
    if (optionPaused() || sceneLocked || leaving) return;
    WorldMapNodes::playClick();
    leaveFor({SceneChange::Screen::WorldMap, SceneChange::Screen::Formation, SceneFormation}, sender);
}

void WorldMapScene::cardCallback(engine::Ref* sender) {
    if (optionPaused() || sceneLocked || leaving) return;
    WorldMapNodes::playClick();
    leaveFor({SceneChange::Screen::WorldMap, SceneChange::Screen::HeroCards, SceneHeroCards}, sender);
}

void WorldMapScene::developCallback(engine::Ref* sender) {
    if (optionPaused() || leaving) return;
    WorldMapNodes::playClick();
    const SceneChange::Route route{SceneChange::Screen::WorldMap, SceneChange::Screen::Castle, SceneManagement};
    // Checked before anything changes, so a refused departure leaves the menu open and the stored
    // castle indexes as they were.
    if (!canLeaveFor(route.to)) return;
    closeCastleMenu();
    dataManager->worldMapCenterIndex = dataManager->selectedCastleIndex;
    dataManager->defenderCastleIndex = dataManager->selectedCastleIndex;
    leaveFor(route, sender);
}

// Only asks for confirmation and spends nothing. Text 10687 receives the funds first and the AP
// second, both as integers.
void WorldMapScene::allUpgradeCallback(engine::Ref* sender) {
    (void)sender;
    if (!batchUpgradePopup || batchUpgradePopup->shown || leaving) return;
    batchUpgradePopup->showPopAction(
        engine::TextUtils::formatChecked(dataManager->getLocalStringData(10687),
                                         {engine::ArgKind::Int, engine::ArgKind::Int},
                                         {batchUpgradeFunds, batchUpgradeAP}),
        true);
}

void WorldMapScene::pop_hiddenCallback(engine::Ref* sender) {
    (void)sender;
    WorldMapNodes::playClick();
    if (batchUpgradePopup) batchUpgradePopup->showPopAction("", false);
}

void WorldMapScene::pop_setBatchUpgradeCallback(engine::Ref* sender) {
    (void)sender;
    if (!batchUpgradePopup || !batchUpgradePopup->shown) return;
    batchUpgradePopup->showPopAction("", false);
    WorldMapNodes::playClick();
    // The slots are worked out afresh; only the two costs are replaced by the stored ones.
    WorldMapRules::BatchUpgrade batch = WorldMapRules::batchUpgradePrice(*userData, selectedCastle);
    // The price shown is the price paid.
    batch.funds = batchUpgradeFunds;
    batch.ap = batchUpgradeAP;
    WorldMapRules::applyBatchUpgrade(*userData, selectedCastle, batch);
    // Has to come after applyBatchUpgrade, because it sets selectedCastle to -1.
    closeMenuAndIdle();
    engine::AudioEngine::playEffect("sound/building_00.mp3");
}

// --- target modes -----------------------------------------------------------------------

void WorldMapScene::moveBottomMenus(bool targetMode) {
    if (bottomMenu) {
        bottomMenu->stopActionByTag(kMenuTweenTag);
        engine::Action* a = engine::MoveTo::create(0.2f, {visible.width / 2, targetMode ? -100.0f : 0.0f});
        a->setTag(kMenuTweenTag);
        bottomMenu->runAction(a);
    }
    if (cancelMenu) {
        cancelMenu->stopActionByTag(kMenuTweenTag);
        engine::Action* a = engine::MoveTo::create(0.2f, {visible.width / 2, targetMode ? 0.0f : -100.0f});
        a->setTag(kMenuTweenTag);
        cancelMenu->runAction(a);
    }
}

void WorldMapScene::fadeInfo(bool in, float seconds) {
    // The two fades have different pointer types, so one branch is cast to Action to give the
    // conditional a common type.
    if (infoBar) infoBar->runAction(in ? static_cast<engine::Action*>(engine::FadeIn::create(seconds))
                                       : engine::FadeOut::create(seconds));
    if (infoLabel) infoLabel->runAction(in ? static_cast<engine::Action*>(engine::FadeIn::create(seconds))
                                           : engine::FadeOut::create(seconds));
}

// Works only from the open castle menu, where selectedCastle is set. The new mode makes
// showCastleMenu treat the next tap as a destination.
void WorldMapScene::enterTargetMode(int mode, int textId) {
    if (optionPaused() || leaving || mapActionMode != ModeCastleMenu) return;
    WorldMapNodes::playClick();
    mapActionMode = mode;
    closeCastleMenu();
    moveBottomMenus(true);
    if (infoLabel) infoLabel->setString(dataManager->getLocalStringData(textId));
    if (infoBar) {
        // The map opens for taps after half a second, unless the mode or a
        // panel changed meanwhile.
        infoBar->runAction(engine::Sequence::create(
            engine::FadeIn::create(0.2f), engine::DelayTime::create(0.5f), engine::CallFunc::create([this, mode] {
                if (mapActionMode == mode && openPanelId == PanelNone && mapLayer) mapLayer->inputLocked = 0;
            })));
    }
    if (infoLabel) infoLabel->runAction(engine::FadeIn::create(0.2f));
    if (mapLayer) {
        if (mode == ModeTransportTarget)
            mapLayer->showMoveAblePos(selectedCastle);
        else
            mapLayer->showInvasionAblePos(selectedCastle);
    }
}

void WorldMapScene::moveCallback(engine::Ref* sender) {
    (void)sender;
    enterTargetMode(ModeTransportTarget, 10686);
}

void WorldMapScene::invasionCallback(engine::Ref* sender) {
    (void)sender;
    enterTargetMode(ModeInvasionTarget, 10685);
}

void WorldMapScene::cancelCallback(engine::Ref* sender) {
    // A null sender marks a call from code: it makes no click and resets even while paused or
    // leaving.
    if (sender) {
        if (optionPaused() || leaving) return;
        WorldMapNodes::playClick();
    }
    moveBottomMenus(false);
    mapActionMode = ModeIdle;
    if (mapLayer) mapLayer->hideSelection();
    // This also drops the unlock step queued by enterTargetMode, due about 0.7 seconds after
    // entry. Left running, it could find the same mode entered again and open the map too early.
    if (infoBar) infoBar->stopAllActions();
    fadeInfo(false, 0.1f);
    removeCastleActionPop();
    if (mapLayer) {
        mapLayer->clearTempImageList();
        mapLayer->inputLocked = 0;
    }
}
