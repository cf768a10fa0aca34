/*
 * Exercises BattleEntryLayer, the strip that charges formation cards, decides when they are ready
 * and sends waves for both sides. The first two tests call its static rules directly; the others
 * build a strip on a board and drive it by hand. mainEvent is the tick that charges cards and
 * makes the enemy's deployments, while update is the per-frame step that settles readiness, gauges
 * and the out flags. The screen stands as host: it holds both sides' ether and records each wave.
 * Formations, stage rows and the game day have to be set before the strip is created, since its
 * cards are built then, and random draws are scripted just before the call that consumes them.
 */
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "StripHostFixture.h"
#include "core/DataRecords.h"
#include "engine/2d/Sprite.h"

namespace {

using strip_test::StripTest;

// The lookup matches rows by genLevel, while the index range tells whom they belong to: in the
// table below nation 0 gets rows from 5000 up and the other nations get the low indexes.
StageInfo stage(int index, int level, std::vector<PosInfo> units = {{0, 0, 51}}) {
    StageInfo s;
    s.index = index;
    s.genLevel = level;
    s.formDataList = std::move(units);
    return s;
}

TEST(BattleEntryRules, EnemyFormationsByDay) {
    const std::vector<StageInfo> rows = {
        stage(1, 0),      stage(2, 0),      stage(3, 10),     stage(4, 20),    stage(5, 300),
        stage(6, 300),    stage(5000, 0),   stage(5001, 10),  stage(5002, 10), stage(5003, 300),
    };
    struct Row {
        int day, nation;
        std::vector<int> indexes;
    };
    // Each day is first turned into a level, then the rows of that level are collected. Day 16
    // gives level 10, so nation 1 gets row 3 and nation 0 gets rows 5001 and 5002. Day 400 gives
    // level 650, which no row has, and still yields the level 300 rows, whereas day 28 yields an
    // empty list.
    const std::vector<Row> table = {
        {9, 1, {1, 2}},    {10, 1, {1, 2}},    {16, 1, {3}},      {22, 2, {4}},   {190, 3, {5, 6}},
        {400, 1, {5, 6}},  {9, 0, {5000}},     {16, 0, {5001, 5002}}, {190, 0, {5003}}, {400, 0, {5003}},
        {28, 1, {}},  // level 30: no row of that level, the scan stops at the 300 rows
    };
    for (const Row& r : table) {
        std::vector<int> got;
        for (const StageInfo* s : BattleEntryLayer::enemyStageRows(rows, r.day, r.nation)) got.push_back(s->index);
        EXPECT_EQ(got, r.indexes) << "day " << r.day << " nation " << r.nation;
    }
    EXPECT_EQ(BattleEntryLayer::enemyLevelOfDay(9), 0);
    EXPECT_EQ(BattleEntryLayer::enemyLevelOfDay(16), 10);
    EXPECT_EQ(BattleEntryLayer::enemyLevelOfDay(190), 300);
    EXPECT_EQ(BattleEntryLayer::enemyLevelOfDay(400), 650);
}

TEST(BattleEntryRules, ChargeTargets) {
    // The target grows with the cost up to a ceiling of 400. Costs 2162 and 2163 sit on either
    // side of the point where it is reached, and 90000 shows that it goes no higher.
    EXPECT_EQ(BattleEntryLayer::chargeTargetOf(0), 0);
    EXPECT_EQ(BattleEntryLayer::chargeTargetOf(2162), 399);
    EXPECT_EQ(BattleEntryLayer::chargeTargetOf(2163), 400);
    EXPECT_EQ(BattleEntryLayer::chargeTargetOf(90000), 400);
}

TEST_F(StripTest, CardsForTheNonEmptyFormationsOnly) {
    ASSERT_NE(quietBoard(), nullptr);
    clearFormations();
    setFormation(1, {{1, 0, 0}, {3, 1, 1}});
    setFormation(4, {{1, 2, 2}});
    makeStrip();
    // There is an entry for each of the 12 formations, empty or not, so playerCards is indexed by
    // formation number. Sprites exist just for the filled ones, so cardSprites needs an index of
    // its own.
    ASSERT_EQ(strip->playerCards.size(), 12u);
    ASSERT_EQ(strip->cardSprites.size(), 2u);
    EXPECT_TRUE(strip->playerCards[0].empty);
    EXPECT_FALSE(strip->playerCards[1].empty);
    // cardIndex leads from a formation to its sprite and the sprite's tag leads back: formation 4
    // is the second filled one, so it has cardIndex 1 and its sprite has tag 4. Mixing up the two
    // indexes would deploy or redraw the wrong formation.
    EXPECT_EQ(strip->playerCards[4].cardIndex, 1);
    EXPECT_EQ(strip->cardSprites.at(1)->getTag(), 4);
    EXPECT_FLOAT_EQ(strip->cardSprites.at(1)->getPositionX(), 370.0f);
    EXPECT_EQ(strip->stripWidth, 800);
    UserData* u = UserData::getInstance();
    // A card costs the sum of its units' ether values for the player's nation, here one unit of
    // class 1 and one of class 3.
    const int cost = u->getUsingEtherValue(1, u->myNation) + u->getUsingEtherValue(3, u->myNation);
    EXPECT_EQ(strip->playerCards[1].cost, cost);
    EXPECT_EQ(strip->playerCards[1].chargeTarget, BattleEntryLayer::chargeTargetOf(cost));
    size_t pictures = 0;
    for (engine::Node* c : strip->cardSprites.at(0)->getChildren())
        if (c->getTag() == 100) ++pictures;
    EXPECT_EQ(pictures, 2u);
    EXPECT_EQ(strip->cardSprites.at(0)->getColor(), (engine::Color3B{80, 80, 80})) << "charging cards start inactive";
}

TEST_F(StripTest, TicksToReadyByCostAndSpeed) {
    struct Row {
        int cost;
        float speed;
        int ticks;  // the tick on which the card becomes ready
    };
    // A card turns ready on the tick after its charge has reached the target. Cost 2163 has target
    // 400, so at speed 1 it takes 400 ticks of charging and one more, 401. At speed 0.5 the same
    // charge is gathered in 200 ticks, hence 201. A target of 0 is met from the start and needs
    // one tick.
    const std::vector<Row> rows = {{0, 1.0f, 1}, {2162, 1.0f, 400}, {2163, 1.0f, 401}, {2163, 0.5f, 201}};
    ASSERT_NE(quietBoard(), nullptr);
    clearFormations();
    setFormation(0, {{1, 0, 0}});
    for (const Row& r : rows) {
        // The factor is set before the layer is made, and each row gets a new layer so that its
        // charge starts from 0.
        DataManager::getInstance()->battleSpeedFactor = r.speed;
        screen.coolChecks = 0;
        engine::RefPtr<BattleEntryLayer> layer(BattleEntryLayer::create());
        layer->setHost(&screen);
        CastingInfo& card = layer->playerCards[0];
        card.cost = r.cost;
        card.chargeTarget = BattleEntryLayer::chargeTargetOf(r.cost);
        // More than any row costs, so the charge alone decides when the card becomes ready.
        screen.playerEther = 100000;
        int tick = 0;
        // The bound of 1000 turns a card that never becomes ready into a failed expectation
        // instead of an endless loop.
        while (!card.ready && tick < 1000) {
            layer->mainEvent(0.1f);
            ++tick;
        }
        EXPECT_EQ(tick, r.ticks) << "cost " << r.cost << " speed " << r.speed;
        EXPECT_EQ(card.charge, card.chargeTarget);
        EXPECT_EQ(layer->cardSprites.at(0)->getColor(), engine::Color3B::WHITE);
        EXPECT_EQ(screen.coolChecks, tick) << "the heroes cool-down ticks with the strip";
    }
}

TEST_F(StripTest, ReadyFollowsTheEtherUnlessCostFree) {
    ASSERT_NE(quietBoard(), nullptr);
    clearFormations();
    setFormation(0, {{1, 0, 0}});
    makeStrip(false);
    CastingInfo& card = strip->playerCards[0];
    card.cost = 500;
    card.chargeTarget = 2;
    screen.playerEther = 500;
    // Two ticks bring the charge to the target of 2 and the third makes the card ready; ether
    // equal to the cost is enough.
    for (int i = 0; i < 3; ++i) strip->mainEvent(0.1f);
    ASSERT_TRUE(card.ready);
    screen.playerEther = 499;
    // Readiness is not final: one ether too few, 499 against 500, and the next frame takes it away
    // again.
    strip->update(0);
    EXPECT_FALSE(card.ready);
    EXPECT_TRUE(strip->playerOut) << "nothing affordable";
    strip->mainEvent(0.1f);
    EXPECT_FALSE(card.ready) << "charged but not affordable: keeps charging";
    // The charge tick does not stop at the target when ether is lacking, so here the charge goes
    // from 2 to 3. It is the frame update that brings it back.
    EXPECT_GT(card.charge, card.chargeTarget);
    for (int i = 0; i < 4; ++i) strip->update(0);  // the gauge follows by 1 a frame
    EXPECT_EQ(card.charge, card.chargeTarget) << "the gauge clamps the overshoot";
    EXPECT_EQ(card.shownCharge, card.chargeTarget);

    screen.costFree = true;
    screen.playerEther = 0;
    strip->mainEvent(0.1f);
    EXPECT_TRUE(card.ready) << "cost-free: ready with no ether";
    strip->update(0);
    EXPECT_TRUE(card.ready);
    EXPECT_TRUE(strip->playerOut) << "out follows the ether alone";
    screen.playerEther = 500;
    strip->update(0);
    EXPECT_FALSE(strip->playerOut);
}

TEST_F(StripTest, GaugeOfAZeroTargetIsFull) {
    ASSERT_NE(quietBoard(), nullptr);
    clearFormations();
    setFormation(0, {{1, 0, 0}});
    makeStrip(false);
    strip->playerCards[0].cost = 0;
    strip->playerCards[0].chargeTarget = 0;
    strip->update(0);
    auto* gauge = dynamic_cast<engine::Sprite*>(strip->cardSprites.at(0)->getChildByTag(4));
    ASSERT_NE(gauge, nullptr);
    // With a target of 0 there is no meaningful ratio of charge to target, so the gauge has to
    // show its full width of 172.
    EXPECT_FLOAT_EQ(gauge->getTextureRect().size.width, 172.0f);
}

TEST_F(StripTest, OutFlagsWithNoCardAndNoStageRow) {
    ASSERT_NE(quietBoard(), nullptr);
    clearFormations();
    // With no stage rows the enemy side gets no cards, so both sides start with nothing they could
    // deploy.
    DataManager::getInstance()->stageInfoList.clear();
    makeStrip(false);
    EXPECT_TRUE(strip->enemyCards.empty());
    strip->update(0);
    EXPECT_TRUE(strip->playerOut);
    EXPECT_FALSE(strip->enemyOut) << "the frame that sets the player's flag ends there";
    strip->update(0);
    EXPECT_TRUE(strip->enemyOut);
}

TEST_F(StripTest, NothingMovesOutsideTheRunningState) {
    ASSERT_NE(quietBoard(), nullptr);
    clearFormations();
    setFormation(0, {{1, 0, 0}});
    makeStrip(false);
    // Both entry points are called in each state, because charging and the heroes' cool-down hang
    // on mainEvent while the out flag hangs on update.
    for (int state : {0, 2, 3}) {
        screen.state = state;
        strip->mainEvent(0.1f);
        strip->update(0);
    }
    EXPECT_EQ(strip->playerCards[0].charge, 0);
    EXPECT_EQ(screen.coolChecks, 0);
    EXPECT_FALSE(strip->playerOut);
}

// The enemy's deployment: a gap of more than 6 ticks, fewer units on the ground
// than the limit, a ready affordable formation drawn among the candidates.
TEST_F(StripTest, EnemyDeploymentGateAndPick) {
    ASSERT_NE(quietBoard(), nullptr);
    clearFormations();
    DataManager* dm = DataManager::getInstance();
    // Day 5 gives level 0, which both rows have, so both become enemy cards and the draw has two
    // candidates.
    dm->stageInfoList = {stage(5000, 0, {{0, 0, 51}}), stage(5001, 0, {{1, 1, 51}, {0, 1, 51}})};
    UserData::getInstance()->gameDay = 5;
    makeStrip(false);
    ASSERT_EQ(strip->enemyCards.size(), 2u);
    for (CastingInfo& c : strip->enemyCards) {
        c.cost = 100;
        c.chargeTarget = 0;
    }
    // Enough for one formation of cost 100 but not for two, which makes the payment visible: 150 -
    // 100 leaves 50.
    screen.enemyEther = 150;
    strip->enemyDeployTicks = 6;
    board->groundCount[TeamEnemy - 1] = 0;
    strip->mainEvent(0.1f);  // ready now; gap 6 is not enough
    EXPECT_TRUE(screen.waves.empty());
    engine::Random::shared().script({1.0});  // the second candidate
    // The previous tick raised the gap from 6 to 7, which passes the gate. The scripted 1 is an
    // index counted from 0 among the candidates, so formation 1 is sent.
    strip->mainEvent(0.1f);
    ASSERT_EQ(screen.waves.size(), 1u);
    EXPECT_EQ(screen.waves[0].formation, 1);
    EXPECT_EQ(screen.waves[0].team, TeamEnemy);
    EXPECT_TRUE(screen.waves[0].fromLeft) << "the player defends: the enemy enters from the left";
    EXPECT_EQ(screen.enemyEther, 50);
    EXPECT_EQ(board->spentEther, 100);
    // Deploying resets the gap and the same tick then counts once, so it reads 1 and not 0.
    EXPECT_EQ(strip->enemyDeployTicks, 1);
    EXPECT_FALSE(strip->enemyCards[1].ready);

    // ground full
    screen.enemyEther = 1000;
    // A long gap and plenty of ether leave the 20 units on the ground as the reason for the
    // refusal.
    strip->enemyDeployTicks = 50;
    board->groundCount[TeamEnemy - 1] = 20;
    strip->mainEvent(0.1f);
    EXPECT_EQ(screen.waves.size(), 1u);
}

TEST_F(StripTest, AnAttackerWithNoLivingUnitMeetsNoWave) {
    newCampaign();
    handOver(SidePlayerAttacks, 1, 2, 0);
    ASSERT_NE(makeBoard(), nullptr);
    clearFormations();
    DataManager::getInstance()->stageInfoList = {stage(5000, 0)};
    UserData::getInstance()->gameDay = 5;
    makeStrip(false);
    strip->enemyCards[0].chargeTarget = 0;
    strip->enemyCards[0].cost = 0;
    strip->enemyDeployTicks = 50;
    // Cost, charge, gap and ground count all allow a wave here, so the missing living player unit
    // is what holds it back for three ticks. Raising the count to 1 releases it on the next tick.
    board->aliveCount[TeamPlayer - 1] = 0;
    board->groundCount[TeamEnemy - 1] = 0;
    for (int i = 0; i < 3; ++i) strip->mainEvent(0.1f);
    EXPECT_TRUE(screen.waves.empty());
    board->aliveCount[TeamPlayer - 1] = 1;
    engine::Random::shared().script({0.0});
    strip->mainEvent(0.1f);
    ASSERT_EQ(screen.waves.size(), 1u);
    EXPECT_FALSE(screen.waves[0].fromLeft) << "the player attacks: the enemy enters from the right";
}

TEST_F(StripTest, BossDrawAndEntry) {
    struct Row {
        int side, day, nation;
        std::vector<double> draws;
        bool pending;
        int boss;
    };
    // The boss is decided when the strip is created. A first draw of 0 makes it pending, and a
    // second is added to class 89: a draw of 4 gives 93. The last three rows expect no boss on day
    // 20, against nation 2, or when the player attacks.
    const std::vector<Row> rows = {
        {SidePlayerDefends, 21, 0, {0, 0}, true, 89},
        {SidePlayerDefends, 61, 0, {0, 4}, true, 93},
        {SidePlayerDefends, 45, 0, {0, 2}, true, 91},
        {SidePlayerDefends, 61, 0, {1}, false, 0},
        {SidePlayerDefends, 20, 0, {}, false, 0},
        {SidePlayerDefends, 61, 2, {}, false, 0},
        {SidePlayerAttacks, 61, 0, {}, false, 0},
    };
    for (const Row& r : rows) {
        newCampaign();
        UserData::getInstance()->gameDay = r.day;
        handOver(r.side, 1, 2, r.nation);
        DataManager::getInstance()->stageInfoList.clear();
        engine::Random::shared().script(r.draws);
        strip = BattleEntryLayer::create();
        EXPECT_EQ(strip->bossPending, r.pending) << "day " << r.day;
        EXPECT_EQ(strip->bossClass, r.boss) << "day " << r.day;
        // The script must be used up, so a row also fails if the second draw is left out.
        EXPECT_EQ(engine::Random::shared().scriptRemaining(), 0u);
        // Draining drops the pool's reference to this row's layer before the next row starts a new
        // campaign.
        engine::AutoreleasePool::drain();
        strip = nullptr;
    }

    // It enters on a draw of 0 of 0..20 with 1000 ether, and costs 1000.
    ASSERT_NE(quietBoard(), nullptr);
    UserData::getInstance()->gameDay = 21;
    DataManager::getInstance()->stageInfoList.clear();
    // These two draws belong to the creation of the strip: one makes the boss pending, the other
    // picks class 89. The entry draw is scripted separately, just before the tick.
    engine::Random::shared().script({0, 0});
    makeStrip(false);
    ASSERT_TRUE(strip->bossPending);
    screen.enemyEther = 1200;
    strip->enemyDeployTicks = 50;
    const size_t before = board->units.size();
    engine::Random::shared().script({0});
    strip->mainEvent(0.1f);
    EXPECT_FALSE(strip->bossPending);
    EXPECT_EQ(screen.enemyEther, 200);
    // The boss is paid from the enemy's ether, 1200 - 1000 = 200, but unlike a wave it is not
    // added to the board's spentEther.
    EXPECT_EQ(board->spentEther, 0);
    ASSERT_EQ(board->units.size(), before + 1);
    // The boss is appended to the board's units, so the old size is its index.
    EXPECT_EQ(board->units.at(before)->classId, 89);
    strip->enemyDeployTicks = 50;
    screen.enemyEther = 5000;
    strip->mainEvent(0.1f);  // once a battle: no further draw
    EXPECT_EQ(board->units.size(), before + 1);
}

TEST_F(StripTest, TapDeploysAReadyCardAndPays) {
    ASSERT_NE(quietBoard(), nullptr);
    clearFormations();
    setFormation(0, {{1, 0, 0}});
    setFormation(2, {{3, 1, 1}});
    makeStrip(false);
    screen.playerEther = 1000;
    for (CastingInfo& c : strip->playerCards) {
        c.cost = c.empty ? 0 : 300;
        // A target of 0 lets a single tick make the filled cards ready, with 1000 ether covering
        // the cost of 300.
        c.chargeTarget = 0;
    }
    strip->mainEvent(0.1f);
    ASSERT_TRUE(strip->playerCards[2].ready);
    const size_t before = board->units.size();
    // Second card at x 370: its rectangle runs 310..430 and -40..160.
    EXPECT_TRUE(strip->touchEndCheck({431, 60}));
    EXPECT_TRUE(screen.waves.empty()) << "just outside the card";
    // The corner point itself counts as a hit, so the rectangle includes its edges. The return
    // value is true for the miss above as well, so it does not tell whether anything was deployed.
    EXPECT_TRUE(strip->touchEndCheck({430, 160}));
    ASSERT_EQ(screen.waves.size(), 1u);
    EXPECT_EQ(screen.waves[0].formation, 2);
    EXPECT_EQ(screen.waves[0].team, TeamPlayer);
    EXPECT_FALSE(screen.waves[0].fromLeft) << "defending: the player's wave enters from the right";
    EXPECT_EQ(board->units.size(), before + 1);
    EXPECT_EQ(screen.playerEther, 700);
    EXPECT_EQ(board->spentEther, 300);
    EXPECT_FALSE(strip->playerCards[2].ready);
    // A deployed card starts over: it loses its readiness and its charge returns to 0, so a second
    // tap cannot send the formation again at once.
    EXPECT_EQ(strip->playerCards[2].charge, 0);
    EXPECT_TRUE(engine::Log::contains("2 touch!"));
    // Not ready any more: nothing.
    EXPECT_TRUE(strip->touchEndCheck({370, 60}));
    EXPECT_EQ(screen.waves.size(), 1u);

    // A drag that ends on a card deploys nothing; cost-free pays nothing.
    strip->mainEvent(0.1f);
    screen.touchMoved = true;
    strip->touchEndCheck({150, 60});
    EXPECT_EQ(screen.waves.size(), 1u);
    screen.touchMoved = false;
    screen.costFree = true;
    strip->touchEndCheck({150, 60});
    ASSERT_EQ(screen.waves.size(), 2u);
    EXPECT_EQ(screen.playerEther, 700);
    EXPECT_EQ(board->spentEther, 300);
}

TEST_F(StripTest, UnitLimitRefusesAnyTouchEnd) {
    ASSERT_NE(quietBoard(), nullptr);
    clearFormations();
    setFormation(0, {{1, 0, 0}});
    makeStrip();
    // The limit refuses at 41 units on the ground and lets the touch through at 40. It is tested
    // before the drag flag, so the refusal, its sound and the notice come even when the touch was
    // a drag.
    board->groundCount[TeamPlayer - 1] = 41;
    notice->setOpacity(0);
    screen.touchMoved = true;  // also after a drag
    EXPECT_FALSE(strip->touchEndCheck({150, 60}));
    EXPECT_EQ(effectsPlayed("sound/se_cancel.wav"), 1u);
    // The notice is fully shown after 0.3 s and gone again by 3.5 s in total.
    stepSeconds(0.3f);
    EXPECT_EQ(notice->getOpacity(), 255);
    stepSeconds(3.2f);
    EXPECT_EQ(notice->getOpacity(), 0);
    board->groundCount[TeamPlayer - 1] = 40;
    EXPECT_TRUE(strip->touchEndCheck({150, 60}));
}

TEST_F(StripTest, TouchesBelowTwoHundredUnlessHidden) {
    ASSERT_NE(quietBoard(), nullptr);
    makeStrip(false);
    // The strip claims touches with y below 200, and 200 itself is already outside. While it is
    // hidden it claims none, so they are left for others.
    EXPECT_TRUE(strip->touchBeganCheck({500, 199}));
    EXPECT_FALSE(strip->touchBeganCheck({500, 200}));
    strip->stripHidden = true;
    EXPECT_FALSE(strip->touchBeganCheck({500, 10}));
}

TEST_F(StripTest, FormationOutOfRangeDeploysNothing) {
    ASSERT_NE(quietBoard(), nullptr);
    DataManager::getInstance()->stageInfoList.clear();
    makeStrip(false);
    expectErrorLog("does not exist");
    // Valid player indexes are 0 to 11, so 12 is the first one out of range. For the enemy even 0
    // is, because the stage rows were cleared. Both give null and log an error, which is why the
    // log is announced beforehand.
    EXPECT_EQ(strip->formationOf(12, TeamPlayer), nullptr);
    EXPECT_EQ(strip->formationOf(0, TeamEnemy), nullptr);
    EXPECT_NE(strip->formationOf(11, TeamPlayer), nullptr);
}

TEST_F(StripTest, DragIsDampedAndGlidesBack) {
    ASSERT_NE(quietBoard(), nullptr);
    clearFormations();
    setFormation(0, {{1, 0, 0}});
    makeStrip();
    strip->touchMoveCheck({100, 0});
    EXPECT_GT(strip->getPositionX(), 0.0f);
    EXPECT_LT(strip->getPositionX(), 100.0f) << "damped past the left end";
    // The point lies far from the card, so this touch end just lets the strip go and starts the
    // glide.
    strip->touchEndCheck({9999, 9999});
    stepSeconds(3.0f);
    EXPECT_EQ(strip->touchState, 0);
    // It stops once a frame's step is at most 0.1: x * dt * 5 <= 0.1.
    EXPECT_GE(strip->getPositionX(), 0.0f);
    // At 60 frames a second the step is x / 12, which is at most 0.1 once x is at most 1.2. Each
    // frame leaves 11/12 of the offset, so even from 100 it takes about 51 frames, well within the
    // 3 s.
    EXPECT_LE(strip->getPositionX(), 1.2f);
}

}  // namespace
