/*
 * Checks the pictures a Unit builds and how it plays them, from sheet names and animation slots to
 * sprite placement, texture format and playback. Most tests make a unit with makeUnit and compare
 * the names of its frames with a range spelled out by expectedNames, which works for placeholders
 * as well as real art. Tables of cases cover the classes, teams and facings. The playback tests
 * add the unit to a running scene and step it frame by frame. The frame and texture caches are
 * singletons whose records of requests and format switches are checked too, so the order of calls
 * within a test matters.
 */
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "BattleFixture.h"
#include "engine/2d/Animation.h"
#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/Texture.h"
#include "engine/base/TextUtils.h"

namespace battle_test {
namespace {

using engine::TextUtils::format;
using Names = std::vector<std::string>;

// A null animation gives an empty list, so a missing slot shows up as a mismatch with the expected
// names instead of a crash.
Names frameNames(const engine::Animation* animation) {
    Names names;
    if (!animation) return names;
    for (const engine::SpriteFrame* frame : animation->getFrames()) names.push_back(frame->getName());
    return names;
}

// Both ends are included and numbers are padded to two digits: base "soldier_red", kind "dmg", 9
// to 11 gives unit_soldier_red_dmg_09.png, then _10 and _11.
Names expectedNames(const std::string& base, const std::string& kind, int first, int last) {
    Names names;
    for (int n = first; n <= last; ++n) names.push_back(format("unit_%s_%s_%02d.png", base.c_str(), kind.c_str(), n));
    return names;
}

// Looks at the record of requests, so a true answer says the sheet was asked for, not that its
// file was found.
bool sheetRequested(const std::string& sheet) {
    const auto& sheets = engine::SpriteFrameCache::getInstance()->getRequestedSheets();
    return std::find(sheets.begin(), sheets.end(), sheet) != sheets.end();
}

// An empty string stands for both a null sprite and a sprite without a texture, so callers can
// compare paths without checking first.
std::string picture(const engine::Sprite* sprite) {
    return sprite && sprite->getTexture() ? sprite->getTexture()->getPath() : std::string();
}

// --- names ------------------------------------------------------------------------

struct SheetCase {
    int classId;
    int team;
    bool simpleLook;
    const char* sheet;
    const char* bodyFrame;
};
// GoogleTest finds this by its name and uses it to print the parameter when a case fails.
void PrintTo(const SheetCase& c, std::ostream* os) {
    *os << "class " << c.classId << " team " << c.team << (c.simpleLook ? " display-only" : "");
}

// The colour in a name does not follow from the team alone: classes 60 and 101 are both on the
// player's team, yet one is red and the other blue. Goblin, spider and dragons have no colour, and
// the spider's two rows differ in team but not in names. The "-hd" suffix also varies by class. A
// display-only unit switches to one common sheet but keeps the body frame name of its class, as
// the rows for 1 and 92 show.
const SheetCase kSheets[] = {
    {9, TeamPlayer, false, "unit/knight_blue-hd.plist", "unit_knight_blue_idl_09.png"},
    {1, TeamEnemy, false, "unit/soldier_red-hd.plist", "unit_soldier_red_idl_09.png"},
    {51, TeamPlayer, false, "unit/goblin-hd.plist", "unit_goblin_idl_09.png"},
    {86, TeamEnemy, false, "unit/earthDragon-hd.plist", "unit_earthDragon_idl_09.png"},
    {87, TeamEnemy, false, "unit/spider.plist", "unit_spider_idl_09.png"},
    {87, TeamPlayer, false, "unit/spider.plist", "unit_spider_idl_09.png"},
    {92, TeamEnemy, false, "unit/giantRedDragon.plist", "unit_giantRedDragon_idl_09.png"},
    {60, TeamPlayer, false, "unit/battleMachine_red-hd.plist", "unit_battleMachine_red_idl_09.png"},
    {101, TeamPlayer, false, "unit/battleMachine_blue-hd.plist", "unit_battleMachine_blue_idl_09.png"},
    {102, TeamEnemy, false, "unit/castleMachine_red-hd.plist", "unit_castleMachine_red_idl_09.png"},
    {103, TeamPlayer, false, "unit/royalGuard_blue-hd.plist", "unit_royalGuard_blue_idl_09.png"},
    {1, TeamPlayer, true, "unit/unit_simpleAni-hd.plist", "unit_soldier_blue_idl_09.png"},
    {92, TeamEnemy, true, "unit/unit_simpleAni-hd.plist", "unit_giantRedDragon_idl_09.png"},
    {201, TeamEnemy, false, "unit/turret-hd.plist", "unit_turret_idl_09.png"},
};

class UnitSheetTest : public BattleTest, public ::testing::WithParamInterface<SheetCase> {};

TEST_P(UnitSheetTest, SheetAndBodyFrameFollowClassTeamAndLook) {
    const SheetCase& c = GetParam();
    auto unit = makeUnit(c.classId, c.team, 5, c.simpleLook);
    EXPECT_EQ(unit->getSheetFile(), c.sheet);
    // Knowing the sheet's name is not enough: the unit must also have asked the cache for it.
    EXPECT_TRUE(sheetRequested(c.sheet));
    ASSERT_NE(unit->bodySprite, nullptr);
    EXPECT_EQ(unit->bodySprite->getSpriteFrameName(), c.bodyFrame);
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnitSheetTest, ::testing::ValuesIn(kSheets));

TEST_F(BattleTest, TheMeisterLoadsTheCastleMachineSheetOfItsTeam) {
    makeUnit(19, TeamEnemy);
    EXPECT_TRUE(sheetRequested("unit/meister_red-hd.plist"));
    EXPECT_TRUE(sheetRequested("unit/castleMachine_red-hd.plist"));
    // The other team's sheet must stay unrequested, which catches code that loads both colours.
    EXPECT_FALSE(sheetRequested("unit/castleMachine_blue-hd.plist"));
}

// Units of a class share the runs of frames they were built from, while the
// frame cache answers each name as before. Every change of the cache between
// two units must show in the second one. (Idle 10 is a name only the
// animations ask for: the body picture asks for idle 09.)
TEST_F(BattleTest, EachUnitsFramesAreWhatTheFrameCacheAnswersWhenItIsMade) {
    auto* cache = engine::SpriteFrameCache::getInstance();
    const std::string idle09 = "unit_soldier_red_idl_09.png";
    const std::string idle10 = "unit_soldier_red_idl_10.png";
    // The test keeps its own reference, so the frame outlives its removal from the cache and can
    // be added again in a later step.
    engine::RefPtr<engine::SpriteFrame> byHand(
        engine::SpriteFrame::createWithTexture(engine::TextureCache::getInstance()->addImage("ui/bottle.png"),
                                               engine::Rect(0, 0, 8, 8)));
    // Fetches the cache on each call, because the last step destroys the instance that an earlier
    // pointer would refer to.
    auto requested = [](const std::string& name) {
        const auto& names = engine::SpriteFrameCache::getInstance()->getRequestedFrames();
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    // One change to the cache and what idle 10 must be afterwards. sameAsBefore asks for the very
    // same frame object as the previous unit had, not just one with an equal name.
    struct Step {
        const char* what;
        std::function<void()> change;
        bool byHand;  // the hand-made frame answers idle 10, else a placeholder
        bool sameAsBefore;
    };
    // The steps build on each other and must keep their order: "nothing changed since" expects the
    // hand-made frame only because the step before added it, and the removal after it needs that
    // frame in the cache. The lambdas capture the cache variable by reference, so they use the
    // pointer fetched again after each change.
    const Step steps[] = {
        {"nothing changed", [] {}, false, true},
        {"a frame added by hand", [&] { cache->addSpriteFrame(byHand.get(), idle10); }, true, false},
        {"nothing changed since", [] {}, true, true},
        {"that frame removed", [&] { cache->removeSpriteFrameByName(idle10); }, false, false},
        {"the hand-made frame back, then every unused frame dropped",
         [&] {
             cache->addSpriteFrame(byHand.get(), idle10);
             cache->removeUnusedSpriteFrames();  // byHand is ours too: it stays
         },
         true, false},
        {"the cache reset", [&] { cache->reset(); }, false, false},
        {"the cache made anew", [] {
             engine::SpriteFrameCache::destroyInstance();
             engine::SpriteFrameCache::getInstance();
         }, false, false},
    };
    engine::RefPtr<Unit> previous = makeUnit(1, TeamEnemy);
    for (const Step& step : steps) {
        // Taken while the previous unit is still alive, since releasing it may free the animation
        // this is read from. Index 1 is idle 10, because the run starts at 09.
        const engine::SpriteFrame* before = previous->frontAnims[Unit::AnimIdle]->getFrames().at(1);
        previous = nullptr;  // the frames its animations held go back to the cache alone
        step.change();
        // The change may have replaced the singleton, so the old pointer is dropped before the new
        // unit is made and compared.
        cache = engine::SpriteFrameCache::getInstance();
        engine::RefPtr<Unit> unit = makeUnit(1, TeamEnemy);
        const engine::Animation* idle = unit->frontAnims[Unit::AnimIdle];
        ASSERT_NE(idle, nullptr) << step.what;
        ASSERT_EQ(idle->getFrames().size(), 8u) << step.what;
        const engine::SpriteFrame* at09 = idle->getFrames()[0];
        const engine::SpriteFrame* at10 = idle->getFrames()[1];
        // The unit's frames must be the objects the cache hands out now. A shared run kept from
        // before the change would still have the right names but fail on these pointers.
        EXPECT_EQ(at09, cache->getSpriteFrameByName(idle09)) << step.what;
        EXPECT_EQ(at10, cache->getSpriteFrameByName(idle10)) << step.what;
        EXPECT_EQ(at10 == byHand.get(), step.byHand) << step.what;
        EXPECT_EQ(at09->getName(), idle09) << step.what;
        if (step.sameAsBefore) {
            EXPECT_EQ(at10, before) << step.what;
        }
        EXPECT_TRUE(requested(idle10)) << step.what;
        // This unit becomes the one the next step compares with and then releases.
        previous = unit;
    }
}

// --- which animations are built ----------------------------------------------------

struct SlotCase {
    // Which animation slots a class fills. Body kinds are filled from the front without gaps, so a
    // count is enough; skill slots can have gaps, so they need a mask.
    int classId;
    bool simpleLook;
    int bodyKinds;  // front and back 0..n-1
    int skillSlots;  // bit k: slot k front and back
};
void PrintTo(const SlotCase& c, std::ostream* os) { *os << "class " << c.classId; }

// With the body kinds in the order idle, mov, att, dmg, die, tir, a count of 4 stops after the hit
// pictures and a count of 3 stops after the attack. Class 76 has mask 1100, so its skill slots 2
// and 3 are built while 0 and 1 stay null.
const SlotCase kSlots[] = {
    {1, false, 6, 0b0001},  {6, false, 6, 0b0111},  {8, false, 6, 0b0000},   {9, false, 6, 0b1111},
    {21, false, 6, 0b1111}, {22, false, 6, 0b1111}, {23, false, 6, 0b0011},  {65, false, 6, 0b0001},
    {76, false, 6, 0b1100}, {86, false, 6, 0b0000}, {60, false, 4, 0b0000},  {87, false, 4, 0b0000},
    {88, false, 4, 0b0000}, {101, false, 4, 0b0000}, {102, false, 4, 0b0001}, {103, false, 6, 0b0001},
    {89, false, 3, 0b0000}, {93, false, 3, 0b0000},
};

class UnitSlotTest : public BattleTest, public ::testing::WithParamInterface<SlotCase> {};

TEST_P(UnitSlotTest, BodyKindsAndSkillSlotsByClass) {
    const SlotCase& c = GetParam();
    auto unit = makeUnit(c.classId, TeamEnemy, 10, c.simpleLook);
    // Comparing "is not null" with the expected flag catches an animation too many as well as one
    // missing. With bodyKinds 4, indexes 0 to 3 must exist and 4 and 5 must be null, in front and
    // back alike.
    for (int i = 0; i < Unit::kBodyAnimCount; ++i) {
        EXPECT_EQ(unit->frontAnims[i] != nullptr, i < c.bodyKinds) << "front " << i;
        EXPECT_EQ(unit->backAnims[i] != nullptr, i < c.bodyKinds) << "back " << i;
    }
    for (int s = 0; s < Unit::kSkillSlotCount; ++s) {
        // Bit s of the mask decides slot s: for 0b1100 and s = 2 the shift gives 0b11, whose
        // lowest bit is 1, so the slot must be built.
        const bool built = (c.skillSlots >> s) & 1;
        EXPECT_EQ(unit->skillFrontAnims[s] != nullptr, built) << "skill " << s;
        EXPECT_EQ(unit->skillBackAnims[s] != nullptr, built) << "skill " << s;
    }
    // No row in the table is display-only or the turret, so the slots those two use must stay
    // empty.
    EXPECT_EQ(unit->standAnim, nullptr);
    for (auto* a : unit->turretAnims) EXPECT_EQ(a, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Classes, UnitSlotTest, ::testing::ValuesIn(kSlots));

TEST_F(BattleTest, ADisplayOnlyUnitBuildsIdleAndStandOnlyAndHidesItsBars) {
    // As fighting units these classes differ widely: 9 and 21 fill all skill slots, 89 has three
    // body kinds and 60 has four. Display-only must bring them all down to the same two
    // animations.
    for (int classId : {9, 21, 89, 60}) {
        SCOPED_TRACE(classId);
        auto unit = makeUnit(classId, TeamPlayer, 10, true);
        const std::string base = unit->getSheetBase();
        EXPECT_EQ(frameNames(unit->frontAnims[0]), expectedNames(base, "idl", 9, 16));
        EXPECT_EQ(frameNames(unit->standAnim), expectedNames(base, "std", 9, 9));
        EXPECT_FLOAT_EQ(unit->standAnim->getDelayPerUnit(), 0.065f);
        for (int i = 1; i < Unit::kBodyAnimCount; ++i) EXPECT_EQ(unit->frontAnims[i], nullptr);
        for (auto* a : unit->backAnims) EXPECT_EQ(a, nullptr);
        for (auto* a : unit->skillFrontAnims) EXPECT_EQ(a, nullptr);
        for (auto* a : unit->skillBackAnims) EXPECT_EQ(a, nullptr);
        // The bars are still created, so code that touches hpBar finds an object; they are just
        // not shown.
        ASSERT_NE(unit->hpBar, nullptr);
        EXPECT_FALSE(unit->hpBar->isVisible());
        EXPECT_FALSE(unit->hpBarBack->isVisible());
    }
}

TEST_F(BattleTest, BoardUnitsAndTheHeroCasterBuildNoPictures) {
    for (int classId : {301, 302, 501, 601}) {
        auto unit = makeUnit(classId, TeamEnemy, 100);
        EXPECT_EQ(unit->bodySprite, nullptr) << classId;
        EXPECT_EQ(unit->shadowSprite, nullptr) << classId;
        EXPECT_EQ(unit->hpBar, nullptr) << classId;
        EXPECT_EQ(unit->frontAnims[0], nullptr) << classId;
        EXPECT_EQ(unit->getChildrenCount(), 0u) << classId;
    }
    // Checked once after the loop, so a single sheet requested by any of these classes fails the
    // test. Another unit made earlier in this test would break it too.
    EXPECT_TRUE(engine::SpriteFrameCache::getInstance()->getRequestedSheets().empty());
}

// --- frame ranges ------------------------------------------------------------------

TEST_F(BattleTest, BodyAnimationsUseTheFrameRangesOfTheirKind) {
    auto soldier = makeUnit(1, TeamEnemy);
    struct Range {
        const char* kind;
        int frontFirst, frontLast, backFirst, backLast;
    };
    // The order must match the body animation index, since the loop reads ranges[i] for slot i.
    // Each back frame is its front frame plus 16: 9 to 16 becomes 25 to 32, and the single "tir"
    // frame 9 becomes 25. Adding a body kind to Unit needs a row here as well, or the loop reads
    // past the end.
    const Range ranges[] = {{"idl", 9, 16, 25, 32}, {"mov", 9, 16, 25, 32}, {"att", 9, 16, 25, 32},
                            {"dmg", 9, 11, 25, 27}, {"die", 9, 16, 25, 32}, {"tir", 9, 9, 25, 25}};
    for (int i = 0; i < Unit::kBodyAnimCount; ++i) {
        const Range& r = ranges[i];
        EXPECT_EQ(frameNames(soldier->frontAnims[i]), expectedNames("soldier_red", r.kind, r.frontFirst, r.frontLast));
        EXPECT_EQ(frameNames(soldier->backAnims[i]), expectedNames("soldier_red", r.kind, r.backFirst, r.backLast));
        EXPECT_FLOAT_EQ(soldier->frontAnims[i]->getDelayPerUnit(), 0.065f);
    }
    // The spider keeps its hit pictures but has no death.
    auto spider = makeUnit(87, TeamEnemy);
    EXPECT_EQ(frameNames(spider->frontAnims[3]), expectedNames("spider", "dmg", 9, 11));
    EXPECT_EQ(spider->frontAnims[4], nullptr);
}

TEST_F(BattleTest, SkillSlotsTakeTheirPictureFramesAndDelays) {
    // Slot 0 plays at 0.0325 s a frame, half the usual 0.065 s, so its eight frames take 0.26 s
    // instead of 0.52 s.
    auto scout = makeUnit(3);
    EXPECT_EQ(frameNames(scout->skillFrontAnims[0]), expectedNames("scout_blue", "skl0", 9, 16));
    EXPECT_EQ(frameNames(scout->skillBackAnims[0]), expectedNames("scout_blue", "skl0", 25, 32));
    EXPECT_FLOAT_EQ(scout->skillFrontAnims[0]->getDelayPerUnit(), 0.0325f);

    auto warrior = makeUnit(6);
    EXPECT_EQ(frameNames(warrior->skillFrontAnims[2]), expectedNames("warrior_blue", "skl2", 9, 16));
    EXPECT_FLOAT_EQ(warrior->skillFrontAnims[2]->getDelayPerUnit(), 0.065f);

    // The knight's charge runs and returns on picture 2, four frames each.
    auto knight = makeUnit(9);
    EXPECT_EQ(frameNames(knight->skillFrontAnims[1]), expectedNames("knight_blue", "skl1", 9, 16));
    EXPECT_EQ(frameNames(knight->skillFrontAnims[2]), expectedNames("knight_blue", "skl2", 9, 12));
    EXPECT_EQ(frameNames(knight->skillBackAnims[2]), expectedNames("knight_blue", "skl2", 25, 28));
    EXPECT_EQ(frameNames(knight->skillFrontAnims[3]), expectedNames("knight_blue", "skl2", 13, 16));
    EXPECT_EQ(frameNames(knight->skillBackAnims[3]), expectedNames("knight_blue", "skl2", 29, 32));
    EXPECT_FLOAT_EQ(knight->skillFrontAnims[2]->getDelayPerUnit(), 0.0325f);
    EXPECT_FLOAT_EQ(knight->skillFrontAnims[3]->getDelayPerUnit(), 0.065f);

    // A slot's number is not its picture's number: slots 2 and 3 here split picture 0 between
    // them, four frames each, and slots 0 and 1 are not built for this class.
    auto kentauros = makeUnit(76, TeamEnemy);
    EXPECT_EQ(frameNames(kentauros->skillFrontAnims[2]), expectedNames("kentauros", "skl0", 9, 12));
    EXPECT_EQ(frameNames(kentauros->skillBackAnims[3]), expectedNames("kentauros", "skl0", 29, 32));
}

// The eight frames of picture 0 are cut into runs of 2, 1 and 5: 9 to 10, 11 alone, then 12 to 16.
// Together they cover the picture with no frame lost or repeated, and the back runs are cut at the
// same places, 16 higher. A change to one cut must move its neighbour as well.
TEST_F(BattleTest, TheJumpSplitsPictureZeroOverThreeSlotsAndStrikesWithPictureOne) {
    for (int classId : {21, 22}) {
        auto unit = makeUnit(classId, TeamEnemy);
        const std::string base = unit->getSheetBase();
        EXPECT_EQ(frameNames(unit->skillFrontAnims[0]), expectedNames(base, "skl0", 9, 10));
        EXPECT_EQ(frameNames(unit->skillFrontAnims[1]), expectedNames(base, "skl0", 11, 11));
        EXPECT_EQ(frameNames(unit->skillFrontAnims[2]), expectedNames(base, "skl0", 12, 16));
        EXPECT_EQ(frameNames(unit->skillFrontAnims[3]), expectedNames(base, "skl1", 9, 16));
        EXPECT_EQ(frameNames(unit->skillBackAnims[0]), expectedNames(base, "skl0", 25, 26));
        EXPECT_EQ(frameNames(unit->skillBackAnims[1]), expectedNames(base, "skl0", 27, 27));
        EXPECT_EQ(frameNames(unit->skillBackAnims[2]), expectedNames(base, "skl0", 28, 32));
        EXPECT_EQ(frameNames(unit->skillBackAnims[3]), expectedNames(base, "skl1", 25, 32));
    }
}

TEST_F(BattleTest, TheTurretBuildsFiveIdlePosesAndFiveAttacks) {
    auto turret = makeUnit(201, TeamPlayer);
    for (int k = 0; k < 5; ++k) {
        // Each pose begins eight frames after the last: 1, 9, 17, 25, 33. The idle is that one
        // frame and the attack runs four from it, so pose 4 attacks with 33 to 36. Idles fill
        // slots 0 to 4 and attacks slots 5 to 9 of the same array.
        const int b = 1 + 8 * k;
        EXPECT_EQ(frameNames(turret->turretAnims[k]), expectedNames("turret", "idl", b, b)) << k;
        EXPECT_EQ(frameNames(turret->turretAnims[5 + k]), expectedNames("turret", "att", b, b + 3)) << k;
    }
    // The turret keeps its pictures apart from the usual slots, so code that reads frontAnims must
    // expect null for it.
    for (auto* a : turret->frontAnims) EXPECT_EQ(a, nullptr);
    EXPECT_EQ(turret->iceOverlay, nullptr);
    ASSERT_NE(turret->hpBar, nullptr);
    EXPECT_TRUE(turret->hpBar->isVisible());
}

// --- sprites --------------------------------------------------------------------------

TEST_F(BattleTest, SpritesArePlacedOnTheUnitAndTheShadowIsLeftToTheBoard) {
    for (int team : {TeamPlayer, TeamEnemy}) {
        SCOPED_TRACE(team);
        auto unit = makeUnit(5, team);
        const bool enemy = team == TeamEnemy;
        ASSERT_NE(unit->bodySprite, nullptr);
        EXPECT_EQ(unit->bodySprite->getParent(), unit.get());
        EXPECT_EQ(unit->bodySprite->getPosition(), engine::Vec2(0, 24));
        EXPECT_EQ(unit->bodySprite->getLocalZOrder(), 2);

        // The shadow is made but not added to the unit, so whoever draws the unit has to place it.
        ASSERT_NE(unit->shadowSprite, nullptr);
        EXPECT_EQ(unit->shadowSprite->getParent(), nullptr);
        EXPECT_EQ(picture(unit->shadowSprite), enemy ? "ui/unitSelectShadow_Red.png" : "ui/unitSelectShadow_Blue.png");

        // The overlay is there from the start at opacity 0, over the body and invisible, so
        // freezing needs no new sprite. It shares z-order 2 with the body.
        ASSERT_NE(unit->iceOverlay, nullptr);
        EXPECT_EQ(picture(unit->iceOverlay), "effect/iced.png");
        EXPECT_EQ(unit->iceOverlay->getParent(), unit.get());
        EXPECT_EQ(unit->iceOverlay->getPosition(), engine::Vec2(0, 48));
        EXPECT_EQ(unit->iceOverlay->getLocalZOrder(), 2);
        EXPECT_EQ(unit->iceOverlay->getOpacity(), 0);
        EXPECT_EQ(unit->iceOverlay->getBlendFunc(), engine::BlendFunc::ADDITIVE);
        EXPECT_FLOAT_EQ(unit->iceOverlay->getScale(), 1.0f);

        ASSERT_NE(unit->hpBar, nullptr);
        EXPECT_EQ(picture(unit->hpBar), enemy ? "ui/hpBar_enemy.png" : "ui/hpBar.png");
        // With the anchor at the lower left corner, x = -20 is the bar's left edge, so a change of
        // its width or x scale moves the right end only. The backing sits at z-order 3, between
        // the body at 2 and the bar at 4.
        EXPECT_EQ(unit->hpBar->getPosition(), engine::Vec2(-20, 85));
        EXPECT_EQ(unit->hpBar->getAnchorPoint(), engine::Vec2(0, 0));
        EXPECT_EQ(unit->hpBar->getLocalZOrder(), 4);
        EXPECT_TRUE(unit->hpBar->isVisible());
        EXPECT_EQ(picture(unit->hpBarBack), "ui/hpBar_back.png");
        EXPECT_EQ(unit->hpBarBack->getLocalZOrder(), 3);
        EXPECT_EQ(unit->hpBarBack->getAnchorPoint(), engine::Vec2(0, 0));
    }
}

TEST_F(BattleTest, GiantBossesAreDrawnLarger) {
    auto boss = makeUnit(91, TeamEnemy);
    EXPECT_FLOAT_EQ(boss->bodySprite->getScale(), 1.5f);
    EXPECT_FLOAT_EQ(boss->shadowSprite->getScale(), 1.5f);
    // The overlay grows more than the body: 3.0 against 1.5, where an ordinary unit has 1.0 for
    // both.
    EXPECT_FLOAT_EQ(boss->iceOverlay->getScale(), 3.0f);
    // A dragon that is not scaled, to show that the larger size belongs to certain classes and not
    // to every big-looking monster.
    auto dragon = makeUnit(86, TeamEnemy);
    EXPECT_FLOAT_EQ(dragon->bodySprite->getScale(), 1.0f);
}

TEST_F(BattleTest, MissingFramesArePlaceholdersOfTheManifestSize) {
    // Registered before the unit is made, because the placeholder takes its size when the unit
    // asks for the missing frame.
    engine::SizeManifest::shared().registerSize("unit_wizard_blue_idl_09.png", {70, 90});
    auto wizard = makeUnit(25);
    ASSERT_NE(wizard->bodySprite, nullptr);
    EXPECT_TRUE(wizard->bodySprite->getSpriteFrame()->isPlaceholder());
    EXPECT_EQ(wizard->bodySprite->getContentSize(), engine::Size(70, 90));
    for (const engine::SpriteFrame* frame : wizard->frontAnims[0]->getFrames()) EXPECT_NE(frame, nullptr);
}

TEST_F(BattleTest, FramesOfALoadedSheetAreUsed) {
    auto soldier = makeUnit(1);
    EXPECT_FALSE(soldier->bodySprite->getSpriteFrame()->isPlaceholder());
    EXPECT_EQ(soldier->bodySprite->getContentSize(), engine::Size(48, 56));
    // Real and placeholder frames can stand in one run. The loaded sheet has idle 10 at index 1
    // but not idle 11 at index 2, and the gap is filled without shortening or shifting the run.
    const auto& idle = soldier->frontAnims[0]->getFrames();
    EXPECT_FALSE(idle[1]->isPlaceholder());
    EXPECT_TRUE(idle[2]->isPlaceholder());
}

// --- texture format ---------------------------------------------------------------------

TEST_F(BattleTest, UnitTexturesLoadAsSixteenBitAndTheDefaultReturnsToThirtyTwo) {
    auto* textures = engine::TextureCache::getInstance();
    auto soldier = makeUnit(1);
    // Exactly two switches: down to 16 bits before loading and back afterwards. More would mean
    // the format is toggled per texture, fewer that the default was left changed.
    ASSERT_EQ(textures->getPixelFormatSwitches().size(), 2u);
    EXPECT_EQ(textures->getPixelFormatSwitches()[0].format, engine::PixelFormat::RGBA4444);
    EXPECT_EQ(textures->getPixelFormatSwitches()[1].format, engine::PixelFormat::RGBA8888);
    EXPECT_EQ(textures->getDefaultPixelFormat(), engine::PixelFormat::RGBA8888);
    // A texture keeps the format it was loaded with, so these stay 16-bit although the default is
    // back at 32.
    for (const char* path : {"unit/soldier_blue-hd.png", "ui/hpBar.png", "ui/hpBar_back.png", "effect/iced.png",
                             "ui/unitSelectShadow_Blue.png"}) {
        engine::Texture* texture = textures->getTextureForKey(path);
        ASSERT_NE(texture, nullptr) << path;
        EXPECT_EQ(texture->getPixelFormat(), engine::PixelFormat::RGBA4444) << path;
    }
    // Loading the extra sheet on its own makes its own pair of switches, which brings the total
    // from 2 to 4.
    soldier->preLoadCastleMachine();
    EXPECT_EQ(textures->getPixelFormatSwitches().size(), 4u);
    EXPECT_EQ(textures->getDefaultPixelFormat(), engine::PixelFormat::RGBA8888);
}

TEST_F(BattleTest, AUnitBuiltInsideTheBoardsSixteenBitStretchLeavesItOn) {
    auto* textures = engine::TextureCache::getInstance();
    // Plays the part of the board, which lowers the format once around many units. This call is
    // the one switch counted below, so the unit must add none: going back to 32 bits on its own
    // would spoil the format for the units built after it.
    textures->setDefaultPixelFormat(engine::PixelFormat::RGBA4444);
    auto archer = makeUnit(2);
    EXPECT_EQ(textures->getDefaultPixelFormat(), engine::PixelFormat::RGBA4444);
    EXPECT_EQ(textures->getPixelFormatSwitches().size(), 1u);
    // Puts the default back by hand, since the unit leaves that to whoever lowered it.
    textures->setDefaultPixelFormat(engine::PixelFormat::RGBA8888);
}

// --- playback ------------------------------------------------------------------------------

class UnitPlaybackTest : public BattleTest {
protected:
    // The base setup comes first, and one frame is stepped so that the scene is running before a
    // unit is added to it.
    void SetUp() override {
        BattleTest::SetUp();
        scene = engine::Scene::create();
        director()->runWithScene(scene);
        stepFrames(1);
    }
    // Puts the unit at (100, 200), the point from which the targets in kStarts are measured. The
    // returned pointer holds a reference of its own beside the scene's.
    engine::RefPtr<Unit> onScene(int classId, bool simpleLook = false) {
        auto unit = makeUnit(classId, TeamEnemy, 1, simpleLook, {100, 200});
        scene->addChild(unit.get());
        return unit;
    }
    engine::Scene* scene = nullptr;
};

// A target and what the unit must show once it has turned to it. Direction -1 means the target is
// the unit's own position.
struct StartCase {
    int classId;
    engine::Vec2 target;
    int direction;
    const char* frame;  // null: no idle starts
    bool flipped;
};
void PrintTo(const StartCase& c, std::ostream* os) {
    *os << "class " << c.classId << " toward (" << c.target.x << ", " << c.target.y << ")";
}

// Offsets are taken from (100, 200). A soldier has four facings: a lower target shows the front
// frames and a higher one the back, mirrored when the target is to the right, so (150, 150),
// offset (50, -50), gives direction 3 with frame 09 flipped. The turret has eight facings but five
// poses, so directions 5, 6 and 7 mirror the poses of 3, 2 and 1. The target need not be exactly
// in line: offset (20, -100) still counts as direction 0. With no offset the soldier idles on its
// back frames, while the turret starts nothing.
const StartCase kStarts[] = {
    {1, {50, 150}, 0, "unit_soldier_red_idl_09.png", false},
    {1, {50, 250}, 1, "unit_soldier_red_idl_25.png", false},
    {1, {150, 250}, 2, "unit_soldier_red_idl_25.png", true},
    {1, {150, 150}, 3, "unit_soldier_red_idl_09.png", true},
    {1, {100, 200}, -1, "unit_soldier_red_idl_25.png", false},
    {201, {120, 100}, 0, "unit_turret_idl_01.png", false},
    {201, {50, 150}, 1, "unit_turret_idl_09.png", false},
    {201, {50, 200}, 2, "unit_turret_idl_17.png", false},
    {201, {50, 300}, 3, "unit_turret_idl_25.png", false},
    {201, {120, 300}, 4, "unit_turret_idl_33.png", false},
    {201, {150, 300}, 5, "unit_turret_idl_25.png", true},
    {201, {150, 200}, 6, "unit_turret_idl_17.png", true},
    {201, {150, 100}, 7, "unit_turret_idl_09.png", true},
    {201, {100, 200}, -1, nullptr, false},
};

class UnitStartTest : public UnitPlaybackTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(UnitStartTest, PlayStartAniFacesTheTargetAndLoopsTheIdlePose) {
    const StartCase& c = GetParam();
    auto unit = onScene(c.classId);
    // Starts from a state other than idle, so the test can tell a state that was set from one left
    // alone. When no idle starts, the unit must stay attacking.
    unit->actionState = ActionAttacking;
    unit->playStartAni(c.target);
    stepFrames(1);
    EXPECT_EQ(unit->direction, c.direction);
    EXPECT_EQ(unit->bodySprite->isFlippedX(), c.flipped);
    if (c.frame) {
        EXPECT_EQ(unit->bodySprite->getSpriteFrameName(), c.frame);
        EXPECT_EQ(unit->actionState, ActionIdle);
        // Two seconds is several times the longest run here, eight frames at 0.065 s or 0.52 s.
        // One action still running then proves the idle loops, and that it was not started twice.
        stepSeconds(2.0f);
        EXPECT_EQ(unit->bodySprite->getNumberOfRunningActions(), 1u);
    } else {
        EXPECT_EQ(unit->bodySprite->getNumberOfRunningActions(), 0u);
        EXPECT_EQ(unit->actionState, ActionAttacking);
    }
}

INSTANTIATE_TEST_SUITE_P(Facings, UnitStartTest, ::testing::ValuesIn(kStarts));

TEST_F(UnitPlaybackTest, IdleLoopsTheFrontIdleAndStandShowsThePoseOnce) {
    // Made display-only, because a fighting unit has no stand animation.
    auto unit = onScene(4, true);
    unit->playStandAni();
    stepFrames(1);
    EXPECT_EQ(unit->bodySprite->getSpriteFrameName(), "unit_thief_red_std_09.png");
    // Ten more frames are about 0.17 s, well past the pose's single frame of 0.065 s. The action
    // has ended, but the sprite keeps showing the picture.
    stepFrames(10);
    EXPECT_EQ(unit->bodySprite->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(unit->bodySprite->getSpriteFrameName(), "unit_thief_red_std_09.png");

    unit->playStandAni();
    unit->playIdleAni();  // replaces the stand pose
    stepFrames(1);
    // A count of one shows that the idle stopped the stand pose. With both running, each would
    // keep setting its own frame on the sprite.
    EXPECT_EQ(unit->bodySprite->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(unit->bodySprite->getSpriteFrameName(), "unit_thief_red_idl_09.png");
    stepFrames(4);  // 5/60 s: second frame
    EXPECT_EQ(unit->bodySprite->getSpriteFrameName(), "unit_thief_red_idl_10.png");
    stepSeconds(3.0f);
    EXPECT_EQ(unit->bodySprite->getNumberOfRunningActions(), 1u);
}

TEST_F(UnitPlaybackTest, PlaybackWithoutABodyDoesNothing) {
    // Class 301 has no body sprite, so each of these calls must get by without one. The unit
    // stands at (100, 200), so the target (0, 0) is lower and to the left, which is direction 0.
    auto castle = onScene(301);
    castle->playIdleAni();
    castle->playStandAni();
    castle->playStartAni({0, 0});
    EXPECT_EQ(castle->direction, 0);  // facing still follows the target
    stepFrames(2);
    EXPECT_EQ(castle->getNumberOfRunningActions(), 0u);
}

}  // namespace
}  // namespace battle_test
