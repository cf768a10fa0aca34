/*
 * Builds the macro panel and keeps the shown unit's macro codes, the cell texts and the cells'
 * user values in step. Codes normally flow from the unit to the cells through
 * updateUnitMacroString. A row drag goes the other way: sortMacroBar reads the cells in their new
 * order and writes them into the unit. A tapped cell opens a choice list, and setMacroIndex stores
 * the choice in the row of that cell. buildMacroPanel has to run first, because the other methods
 * work on its rows and list background.
 */
#include <algorithm>

#include "army/BattleMacroLayer.h"
#include "army/FormationScene.h"
#include "army/FormationSceneTexts.h"
#include "army/FormationStyle.h"
#include "battle/BattleMacroPresets.h"
#include "battle/Unit.h"
#include "core/DataManager.h"
#include "engine/2d/Label.h"
#include "engine/2d/Menu.h"
#include "engine/2d/MenuItem.h"
#include "engine/2d/Sprite.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/TextUtils.h"
#include "shell/PanelChrome.h"

// The macro panel: six rows of a condition and a process cell, their choice
// lists, dragging rows into a new order, and the reset, best, copy and paste
// buttons.

using engine::TextUtils::format;
using engine::Vec2;

namespace {
// Rows, cells and labels are looked up by these tags instead of stored pointers, so a tag has to
// be unique among the children of its own parent.
constexpr int kCellMenuTag = 1000;
constexpr int kConditionCellTag = 1001;
constexpr int kProcessCellTag = 1002;
constexpr int kConditionTextTag = 2001;
constexpr int kProcessTextTag = 2002;
constexpr float kRowTop = 450.0f;
constexpr float kRowSpacing = 86.0f;
constexpr float kListBackgroundOffset = 400.0f;
const engine::Color4B kConditionColour(133, 225, 255, 255);
const engine::Color4B kProcessColour(155, 255, 111, 255);

// Both kinds of cell share one callback, so the caller must set a tag for selectMacroCallBack to
// tell them apart. The pressed image also serves as the disabled one.
engine::MenuItemSprite* makeCell(FormationScene* owner) {
    return engine::MenuItemSprite::create(engine::Sprite::createWithSpriteFrameName("btn_battleMacro_n.png"),
                                          engine::Sprite::createWithSpriteFrameName("btn_battleMacro_s.png"),
                                          engine::Sprite::createWithSpriteFrameName("btn_battleMacro_s.png"),
                                          engine::menuCallback(owner, &FormationScene::selectMacroCallBack));
}

// Goes from row to menu to cell to label and gives null as soon as one is missing or the last is
// no label, so callers test the result.
engine::Label* cellText(engine::Sprite* row, int cellTag, int textTag) {
    engine::Node* menu = row->getChildByTag(kCellMenuTag);
    engine::Node* cell = menu ? menu->getChildByTag(cellTag) : nullptr;
    return cell ? dynamic_cast<engine::Label*>(cell->getChildByTag(textTag)) : nullptr;
}

engine::Node* cellOf(engine::Sprite* row, int cellTag) {
    engine::Node* menu = row->getChildByTag(kCellMenuTag);
    return menu ? menu->getChildByTag(cellTag) : nullptr;
}

// Rows are anchored at their bottom right corner, so y is the bottom edge: 450 for row 0, 278 for
// row 2, 20 for row 5. Building and sorting share this formula, so a dropped row settles exactly
// on a built position.
Vec2 rowSpot(const engine::Sprite* row, int i) {
    return Vec2(row->getContentSize().width + 22.0f, kRowTop - kRowSpacing * static_cast<float>(i));
}
}  // namespace

