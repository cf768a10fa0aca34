/*
 * Runs three area spells as chains of timed actions: falling rocks, bursts of fire and a single
 * meteor. Both rains enter through drawRain, which gives each living target a cloud; the cloud
 * starts a loop that calls itself again while earthquakeRunning is set and both caster and target
 * live. The power of those hits is worked out once, at cast time, and handed along the chain. The
 * meteor flies once, with meteorRunning set during the flight, and drawMeteorEnd deals all its
 * damage on landing.
 */
#include "battle/BattleBoard.h"
#include "battle/MapTile.h"
#include "battle/Unit.h"
#include "core/DataManager.h"
#include "engine/2d/ParticleSystem.h"
#include "engine/2d/Sprite.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"

using engine::RefPtr;
using engine::Vec2;

namespace {

// (0.1 + 0.1 x a random 0..4) x f: the beat of the rains.
float rainBeat(float f) { return (0.1f + 0.1f * static_cast<float>(engine::Random::shared().randInt(0, 4))) * f; }
}  // namespace

// --- earthquake and prominences -------------------------------------------------------------

void BattleBoard::drawEarthquake(engine::Node*, Unit* c) { drawRain(c, false); }

// Takes the same path as the earthquake with a smaller divisor: matt 110 gives a power of 110 /
// 5.5 = 20 here and about 16.9 there.
void BattleBoard::drawProminences(engine::Node*, Unit* c) { drawRain(c, true); }

// Each cloud's sequence is the timetable for its target: the hits start at 0.5 x f,
// toEarthQuakeEnd is called at 2.5 x f and the cloud is stopped at 3.0 x f. The rocks or fire hits
// run beside that sequence as actions of their own.
void BattleBoard::drawRain(Unit* c, bool fire) {
    earthquakeRunning = true;
    if (!livingFighter(c)) {
        // Skipped: the flag must not outlive the spell.
        earthquakeRunning = false;
        return;
    }
    const float f = dataManager->battleSpeedFactor;
    const float power = static_cast<float>(c->matt) / (fire ? 5.5f : 6.5f);
    // Counted references, because the callbacks run long after this call has returned and a raw
    // pointer could outlive its unit.
    RefPtr<Unit> caster(c);
    bool started = false;
    // Walks a copy, so a change to skillTargets cannot disturb the loop.
    const engine::RefVector<Unit> targets = c->skillTargets;
    for (Unit* t : targets) {
        if (!livingFighter(t)) continue;
        engine::ParticleSystem* cloud =
            engine::ParticleSystemQuad::create(fire ? "particle/prominences.plist" : "particle/smokeEffect.plist");
        if (!cloud) continue;
        cloud->setPosition(t->getPosition());
        addChild(cloud, 10000);
        t->currentAttMeUnit = c;
        RefPtr<Unit> target(t);
        cloud->runAction(engine::Sequence::create(
            engine::DelayTime::create(0.5f * f), engine::CallFuncN::create([this, caster, target, power, fire](engine::Node* n) {
                if (fire)
                    toAfterProminrncesEff(n, caster.get(), target.get(), power);
                else
                    toDrawRockUnit(caster.get(), target.get(), power);
            }),
            engine::DelayTime::create(2.0f * f), engine::CallFunc::create([this] { toEarthQuakeEnd(); }),
            engine::DelayTime::create(0.5f * f), engine::CallFuncN::create([this](engine::Node* n) { stopParticle(n); })));
        if (fire) {
            drawGroundDecal("effect/fireGround.png", t->getPosition(), true);
            makeFireObject(t->getPosition(), engine::Random::shared().randInt(1, 5), 1, t->isSideTowerOnTile());
        } else {
            drawGroundDecal("effect/earthGround.png", t->getPosition(), false);
        }
        started = true;
    }
    // Without a cloud no sequence will ever reach toEarthQuakeEnd, so the flag has to come down
    // here.
    if (!started) earthquakeRunning = false;
    playEffectSound("sound/se_meteorBomb.wav");
}

