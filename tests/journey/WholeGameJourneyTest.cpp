/*
 * Plays the game from launch to saved result in two long journeys, using taps, drags and the back
 * key and reading the game's objects only to aim and to check. The first starts a new campaign,
 * builds, arranges a formation, wins a castle and compares the state after a relaunch. The second
 * writes a nearly won campaign to the slot, restarts the process and plays the last battle through
 * the epilogue and credits to the restart. Each step starts from the screen the previous one left,
 * so the order matters, and map pointers are fetched again after each change of screen. Castle
 * numbers from the game's lists count from 1, while u->castles and the fixture's helpers count
 * from 0.
 */
#include <algorithm>
#include <tuple>

#include "JourneyFixture.h"

#include "army/FormationTaps.h"
#include "battle/BattleBoard.h"
#include "battle/BattleOutcome.h"
#include "battle/Unit.h"
#include "campaign/BuildListLayer.h"
#include "core/CastleMap.h"
#include "core/UnitFormObj.h"
#include "core/UnitTempObj.h"
#include "frontend/EndingScene.h"
#include "frontend/EpilogueScene.h"
#include "frontend/SelectDataScene.h"
#include "frontend/TitleScene.h"
#include "frontend/VelloranScene.h"
#include "shell/AchievementIds.h"
#include "shell/ScrollMenu.h"

