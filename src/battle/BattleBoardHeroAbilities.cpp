#include <algorithm>

#include "battle/BattleBoard.h"
#include "battle/BattleScene.h"
#include "battle/HeroAbilityTable.h"
#include "battle/Unit.h"
#include "core/DataManager.h"
#include "engine/2d/Label.h"
#include "engine/2d/Sprite.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Random.h"

namespace {
constexpr int kBallsPerSegment = 3;

// The abilities that run a unit skill's effect with the hero caster casting it
// on the targets just collected.
using HeroCast = void (BattleBoard::*)(engine::Node*, Unit*);
struct CastRow {
    AbilityEffect effect;
    HeroCast cast;
};
// Looked up before the switch is reached, so an effect listed here needs no case there. The hero
// unit is passed both as the node and as the caster.
constexpr CastRow kCasts[] = {
    {AbilityEffect::Meteor, &BattleBoard::drawMeteor},         {AbilityEffect::Prominence, &BattleBoard::drawProminences},
    {AbilityEffect::Earthquake, &BattleBoard::drawEarthquake}, {AbilityEffect::Frozen, &BattleBoard::drawFrozen},
    {AbilityEffect::Lightning, &BattleBoard::drawLightning},   {AbilityEffect::ShieldUp, &BattleBoard::allShieldUp},
    {AbilityEffect::Shock, &BattleBoard::shockImpact},
};
}  // namespace

void BattleBoard::heroBattleAbilityProcess(int abilityId) {
    const HeroBattleAbility* ability = HeroAbilityTable::find(abilityId);
    if (!ability || !battleScene) return;
    BattleScene* scene = battleScene;
    // Abilities without targets, and those aimed at walls, skip the collecting and so can go on
    // without a hero unit. Any other ability ends here if there is none.
    if (ability->targets != AbilityTargets::None && ability->targets != AbilityTargets::Walls &&
        !heroAbilityTargets(*ability))
        return;
    for (const CastRow& row : kCasts)
        if (row.effect == ability->effect) {
            // The return below is taken even when no hero unit exists, so a table effect does not
            // fall through to the switch.
            if (heroUnit) (this->*row.cast)(heroUnit, heroUnit);
            return;
        }
    // A copy: a unit that dies under the effect leaves the caster's list.
    const engine::RefVector<Unit> targets = heroUnit ? heroUnit->skillTargets : engine::RefVector<Unit>();
    switch (ability->effect) {
        case AbilityEffect::FreeCost:
            scene->costFreeSeconds = HeroAbilityTable::kTimedSeconds;
            // Set at once, so that casts before the next tick are free too. From then on the tick
            // derives the flag from the seconds left.
            scene->costFree = true;
            break;
        case AbilityEffect::EtherBoost:
            scene->etherBoostSeconds = HeroAbilityTable::kTimedSeconds;
            // The tick puts the rate back to 1 once the seconds have run out.
            scene->etherGainRate = ability->amount;
            if (auto* label = dynamic_cast<engine::Label*>(scene->etherBoostLabel))
                label->setString(
                    dataManager->getLocalStringData(HeroAbilityTable::boostTextId(ability->amount)));
            break;
        case AbilityEffect::EtherDisappear:
            // Halves with whole numbers and treats a negative store as empty: 901 gives 450, and
            // -5 gives 0.
            scene->etherDisappaerProcess(std::max(0, scene->enemyEther) / 2);
            break;
        case AbilityEffect::CannonBarrage:
            cannonBarrageByHero();
            break;
        case AbilityEffect::Charm:
            // The charmer stays whoever last hit each target.
            for (Unit* t : targets) charmUnit(heroUnit, t);
            break;
        case AbilityEffect::Buff:
            for (Unit* t : targets) drawBuffUnit(t, ability->buffType, ability->amount);
            break;
        case AbilityEffect::FullHeal:
            fullHealByHero(targets);
            playEffectSound("sound/se_heal.wav");
            break;
        case AbilityEffect::Rebirth:
            // Rebirth goes first because the heal looks at each target as it stands by then and
            // passes over those that do not exist.
            rebirthImpact(heroUnit, heroUnit);
            fullHealByHero(targets);
            break;
        case AbilityEffect::InstantDeath:
            for (Unit* t : targets) instantDeathByHero(t);
            break;
        default:
            break;
    }
}

