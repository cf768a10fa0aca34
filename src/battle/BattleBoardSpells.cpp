/*
 * Carries out the lightning, ice and dragon breath spells and holds helpers shared with other
 * spells, such as the damage roll, the points of a line and the ground decals. A cast goes through
 * the caster's skillTargets, starts a picture for the targets and ends in damageProcessUnit.
 * Lightning hurts at once, while ice and breath hang the damage on the action of a ball or decal.
 * Since units can die during that delay, the callbacks hold RefPtr references and the impact
 * methods check both units again.
 */
#include <algorithm>
#include <cmath>

#include "battle/BattleBoard.h"
#include "battle/MapTile.h"
#include "battle/Unit.h"
#include "core/DataManager.h"
#include "engine/2d/ParticleSystem.h"
#include "engine/2d/Sprite.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"
#include "engine/base/TextUtils.h"

using engine::RefPtr;
using engine::Vec2;
using Effect = SkillActionTable::Effect;

namespace {
}  // namespace

// --- shared pieces ----------------------------------------------------------------------

int BattleBoard::spellRoll(float base) {
    // Spreads the base by 30 percent either way and cuts off the fraction: a base of 100 gives
    // about 70 to 130. A base of 1 can be cut down to 0, which the lower bound raises to 1, so a
    // hit costs at least one point.
    return std::max(1, static_cast<int>(engine::Random::shared().randReal(0.7f * base, 1.3f * base)));
}

// The damage goes to the first wall unit, which stands for the castle here; without wall units
// nothing happens.
void BattleBoard::castleChip(Unit* caster, int damage) {
    if (wallUnits.empty()) return;
    damageProcessUnit(caster, wallUnits.at(0), damage);
}

// Gives up to six points on the ray from the caster through the target, at distances 90, 270, 450,
// 630, 810 and 990. The distance to the target sets only the direction, so with a target 300 away
// the third point already lies behind it. Points that fail movingInsideTileCheck are left out, so
// the result may be shorter or empty.
std::vector<Vec2> BattleBoard::linePoints(const Unit* caster, const Unit* target) const {
    std::vector<Vec2> points;
    if (!caster || !target) return points;
    const Vec2 from = caster->getOriginPosition();
    const Vec2 to = target->getOriginPosition();
    const float d = trueDistance(from, to);
    for (int i = 1; i <= 11; i += 2) {
        const Vec2 p = from + (to - from) * (90.0f * static_cast<float>(i) / d);
        if (movingInsideTileCheck(p)) points.push_back(p);
    }
    return points;
}

// Returns null when the spot has no plain tile or the image does not load, so callers must check.
// The decal belongs to the board and is removed by its own action after 23 time units scaled by
// battleSpeedFactor; a returned pointer should not be kept beyond that.
engine::Sprite* BattleBoard::drawGroundDecal(const std::string& file, const Vec2& spot, bool additive) {
    MapTile* tile = getCurrentTileAtPos(spot, false);
    if (!tile || tile->tileKind != TilePlain) return nullptr;
    const float f = dataManager->battleSpeedFactor;
    engine::Sprite* decal = engine::Sprite::create(file);
    if (!decal) return nullptr;
    if (additive) decal->setBlendFunc(engine::BlendFunc::ADDITIVE);
    decal->setOpacity(0);
    decal->setScale(0.8f + 0.1f * static_cast<float>(engine::Random::shared().randInt(0, 4)));
    decal->setPosition(spot);
    addChild(decal, 1);
    // The decal starts at opacity 0 for this fade in. The removal has to come last, because it
    // ends the node that runs the sequence.
    decal->runAction(engine::Sequence::create(engine::FadeIn::create(0.5f * f), engine::DelayTime::create(20.0f * f),
                                              engine::FadeOut::create(2.5f * f),
                                              engine::CallFuncN::create([this](engine::Node* n) { removeSpr(n); })));
    return decal;
}

void BattleBoard::playSmallBombSound() {
    playEffectSound(engine::TextUtils::format("sound/se_smallBomb%02d.wav", engine::Random::shared().randInt(1, 3)));
}

// The fade and the final stopParticle are one sequence, so callers need not keep or stop the
// particle. A file that does not load is ignored.
void BattleBoard::fadingParticle(const std::string& file, const Vec2& point, int z, float seconds) {
    engine::ParticleSystem* p = engine::ParticleSystemQuad::create(file);
    if (!p) return;
    p->setPosition(point);
    addChild(p, z);
    p->runAction(engine::Sequence::create(engine::FadeOut::create(seconds),
                                          engine::CallFuncN::create([this](engine::Node* n) { stopParticle(n); })));
}

