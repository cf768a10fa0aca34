/*
 * Checks the small objects a battle board is made of: where a tile stands its units, which icon a
 * buff gets, which picture a ground object shows, and who keeps their sprites alive. Objects come
 * from create and go into a RefPtr, while the autorelease pool holds a reference of its own until
 * it is drained. Draining therefore leaves just what the real owners hold, which is what the null
 * checks and reference counts rely on. Two tables supply the cases of the parameterised tests.
 */
#include "BattleFixture.h"
#include "battle/BuffObj.h"
#include "battle/DamageObject.h"
#include "battle/MapTile.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/Texture.h"

namespace battle_test {
namespace {

TEST_F(BattleTest, ATileStandsItsUnits23PointsHigherPerHeightStep) {
    // The last argument is the height in steps: 6 * 23 = 138 is added to y, while basePos keeps
    // the point passed in.
    engine::RefPtr<MapTile> tile(MapTile::create({0, 0}, 24, 3, 6.0f));
    EXPECT_EQ(tile->centre, engine::Vec2(0, 138));
    EXPECT_EQ(tile->basePos, engine::Vec2(0, 0));
    EXPECT_EQ(tile->column, 24);
    EXPECT_EQ(tile->row, 3);
    EXPECT_EQ(tile->tileKind, TilePlain);
    EXPECT_FALSE(tile->towerSlot);
    EXPECT_EQ(tile->placedUnit, nullptr);
    EXPECT_EQ(tile->towerSprite, nullptr);
    EXPECT_EQ(tile->trashButton, nullptr);

    // Half steps count as well: 0.5 * 23 = 11.5, so y becomes 30 + 11.5 = 41.5 and x stays at -60.
    engine::RefPtr<MapTile> low(MapTile::create({-60, 30}, 1, 2, 0.5f));
    EXPECT_EQ(low->centre, engine::Vec2(-60, 41.5f));
}

TEST_F(BattleTest, ATileLetsGoOfItsChildrenWhenItGoes) {
    engine::RefPtr<engine::Sprite> marker(engine::Sprite::create("ui/selectTile_B.png"));
    {
        engine::RefPtr<MapTile> tile(MapTile::create({0, 0}, 0, 0, 0.0f));
        // Drops the pool's reference to the tile, so the RefPtr is its last owner and the tile
        // dies at the closing brace. Without this the tile would outlive the block and the marker
        // would still have a parent.
        engine::AutoreleasePool::drain();
        tile->addChild(marker.get());
        EXPECT_EQ(marker->getParent(), tile.get());
    }
    // The marker outlives its parent here, so the tile has to clear the parent pointer as it goes,
    // or it would dangle.
    EXPECT_EQ(marker->getParent(), nullptr);
    EXPECT_EQ(marker->getReferenceCount(), 1u);
}

struct BuffCase {
    int type;
    const char* icon;  // null: none
};
// googletest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct; failures then show the type instead of raw bytes.
void PrintTo(const BuffCase& c, std::ostream* os) { *os << "type " << c.type; }

const BuffCase kBuffs[] = {
    {1, "buffState_poison.png"},     {2, "buffState_speedUp.png"},   {5, "buffState_charm.png"},
    {7, "buffState_bulletX1.png"},   {11, "buffState_bulletX5.png"}, {12, "buffState_dontMov.png"},
    {14, "buffState_protect.png"},   {16, "buffState_ignDef.png"},   {17, "buffState_ignCastle.png"},
    {0, nullptr},                    {18, nullptr},                  {-1, nullptr},
};

class BuffObjTest : public BattleTest, public ::testing::WithParamInterface<BuffCase> {};

TEST_P(BuffObjTest, InitKeepsTypeAndTicksAndMakesTheIcon) {
    const BuffCase& c = GetParam();
    engine::RefPtr<BuffObj> buff(BuffObj::create(c.type, 5));
    ASSERT_TRUE(buff);
    // The icon waits for drawBuffUnit across frames.
    engine::AutoreleasePool::drain();
    EXPECT_EQ(buff->buffType, c.type);
    EXPECT_EQ(buff->remainTicks, 5);
    EXPECT_FALSE(buff->removed);
    if (c.icon) {
        ASSERT_NE(buff->iconSprite, nullptr);
        EXPECT_EQ(buff->iconSprite->getSpriteFrameName(), c.icon);
        EXPECT_EQ(buff->iconSprite->getParent(), nullptr);
    } else {
        EXPECT_EQ(buff->iconSprite, nullptr);
    }
    // The sheet is requested even for types that end up without an icon, such as 0, 18 and -1.
    const auto& sheets = engine::SpriteFrameCache::getInstance()->getRequestedSheets();
    EXPECT_EQ(sheets, std::vector<std::string>{"ui/buffList.plist"});
}

INSTANTIATE_TEST_SUITE_P(Types, BuffObjTest, ::testing::ValuesIn(kBuffs));

TEST(BuffObjTypes, CuringTakesOffPoisonBlindDontMovAndDontAtt) {
    for (int type = -1; type <= 18; ++type) {
        const bool debuff = type == 1 || type == 6 || type == 12 || type == 13;
        EXPECT_EQ(BuffObj::isDebuff(type), debuff) << type;
    }
}

TEST_F(BattleTest, APlacedIconGoesWithItsUnitAndItsBuff) {
    auto unit = makeUnit(1);
    engine::RefPtr<BuffObj> buff(BuffObj::create(BuffPoison, 5));
    unit->addChild(buff->iconSprite, 10);
    unit->buffs.pushBack(buff.get());
    // From here the unit's list is the buff's only owner once the pool is drained.
    buff.reset();
    engine::AutoreleasePool::drain();
    ASSERT_EQ(unit->buffs.size(), 1u);
    engine::Sprite* icon = unit->buffs[0]->iconSprite;
    EXPECT_EQ(icon->getReferenceCount(), 2u);  // the unit and the buff
    unit->removeChild(icon);
    // Erasing destroys the buff and with it the last reference to the icon, so the icon pointer
    // must not be used after this.
    unit->buffs.erase(0);
    EXPECT_TRUE(unit->buffs.empty());
}

struct GroundCase {
    int kind;
    int team;
    const char* picture;
};
void PrintTo(const GroundCase& c, std::ostream* os) { *os << "kind " << c.kind << " team " << c.team; }

// The team matters for kind 1 alone: team 1 gets blue, teams 2 and 0 get red. Kind 2 makes no
// picture.
const GroundCase kGround[] = {
    {0, 0, "ui/burnPlace.png"},
    {1, 1, "ui/mineSpr_blue.png"},
    {1, 2, "ui/mineSpr_red.png"},
    {1, 0, "ui/mineSpr_red.png"},
    {2, 1, nullptr},
};

class DamageObjectTest : public BattleTest, public ::testing::WithParamInterface<GroundCase> {};

TEST_P(DamageObjectTest, InitStoresTheValuesAndPicksThePicture) {
    const GroundCase& c = GetParam();
    engine::RefPtr<DamageObject> object(DamageObject::create(c.kind, 6, c.team, 3, {120, -40}, 77));
    ASSERT_TRUE(object);
    engine::AutoreleasePool::drain();
    EXPECT_EQ(object->objectKind, c.kind);
    EXPECT_EQ(object->lifeTicks, 6);
    EXPECT_EQ(object->team, c.team);
    EXPECT_EQ(object->power, 3);
    EXPECT_EQ(object->objectPos, engine::Vec2(120, -40));
    EXPECT_FALSE(object->removed);
    EXPECT_EQ(object->fireSprite, nullptr);
    if (c.picture) {
        ASSERT_NE(object->groundSprite, nullptr);
        // Compared by texture path, since these pictures are files of their own and not frames of
        // a sheet like the buff icons.
        EXPECT_EQ(object->groundSprite->getTexture()->getPath(), c.picture);
        EXPECT_EQ(object->groundSprite->getParent(), nullptr);
    } else {
        EXPECT_EQ(object->groundSprite, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamageObjectTest, ::testing::ValuesIn(kGround));

TEST_F(BattleTest, BurningGroundOwnsItsFlame) {
    engine::RefPtr<engine::Sprite> first(engine::Sprite::create("effect/fireFrameEff.png"));
    engine::RefPtr<engine::Sprite> second(engine::Sprite::create("effect/fireFrameEff.png"));
    {
        engine::RefPtr<DamageObject> fire(DamageObject::create(0, 4, 0, 2, {0, 0}));
        fire->setFireSprite(first.get());
        EXPECT_EQ(first->getReferenceCount(), 3u);  // test, pool, object
        fire->setFireSprite(second.get());
        // Setting a new flame releases the old one, which leaves the test and the pool as its
        // holders.
        EXPECT_EQ(first->getReferenceCount(), 2u);
        EXPECT_EQ(second->getReferenceCount(), 3u);
        // Takes the pool's share of the sprites and of the object: second falls from 3 to 2, then
        // to 1 when the object dies at the brace.
        engine::AutoreleasePool::drain();
    }
    engine::AutoreleasePool::drain();
    EXPECT_EQ(second->getReferenceCount(), 1u);
}

}  // namespace
}  // namespace battle_test