// One call is one rock. On landing it asks for its successor, then deals its damage and is
// removed, so the chain for a target goes on until the flag drops or either unit dies. Landings
// are 0.7 to 1.1 x f apart: a beat of 0.1 to 0.5 plus a jump of 0.6.
void BattleBoard::toDrawRockUnit(Unit* c, Unit* t, float power) {
    if (!earthquakeRunning || !livingFighter(c) || !livingFighter(t)) return;
    const float f = dataManager->battleSpeedFactor;
    engine::Random& random = engine::Random::shared();
    engine::Sprite* rock = engine::Sprite::create("effect/rockSpr.png");
    if (!rock) return;
    rock->setScale(0.7f + 0.1f * static_cast<float>(random.randInt(0, 4)));
    // Invisible during its waiting beat; the fade to 180 runs along with the jump.
    rock->setOpacity(0);
    // Separate statements fix the order of the two draws; as arguments of one call their order
    // would be unspecified.
    const float dx = static_cast<float>(random.randInt(-15, 15));
    const float dy = static_cast<float>(random.randInt(-5, 5));
    rock->setPosition(t->getPosition() + Vec2(dx, dy));
    addChild(rock, 8000);
    const float wait = rainBeat(f);
    const float height = static_cast<float>(random.randInt(50, 150));
    RefPtr<Unit> caster(c);
    RefPtr<Unit> target(t);
    rock->runAction(engine::Sequence::create(
        engine::DelayTime::create(wait),
        engine::Spawn::create(engine::JumpBy::create(0.6f * f, Vec2::ZERO, height, 1), engine::FadeTo::create(0.6f * f, 180)),
        engine::CallFuncN::create([this, caster, target, power](engine::Node* n) {
            // The next rock is asked for before this one does its damage. A hit that kills the
            // target therefore leaves one more rock on its way, which toAfterEarthDamage then
            // ignores.
            toDrawRockUnit(caster.get(), target.get(), power);
            const Vec2 spot = n->getPosition();
            drawEffect(EffectSmoke, spot, 10000.0f - spot.y, 1, 1.0f, 1.0f, 1.0f);
            toAfterEarthDamage(caster.get(), target.get(), power);
            removeSpr(n);
        })));
}

// The hit of both rains. The units are checked again because a beat or a jump has passed since the
// last check. The running flag is not consulted, so a rock already in the air when the rain ends
// still counts.
void BattleBoard::toAfterEarthDamage(Unit* c, Unit* t, float power) {
    if (!livingFighter(c) || !livingFighter(t)) return;
    const int damage = spellRoll(power);
    damageProcessUnit(c, t, damage);
    // A tenth of the same roll in whole numbers: 47 gives 4, and anything from 0 to 9 gives 0.
    castleChip(c, damage / 10);
}

// One round is a beat, a hit and a second beat, after which the method calls itself with fresh
// beats. Successive hits on a target are thus 0.2 to 1.0 x f apart.
void BattleBoard::toAfterProminrncesEff(engine::Node* particle, Unit* c, Unit* t, float power) {
    if (!earthquakeRunning || !livingFighter(c) || !livingFighter(t)) return;
    const float f = dataManager->battleSpeedFactor;
    const float first = rainBeat(f);
    const float second = rainBeat(f);
    RefPtr<Unit> caster(c);
    RefPtr<Unit> target(t);
    // The rain beats on its particle; without one, on the board.
    engine::Node* runner = particle ? particle : this;
    runner->runAction(engine::Sequence::create(
        engine::DelayTime::create(first),
        engine::CallFunc::create([this, caster, target, power] { toAfterEarthDamage(caster.get(), target.get(), power); }),
        engine::DelayTime::create(second), engine::CallFuncN::create([this, caster, target, power, particle](engine::Node* n) {
            // Without a particle, n is the board itself, so null is passed on to keep the next
            // round there. The captured pointer is only tested, never followed.
            toAfterProminrncesEff(particle ? n : nullptr, caster.get(), target.get(), power);
        })));
}

// --- meteor ------------------------------------------------------------------------------------