namespace journey_test {
namespace {

using testing_support::pressBack;
namespace taps = formation_taps;

// A unit of a formation board as the slot file keeps it: class, tile, macro.
using Placed = std::tuple<int, int, int, std::vector<int>, std::vector<int>>;
// Copies the values out of the units, so a board can be compared with the one loaded after a
// relaunch. The order of the units counts in that comparison, as do both macro arrays of six
// entries.
std::vector<Placed> placedOn(const UnitFormObj* board) {
    std::vector<Placed> out;
    for (const UnitTempObj* t : board->formUnits)
        out.emplace_back(t->classId, t->tileX, t->tileY, std::vector<int>(t->macroConditions, t->macroConditions + 6),
                         std::vector<int>(t->macroProcesses, t->macroProcesses + 6));
    return out;
}

TEST_F(JourneyTest, ANewPlayerBuildsArrangesWinsAndFindsItAllAfterARelaunch) {
    launch();
    // The player's slot 0 is the first card, which the game keeps as currentSlot 1. The slot data
    // is therefore read with getSlotData(1) further down.
    LaunchPlayer firstLaunch({.slot = 0, .nation = 2, .signIn = true});
    playLaunch(firstLaunch);
    EXPECT_EQ(screensOf(firstLaunch),
              (std::vector<std::string>{"DownloadScene", "VelloranScene", "SarnwickScene", "TitleScene",
                                        "SelectDataScene", "PrologueScene", "LoadingScene", "WorldMapScene"}));
    EXPECT_TRUE(recordingHost().signedIn());
    EXPECT_EQ(recordingHost().countOf("gameServicesSignIn"), 1u);
    WorldMapScene* m = settleMap();
    ASSERT_NE(m, nullptr);
    UserData* u = UserData::getInstance();
    ASSERT_EQ(u->myNation, 2);
    ASSERT_EQ(data()->currentSlot, 1);
    EXPECT_EQ(u->gameDay, 1);

    // The castle: the first own castle on the screen, developed with a market
    // paid in War Funds (it takes days).
    int home = -1;
    // The condition on home keeps the first match: later castles in the list are skipped once it
    // is set.
    for (int no : u->getMyCastleList())
        if (home < 0 && castleOnScreen(no - 1)) home = no - 1;
    ASSERT_GE(home, 0) << "no own castle on the screen";
    tapNode(castleButton(home), 0.3f);
    ASSERT_EQ(m->mapActionMode, WorldMapScene::ModeCastleMenu);
    tapNode(testing_support::findMenuItemByFrame("btn_develop_n.png"), 0.1f);
    ManagementScene* castle = awaitScreen<ManagementScene>();
    ASSERT_NE(castle, nullptr);
    // A fatal assertion inside a helper only leaves the helper. The wrapper makes it end the test
    // too, instead of going on with a help window still open.
    ASSERT_NO_FATAL_FAILURE(closeFirstHelp(castle->tutorialLayer, 1.2f));
    const int funds = u->warFunds;
    // Each building slot has its own menu on the board, tagged kFirstSlotTag plus the slot number.
    // A missing or empty menu gives null, which tapNode reports as a failure.
    auto slotItem = [castle](int slot) -> engine::Node* {
        auto* menu = dynamic_cast<engine::Menu*>(castle->castleBoard->getChildByTag(BattleBoard::kFirstSlotTag + slot));
        return menu && !menu->getChildren().empty() ? menu->getChildren().front() : nullptr;
    };
    // A layer of 0 marks a free slot. The first free one is used, and the same index is checked
    // again after the relaunch.
    int slot = 0;
    while (slot < CastleObj::kSlots && u->castles[size_t(home)]->buildLayers[slot] != 0) ++slot;
    ASSERT_LT(slot, CastleObj::kSlots);
    tapNode(slotItem(slot), 0.9f);
    ASSERT_EQ(castle->popupMode, ManagementScene::PopupBuildList);
    ASSERT_NE(castle->buildListLayer, nullptr);
    // The market is further along the strip: the finger pulls it in.
    engine::Node* market = castle->buildListLayer->items.at(6);
    // Each drag moves the finger 400 to the left. Pulling stops once the item is at x 800 or less,
    // well inside the 960 wide screen; after six pulls the tap goes ahead regardless, and tapNode
    // fails if the item is still off the screen.
    for (int pull = 0; pull < 6 && market->getParent()->convertToWorldSpace(market->getPosition()).x > 800; ++pull) {
        testing_support::drag({{700, 150}, {600, 150}, {500, 150}, {400, 150}, {300, 150}});
        stepSeconds(1.0f);
    }
    tapNode(market, 0.7f);
    ASSERT_EQ(castle->popupMode, ManagementScene::PopupBuild);
    tapNode(castle->fundsPriceLabel->getParent(), 0.7f);
    // This pointer serves until the state is copied into kept. After the relaunch the castle is
    // looked up again through u.
    CastleObj* developed = u->castles[size_t(home)];
    EXPECT_EQ(developed->buildLayers[slot], BuildingMarket);
    EXPECT_GT(developed->buildDays[slot], 0) << "the building has started";
    EXPECT_LT(u->warFunds, funds);
    pressBack();
    m = settleMap();
    ASSERT_NE(m, nullptr);

    // The formation: the first board full, soldiers in front, archers behind.
    tapNode(testing_support::findMenuItemByFrame("btn_formation_n.png"), 0.1f);
    FormationScene* f = awaitScreen<FormationScene>();
    ASSERT_NE(f, nullptr);
    ASSERT_NO_FATAL_FAILURE(closeFirstHelp(f->tutorial, 1.2f));
    ASSERT_EQ(f->currentBoardIndex, 1);
    // The column x 0 takes card 1 and the other two take card 2, so three soldiers and six archers
    // make the nine units checked below.
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y) {
            taps::bentDrag(taps::cardPoint(f, x == 0 ? 1 : 2), taps::dropPointFor(f, x, y));
            stepSeconds(0.3f);
            ASSERT_NE(f->getContainsUnitAtTile(f->getCurrentTileAtXY(x, y)), nullptr) << x << ", " << y;
        }
    tapNode(testing_support::findByName("worldButton"), 0.1f);
    m = settleMap();
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(u->formations[0]->formUnits.size(), 9u);

    // The building took 10 of the day's 80 action points and an invasion
    // takes 80: the day ends first.
    EXPECT_EQ(u->activePoint, 70);
    // Ending the day leaves the map and enters a new one, so the old m must not be used again. It
    // also explains why the analytics list below names the World Map Scene twice in a row.
    m = endDay(m);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(u->gameDay, 2);
    EXPECT_EQ(u->activePoint, 80);

