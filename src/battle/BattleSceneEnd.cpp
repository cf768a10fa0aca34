/*
 * Ends a fight and carries its result to the next screen. A verdict from endCheck() or a retreat
 * calls gameEndState(), which moves battleState from BattleRunning to BattleCounting, works out
 * the rewards and shows the verdict; slideResultBoard() then brings in the board and sets
 * resultStep to 1. Repeated countUp() calls advance through rank points, war funds and the closing
 * message, write the outcome into the user data and set BattleShown. A touch in that state reaches
 * leaveBattle(), which saves and changes screen. battleResult must be set before gameEndState()
 * runs, because the later steps only read it.
 */
#include <algorithm>

#include "battle/BattleBoard.h"
#include "battle/BattleEntryLayer.h"
#include "battle/BattleOutcome.h"
#include "battle/BattleScene.h"
#include "battle/Unit.h"
#include "core/CastleObj.h"
#include "core/DataManager.h"
#include "core/UserData.h"
#include "engine/2d/Animation.h"
#include "engine/2d/Label.h"
#include "engine/2d/Menu.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animate.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/TextUtils.h"
#include "shell/OptionLayer.h"
#include "shell/PopupLayer.h"
#include "shell/ScreenTable.h"
#include "shell/TutorialLayer.h"

namespace {

constexpr const char* kNumberFont = "fonts/Trebuchet MS Bold Italic.ttf";
constexpr const char* kNotoFont = "fonts/NotoSansCJKjp-Medium.otf";
// Indexed by nation number; showResultMessage() adds the "_n.png" ending.
constexpr const char* kBadges[4] = {"btn_castleN", "btn_castleR", "btn_castleB", "btn_castleG"};

}  // namespace

// Without an option layer the fight counts as not paused, so a caller that gets true may use
// optionLayer without its own null check.
bool BattleScene::isPaused() const { return optionLayer && optionLayer->paused; }
// True implies that tutorialLayer exists, which gameEndState() and onKeyReleased() rely on.
bool BattleScene::isHelpShown() const { return tutorialLayer && tutorialLayer->shown; }

// Takes a snapshot of the fight and leaves the judgement to BattleOutcome::endCheck(). While the
// verdict is undecided nothing changes, so it can be called again and again. It belongs to a
// running fight: battleResult is written and the sound played before gameEndState() tests
// battleState.
void BattleScene::endCheck() {
    if (!battleBoard || !battleBoard->castleUnit || !entryLayer) return;
    BattleOutcome::Standing s;
    s.battleSide = dataManager->battleSide;
    s.castleHp = battleBoard->castleUnit->hp;
    s.battleClock = battleBoard->battleClock;
    s.playerOut = entryLayer->playerOut;
    s.enemyOut = entryLayer->enemyOut;
    // A team's count sits one slot below its team number, so team 1 is at index 0.
    s.playerAlive = battleBoard->aliveCount[TeamPlayer - 1];
    s.enemyAlive = battleBoard->aliveCount[TeamEnemy - 1];
    const int verdict = BattleOutcome::endCheck(s);
    if (verdict == ResultUndecided) return;
    battleResult = verdict;
    engine::AudioEngine::playEffect(verdict == ResultVictory ? "sound/se_dungeonClear.wav" : "sound/se_defeat.mp3");
    gameEndState();
}

