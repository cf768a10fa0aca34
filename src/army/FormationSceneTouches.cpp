/*
 * Turns touches into actions on the formation screen. One finger owns a gesture: onTouchesBegan
 * records its id and decides what it holds, onTouchesMoved moves that thing, and the end or cancel
 * handler frees the id and settles it. A unit picked up from the board is really removed and
 * replaced by a see-through copy in dragUnit, so each way out has to put it back, place it or drop
 * it for good. touchMoved separates a tap from a drag, and the grid's hit test finds the tile.
 */
#include <cmath>
#include <cstdlib>

#include "army/BattleMacroLayer.h"
#include "army/FormationBoard.h"
#include "army/FormationScene.h"
#include "army/FormationStyle.h"
#include "army/UnitListLayer.h"
#include "battle/BattleMacroPresets.h"
#include "battle/MapTile.h"
#include "battle/Unit.h"
#include "engine/2d/Animation.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/Texture.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animate.h"
#include "engine/event/Touch.h"

// The grid, its hit test and the screen's touch handling: the choice list, the
// macro rows, the class strip and the board, the carried unit and its drops.

using engine::Vec2;

namespace {
constexpr float kDragThreshold = 10.0f;
const Vec2 kCarryOffset(-10.0f, 10.0f);
constexpr uint8_t kCarryOpacity = 180;
constexpr int kCarryDepth = 20;
constexpr float kListColumnMargin = 20.0f;
constexpr float kSwapJumpHeight = 60.0f;
constexpr const char* kSmokeSheet = "effect/smokeEff.png";
constexpr int kSmokeFrames = 16;
constexpr int kSmokeColumns = 4;
constexpr float kSmokeSide = 128.0f;
constexpr float kSmokeDelay = 0.04f;

engine::Touch* findTouch(const std::vector<engine::Touch*>& touches, int id) {
    for (engine::Touch* t : touches)
        if (t && t->getId() == id) return t;
    return nullptr;
}
}  // namespace

// --- the grid -----------------------------------------------------------------------

void FormationScene::createTileMap() {
    // A step in x moves a tile by (80, 48), a step in y by (-80, 40), which lays the grid out as
    // diamonds. Tile (0, 0) is at (0, -40), (1, 1) at (0, 48) and (2, 0) at (160, 56).
    tiles.clear();
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            const Vec2 base(80.0f * static_cast<float>(x - y), 40.0f * static_cast<float>(x + y) - 40.0f + 8.0f * x);
            tiles.pushBack(MapTile::create(base, x, y, static_cast<float>(x)));
        }
    }
}

MapTile* FormationScene::getCurrentTileAtPos(const Vec2& p) const {
    // Each tile is a diamond whose edges have slope 1/2 or -1/2, so y + x/2 or y - x/2 is constant
    // along an edge and four comparisons suffice. With a width of 960, h is 480 and the middle
    // tile is centred on (480, 198): there y + x/2 is 438, between 398 and 486, and y - x/2 is
    // -42, between -82 and -2.
    const float h = static_cast<float>(static_cast<int>(visibleSize.width * 0.5f));
    for (MapTile* tile : tiles) {
        const Vec2 b = tile->basePos;
        Vec2 left(b.x - 80.0f + h, b.y + 150.0f);
        Vec2 bottom(b.x + h, b.y + 110.0f);
        Vec2 right(b.x + 80.0f + h, b.y + 150.0f);
        Vec2 top(b.x + h, b.y + 190.0f);
        // The outer tiles take touches a little beyond their drawn edge.
        if (tile->column == 0) left += Vec2(-40.0f, -20.0f);
        if (tile->column == 2) right += Vec2(40.0f, 20.0f);
        if (tile->row == 0) bottom += Vec2(40.0f, -20.0f);
        if (tile->row == 2) top += Vec2(-40.0f, 20.0f);
        // The next column lies 88 further in y + x/2, but a tile spans 80; these 8 close the gap
        // between columns.
        right += Vec2(8.0f, 4.0f);
        top += Vec2(8.0f, 4.0f);
        if (p.y + p.x / 2 > left.y + left.x / 2 && p.y - p.x / 2 > bottom.y - bottom.x / 2 &&
            p.y + p.x / 2 < right.y + right.x / 2 && p.y - p.x / 2 < top.y - top.x / 2)
            return tile;
    }
    return nullptr;
}