    // The invasion: from an own castle to a neutral neighbour, both on the
    // screen; fought at double speed, a wave each time the card is ready.
    int from = -1, to = -1;
    // Looks for the first pair where both castles can be tapped without scrolling the map. Both
    // numbers count from 1 here, hence the n - 1 and no - 1.
    for (int no : u->getMyCastleList())
        for (int n : CastleMap::getCastleConnectInfo(no))
            if (from < 0 && u->castles[size_t(n - 1)]->nation == NationNeutral && castleOnScreen(no - 1) && castleOnScreen(n - 1)) {
                from = no - 1;
                to = n - 1;
            }
    ASSERT_GE(from, 0) << "no neutral neighbour on the screen";
    BattleScene* b = nullptr;
    ASSERT_NO_FATAL_FAILURE(invade(m, from, to, b));
    int waves = 0;
    ASSERT_NO_FATAL_FAILURE(fightToTheResult(b, waves));
    ASSERT_EQ(b->battleResult, ResultVictory);
    EXPECT_GT(waves, 1);
    // The result board waits for a tap, and the middle of the 960 by 640 screen dismisses it.
    testing_support::tapAt({480, 320});
    m = settleMap();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(u->castles[size_t(to)]->nation, 2) << "the castle is taken";

    // The day ends and is saved.
    m = endDay(m);
    ASSERT_NE(m, nullptr);
    // Plain copies of what must survive. The relaunch puts a freshly loaded UserData in place, so
    // pointers into the old one would be no use for comparing.
    struct Kept {
        int day, funds, orbs;
        std::vector<int> owners;
        int layer, days;
        std::vector<Placed> board;
    } kept{u->gameDay, u->warFunds, u->orbs, {}, developed->buildLayers[slot], developed->buildDays[slot], {}};
    for (const CastleObj* c : u->castles) kept.owners.push_back(c->nation);
    kept.board = placedOn(u->formations[0]);
    EXPECT_EQ(kept.day, 3);
    EXPECT_EQ(kept.layer, BuildingMarket);
    // The market was started on day 1 and it is now day 3, so of three days one is left.
    EXPECT_EQ(kept.days, 1) << "three days to build, two of them passed";
    // The slot's summary is kept apart from the campaign itself, so it is checked separately for
    // the same day, nation and number of castles.
    const SlotData* summary = data()->getSlotData(1);
    EXPECT_EQ(summary->gameDay, 3);
    EXPECT_EQ(summary->ruledWorldCount, u->getRuledWorldCount());
    EXPECT_EQ(summary->nation, 2);

    // What the host heard: every screen by its analytics name, and the
    // achievements of a first building and a first victory.
    EXPECT_EQ(hostHeard("googleAnalyticSendScreen"),
              (std::vector<std::string>{"Title Scene", "Select Data Scene", "Prologue Scene", "World Map Scene",
                                        "Development Scene", "World Map Scene", "Formation Scene", "World Map Scene",
                                        "World Map Scene", "Battle Scene", "World Map Scene", "World Map Scene"}));
    EXPECT_EQ(hostHeard("unlockAchievement"),
              (std::vector<std::string>{AchievementIds::kFirstBuilding, AchievementIds::kBattleVictory}));

    // A new process on the same data folder, and continue.
    relaunchProcess();
    launch();
    // The same choices as in the first launch. The nation has no part to play here, as the saved
    // campaign is continued and the prologue is left out.
    LaunchPlayer again({.slot = 0, .nation = 2, .signIn = true});
    playLaunch(again);
    EXPECT_EQ(screensOf(again),
              (std::vector<std::string>{"DownloadScene", "VelloranScene", "SarnwickScene", "TitleScene",
                                        "SelectDataScene", "LoadingScene", "WorldMapScene"}))
        << "no prologue on a continue";
    EXPECT_EQ(recordingHost().countOf("gameServicesSignIn"), 0u) << "the title knew it was still signed in";
    m = settleMap();
    ASSERT_NE(m, nullptr);
    // Fetched again, because u still points to the UserData from before the relaunch.
    u = UserData::getInstance();
    EXPECT_EQ(u->gameDay, kept.day);
    EXPECT_EQ(u->warFunds, kept.funds);
    EXPECT_EQ(u->orbs, kept.orbs);
    std::vector<int> owners;
    for (const CastleObj* c : u->castles) owners.push_back(c->nation);
    EXPECT_EQ(owners, kept.owners);
    EXPECT_EQ(u->castles[size_t(home)]->buildLayers[slot], kept.layer);
    EXPECT_EQ(u->castles[size_t(home)]->buildDays[slot], kept.days);
    EXPECT_EQ(placedOn(u->formations[0]), kept.board);
}

}  // namespace
}  // namespace journey_test