// Returns true for Earthquake, Prominences and Meteor and raises the matching running flag; the
// first two share earthquakeRunning. For other effects it returns false before touching any state.
// Nothing here lowers the flags again.
bool BattleBoard::startSpellCast(Unit* c, Effect effect) {
    const bool quake = effect == Effect::Earthquake || effect == Effect::Prominences;
    const bool meteor = effect == Effect::Meteor;
    if (!quake && !meteor) return false;
    if (quake) earthquakeRunning = true;
    if (meteor) meteorRunning = true;
    if (c->classId == ClassWizard || c->classId == 85 || c->classId == 86)
        showParticle("particle/risingEff.plist", c->getPosition(), 10000, 4.5f * dataManager->battleSpeedFactor);
    return true;
}

// --- lightning ------------------------------------------------------------------------------

void BattleBoard::drawLightning(engine::Node*, Unit* c) {
    if (!fighter(c)) return;
    const bool shocks = (c->classId == 20 && c->currentSkill == 3) || (c->classId == 82 && c->currentSkill > 0) ||
                        c->classId == ClassHeroCaster;
    // The loop runs over a copy, so changes to the caster's own list while damage is dealt cannot
    // disturb it.
    const engine::RefVector<Unit> targets = c->skillTargets;
    for (Unit* t : targets) {
        if (!present(t)) continue;
        drawEffect(EffectLightning, t->getPosition(), 10000.0f, 1, 1.0f, 1.0f, 10.0f);
        drawEffect(EffectElecshork, t->getPosition(), 10001.0f, 1, 1.0f, 1.0f, 1.0f);
        if (c->alive && t->alive) damageProcessUnit(c, t, spellRoll(static_cast<float>(c->matt)));
        // A dead summoner's card still shocks: only the target's state counts.
        if (shocks && engine::Random::shared().randInt(0, 10) > 3 && t->canAct && t->alive) shockUnit(t);
    }
    playEffectSound("sound/se_spark.wav");
}

// --- freezing ---------------------------------------------------------------------------------

void BattleBoard::drawFrozen(engine::Node*, Unit* c) {
    if (!fighter(c)) return;
    const float f = dataManager->battleSpeedFactor;
    const Vec2 start = c->getPosition() + Vec2(0.0f, 24.0f);
    const int z = static_cast<int>(10000.0f - c->getPositionY());
    // The ball lands after this method has returned, so the callbacks need references that keep
    // both units in memory until then.
    RefPtr<Unit> caster(c);
    const engine::RefVector<Unit> targets = c->skillTargets;
    for (Unit* t : targets) {
        if (!present(t)) continue;
        t->currentAttMeUnit = c;
        engine::ParticleSystem* ball = engine::ParticleSystemQuad::create("particle/frozenBallEff.plist");
        if (!ball) continue;
        const Vec2 end = t->getPosition();
        const bool toTheRight = end.x > c->getPositionX();
        engine::BezierConfig curve;
        // The first control point lies behind the caster as seen from the target, the second above
        // the near side of the target. For a target to the right, the ball first swings 130 to the
        // left and then drops in from the upper left.
        curve.controlPoint1 = c->getPosition() + (toTheRight ? Vec2(-130, 30) : Vec2(130, 30));
        curve.controlPoint2 = end + (toTheRight ? Vec2(-80, 80) : Vec2(80, 80));
        curve.endPosition = end;
        ball->setPosition(start);
        addChild(ball, z);
        RefPtr<Unit> target(t);
        ball->runAction(engine::Sequence::create(engine::BezierTo::create(0.3f * f, curve),
                                                 engine::CallFuncN::create([this, caster, target](engine::Node* n) {
                                                     stopParticle(n);
                                                     attackIceImpact(target.get(), caster.get());
                                                 })));
        // Stopped in any case, should the flight be cut short.
        ball->runAction(engine::Sequence::create(engine::DelayTime::create(2.0f * f),
                                                 engine::CallFuncN::create([this](engine::Node* n) { stopParticle(n); })));
    }
    showParticle("particle/blizard.plist", start, z, 0.5f * f);
    playEffectSound("sound/se_snow.wav");
}

