#pragma once

#include <array>
#include <vector>

// Fixed data of one hero.
struct HeroRecord {
    static constexpr int kMaxRoute = 6;
    static constexpr int kQuestions = 3;

    int activeSkill;        // ActiveAbilityId
    int castleSkill;        // CastleAbilityId
    int beerLimit;          // most beers a day
    int recruitStandPoint;  // stand points needed before the recruitment test
    std::array<int, kMaxRoute> route;  // CastleNos, 0 = unused
    std::array<int, kQuestions> questionIds;
    std::array<int, kQuestions> questionAnswers;  // 1..4

    int routeLength() const;
};

// The 40 heroes' constants, for callers that need no card node.
class HeroTable {
public:
    static constexpr int kHeroCount = 40;
    static constexpr int kNameTextBase = 10174;  // name text = base + heroId

    static constexpr int kActiveAbilityFirst = 1001;
    static constexpr int kActiveAbilityCount = 27;

    // Hero n at n - 1.
    static const std::array<HeroRecord, kHeroCount> kRows;
    // Ether the player pays to fire battle ability 1001 + i.
    static const std::array<int, kActiveAbilityCount> kActiveAbilityCosts;
    // Pub stand-point bonus of rank grade g at g (0..18).
    static const std::array<int, 19> kRankStandPointBonus;

    static bool isHeroId(int heroId) { return heroId >= 1 && heroId <= kHeroCount; }

    // Null outside 1..40.
    static const HeroRecord* get(int heroId);
    // Where the hero starts; 0 outside 1..40.
    static int firstRouteCastle(int heroId);
    // Empty outside 1..40.
    static std::vector<int> routeCastles(int heroId);
    // 0 outside 1..40.
    static int castleSkill(int heroId);
    static int activeSkill(int heroId);
    // Name text id; hero 1's (10175) outside 1..40.
    static int nameTextId(int heroId);
    // 0 for ids that are no battle ability.
    static int activeAbilityCost(int abilityId);
};