namespace journey_test {
namespace {

using testing_support::pressBack;
namespace taps = formation_taps;

// The campaign as a player leaves it one castle before the end: nation 1
// rules every castle but a weak neutral neighbour of its first castle, where
// the map opens.
struct NearlyWon {
    int last = -1;  // castle index of the one left
    int from = -1;  // the own neighbour the last battle starts from
};

// Sets up the campaign directly in UserData and DataManager and saves it, without playing. The
// caller must restart the process afterwards so that the launch loads it from the slot. Only
// castle indexes are returned, and these stay valid across the restart.
NearlyWon saveNearlyWonCampaign() {
    DataManager* dm = DataManager::getInstance();
    dm->currentSlot = 1;
    dm->myNation = 1;
    dm->getSlotData(1)->used = true;
    UserData* u = UserData::getNewInit();
    NearlyWon c;
    c.from = 0;
    // Index 0 is castle number 1. The first entry of its neighbour list is again a number counted
    // from 1, so 1 is taken off to get an index.
    c.last = CastleMap::getCastleConnectInfo(c.from + 1).front() - 1;
    for (CastleObj* castle : u->castles) castle->nation = Nation1;
    CastleObj* last = u->castles[size_t(c.last)];
    last->nation = NationNeutral;
    last->ether = 400;
    last->durability = 800;
    last->truceDays = 0;
    last->clearGarrison();
    u->castles[size_t(c.from)]->ether = 20000;
    u->gameDay = 8;  // the neutral castles still man few of their tiles
    // An invasion takes 80 points, so the last battle can be fought at once without ending a day
    // first.
    u->activePoint = 80;
    // Veteran soldiers and archers, through the buildings that raise them.
    int slotsUsed = 0;
    for (int classId : {1, 2}) EXPECT_TRUE(taps::setClassLevel(u, classId, 20, slotsUsed));
    UnitFormObj* board = u->formations[0];
    // The board is emptied first, so that it holds just the nine units added below, in the same
    // arrangement the first journey drags into place.
    board->clearUnits();
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y) board->formUnits.push_back(new UnitTempObj(x == 0 ? 1 : 2, 0, x, y));
    EXPECT_TRUE(u->saveGame());
    // The summary takes its figures as arguments, so it has to be saved after the castles, day and
    // points have been set.
    EXPECT_TRUE(dm->saveSlotData(u->getRuledWorldCount(), u->gameDay, u->warFunds, u->orbs, u->clearCount));
    // Of 41 castles, only the last one is not ruled by nation 1.
    EXPECT_EQ(u->getRuledWorldCount(), 40);
    return c;
}

TEST_F(JourneyTest, TheLastCastleWonEndsInTheEpilogueAndTheCreditsAndTheSlotOffersARestart) {
    const NearlyWon c = saveNearlyWonCampaign();
    // Without the restart the launch would find the campaign already in memory, and the loading of
    // the slot would go untested.
    restartGameProcess();

    launch();
    LaunchPlayer player;
    playLaunch(player);
    WorldMapScene* m = settleMap();
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(UserData::getInstance()->getRuledWorldCount(), 40);
    // invade taps both castles without scrolling, so both have to be in view from the start.
    ASSERT_TRUE(castleOnScreen(c.from) && castleOnScreen(c.last)) << "the map opens on the first own castle";

    BattleScene* b = nullptr;
    ASSERT_NO_FATAL_FAILURE(invade(m, c.from, c.last, b));
    int waves = 0;
    ASSERT_NO_FATAL_FAILURE(fightToTheResult(b, waves));
    ASSERT_EQ(b->battleResult, ResultVictory);
    testing_support::tapAt({480, 320});

    // The epilogue takes taps from 14 s on, the credits roll, the logos lead
    // back to the title.
    EpilogueScene* epilogue = awaitScreen<EpilogueScene>(60 * 3);
    ASSERT_NE(epilogue, nullptr);
    EXPECT_EQ(UserData::getInstance()->getRuledWorldCount(), UserData::kCastleCount);
    EXPECT_EQ(data()->getSlotData(1)->ruledWorldCount, UserData::kCastleCount) << "saved before the epilogue";
    const std::vector<std::string> unlocked = hostHeard("unlockAchievement");
    // The battle may unlock other achievements as well, so this one is searched for and its place
    // in the list is left open.
    EXPECT_NE(std::find(unlocked.begin(), unlocked.end(), AchievementIds::kUnification), unlocked.end());
    int nations = 0;
    // The first argument is the achievement and the second its step count. If several calls were
    // made, the last one counts.
    for (const auto& call : recordingHost().callsTo("stepAchievement"))
        if (call.call.args[0].asString() == AchievementIds::kAllNations) nations = call.call.args[1].asInt();
    EXPECT_EQ(nations, 1) << "the first nation to unite the world";
    // Eight seconds is still short of the 14 at which taps are taken. The further 0.1 and 7
    // seconds bring it to about 15.1, so the second tap works.
    stepSeconds(8.0f);
    testing_support::tapAt({480, 320});
    stepSeconds(0.1f);
    EXPECT_EQ(running(), "EpilogueScene") << "too early for a tap";
    stepSeconds(7.0f);
    testing_support::tapAt({480, 320});
    ASSERT_NE(awaitScreen<EndingScene>(60 * 3), nullptr);
    // Measured from the credits having fully appeared to the logos having done so. The wait of 60
    // * 130 frames has to stay longer than the 124 seconds expected, or it would give up before
    // the roll ends.
    const double creditsFrom = director()->getTotalTime();
    ASSERT_NE(awaitScreen<VelloranScene>(60 * 130), nullptr);
    EXPECT_NEAR(director()->getTotalTime() - creditsFrom, 124.0, 1.0);
    TitleScene* title = awaitScreen<TitleScene>(60 * 6);
    ASSERT_NE(title, nullptr);

    // The won slot: 41 castles of 41, and a tap on start offers the restart.
    tapNode(testing_support::findByName("start"), 0.1f);
    SelectDataScene* slots = awaitScreen<SelectDataScene>();
    ASSERT_NE(slots, nullptr);
    // The cards are items of a scroll menu and carry their index as tag, so tag 0 is the card of
    // slot 1.
    engine::Node* card = nullptr;
    for (ScrollMenu* menu : testing_support::findAll<ScrollMenu>())
        for (engine::Node* item : menu->getChildren())
            if (item->getTag() == 0) card = item;
    ASSERT_NE(card, nullptr);
    EXPECT_NE(labelled(card, "41 / 41 (100%)"), nullptr);
    // This tap only selects the card. The start button then acts on the selected slot, and for a
    // won one it opens the popup instead of the map.
    tapNode(card, 0.2f);
    tapNode(slots->startButton, 0.1f);
    ASSERT_NE(slots->popup, nullptr);
    ASSERT_NE(slots->popup->mainLabel, nullptr);
    EXPECT_EQ(slots->popup->mainLabel->getString(), text(10398));
    // As on the map, the popup is tapped only once it reports ready.
    ASSERT_TRUE(stepUntil([slots] { return slots->popup && slots->popup->ready; }, 60));
    // Button 1 is the second in the popup's menu, and it starts the campaign over.
    tapNode(popupButton(slots->popup, 1), 0.0f);
    ASSERT_NE(awaitScreen<WorldMapScene>(60 * 10), nullptr);
    const SlotData* s = data()->getSlotData(1);
    EXPECT_EQ(s->clearCount, 1);
    // The restart has to be the latest achievement the host heard of, so nothing else may be
    // unlocked after it.
    EXPECT_EQ(hostHeard("unlockAchievement").back(), AchievementIds::kRestartAfterClear);
    EXPECT_LT(s->ruledWorldCount, UserData::kCastleCount);
    // The clear is remembered in the slot, while the campaign itself is back at day 1 with castles
    // left to win.
    EXPECT_EQ(UserData::getInstance()->gameDay, 1);
}

}  // namespace
}  // namespace journey_test
