#pragma once

#include <functional>
#include <string>
#include <vector>

#include "BoardFixture.h"
#include "battle/BattleMacroPresets.h"
#include "battle/BattleScene.h"
#include "core/UnitFormObj.h"
#include "engine/2d/Label.h"

namespace fight_test {

// Stands in for the battle screen: a running scene holds a bare BattleScene
// with its three labels and the board under it. The fight starts as the start
// closure starts it, and after every frame the end check of the screen runs.
class FightTest : public board_test::BoardTest {
protected:
    void TearDown() override {
        if (battle && battle->getParent()) battle->removeFromParent();
        battle = nullptr;
        board = nullptr;
        board_test::BoardTest::TearDown();
    }

    // The board of the hand-over values under a bare battle screen.
    BattleBoard* setUpFight() {
        battle = BattleScene::create();
        battle->timeLabel = engine::Label::createWithTTF("10 : 00", "fonts/Trebuchet MS Bold Italic.ttf", 24);
        battle->costFreeLabel = engine::Label::createWithTTF("free", "fonts/Trebuchet MS Bold Italic.ttf", 24);
        battle->etherBoostLabel = engine::Label::createWithTTF("boost", "fonts/Trebuchet MS Bold Italic.ttf", 24);
        for (engine::Node* label : {static_cast<engine::Node*>(battle->timeLabel), battle->costFreeLabel, battle->etherBoostLabel})
            battle->addChild(label, 10);
        scene->addChild(battle);
        board = BattleBoard::create();
        if (!board) return nullptr;
        battle->addChild(board);
        board->battleScene = battle;
        return board;
    }

    // An empty field: the player defends a castle without garrison.
    BattleBoard* quietFight(float speed = 1.0f) {
        newCampaign();
        castle(2).clearGarrison();
        for (int s = 0; s < CastleObj::kSlots; ++s) castle(2).buildLayers[s] = 0;
        handOver(SidePlayerDefends, 0, 2, 0, speed);
        return setUpFight();
    }

    // The start closure: the tick every 0.5 s and the state running.
    void startFight() {
        battle->battleState = BattleRunning;
        board->schedule(&BattleBoard::timeEvent, 0.5f);
    }

    // The end check of the screen; 0 while the fight goes on, else the verdict.
    int endCheck(bool wavesLeft) {
        if (battle->battleState != BattleRunning) return result;
        const bool attacking = DataManager::getInstance()->battleSide == SidePlayerAttacks;
        const int ownSide = attacking ? 0 : 1;
        if (attacking ? board->castleUnit->hp < 1 : board->castleUnit->hp <= 0)
            result = attacking ? 1 : 2;
        else if (board->battleClock <= 0 || (!wavesLeft && board->aliveCount[ownSide] == 0))
            result = attacking ? 2 : 1;
        if (result) {
            battle->battleState = BattleCounting;
            board->allUnitToIdle();
        }
        return result;
    }

    // Plays frames at 60 a second until t seconds have passed.
    void run(float seconds) { stepFrames(static_cast<int>(seconds * 60.0f + 0.5f)); }

    // Frames until the verdict; perFrame places waves and says whether any is left.
    int runToEnd(const std::function<bool()>& perFrame, int maxFrames) {
        for (int i = 0; i < maxFrames && !result; ++i) {
            const bool wavesLeft = perFrame();
            stepFrames(1);
            endCheck(wavesLeft);
        }
        return result;
    }

    // A formation of classes with their default macros, as the formation
    // screen would have saved it.
    static void fillFormation(UnitFormObj* formation, const std::vector<int>& classes) {
        formation->clearUnits();
        for (size_t i = 0; i < classes.size(); ++i) {
            const auto& preset = BattleMacroPresets::presetForClass(classes[i]);
            formation->formUnits.push_back(new UnitTempObj(classes[i], 0, static_cast<int>(i % 3),
                                                           static_cast<int>(i / 3), preset.conditions, preset.processes));
        }
    }

    // The neutral stage formations of a level, one after the other.
    void placeStageWave(int genLevel) {
        std::vector<const StageInfo*> stages;
        for (const StageInfo& s : DataManager::getInstance()->stageInfoList)
            if (s.index >= 5000 && s.genLevel == genLevel) stages.push_back(&s);
        ASSERT_FALSE(stages.empty());
        const StageInfo* stage = stages[static_cast<size_t>(stageWaves++) % stages.size()];
        std::vector<UnitTempObj> records;
        for (const PosInfo& p : stage->formDataList) records.emplace_back(p.classID, 0, p.x, p.y);
        std::vector<UnitTempObj*> list;
        for (UnitTempObj& r : records) list.push_back(&r);
        board->setUnitFormation(list, false, TeamEnemy);
    }

    BattleScene* battle = nullptr;
    int result = 0;
    int stageWaves = 0;
};

}  // namespace fight_test