void BattleScene::gameEndState() {
    // A fight ends once: a second end (the back key's popup, the option
    // window's retreat, the end check) finds it over.
    if (battleState != BattleRunning) return;
    // Help, option window and popups are put away first so that none stays open over the result.
    if (isHelpShown()) tutorialLayer->showTutorialPop(false);
    if (optionLayer && optionLayer->shown) optionLayer->showOptionPop(false);
    if (optionLayer) optionLayer->removePop();
    removePop();
    // The default way out. leaveInPlace() writes its own target after this method returns, so that
    // one wins.
    dataManager->sceneAfterBattle = SceneWorldMap;
    if (sideMenu) {
        sideMenu->stopAllActions();
        sideMenu->runAction(engine::MoveTo::create(0.2f, {visibleSize.width / 2 - 100, 0}));
    }
    // From here a second end is turned away by the test at the top, and the touch handlers ignore
    // the player until BattleShown.
    battleState = BattleCounting;

    BattleOutcome::Fight fight;
    fight.result = battleResult;
    fight.battleSide = dataManager->battleSide;
    fight.retreat = dataManager->battleRetreat;
    // Without a board the clock, stolen funds, spent ether and removed units count as zero.
    // userData and defenderCastle have no such fallback and must be set.
    fight.battleClock = battleBoard ? battleBoard->battleClock : 0;
    fight.stolenFunds = battleBoard ? battleBoard->stolenFunds : 0;
    fight.spentEther = battleBoard ? battleBoard->spentEther : 0;
    fight.removedUnitCount = battleBoard ? battleBoard->removedUnitCount : 0;
    fight.gameDay = userData->gameDay;
    fight.maxDurability = defenderCastle->getMaxDurability();
    const BattleOutcome::Rewards rewards = BattleOutcome::rewards(fight);
    rewardRankPoints = rewards.rankPoints;
    rewardWarFunds = rewards.warFunds;
    // Cleared only after it was copied into fight; otherwise the retreat would stay marked in
    // dataManager once this fight is over.
    dataManager->battleRetreat = false;

    const engine::Vec2 centre(visibleSize.width / 2, visibleSize.height / 2);
    auto* notice = engine::Sprite::createWithSpriteFrameName("notice_bg.png");
    notice->setPosition(centre);
    notice->setOpacity(0);
    addChild(notice, 100);
    auto* verdict =
        engine::Sprite::createWithSpriteFrameName(battleResult == ResultVictory ? "notice_victory.png" : "notice_defeat.png");
    verdict->setPosition(notice->getContentSize().width / 2, notice->getContentSize().height / 2);
    verdict->setOpacity(0);
    notice->addChild(verdict);
    // Same times as the notice behind it: 0.5 + 2.6 + 0.2 = 3.3 seconds, so both are gone when the
    // board starts to slide.
    verdict->runAction(engine::Sequence::create(engine::FadeIn::create(0.5f), engine::DelayTime::create(2.6f),
                                                engine::FadeOut::create(0.2f)));
    // The counted reference keeps the scene alive for as long as the pending action holds the
    // callback.
    engine::RefPtr<BattleScene> self(this);
    notice->runAction(engine::Sequence::create(engine::FadeIn::create(0.5f), engine::DelayTime::create(2.6f),
                                               engine::FadeOut::create(0.2f),
                                               engine::CallFunc::create([self] { self->slideResultBoard(); }),
                                               engine::RemoveSelf::create()));

    // Built now but parked 1000 above the top edge, so rankLabel and fundsLabel exist before
    // countUp() writes to them.
    resultBoard = engine::Sprite::createWithSpriteFrameName("battleResultBG.png");
    resultBoard->setPosition(visibleSize.width / 2, visibleSize.height + 1000);
    addChild(resultBoard, 1000);
    // Loops over the addresses of the two fields so that each receives its new label. The anchor
    // is the right edge, so longer numbers grow to the left.
    for (engine::Label** label : {&rankLabel, &fundsLabel}) {
        *label = engine::Label::createWithTTF("+ 0", kNumberFont, 38);
        (*label)->setAnchorPoint({1, 0});
        (*label)->enableShadow(engine::Color4B::BLACK, engine::Size(2, -2));
        resultBoard->addChild(*label);
    }
    rankLabel->setPosition(580, 320);
    fundsLabel->setPosition(580, 250);
    if (battleBoard) {
        battleBoard->endHeroAbilities();
        battleBoard->allUnitToIdle();
    }
}

