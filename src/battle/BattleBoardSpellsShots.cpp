/*
 * Sends projectiles from a unit to a point fixed at launch and settles the hit when they arrive.
 * The launchers take their start and end positions, build a particle or slug with a path action,
 * and leave the rest to a callback at the end of that path. Spell balls finish in attackImpact
 * with the skill noted at launch, cannon slugs in cannonImpact with a kind number. No shot follows
 * its target, so a unit that walks away does not bend the path.
 */
#include <algorithm>

#include "battle/BattleBoard.h"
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

// Where a shot leaves the body, by facing 0..3.
Vec2 byFacing(const Unit* u, const Vec2 (&offsets)[4]) {
    // A direction outside 0..3 adds no offset, which also keeps the index inside the array.
    return u->direction >= 0 && u->direction < 4 ? offsets[u->direction] : Vec2::ZERO;
}
}  // namespace

// --- balls and bombs ----------------------------------------------------------------------------

void BattleBoard::launchSpellBall(const std::string& file, Unit* c, bool energy) {
    // The caster need only be a fighter, while the target must also be living at launch.
    if (!fighter(c) || !livingFighter(c->target)) return;
    const float f = dataManager->battleSpeedFactor;
    RefPtr<Unit> caster(c);
    RefPtr<Unit> target(c->target);
    // Noted now, because currentSkill may have changed by the time the ball arrives and the hit
    // belongs to the skill that launched it.
    const int skill = c->currentSkill;
    // Both ends are raised by 24, so the ball flies above the units' own positions.
    const Vec2 e = target->getPosition() + Vec2(0.0f, 24.0f);
    engine::ParticleSystem* ball = engine::ParticleSystemQuad::create(file);
    if (!ball) return;
    ball->setPosition(c->getPosition() + Vec2(0.0f, 24.0f));
    // The draw order falls as y grows: a caster at y 300 gives 9700 and one at y 200 gives 9800,
    // so shots from lower on the screen are drawn in front.
    addChild(ball, static_cast<int>(10000.0f - c->getPositionY()));
    // The impact waits for both moves, 1.0 x f after launch.
    ball->runAction(engine::Sequence::create(
        engine::MoveTo::create(0.5f * f, e), engine::EaseOut::create(engine::MoveTo::create(0.5f * f, e), 0.8f),
        engine::CallFuncN::create([this, caster, target, skill, energy](engine::Node* n) {
            // The position is read before stopParticle, since the node should not be relied on
            // once it has been stopped.
            const Vec2 at = n->getPosition();
            stopParticle(n);
            if (energy)
                drawEnergyBomb(at);
            else
                drawFireBomb(at);
            attackImpact(caster.get(), target.get(), skill);
        })));
}

void BattleBoard::drawEnergyBall(engine::Node*, Unit* c) {
    if (!fighter(c) || !livingFighter(c->target)) return;
    launchSpellBall("particle/energyBall.plist", c, true);
    playSmallBombSound();
}

// Three balls leave together on random curves and meet at the same point. One cast still makes a
// single hit, carried by the first ball; the other two are for show.
void BattleBoard::drawEnergyThreeBall(engine::Node*, Unit* c) {
    if (!fighter(c) || !livingFighter(c->target)) return;
    static const char* const kBalls[3] = {"particle/energyBall.plist", "particle/bloodEff.plist",
                                          "particle/fireBallEff.plist"};
    const float f = dataManager->battleSpeedFactor;
    engine::Random& random = engine::Random::shared();
    RefPtr<Unit> caster(c);
    RefPtr<Unit> target(c->target);
    const int skill = c->currentSkill;
    const Vec2 s = c->getPosition() + Vec2(0.0f, 24.0f);
    const Vec2 e = target->getPosition() + Vec2(0.0f, 24.0f);
    for (int i = 0; i < 3; ++i) {
        engine::BezierConfig curve;
        // With the first control point on the start, the second alone shapes the curve. It lies up
        // to 220 sideways and 190 up or down from the caster.
        curve.controlPoint1 = s;
        const float dx = static_cast<float>(random.randInt(-220, 220));
        const float dy = static_cast<float>(random.randInt(-190, 190));
        curve.controlPoint2 = s + Vec2(dx, dy);
        curve.endPosition = e;
        // Between 0.3 and 0.7 x f, drawn per ball, so the three usually arrive at different
        // moments.
        const float seconds = (0.3f + 0.1f * static_cast<float>(random.randInt(0, 4))) * f;
        engine::ParticleSystem* ball = engine::ParticleSystemQuad::create(kBalls[i]);
        if (!ball) continue;
        ball->setPosition(s);
        addChild(ball, static_cast<int>(10000.0f - c->getPositionY()));
        const bool hits = i == 0;
        ball->runAction(engine::Sequence::create(
            engine::BezierTo::create(seconds, curve),
            engine::CallFuncN::create([this, caster, target, skill, hits](engine::Node* n) {
                const Vec2 at = n->getPosition();
                stopParticle(n);
                // The balls for show end here, after their particle has been stopped, without a
                // bomb or an attackImpact.
                if (!hits) return;
                drawEnergyBomb(at);
                attackImpact(caster.get(), target.get(), skill);
            })));
    }
    playSmallBombSound();
}

