/*
 * Fills a card node from one hero's constant row and composes ability names and explanations from
 * localized strings. The two-argument init writes defaults first and then overwrites them from
 * HeroTable, so an unknown id still leaves a usable card. getAbilityInfo needs no card: it splits
 * the id ranges and derives text ids and bonuses by arithmetic, which ties it to the order of the
 * string table.
 */
#include "core/HeroCard.h"

#include "core/DataManager.h"
#include "core/HeroTable.h"
#include "engine/2d/Sprite.h"
#include "engine/base/TextUtils.h"

namespace {

constexpr int kActiveNameBase = 10214;     // + k
constexpr int kActiveExplainBase = 10268;  // + k
constexpr int kCastleNameBase = 10241;     // + k
constexpr int kBuildingBoostExplain = 10296;  // building name twice, then the bonus
constexpr int kLineBoostExplainBase = 10300;  // attack, range, dex, magic line
constexpr int kOtherCastleExplainBase = 10282;  // + k for 2022..2027
constexpr int kMarketName = 10028;
constexpr int kDefenceName = 10026;
constexpr int kEtherName = 10027;

std::string text(int id) { return DataManager::getInstance()->getLocalStringData(id); }

}  // namespace

HeroCard* HeroCard::create(int heroId, bool noSprite) {
    return engine::createAndInit<HeroCard>(heroId, noSprite);
}

HeroCard::HeroCard() = default;

HeroCard::~HeroCard() { removeAllChildren(); }

bool HeroCard::init() { return Node::init(); }

bool HeroCard::init(int id, bool noSprite) {
    if (!init()) return false;
    beerCount = 0;
    msgBubble = nullptr;
    msgLabel = nullptr;
    heroId = id;
    // A repeated init drops the earlier picture first; otherwise two pictures would stack.
    if (cardSprite) {
        removeChild(cardSprite);
        cardSprite = nullptr;
    }
    if (!noSprite) {
        cardSprite = engine::Sprite::create(engine::TextUtils::format(kCardPictureFormat, id));
        // Without a sprite the card simply stays pictureless, and init still succeeds.
        if (cardSprite) addChild(cardSprite);
    }
    // Cleared before the lookup, so a reused card can't keep the last hero's lists when the new id
    // is unknown.
    routeCastles.clear();
    questionIds.clear();
    questionAnswers.clear();
    activeSkillIndex = 0;
    castleSkillIndex = 0;
    recruitStandPoint = 0;
    beerLimit = kDefaultBeerLimit;
    name = text(HeroTable::nameTextId(1));

    const HeroRecord* row = HeroTable::get(id);
    if (!row) return true;  // an unknown hero keeps the defaults
    activeSkillIndex = row->activeSkill;
    castleSkillIndex = row->castleSkill;
    beerLimit = row->beerLimit;
    recruitStandPoint = row->recruitStandPoint;
    name = text(HeroTable::nameTextId(id));
    // Only the used stops are copied here, whereas the question lists below take all their
    // entries.
    routeCastles = HeroTable::routeCastles(id);
    questionIds.assign(row->questionIds.begin(), row->questionIds.end());
    questionAnswers.assign(row->questionAnswers.begin(), row->questionAnswers.end());
    return true;
}

int HeroCard::getStandPointByRankGrade(int grade) {
    // Grade 0 returns 0 without reading the table; the upper bound follows the table's size.
    if (grade < 1 || grade >= static_cast<int>(HeroTable::kRankStandPointBonus.size())) return 0;
    return HeroTable::kRankStandPointBonus[grade];
}

AbilityExplain HeroCard::getAbilityInfo(int id) {
    AbilityExplain info;
    if (id >= 1001 && id <= 1027) {
        // Ids count from 1 within the group: 1005 gives k = 5, name text 10219 and explanation
        // 10273.
        int k = id - 1000;
        info.name = text(kActiveNameBase + k);
        info.explain = text(kActiveExplainBase + k);
        info.etherCost = HeroTable::activeAbilityCost(id);
    } else if (id >= 2001 && id <= 2009) {
        int k = id - 2000;
        // Three ids per building, with bonus 1 to 3: 2005 gives k = 5, bonus 2 and the building
        // name 10026.
        int bonus = (k - 1) % 3 + 1;
        int buildingName = k <= 3 ? kMarketName : (k <= 6 ? kDefenceName : kEtherName);
        std::string building = text(buildingName);
        info.name = text(kCastleNameBase + k);
        // The pattern is localized data, so the argument kinds are spelled out and must match the
        // values in order.
        info.explain = engine::TextUtils::formatChecked(
            text(kBuildingBoostExplain),
            {engine::ArgKind::String, engine::ArgKind::String, engine::ArgKind::Int},
            {building, building, bonus});
    } else if (id >= 2010 && id <= 2021) {
        int k = id - 2000;
        int line = (k - 10) / 3;
        int bonus = (k - 10) % 3 + 1;
        info.name = text(kCastleNameBase + k);
        info.explain = engine::TextUtils::formatChecked(text(kLineBoostExplainBase + line),
                                                        {engine::ArgKind::Int}, {bonus});
    } else if (id >= 2022 && id <= 2027) {
        int k = id - 2000;
        info.name = text(kCastleNameBase + k);
        // k runs from 22 to 27 here, so the texts are 10304 to 10309, directly after the four line
        // texts.
        info.explain = text(kOtherCastleExplainBase + k);
    }
    return info;
}