void BattleBoard::drawMeteor(engine::Node*, Unit* c) {
    // Raised for the length of the flight; drawMeteorEnd lowers it whether or not the meteor has a
    // sprite.
    meteorRunning = true;
    if (!livingFighter(c)) {
        meteorRunning = false;
        return;
    }
    const float f = dataManager->battleSpeedFactor;
    Vec2 landing;
    // The aim is a fixed tile, wherever the targets stand. Failing that tile, it is a point 100
    // beyond the visible width at half height, shifted by boardOffset.
    if (MapTile* tile = getTileAtXY(23, 6)) {
        landing = tile->basePos + boardOffset;
    } else {
        landing = Vec2(visibleSize.width + boardOffset.x + 100.0f, visibleSize.height / 2.0f + boardOffset.y);
    }
    const Vec2 start = landing + Vec2(2200.0f, 1800.0f);
    RefPtr<Unit> caster(c);
    engine::Sprite* meteor = engine::Sprite::create("effect/meteor.png");
    if (meteor) {
        meteor->setRotation(30.0f);
        meteor->setScale(4.0f);
        meteor->setPosition(start);
        addChild(meteor, 20000);
        meteor->runAction(engine::Sequence::create(
            engine::Spawn::create(engine::EaseIn::create(engine::MoveTo::create(2.5f * f, landing), 0.2f),
                                  engine::ScaleTo::create(2.5f * f, 1.5f)),
            engine::CallFuncN::create([this, caster](engine::Node* n) { drawMeteorEnd(n, caster.get()); })));
    } else {
        // No picture: the landing still comes, at the landing point.
        runAction(engine::Sequence::create(engine::DelayTime::create(2.5f * f), engine::CallFunc::create([this, caster] {
                                               drawMeteorEnd(nullptr, caster.get());
                                           })));
    }
    // The tail is not a child of the meteor. It keeps up only because start, duration and easing
    // are the same, so a change to one flight must be made to the other.
    if (engine::ParticleSystem* tail = engine::ParticleSystemQuad::create("particle/meteorTail.plist")) {
        tail->setPosition(start);
        addChild(tail, 20001);
        tail->runAction(engine::Sequence::create(engine::EaseIn::create(engine::MoveTo::create(2.5f * f, landing), 0.2f),
                                                 engine::CallFuncN::create([this](engine::Node* n) { stopParticle(n); })));
    }
    playEffectSound("sound/se_meteorStart.wav");
}

// The caster may have died during the flight, so it is checked again: if it has, no damage is
// dealt but the blast, the sound and the clean-up still follow.
void BattleBoard::drawMeteorEnd(engine::Node* meteor, Unit* c) {
    meteorRunning = false;
    const float f = dataManager->battleSpeedFactor;
    engine::Random& random = engine::Random::shared();
    Vec2 point;
    if (meteor) {
        point = meteor->getPosition();
    } else if (MapTile* tile = getTileAtXY(23, 6)) {
        point = tile->basePos + boardOffset;
    }
    if (livingFighter(c)) {
        const engine::RefVector<Unit> targets = c->skillTargets;
        for (Unit* t : targets) {
            // Damage handling runs between passes and might end the caster, so its life is tested
            // before each target.
            if (!c->alive) break;
            if (!livingFighter(t)) continue;
            // With matt 100 each target takes spellRoll(260), while the castle below takes
            // spellRoll(120) once.
            damageProcessUnit(c, t, spellRoll(2.6f * static_cast<float>(c->matt)));
            const Vec2 at = t->getPosition();
            // The bursts are staggered, and they run on the board with a copied position, so each
            // one plays where the target stood even if the unit has since moved or gone.
            runAction(engine::Sequence::create(engine::DelayTime::create(random.randReal(0.1f, 0.4f)),
                                               engine::CallFunc::create([this, at] {
                                                   drawEffect(EffectFireBomb2, at, 10000.0f - at.y, 2, 1.0f, 1.0f, 1.0f);
                                               })));
            drawGroundDecal("effect/fireGround.png", at, true);
            makeFireObject(at, random.randInt(1, 5), 1, t->isSideTowerOnTile());
        }
        if (c->alive) castleChip(c, spellRoll(1.2f * static_cast<float>(c->matt)));
    }
    playEffectSound("sound/se_meteorBomb.wav");
    drawEffect(EffectFireBomb5, point, 20000.0f, 1, 10.0f, 1.0f, 1.0f);
    if (meteor) {
        // Clears whatever the sprite was still running, then lets it fade before removeSpr takes
        // it away.
        meteor->stopAllActions();
        meteor->runAction(engine::Sequence::create(engine::FadeOut::create(0.02f * f),
                                                   engine::CallFuncN::create([this](engine::Node* n) { removeSpr(n); })));
    }
    showParticle("particle/meteorImpact.plist", point, 20000, 2.0f * f);
}
