/*
 * Exercises the castle management screen from opening to leaving: income and exchange rate, paying
 * for buildings, slot menus, defenders, repair, touches, windows and the Back key. Tests prepare
 * the castle's records, open the scene, then call its callbacks or send touches, and compare the
 * scene's state with the player's purse and the castle's records. Many set a purse exactly at a
 * price or one below it, and waits of simulated time let input locks and notices run their course
 * before the next step.
 */
#include <algorithm>

#include "campaign/ManagementFixture.h"
#include "core/FileOperation.h"
#include "core/RankTable.h"
#include "core/UnitTempObj.h"
#include "engine/2d/ParticleSystem.h"
#include "engine/event/Touch.h"
#include "shell/AchievementIds.h"
#include "shell/PurchaseLayer.h"
#include "shell/TutorialLayer.h"

namespace campaign_test {
namespace {

using testing_support::tapAt;

// --- set-up -----------------------------------------------------------------------------------

TEST_F(ManagementTest, SetUpClampsActionPointsAndShowsTheCastle) {
    // 999 lies above the rank's maximum, so opening the scene has to lower the stored value
    // itself, not just the number displayed.
    user->activePoint = 999;
    setSlot(0, BuildingMarket, 2, 0);
    setSlot(1, BuildingEther, 1, 0);
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(user->activePoint, RankTable::getMaxActivePoint(user->rankGrade));
    EXPECT_EQ(scene->displayedActivePoint, user->activePoint);
    EXPECT_EQ(engine::AudioEngine::musicState().track, "sound/BGM_develop.mp3");
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->boardMode, SceneManagement);
    EXPECT_FALSE(board->repairButton->isVisible());  // full durability
    // Markets 2 -> 240 x 0.7 + 250 .. 240 x 1.5 + 250; ether 1 -> 166 .. 214; the rate.
    using engine::ArgKind;
    // The label joins the three parts without a separator, in the order market, ether, rate. The
    // level 1 ether building lifts the rate from 12.5 to 12.625.
    std::string expected =
        engine::TextUtils::formatChecked(text(10333), {ArgKind::Int, ArgKind::Int}, {418, 610}) +
        engine::TextUtils::formatChecked(text(10334), {ArgKind::Int, ArgKind::Int}, {166, 214}) +
        engine::TextUtils::formatChecked(text(10335), {ArgKind::Real}, {12.625});
    EXPECT_EQ(scene->incomeLabel->getString(), expected);
    EXPECT_FLOAT_EQ(scene->exchangeRate, 12.625f);
}

TEST_F(ManagementTest, ACastleWithoutMarketsOrEtherShowsOnlyTheEtherLine) {
    open();
    using engine::ArgKind;
    // The ether range is shown even with no ether building: 38 to 86, against 166 to 214 at level
    // 1. The market and rate parts are left out altogether.
    EXPECT_EQ(scene->incomeLabel->getString(),
              engine::TextUtils::formatChecked(text(10334), {ArgKind::Int, ArgKind::Int}, {38, 86}));
}

TEST_F(ManagementTest, TheBoardShowsTheSelectedCastleOnly) {
    // Castle 8 is set as defender while castle 5 is selected. The scene reports the mismatch as an
    // error, which the test declares beforehand, and goes back to 5.
    data->defenderCastleIndex = kCastleIndex + 3;
    expectErrorLog("is not the selected castle");
    open();
    EXPECT_EQ(data->defenderCastleIndex, kCastleIndex);
}

// --- paying for a building -----------------------------------------------------------------------

struct PayCase {
    // Serves as the suffix of the generated test's name, so it has to be unique and made of
    // letters and digits only.
    const char* name;
    bool orbs;
    bool upgrade;
    int purseDelta;  // purse = price + delta; AP short when INT_MIN
};
// GoogleTest finds this through the namespace of PayCase and prints the case's name in messages
// instead of its raw bytes.
void PrintTo(const PayCase& c, std::ostream* os) { *os << c.name; }

class ManagementPayTest : public ManagementTest, public ::testing::WithParamInterface<PayCase> {};

// Runs one purchase from slot tap to result. A refusal must leave purse, action points and slot
// untouched and show the right notice; a success must charge once and write the state that belongs
// to the way of paying.
TEST_P(ManagementPayTest, PayFlow) {
    const PayCase& c = GetParam();
    // The upgrade cases start from a finished level 4 market; the others start from the empty slot
    // left by SetUp.
    if (c.upgrade) setSlot(0, BuildingMarket, 4, 0);
    open();
    tapSlot(0);
    if (c.upgrade) {
        ASSERT_NE(scene->editMenu, nullptr);
        scene->editUpgradeCallback(nullptr);
    } else {
        ASSERT_EQ(scene->popupMode, ManagementScene::PopupBuildList);
        // 0 means the building was accepted and the price window is next; a locked class gives 1
        // instead.
        ASSERT_EQ(scene->buildUnitObject(BuildingMarket, 0), 0);
    }
    ASSERT_EQ(scene->popupMode, ManagementScene::PopupBuild);
    // An upgrade is priced by the level being bought: from 4 to 5 it costs 1200 + 64 * 5 = 1520
    // war funds, or 12 Orbs. A new market costs 3200 or 30.
    int price = c.orbs ? (c.upgrade ? 12 : 30) : (c.upgrade ? 1200 + 64 * 5 : 3200);
    EXPECT_EQ((c.orbs ? scene->orbsPriceLabel : scene->fundsPriceLabel)->getString(),
              engine::TextUtils::format("-%d", price));
    // A delta of -1000 is a marker, not an amount. The purse then gets the exact price and the
    // action points are set to 9, one below the 10 a building costs, so that only the action
    // points can cause the refusal.
    bool apShort = c.purseDelta == -1000;
    // A reference, so that assigning to it sets the player's own purse and later reads see what
    // the scene has taken.
    int& purse = c.orbs ? user->orbs : user->warFunds;
    purse = apShort ? price : price + c.purseDelta;
    if (apShort) user->activePoint = 9;
    int purseBefore = purse;
    int apBefore = user->activePoint;
    if (c.orbs)
        scene->buildByOrbsCallback(nullptr);
    else
        scene->buildByFundsCallback(nullptr);
    // An accepted second press would show up below as another 10 action points gone, even if it
    // drew on the other purse.
    scene->buildByOrbsCallback(nullptr);  // a second press is ignored, whatever it pays with
    scene->buildByFundsCallback(nullptr);
    stepSeconds(0.6f);

    bool refused = apShort || c.purseDelta < 0;
    if (refused) {
        EXPECT_EQ(purse, purseBefore);
        EXPECT_EQ(user->activePoint, apBefore);
        EXPECT_EQ(castle->buildLayers[0], c.upgrade ? BuildingMarket : 0);
        EXPECT_EQ(castle->buildLevels[0], c.upgrade ? 4 : 0);
        // Each reason has its own text: 10336 for action points, 10337 for Orbs, 10338 for war
        // funds.
        int notice = apShort ? 10336 : (c.orbs ? 10337 : 10338);
        EXPECT_TRUE(showsText(text(notice))) << notice;
        EXPECT_EQ(scene->popupMode, ManagementScene::PopupNone);
        return;
    }
    EXPECT_EQ(purse, purseBefore - price);
    EXPECT_EQ(user->activePoint, apBefore - 10);
    EXPECT_EQ(castle->buildLayers[0], BuildingMarket);
    struct Record {
        // Orbs finish the work at once: level 1 or 5 with 0 days. War funds only start it: a new
        // market stays at level 0 with 3 days to go, and an upgrade stays at level 4 with days at
        // -1.
        int level, days;
    } expected = c.orbs ? Record{c.upgrade ? 5 : 1, 0} : (c.upgrade ? Record{4, -1} : Record{0, 3});
    EXPECT_EQ(castle->buildLevels[0], expected.level);
    EXPECT_EQ(castle->buildDays[0], expected.days);
    EXPECT_EQ(recordingHost().callsTo("unlockAchievement").size(), 1u);
    // The selection is dropped after the purchase, but the slot still has a menu and can be tapped
    // again.
    EXPECT_EQ(board->selectedBuildMenu, nullptr);
    EXPECT_NE(slotMenu(0), nullptr);
}

// Crosses both purses with new building and upgrade, each with four situations: too few action
// points, one short of the price, exactly the price, and 500 to spare. OrbsNewShort, for example,
// starts with 29 Orbs against a price of 30.
INSTANTIATE_TEST_SUITE_P(
    Flows, ManagementPayTest,
    ::testing::Values(PayCase{"FundsNewApShort", false, false, -1000}, PayCase{"FundsNewShort", false, false, -1},
                      PayCase{"FundsNewExact", false, false, 0}, PayCase{"FundsNewEnough", false, false, 500},
                      PayCase{"FundsUpgradeApShort", false, true, -1000}, PayCase{"FundsUpgradeShort", false, true, -1},
                      PayCase{"FundsUpgradeExact", false, true, 0}, PayCase{"FundsUpgradeEnough", false, true, 500},
                      PayCase{"OrbsNewApShort", true, false, -1000}, PayCase{"OrbsNewShort", true, false, -1},
                      PayCase{"OrbsNewExact", true, false, 0}, PayCase{"OrbsNewEnough", true, false, 500},
                      PayCase{"OrbsUpgradeApShort", true, true, -1000}, PayCase{"OrbsUpgradeShort", true, true, -1},
                      PayCase{"OrbsUpgradeExact", true, true, 0}, PayCase{"OrbsUpgradeEnough", true, true, 500}),
    [](const ::testing::TestParamInfo<PayCase>& info) { return std::string(info.param.name); });

TEST_F(ManagementTest, AnEtherBuildingBoughtWithOrbsRaisesTheRateAtOnce) {
    open();
    EXPECT_FLOAT_EQ(scene->exchangeRate, 12.5f);
    tapSlot(0);
    scene->buildUnitObject(BuildingEther, 0);
    scene->buildByOrbsCallback(nullptr);
    EXPECT_FLOAT_EQ(scene->exchangeRate, 12.625f);
    EXPECT_EQ(scene->exchangeRateLabel->getString(), engine::TextUtils::format("Exchange Rate x %.2f", 12.625f));
    using engine::ArgKind;
    // Searched for inside the label, because the income text holds the rate as well once an ether
    // building stands.
    EXPECT_NE(scene->incomeLabel->getString().find(
                  engine::TextUtils::formatChecked(text(10334), {ArgKind::Int, ArgKind::Int}, {166, 214})),
              std::string::npos);
    // An exchange master in the castle: x 1.2.
    HeroInfo* master = user->getHeroInfo(40);  // castle ability 2027
    // The hero needs both the player's nation and this castle's number to count. castleNo starts
    // at one, so it is 6 for index 5.
    master->nation = user->myNation;
    master->castleNo = kCastleNo;
    // The hero arrived after the scene was opened, so the rate is computed afresh: 12.625 x 1.2 =
    // 15.15.
    EXPECT_FLOAT_EQ(scene->computeExchangeRate(), 12.625f * 1.2f);
}

TEST_F(ManagementTest, ABuildMasterFinishesANewBuildingInOneDay) {
    // Placed in the castle before the scene opens, so that the building time offered already takes
    // the hero into account.
    HeroInfo* master = user->getHeroInfo(37);  // castle ability 2026
    master->nation = user->myNation;
    master->castleNo = kCastleNo;
    open();
    tapSlot(0);
    scene->buildUnitObject(BuildingPub, 0);
    using engine::ArgKind;
    // The first number is the single day of work; the second equals the 10 action points charged
    // for a building.
    EXPECT_EQ(scene->buildDaysLabel->getString(),
              engine::TextUtils::formatChecked(text(10736), {ArgKind::Int, ArgKind::Int}, {1, 10}));
    scene->buildByFundsCallback(nullptr);
    EXPECT_EQ(castle->buildDays[0], 1);
    // The day's change takes the counter from 1 to 0, and reaching 0 raises the new building from
    // level 0 to 1.
    user->nextDayProcessEvent();
    EXPECT_EQ(castle->buildDays[0], 0);
    EXPECT_EQ(castle->buildLevels[0], 1);
}

TEST_F(ManagementTest, ALockedClassIsRefusedAndLeavesTheStripUsable) {
    // The flags are indexed by class number minus one, so index 11 locks class 12.
    user->unitOpenFlags[11] = 0;  // class 12, the temple knight
    open();
    tapSlot(0);
    scene->changeBuildLayer(BuildListAttack);
    stepSeconds(0.7f);
    ASSERT_NE(scene->buildListLayer, nullptr);
    EXPECT_EQ(scene->buildListLayer->itemCount, 9);
    // The refusal returns 1 and keeps the strip open, so another class can be picked at once.
    // Class 9 is then accepted with 0, moves on to the price window and is remembered by the
    // board.
    EXPECT_EQ(scene->buildUnitObject(BuildingAttackLine, 12), 1);
    EXPECT_EQ(scene->popupMode, ManagementScene::PopupBuildList);
    EXPECT_EQ(scene->buildUnitObject(BuildingAttackLine, 9), 0);
    EXPECT_EQ(scene->popupMode, ManagementScene::PopupBuild);
    EXPECT_EQ(board->buildClassId, 9);
}

// --- slot shapes and the edit menu ------------------------------------------------------------------

TEST_F(ManagementTest, EditMenuKindsFollowTheSlotAndLevelThirtyStops) {
    // One slot for each state that matters: at the top level, finished pub, finished ether
    // building, first construction, upgrade in progress, and one level below the top.
    setSlot(0, BuildingMarket, 30, 0);
    setSlot(1, BuildingPub, 1, 0);
    setSlot(2, BuildingEther, 3, 0);
    setSlot(3, BuildingMarket, 0, 2);
    setSlot(4, BuildingMarket, 3, -1);
    setSlot(5, 1104, 29, 0);  // temple knights
    open();
    // The buttons are listed in menu order, since the vectors are compared element by element.
    // Work on a new building can only be removed, and a running upgrade can only be cancelled.
    struct Case {
        int slot;
        std::vector<std::string> buttons;
    } cases[] = {
        {0, {"btn_remove_n.png", "btn_upgrade_n.png"}},
        {1, {"btn_remove_n.png", "btn_enter_n.png"}},
        {2, {"btn_remove_n.png", "btn_upgrade_n.png", "btn_exchange_n.png"}},
        {3, {"btn_remove_n.png"}},
        {4, {"btn_cancel_n.png"}},
    };
    for (const Case& c : cases) {
        tapSlot(c.slot);
        ASSERT_NE(scene->editMenu, nullptr) << c.slot;
        auto* menu = dynamic_cast<engine::Menu*>(scene->editMenu->getChildren().front());
        ASSERT_NE(menu, nullptr);
        std::vector<std::string> shown;
        for (engine::Node* child : menu->getChildren()) {
            auto* item = static_cast<engine::MenuItemSprite*>(child);
            // A button is recognised by the sprite frame of its normal image.
            shown.push_back(static_cast<engine::Sprite*>(item->getNormalImage())->getSpriteFrameName());
            if (c.slot == 0 && shown.back() == "btn_upgrade_n.png") {
                // At level 30 the upgrade button remains in the menu, but greyed and disabled.
                EXPECT_FALSE(item->isEnabled());
                EXPECT_EQ(item->getColor(), engine::Color3B(80, 80, 80));
            }
        }
        EXPECT_EQ(shown, c.buttons) << c.slot;
        // Closes this menu and lets a few frames pass, so that the next tap opens a fresh one and
        // not the menu of the previous slot.
        scene->showEditMenu(false, 0);
        stepFrames(3);
    }
    // Level 29 offers 30, priced with L = 30.
    tapSlot(5);
    scene->editUpgradeCallback(nullptr);
    EXPECT_EQ(board->buildLevel, 30);
    EXPECT_EQ(scene->fundsPriceLabel->getString(), "-2720");
    EXPECT_EQ(scene->orbsPriceLabel->getString(), "-27");
}

TEST_F(ManagementTest, ASlotOfAnUnknownLayerIsShownEmptyAndCanBeBuiltOn) {
    setSlot(2, 2500, 3, 0);
    open();
    // The unknown layer is reported as a warning, so the test looks through the log lines for it
    // and declares no expected error.
    bool warned = false;
    for (const auto& line : engine::Log::lines())
        if (line.level == engine::LogLevel::Warning && line.text.find("unknown layer 2500") != std::string::npos) warned = true;
    EXPECT_TRUE(warned);
    auto* item = static_cast<engine::MenuItemSprite*>(slotItem(2));
    EXPECT_EQ(static_cast<engine::Sprite*>(item->getNormalImage())->getSpriteFrameName(), "btn_build_n.png");
    // Tapping the slot opens the build list and no edit menu, just as for an empty slot, although
    // the record still holds layer 2500 at level 3.
    tapSlot(2);
    EXPECT_EQ(scene->popupMode, ManagementScene::PopupBuildList);
    EXPECT_EQ(scene->editMenu, nullptr);
}

TEST_F(ManagementTest, CancellingAnUpgradeAndDemolishingRefundNothing) {
    setSlot(0, BuildingMarket, 3, -1);
    setSlot(1, BuildingEther, 0, 2);
    open();
    int funds = user->warFunds;
    tapSlot(0);
    // Cancelling only resets the days from -1 to 0; the market keeps the level 3 it had before the
    // upgrade began.
    scene->editCancelCallback(nullptr);
    EXPECT_EQ(castle->buildLayers[0], BuildingMarket);
    EXPECT_EQ(castle->buildLevels[0], 3);
    EXPECT_EQ(castle->buildDays[0], 0);
    tapSlot(1);
    // The remove button only asks for confirmation. The slot is cleared by
    // pop_removeBuildCallback, which stands for the popup's OK.
    scene->editRemoveCallback(nullptr);
    ASSERT_NE(scene->removeConfirmPopup, nullptr);
    EXPECT_EQ(scene->removeConfirmPopup->mainLabel->getString(), text(10339));
    scene->pop_removeBuildCallback(nullptr);
    EXPECT_EQ(castle->buildLayers[1], 0);
    EXPECT_EQ(user->warFunds, funds);
    EXPECT_EQ(scene->removeConfirmPopup, nullptr);
}

TEST_F(ManagementTest, DefenceBuildingsOpenAndCloseTowerSlots) {
    // The level gives the number of tower columns, opened from column 23 downwards: level 3 opens
    // three, and level 4 adds column 20. Each column has a slot in row 0 and in row 11, but counts
    // once in towerCount.
    setSlot(0, BuildingDefense, 3, 0);
    open();
    ASSERT_EQ(board->towerCount, 3);
    // Orbs upgrade: a fourth slot at once, with particles; durability refilled.
    castle->durability = 100;
    tapSlot(0);
    scene->editUpgradeCallback(nullptr);
    scene->buildByOrbsCallback(nullptr);
    EXPECT_EQ(board->towerCount, 4);
    EXPECT_TRUE(board->getTileAtXY(20, 0)->towerSlot);
    EXPECT_TRUE(board->getTileAtXY(20, 11)->towerSlot);
    EXPECT_EQ(castle->durability, castle->getMaxDurability());
    EXPECT_FALSE(testing_support::findAll<engine::ParticleSystem>().empty());
    // Defenders on the top slot and on a castle tile.
    MapTile* top = board->getTileAtXY(20, 11);
    // One defender stands on a tower slot and one on a castle tile, so that the demolition can be
    // seen to take the first and spare the second.
    board->genTowerOnUnit(2, 1, TeamPlayer, top, true);
    board->genTowerOnUnit(2, 1, TeamPlayer, board->getTileAtXY(24, 5), true);
    size_t units = board->units.size();
    // Demolish: every slot of its levels goes, from the top, defenders with them.
    stepSeconds(0.6f);
    // Read after the Orbs purchase and the placing of defenders, so the later comparison shows
    // only what the demolition does to the purse: nothing.
    int funds = user->warFunds;
    tapSlot(0);
    scene->editRemoveCallback(nullptr);
    scene->pop_removeBuildCallback(nullptr);
    EXPECT_EQ(board->towerCount, 0);
    for (int column = 20; column <= 23; ++column) {
        EXPECT_FALSE(board->getTileAtXY(column, 0)->towerSlot);
        EXPECT_EQ(board->getTileAtXY(column, 11)->addUnitButton, nullptr);
    }
    EXPECT_EQ(top->placedUnit, nullptr);
    // Only the defender on the tower slot has gone; the one on the castle tile remains.
    EXPECT_EQ(board->units.size(), units - 1);
    EXPECT_EQ(user->warFunds, funds);
    EXPECT_EQ(castle->durability, castle->getMaxDurability());
    EXPECT_EQ(castle->getMaxDurability(), 3000);
}

// --- defenders ------------------------------------------------------------------------------------------

class ManagementDefenderTest : public ManagementTest {
protected:
    // Worked out from the board's present transform, so ask again after the board has been moved
    // or zoomed.
    engine::Vec2 screenOf(MapTile* tile) const { return board->convertToWorldSpace(tile->centre + board->boardOffset); }
    // Sends a real touch through the input path, unlike tapSlot(), which activates the menu item
    // directly.
    void tapTile(MapTile* tile) {
        tapAt(screenOf(tile));
        stepFrames(1);
    }
    // Needs an open unit strip. Returns null when the strip does not offer the class.
    Unit* listUnit(int classId) const {
        for (Unit* u : scene->buildListLayer->unitItems)
            if (u->classId == classId) return u;
        return nullptr;
    }
};

// Follows one defender from purchase to sale. The strip must ignore a touch that comes too early
// or ends a drag, and trash mode must outlast the sale until another tap closes it.
TEST_F(ManagementDefenderTest, PlaceATrashModeAndAHalfRefund) {
    setSlot(0, BuildingDefense, 2, 0);
    open();
    MapTile* tile = board->getTileAtXY(23, 0);
    ASSERT_TRUE(tile->towerSlot);
    tapTile(tile);
    ASSERT_EQ(scene->popupMode, ManagementScene::PopupBuildList);
    EXPECT_EQ(scene->buildListLayer->listId, BuildListDefenders);
    EXPECT_EQ(scene->buildListLayer->itemCount, 7);
    // Red marks the tile that the unit chosen next will be placed on.
    EXPECT_EQ(tile->addUnitButton->getColor(), engine::Color3B(255, 0, 0));
    Unit* archer = listUnit(2);
    ASSERT_NE(archer, nullptr);
    // Cost and position are copied while the strip is open, because a successful placement closes
    // it.
    int cost = archer->cost;
    engine::Vec2 at = archer->getPosition() + scene->buildListLayer->getPosition();
    int funds = user->warFunds;
    scene->buildListLayer->touchEndCheck(at, false);  // within its first 0.5 s
    EXPECT_EQ(tile->placedUnit, nullptr);
    stepSeconds(0.6f);
    scene->buildListLayer->touchEndCheck(at, true);  // the end of a drag
    EXPECT_EQ(tile->placedUnit, nullptr);
    scene->buildListLayer->touchEndCheck(at, false);
    ASSERT_NE(tile->placedUnit, nullptr);
    EXPECT_EQ(user->warFunds, funds - cost);
    // The add button is made transparent while the place is taken, and returns to 255 once the
    // unit is sold.
    EXPECT_EQ(tile->addUnitButton->getOpacity(), 0);
    EXPECT_EQ(scene->popupMode, ManagementScene::PopupNone);
    stepSeconds(0.3f);

    tapTile(tile);
    EXPECT_TRUE(board->trashMode);
    EXPECT_TRUE(tile->trashButton->isEnabled());
    // An odd cost shows the rounding: half of 301 is 150.5, and 150 is paid back.
    tile->placedUnit->cost = 301;
    funds = user->warFunds;
    board->removeThisUnitCallback(nullptr);
    EXPECT_EQ(user->warFunds, funds + 150);
    EXPECT_EQ(tile->placedUnit, nullptr);
    EXPECT_FALSE(tile->trashButton->isEnabled());
    EXPECT_EQ(tile->addUnitButton->getOpacity(), 255);
    EXPECT_TRUE(board->trashMode);  // kept: the next tap only closes it
    tapTile(tile);
    EXPECT_FALSE(board->trashMode);
    EXPECT_EQ(scene->popupMode, ManagementScene::PopupNone);
}

TEST_F(ManagementDefenderTest, ADragThatEndsOnAFreePlaceOpensTheDefenderList) {
    open();
    MapTile* tile = board->getTileAtXY(24, 6);
    // The board follows the finger, so the tile stays under it.
    engine::Vec2 start = screenOf(tile);
    // Two steps of 7 make 14, enough to count as a drag, yet the release still selects the tile
    // under the finger.
    testing_support::drag({start, start + engine::Vec2(7, 0), start + engine::Vec2(14, 0)});
    stepFrames(1);
    EXPECT_TRUE(scene->dragged);
    ASSERT_EQ(scene->popupMode, ManagementScene::PopupBuildList);
    EXPECT_EQ(scene->buildListLayer->listId, BuildListDefenders);
    EXPECT_EQ(board->selectedTile, tile);
}

TEST_F(ManagementDefenderTest, AShortPurseOrNoTileTakesNothing) {
    open();
    MapTile* tile = board->getTileAtXY(24, 3);
    tapTile(tile);
    stepSeconds(0.6f);
    Unit* archer = listUnit(2);
    // One war fund short of the price, so neither the tile nor the purse may change.
    user->warFunds = archer->cost - 1;
    scene->buildListLayer->touchEndCheck(archer->getPosition() + scene->buildListLayer->getPosition(), false);
    EXPECT_EQ(tile->placedUnit, nullptr);
    EXPECT_EQ(user->warFunds, archer->cost - 1);
    // The tile gone meanwhile: nothing is placed and nothing paid.
    user->warFunds = 10000;
    // Clears the selection by hand to mimic a tile that vanished while the strip was open.
    // addUnitOnTile() then returns false before taking any money, although 10000 would be enough.
    board->selectedTile = nullptr;
    EXPECT_FALSE(scene->addUnitOnTile(2));
    EXPECT_EQ(user->warFunds, 10000);
}

TEST_F(ManagementDefenderTest, BatchPlaceAndRemove) {
    open();
    size_t free = defenderPlaces(false).size();
    ASSERT_EQ(free, 24u);  // the castle columns; no towers yet
    EXPECT_TRUE(scene->batchPlaceButton->isVisible());
    EXPECT_FALSE(scene->batchRemoveButton->isVisible());
    // Batch mode uses the same strip, but choosing a unit there only works out the total and asks
    // for confirmation.
    scene->setBatchUnitCallback(nullptr);
    ASSERT_TRUE(scene->batchMode);
    stepSeconds(0.6f);
    Unit* archer = listUnit(2);
    int cost = archer->cost;
    scene->buildListLayer->touchEndCheck(archer->getPosition() + scene->buildListLayer->getPosition(), false);
    EXPECT_EQ(scene->batchTotalCost, cost * 24);
    EXPECT_EQ(scene->batchPlacePopup->mainLabel->getString(),
              engine::TextUtils::formatChecked(text(10331), {engine::ArgKind::String, engine::ArgKind::Int},
                                               {Unit::getUnitInfoName(2), cost * 24}));
    // One short of the total places nobody at all: the batch is paid for as a whole and does not
    // fill as many places as the purse allows.
    user->warFunds = cost * 24 - 1;
    scene->pop_setBatchUnitCallback(nullptr);
    EXPECT_EQ(defenderPlaces(true).size(), 0u);
    EXPECT_EQ(user->warFunds, cost * 24 - 1);
    stepSeconds(0.3f);
    EXPECT_TRUE(showsText(text(10346)));

    stepSeconds(0.5f);
    // Shows the confirmation again without going back through the strip; the class and total
    // chosen earlier still apply.
    scene->batchPlacePopup->showPopAction("", true);
    user->warFunds = cost * 24;
    scene->pop_setBatchUnitCallback(nullptr);
    EXPECT_EQ(defenderPlaces(true).size(), 24u);
    EXPECT_EQ(user->warFunds, 0);
    EXPECT_FALSE(scene->batchPlaceButton->isVisible());
    EXPECT_TRUE(scene->batchRemoveButton->isVisible());
    // Placing the batch locks input for a moment; both the scene's lock and the board's must be
    // free again after 0.6 seconds.
    EXPECT_TRUE(scene->inputLocked);  // the short lock
    stepSeconds(0.6f);
    EXPECT_FALSE(scene->inputLocked);
    EXPECT_FALSE(board->inputLocked);

    scene->setBatchDelCallback(nullptr);
    EXPECT_EQ(scene->batchRemovePopup->mainLabel->getString(), text(10330));
    scene->pop_setBatchDelCallback(nullptr);
    EXPECT_EQ(defenderPlaces(true).size(), 0u);
    // The half is rounded down per unit before multiplying. At a cost of 301, 24 units would
    // return 150 * 24 = 3600, not 3612.
    EXPECT_EQ(user->warFunds, cost / 2 * 24);
    EXPECT_TRUE(scene->batchPlaceButton->isVisible());
    EXPECT_FALSE(scene->batchRemoveButton->isVisible());
}

TEST_F(ManagementDefenderTest, TheGarrisonComesBackOnlyWhereAPlaceIsOpen) {
    setSlot(0, BuildingDefense, 1, 0);
    // The last two numbers are column and row. Defence level 1 opens column 23 only, so the
    // entries at (23, 0) and on castle tile (24, 4) return to the board, while the one at (20, 11)
    // does not.
    castle->garrison.push_back(new UnitTempObj(2, 100, 23, 0));
    castle->garrison.push_back(new UnitTempObj(3, 100, 24, 4));
    castle->garrison.push_back(new UnitTempObj(5, 100, 20, 11));  // tower slot 4 is not open
    open();
    EXPECT_NE(board->getTileAtXY(23, 0)->placedUnit, nullptr);
    EXPECT_NE(board->getTileAtXY(24, 4)->placedUnit, nullptr);
    EXPECT_EQ(board->units.size(), 2u);
    EXPECT_EQ(board->units.at(0)->team, TeamPlayer);
    // Saving rebuilds the garrison from the units on the board, so the entry that found no place
    // is gone from it too.
    scene->currentCastleSave();
    EXPECT_EQ(castle->garrison.size(), 2u);
}

// --- repair and exchange ----------------------------------------------------------------------------------

TEST_F(ManagementTest, RepairCostsFourWarFundsAPoint) {
    // 300 missing points at 4 war funds each make the 1200 shown in the popup.
    castle->durability = castle->getMaxDurability() - 300;
    open();
    ASSERT_TRUE(board->repairButton->isVisible());
    board->repairCallback(nullptr);
    EXPECT_EQ(scene->repairPopup->mainLabel->getString(),
              engine::TextUtils::formatChecked(text(10332), {engine::ArgKind::Int}, {1200}));
    user->warFunds = 1199;
    scene->pop_repairCastleCallback(nullptr);
    EXPECT_EQ(user->warFunds, 1199);
    stepSeconds(0.6f);
    EXPECT_TRUE(showsText(text(10345)));
    user->warFunds = 1200;
    // The refused attempt is over, so the repair has to be asked for again before it can be
    // confirmed.
    board->repairCallback(nullptr);
    scene->pop_repairCastleCallback(nullptr);
    EXPECT_EQ(user->warFunds, 0);
    EXPECT_EQ(castle->durability, castle->getMaxDurability());
    EXPECT_FALSE(board->repairButton->isVisible());
    // Unlike a building, a repair costs no action points.
    EXPECT_EQ(user->activePoint, 80);
}

TEST_F(ManagementTest, ExchangeBySliderKeepsACreditMadeMeanwhile) {
    setSlot(0, BuildingEther, 0, 2);  // no level yet: the rate stays 12.5
    user->orbs = 7;
    int ether = castle->ether;
    open();
    scene->showExchangPop(true);
    ASSERT_EQ(scene->popupMode, ManagementScene::PopupExchange);
    // 10000 is the slider's far end and selects every Orb held. 7 x 12.5 is 87.5, and the fraction
    // is dropped.
    scene->setSliderX(10000);
    EXPECT_EQ(scene->exchangeOrbs, 7);
    EXPECT_EQ(scene->exchangeEther, 87);
    EXPECT_EQ(scene->exchangeFormulaLabel->getString(), "7 x 12.50 = 87");
    user->orbs += 100;  // a purchase credited while the window is open
    scene->processExchangeCallback(nullptr);
    scene->processExchangeCallback(nullptr);  // a second press does nothing more
    // 7 + 100 - 7 = 100. The OK subtracts the amount chosen, so the credit stays, and the repeated
    // press subtracts nothing.
    EXPECT_EQ(user->orbs, 100);
    EXPECT_EQ(castle->ether, ether + 87);
    EXPECT_EQ(scene->popupMode, ManagementScene::PopupNone);
}

// --- touches, windows and the back key -----------------------------------------------------------------

TEST_F(ManagementTest, ADragIsTheSumOfTheSignedSteps) {
    open();
    engine::Vec2 start(300, 300);
    testing_support::touch(engine::TouchPhase::Began, 1, start);
    // The steps are added with their signs over both axes: 8 - 8 = 0 is no drag yet. The next step
    // is (3, 8), which brings the sum to 11 and starts one.
    testing_support::touch(engine::TouchPhase::Moved, 1, start + engine::Vec2(8, -8));
    EXPECT_FALSE(scene->dragged);
    testing_support::touch(engine::TouchPhase::Moved, 1, start + engine::Vec2(11, 0));
    EXPECT_TRUE(scene->dragged);
    testing_support::touch(engine::TouchPhase::Ended, 1, start + engine::Vec2(11, 0));
}

TEST_F(ManagementTest, TwoFingersZoomTheBoardWithinItsLimits) {
    open();
    using engine::TouchPhase;
    testing_support::touches(TouchPhase::Began, {{1, {300, 300}}, {2, {500, 300}}});
    // The fingers spread from 200 to 260 apart, then close to 180. The second loop begins where
    // the first ended, so there is no jump, and the scale stops at 1.2 and then at 0.6.
    for (int i = 1; i <= 30; ++i) testing_support::touches(TouchPhase::Moved, {{1, {300.0f - i, 300}}, {2, {500.0f + i, 300}}});
    EXPECT_FLOAT_EQ(board->getScale(), 1.2f);
    for (int i = 1; i <= 40; ++i) testing_support::touches(TouchPhase::Moved, {{1, {270.0f + i, 300}}, {2, {530.0f - i, 300}}});
    EXPECT_FLOAT_EQ(board->getScale(), 0.6f);
    testing_support::touches(TouchPhase::Ended, {{1, {310, 300}}, {2, {490, 300}}});
}

TEST_F(ManagementTest, PauseByItsButtonAndResumeByTheBackKey) {
    open();
    scene->pauseToggle->activate();
    EXPECT_TRUE(director()->isPaused());
    EXPECT_EQ(scene->pauseToggle->getSelectedIndex(), 1u);
    scene->worldCallback(nullptr);  // nothing leaves while paused
    EXPECT_EQ(data->sceneId, SceneManagement);
    // While paused, Back only resumes the game and flips the toggle; it must not also leave the
    // castle.
    testing_support::pressBack();
    EXPECT_FALSE(director()->isPaused());
    EXPECT_EQ(scene->pauseToggle->getSelectedIndex(), 0u);
    EXPECT_EQ(data->sceneId, SceneManagement);
}

TEST_F(ManagementTest, TheTutorialOpensOnceASecondAfterTheFirstVisit) {
    // Undoes the fixture's setting, so this counts as a first visit.
    engine::KeyValueStore::shared().setBool("tutorial_management", false);
    open();
    // The flag is stored as soon as the scene opens, before the tutorial shows, so leaving within
    // that second still uses up the first visit.
    EXPECT_TRUE(engine::KeyValueStore::shared().getBool("tutorial_management", false));
    EXPECT_EQ(scene->tutorialLayer->shown, 0);
    stepSeconds(1.1f);
    EXPECT_EQ(scene->tutorialLayer->shown, 1);
    testing_support::pressBack();
    EXPECT_EQ(scene->tutorialLayer->shown, 0);
    EXPECT_NE(director()->getRunningScene(), nullptr);
    EXPECT_EQ(data->sceneId, SceneManagement);  // still here
}

TEST_F(ManagementTest, APanelClosesEveryWindowAndTheShortLockStaysBehindIt) {
    open();
    tapSlot(0);
    ASSERT_EQ(scene->popupMode, ManagementScene::PopupBuildList);
    // Opening a store panel closes the build list and makes the slots usable again, while the
    // panel itself locks the board until it is closed.
    scene->fundsStore->showPopCallback(nullptr);
    EXPECT_EQ(scene->popupMode, ManagementScene::PopupNone);
    EXPECT_EQ(scene->buildListLayer, nullptr);
    EXPECT_TRUE(slotItem(1)->isEnabled());
    EXPECT_TRUE(board->inputLocked);  // by the panel
    testing_support::pressBack();
    EXPECT_EQ(scene->openPanelId, PanelNone);
    EXPECT_FALSE(board->inputLocked);

    // Starts the short lock and opens a panel while it runs. When the time is up only the scene's
    // own lock may end; releasing the board too would let touches through behind the panel.
    scene->processEndFewDelay();
    scene->orbsStore->showPopCallback(nullptr);
    stepSeconds(0.6f);
    EXPECT_FALSE(scene->inputLocked);
    EXPECT_TRUE(board->inputLocked);  // the panel still holds it
}

TEST_F(ManagementTest, BackClosesOneThingAtATimeThenLeavesSavingOnce) {
    setSlot(0, BuildingMarket, 2, 0);
    open();
    // Opens the popup for removing all defenders; the first Back closes it and nothing else.
    scene->setBatchDelCallback(nullptr);
    testing_support::pressBack();
    EXPECT_EQ(scene->batchRemovePopup->shown, 0);
    tapSlot(0);
    ASSERT_NE(scene->editMenu, nullptr);
    testing_support::pressBack();
    EXPECT_EQ(scene->editMenu, nullptr);
    // The removal confirmation goes, and the same press leaves.
    tapSlot(0);
    scene->editRemoveCallback(nullptr);
    ASSERT_NE(scene->removeConfirmPopup, nullptr);
    // A defender on the board gives the save on leaving something to write.
    board->genTowerOnUnit(3, 1, TeamPlayer, board->getTileAtXY(25, 6), true);
    testing_support::pressBack();
    // A further press while the scene is already being left must not disturb the change or the
    // save.
    testing_support::pressBack();
    EXPECT_EQ(scene->removeConfirmPopup, nullptr);
    EXPECT_EQ(data->sceneId, SceneWorldMap);
    // Dismissing the confirmation with Back is not a yes: the market still stands.
    EXPECT_EQ(castle->buildLayers[0], BuildingMarket);
    finishTransition();
    EXPECT_NE(testing_support::findByName("map stand-in"), nullptr);
    EXPECT_EQ(castle->garrison.size(), 1u);
    EXPECT_EQ(engine::AudioEngine::musicState().track, "sound/BGM_worldMap.mp3");
}

TEST_F(ManagementTest, ThePubIsEnteredFromItsEditMenu) {
    setSlot(3, BuildingPub, 1, 0);
    // Only castleNo is set, so the hero stays neutral, which is what makes him free to be noticed
    // by the pub.
    user->getHeroInfo(12)->castleNo = kCastleNo;  // a free hero: the alarm shows
    open();
    // The alarm has no member to ask for, so the node tree is searched for its sprite frame.
    EXPECT_FALSE(testing_support::findNodes([](engine::Node* n) {
                     auto* s = dynamic_cast<engine::Sprite*>(n);
                     return s && s->getSpriteFrameName() == "eventAlarm.png";
                 }).empty());
    tapSlot(3);
    scene->editEnterPubCallback(nullptr);
    EXPECT_EQ(data->sceneId, ScenePub);
    finishTransition();
    EXPECT_NE(testing_support::findByName("pub stand-in"), nullptr);
}

}  // namespace
}  // namespace campaign_test
