/*
 * Keeps the units of one board in step in three places: the child tree that draws them, the units
 * list that owns a reference to them, and the ether total printed on the board. Adding and
 * removing change the tree and the list together, then recompute the sum from the whole list, so
 * there is no running total to drift. The idle and stand calls simply pass over the same list.
 */
#include "army/FormationBoard.h"

#include "battle/MapTile.h"
#include "battle/Unit.h"
#include "core/DataManager.h"
#include "core/UserData.h"
#include "engine/2d/Label.h"
#include "engine/2d/Sprite.h"
#include "engine/base/TextUtils.h"
#include "army/FormationStyle.h"

FormationBoard* FormationBoard::create() { return engine::createAndInit<FormationBoard>(); }

FormationBoard::~FormationBoard() {
    removeAllChildren();
    units.clear();
}

bool FormationBoard::init() {
    if (!Layer::init()) return false;
    if (auto* picture = engine::Sprite::createWithSpriteFrameName("formationBoard.png")) {
        picture->setPosition(0.0f, 190.0f);
        addChild(picture, 2);
    }
    units.clear();
    return true;
}

void FormationBoard::addBoardNumber(int number) {
    if (auto* plate = engine::Sprite::createWithSpriteFrameName(engine::TextUtils::format("set%02d.png", number))) {
        plate->setAnchorPoint(engine::Vec2::ZERO);
        plate->setPosition(0.0f, 40.0f);
        addChild(plate, 2);
    }
    if (auto* icon = engine::Sprite::createWithSpriteFrameName("boardEther.png")) {
        icon->setAnchorPoint(engine::Vec2::ZERO);
        icon->setPosition(110.0f, 45.0f);
        addChild(icon, 2);
    }
    etherLabel = FormationStyle::makeLabel("0", FormationStyle::kNumberFont, 18);
    etherLabel->setAnchorPoint(engine::Vec2(1.0f, 0.0f));
    etherLabel->setPosition(202.0f, 44.0f);
    addChild(etherLabel, 3);
}

Unit* FormationBoard::addNewUnit(int classId, int serial, const int* conditions, const int* processes,
                                 MapTile* tile) {
    if (!tile) return nullptr;
    // The lift raises the tile's base point: a base y of 20 puts the unit at 170. The same y also
    // decides its depth and places its shadow.
    const engine::Vec2 spot = tile->basePos + engine::Vec2(0.0f, kUnitLift);
    Unit* unit = Unit::create(classId, TeamPlayer, serial, spot, FormationStyle::classLevel(classId), true);
    if (!unit) return nullptr;
    // Either array may be null, which fills that half of the macro with zeros.
    for (int i = 0; i < Unit::kMacroRows; ++i) {
        unit->macroConditions[i] = conditions ? conditions[i] : 0;
        unit->macroProcesses[i] = processes ? processes[i] : 0;
    }
    unit->formationTile = tile;
    unit->playIdleAni();
    unit->placed = true;
    addChild(unit, FormationStyle::depthOf(spot.y));
    // The shadow is a sibling of the unit, not its child, so it does not leave with the unit and
    // removeUnit has to detach it separately.
    if (unit->shadowSprite) {
        unit->shadowSprite->setPosition(spot);
        addChild(unit->shadowSprite, 5);
    }
    units.pushBack(unit);
    sumEtherValueProcess();
    return unit;
}

void FormationBoard::removeUnit(Unit* unit) {
    if (!unit) return;
    if (unit->shadowSprite && unit->shadowSprite->getParent() == this) removeChild(unit->shadowSprite);
    if (unit->getParent() == this) removeChild(unit);
    // The list lets go last, so its reference still holds the unit while the shadow and the unit
    // are detached.
    units.eraseObject(unit);
    sumEtherValueProcess();
}

void FormationBoard::sumEtherValueProcess() {
    const UserData* campaign = UserData::getInstance();
    const int nation = DataManager::getInstance()->myNation;
    int sum = 0;
    for (const Unit* unit : units) sum += campaign->getUsingEtherValue(unit->classId, nation);
    // The label exists only once addBoardNumber has run; before that the sum is worked out but not
    // shown.
    if (etherLabel) etherLabel->setString(engine::TextUtils::format("%d", sum));
}

void FormationBoard::allUnitToIdle() {
    for (Unit* unit : units) unit->playIdleAni();
}

void FormationBoard::allUnitToStand() {
    for (Unit* unit : units) unit->playStandAni();
}