void FormationScene::buildMacroPanel() {
    for (int i = 0; i < kMacroRowCount; ++i) {
        engine::Sprite* row = engine::Sprite::createWithSpriteFrameName("macroBG.png");
        row->setAnchorPoint(Vec2(1.0f, 0.0f));
        row->setPosition(rowSpot(row, i));
        // The index is kept twice, as the tag and as the place in macroBars. setMacroIndex uses
        // the tag and updateUnitMacroString the place, so the two must agree.
        macroPanel->addChild(row, 1, i);
        // macroBars holds its own reference to the row, besides the one the panel holds.
        row->retain();
        macroBars.push_back(row);

        // The menu's origin is the dividing line of the row: the condition cell stands on it with
        // its bottom edge, and the process cell hangs below it, 12 further right.
        engine::MenuItemSprite* condition = makeCell(this);
        condition->setAnchorPoint(Vec2::ZERO);
        condition->setPosition(4.0f, 0.0f);
        condition->setTag(kConditionCellTag);
        engine::MenuItemSprite* process = makeCell(this);
        process->setAnchorPoint(Vec2(0.0f, 1.0f));
        process->setPosition(16.0f, 0.0f);
        process->setTag(kProcessCellTag);
        engine::Menu* cells = engine::Menu::create(condition, process);
        cells->setPosition(0.0f, 42.0f);
        row->addChild(cells, 1, kCellMenuTag);

        const float textY = static_cast<float>(static_cast<int>(condition->getContentSize().height / 2));
        struct Text {
            engine::MenuItemSprite* cell;
            const char* placeholder;
            engine::Color4B colour;
            int tag;
        };
        for (const Text& t : {Text{condition, "Battle Macro Condition: %d", kConditionColour, kConditionTextTag},
                              Text{process, "Battle Macro Process: %d", kProcessColour, kProcessTextTag}}) {
            engine::Label* label = FormationStyle::makeLabel(engine::TextUtils::formatChecked(t.placeholder, {i + 1}),
                                                             FormationStyle::kTextFont, 14, engine::Size(198, 38));
            label->setAlignment(engine::TextHAlignment::LEFT, engine::TextVAlignment::CENTER);
            label->setTextColor(t.colour);
            label->setAnchorPoint(Vec2(0.0f, 0.5f));
            label->setPosition(8.0f, textY);
            t.cell->addChild(label, 1, t.tag);
        }

        // The number belongs to the panel and not to the row, so it stays put while rows change
        // places: it names a position, not a macro.
        engine::Sprite* number = engine::Sprite::createWithSpriteFrameName(format("macroNum%d.png", i + 1));
        number->setAnchorPoint(Vec2(1.0f, 1.0f));
        number->setPosition(row->getContentSize().width + 28.0f, 540.0f - kRowSpacing * static_cast<float>(i));
        macroPanel->addChild(number, 5);
        macroRowNumbers[i] = number;
    }

    // Positions are top right corners measured from the menu's origin, 14 in from the panel's
    // right edge. At x = -126 the reset button therefore ends 140 left of that edge.
    auto button = [this](const char* base, void (FormationScene::*callback)(engine::Ref*), const Vec2& at) {
        auto* item = PanelChrome::button(base, false, false, engine::menuCallback(this, callback));
        item->setAnchorPoint(Vec2(1.0f, 1.0f));
        item->setPosition(at);
        return item;
    };
    auto* reset = button("btn_reset", &FormationScene::macroClearCallBack, Vec2(-126.0f, 0.0f));
    reset->setName("resetButton");
    auto* best = button("btn_best", &FormationScene::macroBestCallBack, Vec2(2.0f, 0.0f));
    best->setName("bestButton");
    copyButton = button("btn_macroEdit", &FormationScene::macroCopyCallBack, Vec2(-250.0f, 548.0f));
    copyButton->setName("copyButton");
    pasteButton = button("btn_macroEdit", &FormationScene::macroPasteCallBack, Vec2(-250.0f, 480.0f));
    pasteButton->setName("pasteButton");
    for (auto [item, textId] : {std::pair{copyButton, FormationSceneTexts::kCopy},
                                std::pair{pasteButton, FormationSceneTexts::kPaste}}) {
        engine::Label* label = FormationStyle::makeLabel(dataManager->getLocalStringData(textId),
                                                         FormationStyle::kTextFont, 18, engine::Size(115, 56));
        label->setAlignment(engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
        label->setTextColor(kConditionColour);
        label->setPosition(62.0f, 39.0f);
        item->addChild(label, 1);
    }
    pasteButton->setVisible(false);
    engine::Menu* buttons = engine::Menu::create(reset, best, copyButton, pasteButton);
    buttons->setPosition(macroPanel->getContentSize().width - 14.0f, 14.0f);
    macroPanel->addChild(buttons, 4);

    macroListBackground = engine::Sprite::createWithSpriteFrameName("macroLayerBG.png");
    macroListBackground->setAnchorPoint(Vec2(0.5f, 0.0f));
    const float height = macroListBackground->getContentSize().height;
    // Stretches the image to the screen height plus a tenth of its own: 500 high on a screen of
    // 750 gives 1.5 + 0.1 = 1.6. The test for 0 avoids a division by zero.
    macroListBackground->setScaleY((height > 0.0f ? visibleSize.height / height : 1.0f) + 0.1f);
    // With the anchor on the bottom edge, this y parks the image just above the screen; opening a
    // list brings it down to 0.
    macroListBackground->setPosition(visibleSize.width - kListBackgroundOffset, visibleSize.height);
    addChild(macroListBackground, 20);
}

// --- names -----------------------------------------------------------------------------

std::string FormationScene::processName(const Unit* unit, int code) {
    // Process codes from kProcessFirstSkill upward are indexes into skillNames, the first one
    // giving 0. Lower codes come out negative and take the general name below.
    const int skill = code - BattleMacroPresets::kProcessFirstSkill;
    // Stored data and presets may name a skill the class does not have.
    if (unit && skill >= 0 && static_cast<size_t>(skill) < unit->skillNames.size())
        return unit->skillNames[static_cast<size_t>(skill)];
    return getMacroName(code);
}

// The user values set here are what sortMacroBar later writes back to the unit. A change to the
// unit's arrays that skips this call would be overwritten with the old codes by the next row drag.
// Without a shown unit the cells stay as they are.
void FormationScene::updateUnitMacroString() {
    if (!shownUnit) return;
    for (size_t i = 0; i < macroBars.size() && i < static_cast<size_t>(kMacroRowCount); ++i) {
        engine::Sprite* row = macroBars[i];
        const int c = shownUnit->macroConditions[i];
        const int p = shownUnit->macroProcesses[i];
        if (engine::Label* text = cellText(row, kConditionCellTag, kConditionTextTag)) text->setString(getMacroName(c));
        if (engine::Label* text = cellText(row, kProcessCellTag, kProcessTextTag))
            text->setString(p < BattleMacroPresets::kProcessFirstSkill ? getMacroName(p) : processName(shownUnit, p));
        if (engine::Node* cell = cellOf(row, kConditionCellTag)) cell->setUserValue(c);
        if (engine::Node* cell = cellOf(row, kProcessCellTag)) cell->setUserValue(p);
    }
}

// --- choice lists -------------------------------------------------------------------------

void FormationScene::selectMacroCallBack(engine::Ref* sender) {
    auto* cell = dynamic_cast<engine::MenuItemSprite*>(sender);
    if (!cell) return;
    FormationStyle::playSound(FormationStyle::kClickSound);
    // While a list is open, a tap on a cell just closes it, even if it is a different cell;
    // opening that one takes another tap.
    if (screenMode == ModeMacroList) {
        if (selectedMacroCell) selectedMacroCell->unselected();
        screenMode = ModeDetails;
        clearMacroList();
        return;
    }
    selectedMacroCell = cell;
    cell->selected();
    macroListBackground->setPosition(visibleSize.width - kListBackgroundOffset, 0.0f);
    if (macroList) {
        macroList->removeFromParent();
        macroList = nullptr;
    }
    screenMode = ModeMacroList;
    macroList = BattleMacroLayer::create();
    macroList->setPosition(visibleSize.width - kListBackgroundOffset, 0.0f);
    macroList->owner = this;
    macroList->listType =
        cell->getTag() == kConditionCellTag ? BattleMacroLayer::kConditionList : BattleMacroLayer::kProcessList;
    macroList->reloadList();
    addChild(macroList, 21);
}

// Does not touch screenMode, so callers set it to ModeDetails themselves. With no list open it
// merely parks the background again.
void FormationScene::clearMacroList() {
    if (selectedMacroCell) selectedMacroCell->unselected();
    macroListBackground->setPosition(visibleSize.width - kListBackgroundOffset, visibleSize.height);
    if (macroList) {
        BattleMacroLayer* list = macroList;
        // The member is cleared before the removal, so code that runs during it cannot reach the
        // list through macroList.
        macroList = nullptr;
        list->removeFromParent();
    }
}

void FormationScene::setMacroIndex(int type, int code) {
    if (!selectedMacroCell || !shownUnit) return;
    // The cell's grandparent is its row. sortMacroBar renews the row's tag, so the index is also
    // right after a drag.
    engine::Node* cells = selectedMacroCell->getParent();
    engine::Node* row = cells ? cells->getParent() : nullptr;
    const int r = row ? row->getTag() : -1;
    if (r < 0 || r >= kMacroRowCount) return;
    // Code 0 clears both halves of the row, whichever list it came from: chosen as the process of
    // row 2, it also zeroes macroConditions[2]. Another code changes one half.
    if (code == 0) {
        shownUnit->macroConditions[r] = 0;
        shownUnit->macroProcesses[r] = 0;
    } else if (type == BattleMacroLayer::kConditionList) {
        shownUnit->macroConditions[r] = code;
    } else {
        shownUnit->macroProcesses[r] = code;
    }
    selectedMacroCell->setUserValue(code);
    updateUnitMacroString();
    clearMacroList();
    screenMode = ModeDetails;
}

// --- row order ---------------------------------------------------------------------------------

bool FormationScene::sortCompare(const engine::Sprite* a, const engine::Sprite* b) {
    // The higher row comes first. The comparison must stay strict, because with >= two rows at one
    // height would each precede the other, which std::stable_sort does not allow.
    return a->getPositionY() > b->getPositionY();
}

void FormationScene::sortMacroBar() {
    // The order comes from where the rows stand now. Row 4 dropped at y = 400 lies between row 0
    // (450) and row 1 (364), so it becomes index 1 and the old rows 1 to 3 move down one place.
    std::stable_sort(macroBars.begin(), macroBars.end(), &FormationScene::sortCompare);
    for (size_t i = 0; i < macroBars.size(); ++i) {
        engine::Sprite* row = macroBars[i];
        const int index = static_cast<int>(i);
        // A slide left over from an earlier sort would pull against the new one.
        row->stopAllActions();
        row->runAction(engine::MoveTo::create(0.05f, rowSpot(row, index)));
        row->setLocalZOrder(2);
        row->setTag(index);
        if (i < static_cast<size_t>(kMacroRowCount) && macroRowNumbers[i])
            macroRowNumbers[i]->runAction(engine::FadeTo::create(0.05f, 255));
        if (shownUnit && i < static_cast<size_t>(kMacroRowCount)) {
            const engine::Node* condition = cellOf(row, kConditionCellTag);
            const engine::Node* process = cellOf(row, kProcessCellTag);
            // The codes are taken from the cells, which moved along with their rows. Reordering
            // the unit's arrays in place would overwrite codes that are still needed.
            if (condition) shownUnit->macroConditions[i] = condition->getUserValue();
            if (process) shownUnit->macroProcesses[i] = process->getUserValue();
        }
    }
}

// --- buttons --------------------------------------------------------------------------------------

void FormationScene::macroClearCallBack(engine::Ref*) {
    if (!shownUnit) return;
    FormationStyle::playSound(FormationStyle::kClickSound);
    shownUnit->setResetMacro();
    updateUnitMacroString();
}

void FormationScene::macroBestCallBack(engine::Ref*) {
    if (!shownUnit) return;
    FormationStyle::playSound(FormationStyle::kClickSound);
    shownUnit->setBestMacro();
    updateUnitMacroString();
}

void FormationScene::macroCopyCallBack(engine::Ref*) {
    if (screenMode >= ModeMacroList || !shownUnit) return;
    FormationStyle::playSound(FormationStyle::kClickSound);
    clipboardFilled = true;
    // The class is stored with the codes because paste compares it. The codes are copied by value,
    // so later edits to this unit leave the clipboard alone.
    clipboardClassId = shownUnit->classId;
    std::copy(shownUnit->macroConditions, shownUnit->macroConditions + kMacroRowCount, clipboardConditions);
    std::copy(shownUnit->macroProcesses, shownUnit->macroProcesses + kMacroRowCount, clipboardProcesses);
}

void FormationScene::macroPasteCallBack(engine::Ref*) {
    if (screenMode >= ModeMacroList || !shownUnit) return;
    // A macro only moves between units of one class, which have the same skills.
    if (!clipboardFilled || clipboardClassId != shownUnit->classId) return;
    // The sound comes after the checks, so a refused paste is silent and changes nothing.
    FormationStyle::playSound(FormationStyle::kClickSound);
    std::copy(clipboardConditions, clipboardConditions + kMacroRowCount, shownUnit->macroConditions);
    std::copy(clipboardProcesses, clipboardProcesses + kMacroRowCount, shownUnit->macroProcesses);
    updateUnitMacroString();
}