MapTile* FormationScene::getCurrentTileAtXY(int x, int y) const {
    for (MapTile* tile : tiles)
        if (tile->column == x && tile->row == y) return tile;
    return nullptr;
}

// Tiles are compared by pointer, so the argument has to come from this scene's tiles.
Unit* FormationScene::getContainsUnitAtTile(const MapTile* tile) const {
    if (!tile || !currentBoard) return nullptr;
    for (Unit* unit : currentBoard->units)
        if (unit->formationTile == tile) return unit;
    return nullptr;
}

// --- touches ---------------------------------------------------------------------------

void FormationScene::onTouchesBegan(const std::vector<engine::Touch*>& touches) {
    if (inputLocked) return;
    // A gesture, and the carry in it, belongs to the finger that began it.
    if (gestureTouchId >= 0) return;
    touchMoved = false;
    draggedMacroBar = nullptr;
    // Several fingers landing at once start no gesture: the id stays -1, and their later moves and
    // ends are ignored.
    if (touches.size() != 1 || !touches[0]) return;
    const Vec2 p = touches[0]->getLocation();
    touchStart = touchCurrent = p;
    gestureTouchId = touches[0]->getId();

    if (screenMode == ModeMacroList) {
        const float half = macroListBackground->getContentSize().width / 2 + kListColumnMargin;
        if (std::fabs(p.x - macroListBackground->getPositionX()) <= half) {
            if (macroList) macroList->touchBeganCheck(p);
            return;
        }
        // A touch beside the list column closes the list and does nothing else, so it cannot also
        // pick up a unit.
        screenMode = ModeDetails;
        clearMacroList();
        parkSelection();
        return;
    }

    bool stripTakes = true;
    if (screenMode == ModeDetails) {
        if (touchDownOnMacroRow(p)) return;
        const engine::Rect panel(macroPanel->getPosition(), macroPanel->getContentSize());
        if (!panel.containsPoint(p)) {
            // The same touch that closes the details may still pick up a unit from the board, but
            // not a card from the strip.
            showUnitDetailInfo(false);
            stripTakes = false;
        }
    }

    if (stripTakes && unitList->touchBeganCheck(p) && unitList->heldUnit) {
        Unit* card = unitList->heldUnit;
        // Just the first row gets a value and the rest become 0, so a new unit starts with one
        // macro row: nearest enemy, attack. Its serial is used up even if the card is never
        // placed.
        int conditions[Unit::kMacroRows] = {BattleMacroPresets::kConditionNearestEnemy};
        int processes[Unit::kMacroRows] = {BattleMacroPresets::kProcessAttack};
        makeDragUnit(card->classId, nextSerial++, conditions, processes, nullptr);
    } else if (Unit* onTile = getContainsUnitAtTile(getCurrentTileAtPos(p))) {
        // The copy is made before takeOffBoard, because it reads its class, serial and macros from
        // the unit that is about to be removed.
        makeDragUnit(onTile->classId, onTile->serial, onTile->macroConditions, onTile->macroProcesses,
                     onTile->formationTile);
        takeOffBoard(onTile);
    }
    if (screenMode != ModeMacroList) parkSelection();
}

bool FormationScene::touchDownOnMacroRow(const Vec2& p) {
    const Vec2 panelAt = macroPanel->getPosition();
    for (engine::Sprite* row : macroBars) {
        const engine::Rect box = row->getBoundingBox();
        // The row's box is relative to the panel, so the panel's position is added. The area
        // reaches 20 past the row on the left and 180 on the right.
        const engine::Rect area(box.origin.x + panelAt.x - 20.0f, box.origin.y + panelAt.y, box.size.width + 200.0f,
                                box.size.height);
        if (!area.containsPoint(p)) continue;
        draggedMacroBar = row;
        row->setLocalZOrder(100);
        for (engine::Sprite* number : macroRowNumbers)
            if (number) number->runAction(engine::FadeTo::create(0.05f, 0));
        return true;
    }
    return false;
}

