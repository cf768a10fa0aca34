/*
 * Slides the stats and macro panels in from the two sides and fills them for the unit on a chosen
 * tile. The panels and labels are built once, parked off screen, and reused for each unit, so a
 * refresh has to overwrite or blank every text the previous unit left. updateUnitDetailInfo is the
 * way in: it sets shownUnit, places the marker, calls showUnitDetailInfo to start the slide, and
 * then writes the labels. Hiding only moves the panels away and sets the mode; the marker is
 * parked by a separate call.
 */
#include "army/FormationBoard.h"
#include "army/FormationScene.h"
#include "army/FormationStyle.h"
#include "battle/MapTile.h"
#include "battle/Unit.h"
#include "core/DataManager.h"
#include "core/UserData.h"
#include "engine/2d/Label.h"
#include "engine/2d/MenuItem.h"
#include "engine/2d/Sprite.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/TextUtils.h"

// The two detail panels: the unit's stats and skills on the left, its battle
// macro on the right; and the marker on the shown unit's tile.

using engine::TextUtils::format;
using engine::Vec2;

namespace {
constexpr float kPanelY = 60.0f;
constexpr float kPanelAway = 1000.0f;
constexpr int kPanelDepth = 8;
// Baselines of the four skill rows, top to bottom, 103 apart; the name, cost and description of a
// row are all placed from its one value.
const float kSkillRowY[4] = {416.0f, 313.0f, 210.0f, 107.0f};
const engine::Color4B kGrey(150, 150, 150, 255);
const engine::Color4B kSkillNameColour(133, 225, 255, 255);
const engine::Color4B kSkillCostColour(255, 255, 0, 255);
const engine::Color4B kSkillTextColour(155, 255, 111, 255);

// The order is shared with kStatLayout and statLabels, since one index serves all three. An entry
// moved here must move in the table too, or a value lands in another stat's place.
enum StatLabel { StatLevel, StatName, StatAttack, StatMagicAttack, StatDefence, StatMagicDefence, StatHp, StatSpeed,
                 StatCritical, StatCost };

struct StatLayout {
    const char* initial;
    const char* font;
    float size;
    Vec2 at;
    Vec2 anchor;
};
const StatLayout kStatLayout[10] = {
    {"999", FormationStyle::kNumberFont, 20, {60, 534}, {0, 0}},
    {"Unit Name", FormationStyle::kTextFont, 18, {106, 532}, {0, 0}},
    {"999", FormationStyle::kNumberFont, 15, {136, 512}, {1, 0}},
    {"999", FormationStyle::kNumberFont, 15, {136, 494}, {1, 0}},
    {"999", FormationStyle::kNumberFont, 15, {136, 476}, {1, 0}},
    {"999", FormationStyle::kNumberFont, 15, {136, 458}, {1, 0}},
    {"999", FormationStyle::kNumberFont, 15, {254, 512}, {1, 0}},
    {"999", FormationStyle::kNumberFont, 15, {254, 494}, {1, 0}},
    {"999", FormationStyle::kNumberFont, 15, {254, 476}, {1, 0}},
    {"999", FormationStyle::kNumberFont, 15, {254, 456}, {1, 0}},
};

// Looks up skill k counted from 1, so k = 1 reads element 0. A k past the end gives null, which
// lets the skill lists of a unit differ in length. The pointer leads into the vector itself and
// holds only while that is unchanged.
template <class T>
const T* entry(const std::vector<T>& list, int k) {
    return k >= 1 && static_cast<size_t>(k) <= list.size() ? &list[static_cast<size_t>(k - 1)] : nullptr;
}
}  // namespace

void FormationScene::buildDetailPanels() {
    // Half the width is the screen's centre line. The stats panel is placed by its right edge and
    // the macro panel by its left, so equal distances from h mirror them: at a width of 960 they
    // park at -520 and 1480.
    const float h = visibleSize.width / 2;
    statsPanel = engine::Sprite::createWithSpriteFrameName("formation_info1.png");
    statsPanel->setAnchorPoint(Vec2(1.0f, 0.0f));
    statsPanel->setPosition(h - kPanelAway, kPanelY);
    statsPanel->setName("statsPanel");
    addChild(statsPanel, kPanelDepth);
    macroPanel = engine::Sprite::createWithSpriteFrameName("formation_info2.png");
    macroPanel->setAnchorPoint(Vec2::ZERO);
    macroPanel->setPosition(h + kPanelAway, kPanelY);
    macroPanel->setName("macroPanel");
    addChild(macroPanel, kPanelDepth);

    for (int i = 0; i < 10; ++i) {
        const StatLayout& l = kStatLayout[i];
        statLabels[i] = FormationStyle::makeLabel(l.initial, l.font, l.size);
        statLabels[i]->setAnchorPoint(l.anchor);
        statLabels[i]->setPosition(l.at);
        statsPanel->addChild(statLabels[i], 1);
    }
    for (int k = 0; k < 4; ++k) {
        const float y = kSkillRowY[k];
        skillNameLabels[k] = FormationStyle::makeLabel("Lv99 Skill Name", FormationStyle::kTextFont, 14);
        skillNameLabels[k]->setTextColor(kSkillNameColour);
        skillNameLabels[k]->setAnchorPoint(Vec2::ZERO);
        skillNameLabels[k]->setPosition(28.0f, y - 2.0f);
        statsPanel->addChild(skillNameLabels[k], 1);
        skillCostLabels[k] = FormationStyle::makeLabel("-99", FormationStyle::kNumberFont, 14);
        skillCostLabels[k]->setTextColor(kSkillCostColour);
        skillCostLabels[k]->setAnchorPoint(Vec2(1.0f, 0.0f));
        skillCostLabels[k]->setPosition(254.0f, y);
        statsPanel->addChild(skillCostLabels[k], 1);
        skillDescriptionLabels[k] =
            FormationStyle::makeLabel("skill Explain", FormationStyle::kTextFont, 12, engine::Size(210, 100));
        skillDescriptionLabels[k]->setTextColor(kSkillTextColour);
        // Anchored by its top edge, the description hangs down from the line on which the skill
        // name stands, so longer text grows away from the name.
        skillDescriptionLabels[k]->setAnchorPoint(Vec2(0.0f, 1.0f));
        skillDescriptionLabels[k]->setPosition(28.0f, y - 2.0f);
        statsPanel->addChild(skillDescriptionLabels[k], 1);
    }
}