// Shows the burst and plays its sound in one step, so callers need no sound of their own at the
// landing point.
void BattleBoard::drawFireBomb(const Vec2& point) {
    showParticle("particle/fireBallBombEff.plist", point, static_cast<int>(10000.0f - point.y),
                 0.1f * dataManager->battleSpeedFactor);
    playSmallBombSound();
}

void BattleBoard::drawEnergyBomb(const Vec2& point) {
    showParticle("particle/energyBomb.plist", point, static_cast<int>(10000.0f - point.y),
                 0.1f * dataManager->battleSpeedFactor);
    playSmallBombSound();
}

// --- cannon ----------------------------------------------------------------------------------------

void BattleBoard::drawCannonSlug(Unit* shooter, int kind) {
    // The target has to be a fighter but is not required to be living, unlike with the spell
    // balls.
    if (!fighter(shooter) || !fighter(shooter->target)) return;
    static const Vec2 kBarrel[4] = {{-10, -5}, {-10, 5}, {10, 5}, {10, -5}};
    engine::Random& random = engine::Random::shared();
    const Vec2 s = shooter->getPosition() + Vec2(0.0f, 24.0f) + byFacing(shooter, kBarrel);
    // The shot scatters up to 80 sideways and 40 up or down around the target. This landing point
    // goes into the path, and cannonImpact receives the slug that flew there.
    const float dx = static_cast<float>(random.randInt(-80, 80));
    const float dy = static_cast<float>(random.randInt(-40, 40));
    const Vec2 landing = shooter->target->getPosition() + Vec2(dx, dy);
    engine::Sprite* slug = engine::Sprite::create("ui/slug.png");
    if (!slug) return;
    slug->setPosition(s);
    // Uses the lower end of the path: from y 300 to y 200 the order is 9800, which keeps the slug
    // in front of units at either end for the whole flight.
    addChild(slug, static_cast<int>(10000.0f - std::min(s.y, landing.y)));
    RefPtr<Unit> held(shooter);
    // RemoveSelf comes before the callback, so the slug has already left the board when
    // cannonImpact receives it.
    slug->runAction(engine::Sequence::create(
        engine::JumpTo::create(0.7f * dataManager->battleSpeedFactor, landing, 120.0f, 1), engine::RemoveSelf::create(),
        engine::CallFuncN::create([this, held, kind](engine::Node* n) { cannonImpact(n, held.get(), kind); })));
    playEffectSound("sound/se_gunShot.wav");
}

// Fires one slug at each living target that is not hidden, all from the same muzzle. Smoke and
// sound belong to the volley and are played once, however many slugs there are.
void BattleBoard::drawCarpetBombing(engine::Node*, Unit* c) {
    if (!fighter(c)) return;
    static const Vec2 kMuzzle[4] = {{-35, -30}, {-35, 30}, {35, 30}, {35, -30}};
    const float f = dataManager->battleSpeedFactor;
    engine::Random& random = engine::Random::shared();
    drawEffect(EffectSmoke, c->getPosition(), static_cast<float>(c->getLocalZOrder() + 1), 1, 1.0f, 1.0f, 1.0f);
    const Vec2 muzzle = c->getPosition() + byFacing(c, kMuzzle);
    RefPtr<Unit> held(c);
    const engine::RefVector<Unit> targets = c->skillTargets;
    for (Unit* t : targets) {
        if (!livingFighter(t) || t->hidden) continue;
        const Vec2 e = t->getPosition() + Vec2(0.0f, 24.0f);
        const float l = trueDistance(muzzle, e);
        float tx = static_cast<float>(random.randInt(-220, 220));
        if (e.x > c->getPositionX()) tx = -tx;
        // The second control point is raised by the distance to the target plus up to 200, so
        // farther shots climb higher.
        const float w = random.randReal(l, l + 200.0f);
        // Flight time grows with distance: at 200 it lies between 1.2 and 2.4 x f. The random rate
        // keeps slugs for equally distant targets from landing together.
        const float seconds = l * random.randReal(0.006f, 0.012f) * f;
        engine::Sprite* slug = engine::Sprite::create("ui/slug.png");
        if (!slug) continue;
        slug->setPosition(muzzle);
        // A base of 3000 instead of 10000 puts these slugs well behind the other shots at the same
        // height.
        addChild(slug, static_cast<int>(3000.0f - c->getPositionY()));
        engine::BezierConfig curve;
        curve.controlPoint1 = muzzle;
        curve.controlPoint2 = muzzle + Vec2(tx, w);
        curve.endPosition = e;
        slug->runAction(engine::Sequence::create(engine::BezierTo::create(seconds, curve), engine::RemoveSelf::create(),
                                                 engine::CallFuncN::create([this, held](engine::Node* n) {
                                                     drawFireBomb(n->getPosition());
                                                     // Carpet bombing passes 4 as the kind. The burst is
                                                     // drawn first, at the slug's last position.
                                                     cannonImpact(n, held.get(), 4);
                                                 })));
    }
    playEffectSound("sound/se_meteorBomb.wav");
}