void FormationScene::onTouchesMoved(const std::vector<engine::Touch*>& touches) {
    if (inputLocked || touches.size() != 1 || !touches[0]) return;
    if (touches[0]->getId() != gestureTouchId) return;
    const Vec2 p = touches[0]->getLocation();
    const Vec2 delta = p - touches[0]->getPreviousLocation();
    touchCurrent = p;
    if (!touchMoved) {
        const Vec2 d = touchStart - p;
        // The sum of the components, not the distance: (15, -15) is no drag.
        touchMoved = static_cast<int>(std::fabs(d.x + d.y)) > static_cast<int>(kDragThreshold);
    }

    if (screenMode == ModeMacroList) {
        if (macroList) macroList->touchMoveCheck(delta);
    } else if (draggedMacroBar) {
        // The row follows from the first movement, without waiting for the threshold, in panel
        // coordinates and with its bottom right corner at the finger.
        draggedMacroBar->setPosition(p - macroPanel->getPosition());
    } else if (!dragUnit) {
        if (screenMode == ModeBoards && touchMoved) unitList->touchMoveCheck(delta);
    } else if (touchMoved) {
        dragUnit->setPosition(p + kCarryOffset);
    }
}

void FormationScene::onTouchesEnded(const std::vector<engine::Touch*>& touches) {
    engine::Touch* own = gestureTouchId >= 0 ? findTouch(touches, gestureTouchId) : nullptr;
    if (!own) return;
    // The id is freed before the early returns below, or the next gesture could not begin.
    gestureTouchId = -1;
    // Locked by a window that opened mid-gesture, or lifted together with
    // other fingers: the gesture ends without acting, and nothing is lost.
    if (inputLocked || touches.size() != 1) {
        abandonGesture();
        return;
    }
    const Vec2 p = own->getLocation();

    if (screenMode == ModeMacroList && macroList) {
        macroList->touchEndCheck(p);
        return;
    }
    if (draggedMacroBar) {
        sortMacroBar();
        draggedMacroBar = nullptr;
        FormationStyle::playSound(FormationStyle::kEquipSound);
    }
    if (dragUnit) dropDragUnit(p);
    touchCurrent = p;
    unitList->touchEndCheck(p);
}

void FormationScene::onTouchesCancelled(const std::vector<engine::Touch*>& touches) {
    if (gestureTouchId < 0 || !findTouch(touches, gestureTouchId)) return;
    gestureTouchId = -1;
    abandonGesture();
}

// Ends a gesture without its normal result: a board unit returns to its tile, a strip card
// vanishes, and a dragged row settles in the place nearest to where it was let go.
void FormationScene::abandonGesture() {
    returnDragUnit();
    if (draggedMacroBar) {
        sortMacroBar();
        draggedMacroBar = nullptr;
    }
    if (macroList) macroList->touchEndCheck(macroList->getPosition());
    unitList->releaseCard();
}

// --- the carried unit --------------------------------------------------------------------

void FormationScene::makeDragUnit(int classId, int serial, const int* conditions, const int* processes,
                                  MapTile* from) {
    // A carry that never ended is put back, never dropped on the floor.
    returnDragUnit();
    dragUnit = Unit::create(classId, TeamPlayer, serial, touchCurrent + kCarryOffset, 1, true);
    if (!dragUnit) return;
    for (int i = 0; i < Unit::kMacroRows; ++i) {
        dragUnit->macroConditions[i] = conditions[i];
        dragUnit->macroProcesses[i] = processes[i];
    }
    if (dragUnit->bodySprite) dragUnit->bodySprite->setOpacity(kCarryOpacity);
    dragUnit->playIdleAni();
    // The origin tile is what later tells the two kinds of carry apart: a unit from the strip has
    // none and placed is false.
    dragUnit->formationTile = from;
    dragUnit->placed = from != nullptr;
    addChild(dragUnit, kCarryDepth);
}

void FormationScene::discardDragUnit() {
    if (!dragUnit) return;
    Unit* carried = dragUnit;
    dragUnit = nullptr;
    carried->removeFromParent();
}

// Puts a new unit with the same serial and macros on the origin tile, then removes the carried
// copy. It adds to currentBoard, so it must run before that changes. With nothing carried it does
// nothing.
void FormationScene::returnDragUnit() {
    if (!dragUnit) return;
    if (dragUnit->placed && dragUnit->formationTile && currentBoard)
        currentBoard->addNewUnit(dragUnit->classId, dragUnit->serial, dragUnit->macroConditions,
                                 dragUnit->macroProcesses, dragUnit->formationTile);
    discardDragUnit();
}

void FormationScene::takeOffBoard(Unit* unit) {
    if (!unit || !currentBoard) return;
    if (unit == shownUnit) {
        // The panels never show a unit that is off the board.
        shownUnit = nullptr;
        showUnitDetailInfo(false);
    }
    currentBoard->removeUnit(unit);
}