// True means that a caster was there, not that anyone was found; with an empty list the loops over
// the targets simply do nothing.
bool BattleBoard::heroAbilityTargets(const HeroBattleAbility& ability) {
    if (!heroUnit) return false;
    switch (ability.targets) {
        case AbilityTargets::Enemies: allTeamUnitRegist(heroUnit, false, ability.percent); break;
        case AbilityTargets::Allies: allTeamUnitRegist(heroUnit, true, 100); break;
        case AbilityTargets::DeadAllies: allTeamDieUnitRegist(heroUnit, true); break;
        default: heroUnit->skillTargets.clear(); break;
    }
    return true;
}

void BattleBoard::fullHealByHero(const engine::RefVector<Unit>& list) {
    for (Unit* u : list) {
        if (!u || !u->isExistUnit()) continue;
        showParticleAt("particle/healingEffect.plist", u, 0.2f);
        // A negative amount heals. The whole maxHp is enough to cover any loss, however low the
        // unit stands.
        healingProcessUnit(u, -u->maxHp);
    }
}

void BattleBoard::endHeroAbilities() {
    // Every delayed strike of a spell asks whether its caster still lives.
    if (heroUnit) heroUnit->alive = false;
}

void BattleBoard::cannonBarrageByHero() {
    // The wall is shot at when the player attacks; otherwise the shot is heard and no ball flies.
    if (dataManager->battleSide != SidePlayerAttacks) {
        playEffectSound("sound/se_gunShot.wav");
        return;
    }
    const float f = dataManager->battleSpeedFactor;
    auto& random = engine::Random::shared();
    for (Unit* segment : wallUnits) {
        if (!segment || !segment->isExistUnit() || !segment->alive || segment->classId >= ClassBlank) return;
        for (int i = 0; i < kBallsPerSegment; ++i) {
            auto* ball = engine::Sprite::create("ui/slug.png");
            const engine::Vec2 start(0, 1200);
            ball->setPosition(start);
            ball->setScale(3);
            const int a = random.randInt(-180, 180);
            const int b = random.randInt(-90, 90);
            // Each ball scatters up to 180 units sideways and 90 up or down from its segment.
            const engine::Vec2 landing = segment->getPosition() + engine::Vec2(static_cast<float>(a), static_cast<float>(b));
            // The depth follows the lower end of the flight: a landing at y 400 gives 9600, well
            // in front of units and ground objects.
            addChild(ball, static_cast<int>(10000.0f - std::min(start.y, landing.y)));
            const float delay = random.randReal(0.1f, 1.4f);  // not scaled by the speed
            const float flight = random.randReal(1.4f, 2.8f) * f;
            const int height = random.randInt(520, 720);
            // RemoveSelf takes the ball off the board before the call runs, yet cannonImpact still
            // needs it, hence the hold. The board is held for the same call.
            engine::RefPtr<BattleBoard> self(this);
            engine::RefPtr<engine::Sprite> held(ball);
            ball->runAction(engine::Sequence::create(
                engine::DelayTime::create(delay), engine::JumpTo::create(flight, landing, static_cast<float>(height), 1),
                engine::RemoveSelf::create(), engine::CallFunc::create([self, held] {
                    // Delay and flight can add up to 4.2 seconds at factor 1, so the battle may be
                    // over when the ball lands.
                    if (self->battleScene && self->battleScene->battleState == BattleRunning && self->heroUnit)
                        self->cannonImpact(held.get(), self->heroUnit, 1);
                })));
        }
    }
    playEffectSound("sound/se_gunShot.wav");
}

void BattleBoard::instantDeathByHero(Unit* target) {
    if (!target || !target->isExistUnit() || !target->alive || target->classId > 600) return;
    engine::RefPtr<Unit> held(target);
    const int draw = engine::Random::shared().randInt(0, 100);
    // The table turns class, maxHp and the draw into damage, and 0 counts as a miss.
    const int damage = HeroAbilityTable::instantDeathDamage(target->classId, target->maxHp, draw);
    // Shown before the damage, which may kill the unit, so the text appears where it was struck.
    showResultString(damage > 0 ? ResultInstantDeath : ResultMiss, target->getPosition());
    damageUnit(target, damage);
}