// Drops the board 10 below the centre and lets it settle back, then waits a second. resultStep
// stays 0 for these 0.4 + 0.1 + 1.0 = 1.5 seconds, and countUp() does nothing at 0.
void BattleScene::slideResultBoard() {
    const float w = visibleSize.width, h = visibleSize.height;
    engine::RefPtr<BattleScene> self(this);
    resultBoard->runAction(engine::Sequence::create(
        engine::MoveTo::create(0.4f, {w / 2, h / 2 - 10}), engine::MoveTo::create(0.1f, {w / 2, h / 2}),
        engine::DelayTime::create(1.0f), engine::CallFunc::create([self] { self->resultStep = 1; })));
}

// One call makes one step of the count. resultStep goes 1 (rank points), 2 (war funds), 3 (message
// and write-back), 4 (finished), and the values 0 and 4 fall through to the default.
void BattleScene::countUp() {
    switch (resultStep) {
        case 1:
            // The reward itself is printed at the end, so a last step that overshoots still shows
            // the exact number. A reward of 0 finishes on the first call, since 0 >= 0.
            if (countUpValue >= rewardRankPoints) {
                rankLabel->setString("+ " + std::to_string(rewardRankPoints));
                // Both counts share this counter, so the funds must start from zero again.
                countUpValue = 0;
                resultStep = 2;
                engine::AudioEngine::playEffect("sound/se_ring.wav");
            } else {
                // The step has to return a larger value while the reward is not reached, or the
                // count would never end.
                countUpValue = BattleOutcome::rankCountStep(countUpValue, rewardRankPoints);
                rankLabel->setString("+ " + std::to_string(countUpValue));
            }
            break;
        case 2:
            if (countUpValue >= rewardWarFunds) {
                fundsLabel->setString("+ " + std::to_string(rewardWarFunds));
                countUpValue = 0;
                resultStep = 3;
                engine::AudioEngine::playEffect("sound/se_ring.wav");
            } else {
                countUpValue = BattleOutcome::fundsCountStep(countUpValue, rewardWarFunds);
                fundsLabel->setString("+ " + std::to_string(countUpValue));
            }
            break;
        case 3:
            showResultMessage();
            // Must come before BattleShown and step 4: together they let a touch call
            // leaveBattle(), which saves what is written here.
            writeBack();
            battleState = BattleShown;
            resultStep = 4;
            break;
        default:
            break;
    }
}