// Runs when the ball lands. A hidden caster is revealed and strikes with double base: matt 50
// becomes 100, which spellRoll turns into about 70 to 130. TraitMagicImmune prevents the freezing
// but does not skip the damage call.
void BattleBoard::attackIceImpact(Unit* t, Unit* c) {
    if (!livingFighter(t) || !livingFighter(c) || t == c) return;
    float base = static_cast<float>(c->matt);
    if (c->hidden) {
        base *= 2.0f;
        toHiddenUnitShow(c, true);
    }
    if (t->trait != TraitMagicImmune) {
        // The first group of classes freezes on each hit that gets this far, the second on one of
        // two random values.
        const int cls = c->classId;
        if (cls == 8 || cls == 68 || cls == ClassHeroCaster)
            icingUnit(t);
        else if ((cls == 20 || cls == 84) && engine::Random::shared().randInt(0, 1) == 0)
            icingUnit(t);
    }
    damageProcessUnit(c, t, spellRoll(base));
}

// Draws the breath without dealing damage. The offset moves it to the left for directions 0 and 1
// and to the right for 2 and 3; another direction leaves it at the body. The start point is final
// before the angle to the target is taken from it.
void BattleBoard::drawIceBreath(engine::Node*, Unit* c) {
    if (!fighter(c)) return;
    static const Vec2 kMouth[4] = {{-10, 5}, {-10, 15}, {10, 15}, {10, 5}};
    Vec2 at = c->getPosition() + Vec2(0.0f, 24.0f);
    if (c->direction >= 0 && c->direction < 4) at += kMouth[c->direction];
    engine::ParticleSystem* breath = showParticle("particle/iceBreath.plist", at, 10000, 0.5f * dataManager->battleSpeedFactor);
    if (breath && present(c->target)) breath->setRotation(getArrowAngle(at, c->target->getPosition() + Vec2(0.0f, 24.0f)));
}

// --- the dragon's breath ------------------------------------------------------------------------

void BattleBoard::breathStart(engine::Node* node, Unit* c) {
    if (!fighter(c)) return;
    const float f = dataManager->battleSpeedFactor;
    engine::Random& random = engine::Random::shared();
    const Vec2 from = (node ? node->getPosition() : c->getPosition()) - Vec2(250.0f, 180.0f);
    showParticle("particle/dragonBreath.plist", from, 20000, 1.0f * f);
    RefPtr<Unit> caster(c);
    const engine::RefVector<Unit> targets = c->skillTargets;
    for (Unit* t : targets) {
        if (!c->alive) break;
        if (!livingFighter(t)) continue;
        engine::Sprite* decal = engine::Sprite::create("effect/fireGround.png");
        if (!decal) continue;
        decal->setBlendFunc(engine::BlendFunc::ADDITIVE);
        decal->setOpacity(0);
        decal->setScale(0.7f + 0.1f * static_cast<float>(random.randInt(0, 4)));
        decal->setPosition(t->getPosition());
        addChild(decal, 1);
        MapTile* tile = getCurrentTileAtPos(t->getPosition(), false);
        const bool plain = tile && tile->tileKind == TilePlain;
        const float wait = 0.1f * static_cast<float>(random.randInt(1, 5)) * f;
        RefPtr<Unit> target(t);
        // The decal also serves as the timer for the damage, so it runs on tiles that are not
        // plain too, but fades to opacity 0 there and stays unseen. Damage comes after the fade in
        // plus the random wait: with a draw of 3 and a speed factor of 1, that is 0.5 + 0.3 = 0.8
        // seconds.
        decal->runAction(engine::Sequence::create(
            engine::FadeTo::create(0.5f * f, plain ? 255 : 0), engine::DelayTime::create(wait),
            engine::CallFunc::create([this, caster, target] { toBreathDamage(caster.get(), target.get()); }),
            engine::DelayTime::create(5.0f * f), engine::FadeOut::create(2.5f * f),
            engine::CallFuncN::create([this](engine::Node* n) { removeSpr(n); })));
        t->currentAttMeUnit = c;
    }
    // The pending callbacks hold their own target references, so the list can be emptied before
    // the damage falls.
    c->skillTargets.clear();
    playEffectSound("sound/se_meteorBomb.wav");
}

// The explosion is drawn even if either unit has died in the meantime, but damage needs both
// alive. A matt of 40 gives a base of 60 and a roll of about 42 to 78.
void BattleBoard::toBreathDamage(Unit* c, Unit* t) {
    if (!fighter(t)) return;
    drawEffect(EffectFireBomb5, t->getPosition(), 10000.0f - t->getPositionY(), 1, 1.0f, 1.0f, 1.0f);
    if (livingFighter(c) && t->alive) damageProcessUnit(c, t, spellRoll(1.5f * static_cast<float>(c->matt)));
}
