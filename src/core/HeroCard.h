#pragma once

#include <string>
#include <vector>

#include "engine/2d/Node.h"

namespace engine {
class Label;
class Sprite;
}  // namespace engine

// Name, explanation and ether cost of one hero ability.
struct AbilityExplain {
    std::string name;
    std::string explain;
    int etherCost = 0;  // battle abilities only
};

// One hero's fixed data as a node, so that it can also show the hero's card
// and, in the pub, a speech bubble. Data-only cards (noSprite) have no child.
class HeroCard : public engine::Node {
public:
    static constexpr const char* kCardPictureFormat = "card/card_%02d.png";
    static constexpr int kDefaultBeerLimit = 5;

    static HeroCard* create(int heroId, bool noSprite);

    HeroCard();
    ~HeroCard() override;
    bool init() override;
    bool init(int heroId, bool noSprite);

    // Bonus of the player's rank grade to the stand points in the pub.
    static int getStandPointByRankGrade(int grade);
    // Any of the 54 abilities; empty texts and cost 0 for other ids.
    static AbilityExplain getAbilityInfo(int id);

    const char* typeName() const override { return "HeroCard"; }

    int heroId = 0;
    int activeSkillIndex = 0;
    int castleSkillIndex = 0;
    int beerCount = 0;
    int beerLimit = 0;
    int recruitStandPoint = 0;
    std::string name;
    std::vector<int> routeCastles;
    std::vector<int> questionIds;
    std::vector<int> questionAnswers;
    engine::Sprite* cardSprite = nullptr;
    engine::Node* msgBubble = nullptr;  // the pub's hero strip makes and removes these
    engine::Label* msgLabel = nullptr;
};