// Hangs the badge on the result board and the flag, name bar, name, message and tap hint on the
// badge, so they share its position.
void BattleScene::showResultMessage() {
    const int side = dataManager->battleSide;
    const int textId = BattleOutcome::messageTextId(side, battleResult);
    const int nation =
        BattleOutcome::badgeNation(side, battleResult, userData->myNation, defenderCastle->nation, dataManager->enemyNation);
    // The localized text is a pattern that receives the defending castle's name as its argument.
    const std::string text =
        engine::TextUtils::formatChecked(dataManager->getLocalStringData(textId), {engine::FormatArg(defenderName)});
    // A nation outside 0 to 3 falls back to entry 0, so the table is not read past its ends.
    // Nation 2 gives "btn_castleB_n.png".
    auto* badge = engine::Sprite::createWithSpriteFrameName(
        engine::TextUtils::format("%s_n.png", kBadges[nation >= 0 && nation < 4 ? nation : 0]));
    badge->setPosition(resultBoard->getContentSize().width / 2, 160);
    badge->setOpacity(0);
    badge->runAction(engine::FadeIn::create(0.5f));
    resultBoard->addChild(badge);

    auto* frames = engine::SpriteFrameCache::getInstance();
    auto* animation = engine::Animation::create();
    // The 17 frames flag00 to flag16 at 0.065 seconds each make a loop of about 1.1 seconds.
    for (int i = 0; i <= 16; ++i)
        animation->addSpriteFrame(frames->getSpriteFrameByName(engine::TextUtils::format("flag%02d.png", i)));
    animation->setDelayPerUnit(0.065f);
    auto* flag = engine::Sprite::createWithSpriteFrameName("flag00.png");
    flag->setPosition(50, 44);
    flag->runAction(engine::RepeatForever::create(engine::Animate::create(animation)));
    badge->addChild(flag, 5);
    auto* nameBar = engine::Sprite::createWithSpriteFrameName("castleNameBar.png");
    nameBar->setPosition(57, 22);
    nameBar->setOpacity(0);
    nameBar->runAction(engine::FadeIn::create(0.5f));
    badge->addChild(nameBar, 2);
    auto* name = engine::Label::createWithTTF(defenderName, kNotoFont, 15);
    name->enableOutline(engine::Color4B::BLACK, 2);
    name->enableShadow(engine::Color4B::BLACK, engine::Size(2, -2));
    name->setPosition(52, 20);
    badge->addChild(name, 3);
    const float bw = badge->getContentSize().width;
    auto* message = engine::Label::createWithTTF(text, kNotoFont, 18, engine::Size(560, 40),
                                                 engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
    message->setTextColor(engine::Color4B{255, 120, 0, 255});
    message->setPosition(bw / 2, -6);
    badge->addChild(message);
    auto* tap = engine::Sprite::createWithSpriteFrameName("notice_tapToNext.png");
    tap->setPosition(bw / 2, -65);
    // Pulses between opacity 40 and 255 every two seconds, so the hint never vanishes completely.
    tap->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::FadeTo::create(1.0f, 40), engine::FadeTo::create(1.0f, 255))));
    badge->addChild(tap, 3);
}

// Collects the final figures and lets BattleOutcome::writeBack() apply them to the user data. A
// missing castle unit counts as 0 hit points.
void BattleScene::writeBack() {
    BattleOutcome::Ending e;
    e.battleSide = dataManager->battleSide;
    e.result = battleResult;
    e.attackerCastleIndex = dataManager->attackerCastleIndex;
    e.defenderCastleIndex = dataManager->defenderCastleIndex;
    e.playerEther = playerEther;
    e.enemyEther = enemyEther;
    e.castleHp = battleBoard && battleBoard->castleUnit ? battleBoard->castleUnit->hp : 0;
    e.rewards = {rewardRankPoints, rewardWarFunds};
    std::vector<UnitTempObj*> garrison;
    // Only a castle the player defended and held takes its garrison from the units on the board;
    // in the other cases an empty list is passed.
    if (e.battleSide == SidePlayerDefends && e.result == ResultVictory && battleBoard)
        garrison = BattleOutcome::garrisonFromBoard(battleBoard->units);
    BattleOutcome::writeBack(*userData, e, std::move(garrison));
}

// battleState stays BattleShown after the first touch, so the leaving flag keeps further touches
// from saving and changing screen again.
void BattleScene::leaveBattle() {
    if (leaving) return;
    leaving = true;
    // A failed save is logged and does not keep the player on this screen.
    if (!userData->saveGame())
        engine::logError("BattleScene: saving the campaign to %s failed",
                         engine::TextUtils::format("saveData%02d.sav", dataManager->currentSlot).c_str());
    if (!dataManager->saveSlotData(userData->getRuledWorldCount(), userData->gameDay, userData->warFunds,
                                   userData->orbs, userData->clearCount))
        engine::logError("BattleScene: saving the slot index to slotDataInfo.sav failed");
    using SceneChange::Screen;
    // With 40 ruled castles the way leads through the loading screen to sceneAfterBattle; with all
    // 41 it leads to the epilogue.
    if (userData->getRuledWorldCount() < kCastleCount)
        ScreenTable::go({Screen::Battle, Screen::Loading, dataManager->sceneAfterBattle, SceneChange::kMusicWorldMap});
    else
        ScreenTable::go({Screen::Battle, Screen::Epilogue, 0, nullptr});
}
