#include <gtest/gtest.h>

#include "FightFixture.h"
#include "battle/BuffObj.h"
#include "battle/HeroAbilityTable.h"
#include "engine/2d/Label.h"
#include "engine/2d/Sprite.h"
#include "support/NodeFinder.h"

namespace {

using fight_test::FightTest;

TEST(HeroAbilityRules, TableAndDraws) {
    EXPECT_EQ(HeroAbilityTable::find(1000), nullptr);
    EXPECT_EQ(HeroAbilityTable::find(1028), nullptr);
    for (int id = 1001; id <= 1027; ++id) ASSERT_EQ(HeroAbilityTable::find(id)->id, id);
    EXPECT_EQ(HeroAbilityTable::find(1011)->percent, 50);
    EXPECT_EQ(HeroAbilityTable::find(1011)->buffType, BuffDontAtt);
    EXPECT_EQ(HeroAbilityTable::find(1006)->amount, 5);
    EXPECT_EQ(HeroAbilityTable::find(1027)->buffType, BuffIgnCastle);
    EXPECT_TRUE(HeroAbilityTable::keepsTarget(50, 50));
    EXPECT_FALSE(HeroAbilityTable::keepsTarget(51, 50));
    EXPECT_TRUE(HeroAbilityTable::keepsTarget(100, 100));
    EXPECT_EQ(HeroAbilityTable::instantDeathDamage(1, 500, 19), 530);
    EXPECT_EQ(HeroAbilityTable::instantDeathDamage(1, 500, 20), 0);
    EXPECT_EQ(HeroAbilityTable::instantDeathDamage(89, 500, 0), 0);
    EXPECT_EQ(HeroAbilityTable::instantDeathDamage(93, 500, 0), 0);
    EXPECT_FALSE(HeroAbilityTable::usableInBattle(1021, SidePlayerDefends));
    EXPECT_TRUE(HeroAbilityTable::usableInBattle(1021, SidePlayerAttacks));
    EXPECT_TRUE(HeroAbilityTable::usableInBattle(1022, SidePlayerDefends));
}

TEST_F(FightTest, EtherBoostsAndFreeCost) {
    ASSERT_NE(quietFight(), nullptr);
    startFight();
    board->heroBattleAbilityProcess(1024);
    EXPECT_EQ(battle->etherGainRate, 3);
    EXPECT_EQ(battle->etherBoostSeconds, 30);
    EXPECT_EQ(dynamic_cast<engine::Label*>(battle->etherBoostLabel)->getString(), DataManager::getInstance()->getLocalStringData(10030));
    stepSeconds(5.0f);
    board->heroBattleAbilityProcess(1025);
    EXPECT_EQ(battle->etherGainRate, 5);
    EXPECT_EQ(battle->etherBoostSeconds, 30) << "restarted with the new rate";
    EXPECT_EQ(dynamic_cast<engine::Label*>(battle->etherBoostLabel)->getString(), DataManager::getInstance()->getLocalStringData(10031));
    battle->drawEtherBall(10, {}, TeamPlayer);
    battle->drawEtherBall(10, {}, TeamEnemy);
    EXPECT_EQ(battle->playerEther, 50);
    EXPECT_EQ(battle->enemyEther, 10);
    board->heroBattleAbilityProcess(1007);
    EXPECT_TRUE(battle->costFree);
    EXPECT_EQ(battle->costFreeSeconds, 30);
    const int before = battle->playerEther;
    board->heroBattleAbilityProcess(1000);
    board->heroBattleAbilityProcess(1028);
    EXPECT_EQ(battle->playerEther, before);
    EXPECT_EQ(battle->etherGainRate, 5);
}

TEST_F(FightTest, EtherDisappearHalvesTheEnemysEther) {
    ASSERT_NE(quietFight(), nullptr);
    startFight();
    battle->enemyEther = 4001;
    board->heroBattleAbilityProcess(1023);
    EXPECT_EQ(battle->enemyEther, 4001) << "taken when the number has shown";
    EXPECT_NE(testing_support::findLabelWithText("-2000"), nullptr);
    stepSeconds(1.3f);
    EXPECT_EQ(battle->enemyEther, 2001);
    // Ether spent meanwhile: never below nothing.
    board->heroBattleAbilityProcess(1023);
    battle->enemyEther = 300;
    stepSeconds(1.3f);
    EXPECT_EQ(battle->enemyEther, 0);
}

TEST_F(FightTest, BarrageInADefenceOnlySounds) {
    ASSERT_NE(quietFight(), nullptr);
    startFight();
    const size_t children = board->getChildrenCount();
    board->heroBattleAbilityProcess(1021);
    EXPECT_EQ(effectsPlayed("sound/se_gunShot.wav"), 1u);
    EXPECT_EQ(board->getChildrenCount(), children);
}

TEST_F(FightTest, BarrageThrowsThreeBallsAtEachWallSegment) {
    newCampaign();
    castle(2).clearGarrison();
    handOver(SidePlayerAttacks, 0, 2, 0);
    ASSERT_NE(setUpFight(), nullptr);
    startFight();
    size_t segments = 0;
    for (Unit* w : board->wallUnits)
        if (w && w->isExistUnit() && w->alive && w->classId < ClassBlank) ++segments;
    ASSERT_EQ(segments, board->wallUnits.size()) << "every wall stands";
    auto balls = [this] {
        size_t n = 0;
        for (engine::Node* c : board->getChildren())
            if (auto* s = dynamic_cast<engine::Sprite*>(c); s && s->getScale() == 3.0f) ++n;
        return n;
    };
    const size_t before = balls();
    board->heroBattleAbilityProcess(1021);
    EXPECT_EQ(balls() - before, 3 * segments);
    EXPECT_EQ(effectsPlayed("sound/se_gunShot.wav"), 1u);
    // A wall's damage goes to the castle.
    int hp = board->castleUnit->hp;
    for (Unit* w : board->wallUnits) hp += w->hp;
    stepSeconds(4.5f);
    EXPECT_EQ(balls(), before) << "all landed";
    int after = board->castleUnit->hp;
    for (Unit* w : board->wallUnits) after += w->hp;
    EXPECT_LT(after, hp) << "the walls took the blasts";
}

TEST_F(FightTest, InstantDeathByHero) {
    ASSERT_NE(quietFight(), nullptr);
    startFight();
    Unit* a = putAt(1, TeamEnemy, centreOf(12, 6));
    Unit* b = putAt(1, TeamEnemy, centreOf(13, 6));
    ASSERT_TRUE(a && b);
    a->maxHp = a->hp = 500;
    b->maxHp = b->hp = 500;
    engine::Random::shared().script({19}, engine::ScriptEnd::FallBack);
    board->instantDeathByHero(a);
    engine::Random::shared().script({20}, engine::ScriptEnd::FallBack);
    board->instantDeathByHero(b);
    EXPECT_FALSE(a->alive) << "a draw of 19 kills";
    EXPECT_EQ(b->hp, 500) << "20 misses";
}

}  // namespace