void FormationScene::parkSelection() {
    if (selectEffect) selectEffect->setPosition(FormationStyle::kParked);
    if (selectCursor) selectCursor->setPosition(FormationStyle::kParked);
}

void FormationScene::showUnitDetailInfo(bool show) {
    // The mode changes at once, before the slide has finished, so keys pressed during it already
    // see the new state.
    screenMode = show ? ModeDetails : ModeBoards;
    // Stops a slide in the other direction that may still be running, as both would set the
    // position each frame.
    statsPanel->stopAllActions();
    macroPanel->stopAllActions();
    const float h = visibleSize.width / 2;
    if (!show) {
        statsPanel->runAction(engine::MoveTo::create(0.2f, Vec2(h - kPanelAway, kPanelY)));
        macroPanel->runAction(engine::MoveTo::create(0.2f, Vec2(h + kPanelAway, kPanelY)));
        return;
    }
    // Brings both inner edges to about 287 from the screen's sides. At a width of 1136, h is 568
    // and s is 281: the stats edge runs to 277 and then eases to 287, the macro edge to 859 and
    // then 849. The cast drops any fraction from s.
    const float s = static_cast<float>(static_cast<int>(h - 287.0f));
    statsPanel->runAction(engine::Sequence::create(engine::MoveTo::create(0.2f, Vec2(h - s - 10.0f, kPanelY)),
                                                   engine::MoveTo::create(0.05f, Vec2(h - s, kPanelY))));
    macroPanel->runAction(engine::Sequence::create(engine::MoveTo::create(0.2f, Vec2(h + s + 10.0f, kPanelY)),
                                                   engine::MoveTo::create(0.05f, Vec2(h + s, kPanelY))));
    if (shownUnit && pasteButton)
        pasteButton->setVisible(clipboardFilled && clipboardClassId == shownUnit->classId);
}

void FormationScene::updateUnitDetailInfo(MapTile* tile) {
    shownUnit = getContainsUnitAtTile(tile);
    // A tile without a unit clears shownUnit but leaves the panels and the marker as they are.
    if (!shownUnit) return;
    // The tile's base is in the board's coordinates, while the marker is a child of the scene. The
    // centre board stands at half the width at full scale, so adding that is the whole conversion:
    // base (-100, 20) at a width of 1000 gives (400, 170).
    const Vec2 spot = tile->basePos + Vec2(visibleSize.width * 0.5f, FormationBoard::kUnitLift);
    selectEffect->setPosition(spot + Vec2(-2.0f, 34.0f));
    selectCursor->setPosition(spot + Vec2(0.0f, 100.0f));
    showUnitDetailInfo(true);

    const Unit* u = shownUnit;
    // Asked of the campaign with the same arguments as the board's ether sum, so the panel and the
    // total agree.
    const int cost = userData->getUsingEtherValue(u->classId, dataManager->myNation);
    statLabels[StatLevel]->setString(format("%d", u->level));
    statLabels[StatName]->setString(u->displayName);
    statLabels[StatAttack]->setString(format("%d", u->att));
    statLabels[StatMagicAttack]->setString(format("%d", u->matt));
    statLabels[StatDefence]->setString(format("%d %%", u->def));
    statLabels[StatMagicDefence]->setString(format("%d %%", u->mdef));
    statLabels[StatHp]->setString(format("%d", u->maxHp));
    statLabels[StatSpeed]->setString(format("%d", u->speed));
    statLabels[StatCritical]->setString(format("%d %%", u->critical));
    statLabels[StatCost]->setString(format("%d", cost));
    updateUnitMacroString();

    for (int k = 1; k <= 4; ++k) {
        engine::Label* name = skillNameLabels[k - 1];
        engine::Label* text = skillDescriptionLabels[k - 1];
        engine::Label* price = skillCostLabels[k - 1];
        // Rows beyond the unit's skills are blanked, or they would keep the last unit's text.
        if (k > u->skillCount) {
            name->setString("");
            text->setString("");
            price->setString("");
            continue;
        }
        const int* unlock = entry(u->skillUnlockLevels, k);
        const std::string* skill = entry(u->skillNames, k);
        const std::string* about = entry(u->skillDescriptions, k);
        const int* skillCost = entry(u->skillCosts, k);
        // A missing entry falls back to level 0, an empty text or a cost of 0, so short lists
        // still give a complete row.
        name->setString(format("Lv%d %s", unlock ? *unlock : 0, skill ? skill->c_str() : ""));
        text->setString(about ? *about : "");
        price->setString(format("-%d", skillCost ? *skillCost : 0));
        // A skill unlocked at level 5 is grey at level 4 and coloured from 5 on; one without an
        // unlock level counts as open. The colours are set either way because the labels are
        // reused.
        const bool locked = unlock && u->level < *unlock;
        name->setTextColor(locked ? kGrey : kSkillNameColour);
        price->setTextColor(locked ? kGrey : kSkillCostColour);
        text->setTextColor(locked ? kGrey : kSkillTextColour);
    }
}