void FormationScene::dropDragUnit(const Vec2& p) {
    Unit* carried = dragUnit;
    MapTile* from = carried->placed ? carried->formationTile : nullptr;
    // The drop counts where the unit is drawn, 10 left of and 10 above the finger. A unit lifted
    // from the board is no longer on it, so its own tile counts as empty.
    MapTile* target = getCurrentTileAtPos(p + kCarryOffset);
    Unit* occupant = getContainsUnitAtTile(target);
    const int classId = carried->classId;
    const int serial = carried->serial;

    if (from && !touchMoved) {
        // A tap on a board unit: back on its own tile, wherever the shifted
        // point falls, and its details open.
        currentBoard->addNewUnit(classId, serial, carried->macroConditions, carried->macroProcesses, from);
        updateUnitDetailInfo(from);
    } else if (!target) {
        // Dropped outside the grid, a unit from the board is not put back: it leaves the army in
        // smoke.
        drawSmokeEffectWithPos(carried->getPosition());
        FormationStyle::playSound(FormationStyle::kSmokeSound);
    } else if (!touchMoved) {
        // A strip card tapped over the grid has nowhere to go.
    } else if (!from) {
        if (occupant) {
            drawSmokeEffectWithPos(carried->getPosition());
            // The newcomer takes over the serial of the unit it replaces: dropped on serial 4, it
            // becomes 4, and the number drawn at pickup goes unused. It is read first because
            // takeOffBoard removes the occupant.
            const int keptSerial = occupant->serial;
            currentBoard->addNewUnit(classId, keptSerial, carried->macroConditions, carried->macroProcesses,
                                     target);
            takeOffBoard(occupant);
        } else {
            currentBoard->addNewUnit(classId, serial, carried->macroConditions, carried->macroProcesses, target);
        }
        FormationStyle::playSound(FormationStyle::kEquipSound);
        parkSelection();
    } else {
        if (occupant) {
            // The two units swap tiles. The occupant owns its new tile at once, while the hop is
            // still running, so the target tile is free for the carried unit and lookups are
            // already right.
            occupant->formationTile = from;
            const Vec2 spot = from->basePos + Vec2(0.0f, FormationBoard::kUnitLift);
            occupant->stopAllActions();
            occupant->runAction(engine::Sequence::create(
                engine::JumpTo::create(kPageTime, spot, kSwapJumpHeight, 1),
                engine::CallFuncN::create([this](engine::Node* node) { reorderSpr(node); })));
            if (occupant->shadowSprite) {
                occupant->shadowSprite->stopAllActions();
                occupant->shadowSprite->runAction(engine::MoveTo::create(kPageTime, spot));
            }
        }
        currentBoard->addNewUnit(classId, serial, carried->macroConditions, carried->macroProcesses, target);
        FormationStyle::playSound(FormationStyle::kEquipSound);
        parkSelection();
    }
    discardDragUnit();
}

// --- smoke ---------------------------------------------------------------------------------

void FormationScene::drawSmokeEffectWithPos(const Vec2& p) {
    engine::Texture* sheet = engine::TextureCache::getInstance()->addImage(kSmokeSheet);
    std::vector<engine::SpriteFrame*> frames;
    for (int i = 0; i < kSmokeFrames; ++i) {
        // Frames run left to right, then down, four to a row: frame 6 is column 2, row 1, at (256,
        // 128). The 16 frames last 0.64 seconds.
        const engine::Rect cell(kSmokeSide * static_cast<float>(i % kSmokeColumns),
                                kSmokeSide * static_cast<float>(i / kSmokeColumns), kSmokeSide, kSmokeSide);
        frames.push_back(engine::SpriteFrame::createWithTexture(sheet, cell));
    }
    engine::Animation* animation = engine::Animation::createWithSpriteFrames(frames, kSmokeDelay);
    engine::Sprite* smoke = engine::Sprite::createWithSpriteFrame(frames.front());
    smoke->setBlendFunc(engine::BlendFunc::ADDITIVE);
    smoke->setPosition(p);
    smoke->setName("smoke");
    // Lower on the screen means further in front: y = 200 gives depth 830, y = 300 gives 730.
    addChild(smoke, static_cast<int>(1030.0f - p.y));
    smoke->runAction(engine::Sequence::create(engine::Animate::create(animation),
                                              engine::CallFuncN::create([this](engine::Node* node) {
                                                  removeSpr(node);
                                              })));
}
