/*
 * Puts the visible and audible side of a fight on the board: missiles, sheet animations,
 * particles, floating numbers and pictures, and skill names. A missile starts with a check of
 * shooter and target, is placed as a child of the board, and runs an action that flies it to the
 * end point and then resolves the hit, so damage waits for the landing. What the hit needs is
 * mostly captured at launch, with references that keep the units in memory. Other effects are
 * sprites or labels whose action sequence ends in their own removal. Times are largely multiplied
 * by battleSpeedFactor, so a smaller factor shortens them.
 */
#include <algorithm>
#include <cstdlib>
#include <string>

#include "battle/BattleBoard.h"
#include "battle/BoardCall.h"
#include "battle/Unit.h"
#include "core/DataManager.h"
#include "engine/2d/Animation.h"
#include "engine/2d/Label.h"
#include "engine/2d/ParticleSystem.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animate.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"
#include "engine/base/TextUtils.h"

using engine::RefPtr;
using engine::Vec2;

namespace {

// Says where an effect's animation comes from: square frames of frameSize, laid out four to a row
// in the texture of one batch.
struct SheetEffect {
    int batch;  // index into the board's effect batches
    float frameSize;
    int frames;
};

SheetEffect sheetOf(int id) {
    switch (id) {
    case EffectDetecting: return {0, 128, 16};
    case EffectSmoke: return {1, 128, 16};
    case EffectLightning: return {2, 128, 16};
    case EffectElecshork: return {3, 128, 16};
    case EffectFireBomb: return {5, 128, 16};
    case EffectFireBomb2: return {6, 128, 16};
    case EffectFireBomb3: return {11, 128, 16};
    case EffectFireBomb4: return {12, 128, 16};
    case EffectFireBomb5: return {13, 128, 16};
    case EffectFireBall: return {7, 128, 16};
    case EffectProtect: return {10, 128, 16};
    case EffectSunken: return {14, 128, 16};
    case EffectMagicCircle: return {15, 128, 16};
    case EffectShock: return {16, 128, 16};
    case EffectExplotion: return {9, 64, 10};
    case EffectLoungexflow: return {8, 64, 16};
    // The batch of -1 tells drawEffect that the id has no sheet; it must be tested before the
    // value is used as an index.
    default: return {-1, 0, 0};
    }
}

const char* resultPicture(int kind) {
    switch (kind) {
    case ResultSuccess: return "msg_success.png";
    case ResultFail: return "msg_fail.png";
    case ResultMiss: return "msg_miss.png";
    case ResultHeadShot: return "msg_headShot.png";
    case ResultInstantDeath: return "msg_instantDeath.png";
    case ResultSorry: return "msg_sorry.png";
    // Any kind without a case of its own, unknown values included, shows the critical picture.
    default: return "msg_criticalSpr.png";
    }
}

constexpr const char* kNumberFont = "fonts/Trebuchet MS Bold Italic.ttf";
constexpr const char* kTextFont = "fonts/NotoSansCJKjp-Medium.otf";

// The lower a missile is on screen, the higher its z order. Taking the lower end of the path gives
// one depth for the whole flight: from y 400 to y 250 it is 3000 - 250 = 2750.
int missileDepth(const Vec2& s, const Vec2& e) { return static_cast<int>(3000.0f - std::min(s.y, e.y)); }

// The landing of a missile: off the board and the hit of its shot (a fire
// arrow first sets the ground alight, and leaves after its hit). An action of
// its own, as a call would be, holding shooter and target in place: a closure
// holding them takes a heap block per missile, and a battle shoots tens of
// thousands.
class MissileHit final : public engine::ActionInstant {
public:
    static MissileHit* create(BattleBoard* board, Unit* shooter, Unit* target, int skill, const Vec2& to, bool fire) {
        return engine::createAndInit<MissileHit>(board, shooter, target, skill, to, fire);
    }

    bool init(BattleBoard* board, Unit* shooter, Unit* target, int skill, const Vec2& to, bool fire) {
        // The board is a plain pointer, unlike the two units: the missile running this action is a
        // child of the board.
        _board = board;
        _shooter = RefPtr<Unit>(shooter);
        _heldTarget = RefPtr<Unit>(target);
        _skill = skill;
        _to = to;
        _fire = fire;
        return true;
    }

    void update(float) override {
        // The inherited _target is the node that runs the action, here the missile. The unit being
        // shot at is _heldTarget.
        engine::Node* node = _target;
        if (!node) return;
        // The hit may stop and release this very action, and take the missile away.
        RefPtr<MissileHit> holdAction(this);
        // The fire branch still passes the node to removeSpr after attackImpact, which may already
        // have taken it off the board.
        RefPtr<engine::Node> hold(node);
        Unit* target = _heldTarget.get();
        if (_fire) {
            // Read before attackImpact, so the fire is placed by the target's state at the landing
            // and not by what the hit makes of it.
            const bool raised = target->isExistUnit() && target->isSideTowerOnTile();
            _board->makeFireObject(_to, engine::Random::shared().randInt(1, 5), 1, raised);
            _board->attackImpact(_shooter.get(), target, _skill);
            _board->removeSpr(node);
        } else {
            _board->removeSpr(node);
            _board->attackImpact(_shooter.get(), target, _skill);
        }
    }

private:
    BattleBoard* _board = nullptr;
    RefPtr<Unit> _shooter;
    RefPtr<Unit> _heldTarget;
    int _skill = 0;
    Vec2 _to;
    bool _fire = false;
};

}  // namespace

// Cuts count frames from the texture, left to right and then down. With 4 columns of 128 by 128,
// frame 6 is column 2, row 1, so its rectangle starts at (256, 128). columns must not be 0, as it
// divides.
std::vector<engine::SpriteFrame*> BattleBoard::sheetFrames(engine::Texture* texture, float w, float h, int columns,
                                                            int count) {
    std::vector<engine::SpriteFrame*> frames;
    for (int i = 0; i < count; ++i)
        frames.push_back(engine::SpriteFrame::createWithTexture(
            texture, engine::Rect(w * static_cast<float>(i % columns), h * static_cast<float>(i / columns), w, h)));
    return frames;
}

// --- sounds -------------------------------------------------------------------------

void BattleBoard::playEffectSound(const std::string& file) {
    // Sounds over the limit are dropped, not queued, but they are still counted. With a limit of
    // 3, the fourth request and later ones stay silent until soundEvent sets the count back to 0.
    if (soundCount < soundLimit) engine::AudioEngine::playEffect(file, false, 1.0f, 0.0f, 1.0f);
    ++soundCount;
}

void BattleBoard::soundEvent(float) { soundCount = 0; }

void BattleBoard::playHitSound() {
    // Every hit plays one: the names are made once.
    static const std::string kHitSounds[] = {"sound/se_hitEffect1.wav", "sound/se_hitEffect2.wav",
                                             "sound/se_hitEffect3.wav"};
    const int pick = engine::Random::shared().randInt(1, 3);
    // Guards the array index: picks 1 to 3 map to entries 0 to 2, and another value would have its
    // file name built instead.
    if (pick >= 1 && pick <= 3)
        playEffectSound(kHitSounds[pick - 1]);
    else
        playEffectSound(engine::TextUtils::format("sound/se_hitEffect%d.wav", pick));
}

// --- missiles -------------------------------------------------------------------------

bool BattleBoard::isLaunchable(const Unit* unit) {
    // Being alive is not asked here, in contrast to canShootAt for the target. A null unit gives
    // false, so callers may pass one.
    return unit && unit->isExistUnit() && unit->classId < ClassBlank;
}

// Missiles leave from 24 above the shooter's position, shifted to the side faced: left for
// directions 0 and 1, right for 2 and 3. A shooter at (100, 100) with direction 2 gives (110,
// 139). A direction outside 0 to 3 gets no shift, which also keeps the table index in range.
Vec2 BattleBoard::missileStart(const Unit* shooter) const {
    static const Vec2 kByDirection[4] = {{-10, 5}, {-10, 15}, {10, 15}, {10, 5}};
    Vec2 s = shooter->getPosition() + Vec2(0.0f, 24.0f);
    if (shooter->direction >= 0 && shooter->direction < 4) s += kByDirection[shooter->direction];
    return s;
}

// Sets the missile's starting rotation at once and returns the flight for the caller to run. The
// flight takes 0.4 seconds times the speed factor whatever the distance, so a far shot moves
// faster than a near one.
engine::ActionInterval* BattleBoard::arcFlight(engine::Node* missile, const Vec2& from, const Vec2& to) {
    const float f = dataManager->battleSpeedFactor;
    const float a = getArrowAngle(from, to) + 30.0f;
    // The arc rises with the horizontal distance: 200 across gives 200 / 5 + 25 = 65. A straight
    // vertical shot still gets 25.
    const float h = std::abs(from.x - to.x) / 5.0f + 25.0f;
    const bool toTheRight = from.x < to.x;
    // The missile tips over as it flies. If getArrowAngle gives 0, a shot to the right turns from
    // -30 to 30 and one to the left from 30 to 0. The RotateTo below must end on the matching
    // side, so change both together.
    missile->setRotation(toTheRight ? a - 60.0f : a);
    return engine::Spawn::create(
        engine::EaseOut::create(engine::JumpTo::create(0.4f * f, to, h, 1), 0.8f),
        engine::RotateTo::create(0.4f * f, toTheRight ? a : a - 30.0f));
}

namespace {
// The launch checks of a missile: shooter on the board, target there and alive.
bool canShootAt(const Unit* target) { return target && target->isExistUnit() && target->alive && target->classId < ClassBlank; }
}  // namespace

// Records the shot as it stands at launch, so a later change of the shooter's target or skill does
// not redirect a missile in the air. On false the shot is left untouched and must not be used.
bool BattleBoard::aimAt(Unit* shooter, Shot& shot) const {
    if (!isLaunchable(shooter) || !canShootAt(shooter->target)) return false;
    shot.shooter = engine::RefPtr<Unit>(shooter);
    shot.target = engine::RefPtr<Unit>(shooter->target);
    // Copied, because the hit is resolved at the landing, when currentSkill may already be another
    // one.
    shot.skill = shooter->currentSkill;
    shot.from = missileStart(shooter);
    shot.to = shooter->target->getPosition() + Vec2(0.0f, 24.0f);
    return true;
}

// Passes a null sprite through as null, so callers can test once after creating and placing.
// turned is for missiles that keep one angle; arcs set their own rotation and knives spin.
engine::Sprite* BattleBoard::placeMissile(engine::Sprite* missile, const Vec2& from, const Vec2& to, bool turned) {
    if (!missile) return nullptr;
    missile->setPosition(from);
    if (turned) missile->setRotation(getArrowAngle(from, to));
    addChild(missile, missileDepth(from, to));
    return missile;
}

// Straight to the end point, gone, then the hit of the shot.
void BattleBoard::flyThenHit(engine::Node* missile, const Shot& shot, const Vec2& to, float seconds) {
    // to is where the missile flies, while shot.to is used by MissileHit just for the ground fire.
    // With fire off it goes unread, so drawKnifeAround can leave it unset and give each knife its
    // own end point.
    missile->runAction(engine::Sequence::create(
        engine::MoveTo::create(seconds, to),
        MissileHit::create(this, shot.shooter.get(), shot.target.get(), shot.skill, shot.to, false)));
}

void BattleBoard::drawArrow(engine::Node*, Unit* shooter) {
    Shot shot;
    if (!aimAt(shooter, shot)) return;
    const float f = dataManager->battleSpeedFactor;
    // These two pairs of class and skill get the burning sprite and, through MissileHit, the fire
    // on the ground.
    const bool fire = (shooter->classId == 2 && shot.skill == 3) || (shooter->classId == 55 && shot.skill == 1);
    engine::Sprite* arrow = nullptr;
    if (fire) {
        engine::Texture* texture = engine::TextureCache::getInstance()->addImage("ui/fireArrowSpr.png");
        arrow = engine::Sprite::createWithTexture(texture, engine::Rect(0, 0, 60, 20));
        engine::Animation* burn = engine::Animation::createWithSpriteFrames(sheetFrames(texture, 60, 20, 1, 4), 0.03f * f);
        // Runs beside the flight as a separate action. It never ends by itself; it stops when the
        // landing removes the arrow.
        if (arrow) arrow->runAction(engine::RepeatForever::create(engine::Animate::create(burn)));
    } else {
        arrow = engine::Sprite::create("ui/arrowSpr.png");
    }
    // Without a sprite there is no flight, and so no hit and no sound either.
    if (!placeMissile(arrow, shot.from, shot.to, false)) return;
    arrow->runAction(engine::Sequence::create(
        arcFlight(arrow, shot.from, shot.to),
        MissileHit::create(this, shot.shooter.get(), shot.target.get(), shot.skill, shot.to, fire)));
    playEffectSound("sound/se_bowShot.wav");
}

void BattleBoard::drawBolt(engine::Node*, Unit* shooter) {
    Shot shot;
    if (!aimAt(shooter, shot)) return;
    engine::Sprite* bolt = placeMissile(engine::Sprite::create("ui/arrowSpr.png"), shot.from, shot.to, true);
    if (!bolt) return;
    // Bolts fly at a constant speed, in contrast to arrows: a distance of 475 takes 0.5 seconds at
    // factor 1, and 0.25 with skill 4.
    float seconds = shot.from.distance(shot.to) / 950.0f * dataManager->battleSpeedFactor;
    if (shot.skill == 4) seconds /= 2.0f;  // the scout's volley
    flyThenHit(bolt, shot, shot.to, seconds);
    playEffectSound("sound/se_bowShot.wav");
}

void BattleBoard::drawBullet(engine::Node*, Unit* shooter) {
    Shot shot;
    if (!aimAt(shooter, shot)) return;
    engine::Sprite* bullet = placeMissile(engine::Sprite::create("ui/bulletSpr.png"), shot.from, shot.to, true);
    if (!bullet) return;
    // The same rule as for bolts at a higher speed: 775 takes 0.5 seconds at factor 1.
    const float seconds = shot.from.distance(shot.to) / 1550.0f * dataManager->battleSpeedFactor;
    if (shot.skill == 3) {
        // The head shot hands over the shooter alone and reads its target on arrival.
        RefPtr<Unit> holdShooter = shot.shooter;
        bullet->runAction(engine::Sequence::create(engine::MoveTo::create(seconds, shot.to),
                                                   engine::CallFuncN::create([this, holdShooter](engine::Node* n) {
                                                       // The bullet leaves the board before the shot is
                                                       // resolved, the same order as in a MissileHit
                                                       // without fire.
                                                       removeSpr(n);
                                                       headShot(holdShooter.get());
                                                   })));
    } else {
        flyThenHit(bullet, shot, shot.to, seconds);
    }
    playEffectSound("sound/se_gunShot.wav");
}

// Gives a knife that is already on the board and spinning, but not yet flying; the caller adds the
// flight. The spin repeats until the knife is removed.
engine::Sprite* BattleBoard::makeKnife(const Vec2& from, const Vec2& to) {
    const float f = dataManager->battleSpeedFactor;
    engine::Texture* texture = engine::TextureCache::getInstance()->addImage("ui/throwingKnifeSpr.png");
    engine::Sprite* knife = placeMissile(engine::Sprite::createWithTexture(texture, engine::Rect(0, 0, 64, 64)), from, to, false);
    if (!knife) return nullptr;
    // The four frames lie two by two in the texture, hence the 2 columns, where the fire arrow has
    // them in a single one.
    engine::Animation* spin = engine::Animation::createWithSpriteFrames(sheetFrames(texture, 64, 64, 2, 4), 0.03f * f);
    knife->runAction(engine::RepeatForever::create(engine::Animate::create(spin)));
    knife->setScaleY(0.5f);
    return knife;
}

void BattleBoard::drawKnife(engine::Node*, Unit* thrower) {
    Shot shot;
    if (!aimAt(thrower, shot)) return;
    // One thousandth of a second per unit of distance: 300 takes 0.3 seconds at factor 1.
    if (engine::Sprite* knife = makeKnife(shot.from, shot.to))
        flyThenHit(knife, shot, shot.to, shot.from.distance(shot.to) * 0.001f * dataManager->battleSpeedFactor);
}

// Throws one knife at each living skill target instead of one at the main target. It fills the
// shot by hand, since aimAt would refuse the throw when the main target is dead or gone.
void BattleBoard::drawKnifeAround(engine::Node*, Unit* thrower) {
    if (!isLaunchable(thrower)) return;
    Shot shot;
    shot.shooter = RefPtr<Unit>(thrower);
    shot.target = RefPtr<Unit>(thrower->target);
    shot.skill = thrower->currentSkill;
    shot.from = missileStart(thrower);
    // A copy: the hits may change the list while knives are still in the air.
    const engine::RefVector<Unit> members = thrower->skillTargets;
    for (Unit* member : members) {
        // Skips this member alone; the others still get their knives. An empty list throws
        // nothing.
        if (!canShootAt(member)) continue;
        const Vec2 e = member->getPosition() + Vec2(0.0f, 24.0f);
        // Every knife resolves the thrower's hit, which reaches all its targets.
        if (engine::Sprite* knife = makeKnife(shot.from, e))
            flyThenHit(knife, shot, e, shot.from.distance(e) * 0.001f * dataManager->battleSpeedFactor);
    }
}

void BattleBoard::drawBottle(engine::Node*, Unit* thrower) {
    if (!isLaunchable(thrower)) return;
    Unit* target = thrower->target;
    const int skill = thrower->currentSkill;
    // Rebirth is thrown at a body that is still there.
    const bool rebirth = skill > 3;
    // aimAt can't serve here because it demands a living target. With skill 4 or more a dead unit
    // is accepted as long as its body remains; lower skills need a living one.
    const bool aimable = rebirth ? (target && target->isExistUnit() && !target->bodyGone && target->classId < ClassBlank)
                                 : canShootAt(target);
    if (!aimable) return;
    const Vec2 s = missileStart(thrower);
    const Vec2 e = target->getPosition() + Vec2(0.0f, 24.0f);
    RefPtr<Unit> holdThrower(thrower);
    RefPtr<Unit> holdTarget(target);
    engine::Sprite* bottle = engine::Sprite::create("ui/bottle.png");
    if (!bottle) return;
    bottle->setPosition(s);
    addChild(bottle, missileDepth(s, e));
    bottle->runAction(engine::Sequence::create(
        arcFlight(bottle, s, e), engine::CallFuncN::create([this, holdThrower, holdTarget, skill](engine::Node* n) {
            removeSpr(n);
            Unit* thrower = holdThrower.get();
            Unit* target = holdTarget.get();
            switch (skill) {
            case 0:
                // A plain bottle serves both sides: it heals a unit of the thrower's team and hits
                // one of another. The teams are compared at the landing, not at the throw.
                if (target->team == thrower->team)
                    healBottleImpact(thrower, target);
                else
                    attackImpact(thrower, target, 0);
                break;
            case 1: icingBottleImpact(thrower, target); break;
            case 2: miracleBottleImpact(thrower, target); break;
            case 3: protectBottleImpact(thrower, target); break;
            default: rebirthBottleImpact(thrower, target); break;
            }
        })));
}

void BattleBoard::drawFireBall(engine::Node*, Unit* caster) {
    // The target is tested here, before the sound, but launchSpellBall is handed just the caster.
    if (!isLaunchable(caster) || !canShootAt(caster->target)) return;
    launchSpellBall("particle/fireBallEff.plist", caster, false);
    playEffectSound("sound/se_flame.wav");
}

// --- sheets, particles, floating pictures -------------------------------------------------

engine::Sprite* BattleBoard::drawEffect(int id, const Vec2& point, float z, int repeats, float scale,
                                        float scaleXFactor, float scaleYFactor) {
    const SheetEffect sheet = sheetOf(id);
    if (sheet.batch < 0) {
        engine::logWarning("BattleBoard: no sheet effect %d", id);
        return nullptr;
    }
    // The check above has ruled out negative values, which the cast would turn into a huge index.
    engine::SpriteBatchNode* batch = effectBatches[static_cast<size_t>(sheet.batch)];
    if (!batch || !batch->getTexture()) return nullptr;
    // The batch serves as the source of the texture. The sprite itself becomes a child of the
    // board, so it can have a depth of its own among the units.
    engine::Texture* texture = batch->getTexture();
    const float s = sheet.frameSize;
    engine::Sprite* sprite = engine::Sprite::createWithTexture(texture, engine::Rect(0, 0, s, s));
    if (!sprite) return nullptr;
    sprite->setBlendFunc(engine::BlendFunc::ADDITIVE);
    if (id == EffectMagicCircle) sprite->setOpacity(180);
    if (id == EffectDetecting) sprite->setOpacity(100);
    // Anchored at the middle of its bottom edge, so the bolt stands on the point instead of being
    // centred on it.
    if (id == EffectLightning) sprite->setAnchorPoint(Vec2(0.5f, 0.0f));
    addChild(sprite, static_cast<int>(z));
    sprite->setPosition(point);
    // setScale sets both axes and must come first; the factors then multiply it. A scale of 1.2
    // with a y factor of 0.5 ends at 1.2 wide and 0.6 high.
    sprite->setScale(scale);
    sprite->setScaleX(sprite->getScaleX() * scaleXFactor);
    sprite->setScaleY(sprite->getScaleY() * scaleYFactor);

    // At factor 1 a sheet of 16 frames runs for 16 * 0.04 = 0.64 seconds, one of 10 frames for
    // 0.4.
    engine::Animation* animation = engine::Animation::createWithSpriteFrames(
        sheetFrames(texture, s, s, 4, sheet.frames), 0.04f * dataManager->battleSpeedFactor);
    // With a positive count the sprite removes itself after the last round. With 0 or less it
    // loops without end, and the caller has to remove the sprite returned.
    if (repeats > 0)
        sprite->runAction(engine::Sequence::create(
            engine::Repeat::create(engine::Animate::create(animation), static_cast<unsigned>(repeats)),
            BoardCall::removeSpr(this)));
    else
        sprite->runAction(engine::RepeatForever::create(engine::Animate::create(animation)));
    return sprite;
}

void BattleBoard::drawMagicCircleEffect(Unit* caster) {
    if (!caster || !caster->isExistUnit() || caster->classId > 600) return;
    // One below the caster's own z order, so the circle lies under the unit's feet. The y factor
    // of 0.5 flattens it to look like a ring on the ground, and it plays twice before it goes.
    drawEffect(EffectMagicCircle, caster->getPosition(), static_cast<float>(caster->getLocalZOrder() - 1), 2, 1.2f,
               1.0f, 0.5f);
}

// Ends a particle effect softly: no new particles are emitted, and those in the air get a second,
// times the speed factor, to die out before the node is removed. Null and nodes of another kind
// are ignored.
void BattleBoard::stopParticle(engine::Node* node) {
    engine::ParticleSystem* particle = node ? node->asParticleSystem() : nullptr;
    if (!particle) return;
    particle->stopSystem();
    // The system's own action keeps it until it goes.
    particle->runAction(engine::Sequence::create(engine::DelayTime::create(1.0f * dataManager->battleSpeedFactor),
                                                 BoardCall::removeSpr(this)));
}

// seconds is used as given, without the speed factor, so a caller that wants it scaled must do so.
// The node outlives it by the delay in stopParticle: 2 seconds at factor 1 means removal after
// about 3.
engine::ParticleSystem* BattleBoard::showParticle(const std::string& file, const Vec2& point, int z, float seconds) {
    engine::ParticleSystem* particle = engine::ParticleSystemQuad::create(file);
    if (!particle) return nullptr;
    particle->setPosition(point);
    addChild(particle, z);
    particle->runAction(engine::Sequence::create(engine::DelayTime::create(seconds), BoardCall::stopParticle(this)));
    return particle;
}

void BattleBoard::showDamageNum(int value, const Vec2& point, int team) {
    const float f = dataManager->battleSpeedFactor;
    static const std::string numberFont = kNumberFont;
    // Widened before taking the absolute value, because the lowest int has no positive counterpart
    // in int.
    const long long magnitude = std::llabs(static_cast<long long>(value));
    engine::Label* label = engine::Label::createWithTTF(std::to_string(magnitude), numberFont, 36);
    label->enableOutline(engine::Color4B::BLACK, 2);
    label->enableShadow(engine::Color4B::BLACK, engine::Size(2, -2));
    // Zero and negative values count as healing and are shown in green without a sign: -50 reads
    // 50. Above zero the team picks the colour, white for 2 and orange for others.
    if (value < 1)
        label->setTextColor(engine::Color4B(30, 255, 0, 255));
    else if (team == 2)
        label->setTextColor(engine::Color4B(255, 255, 255, 255));
    else
        label->setTextColor(engine::Color4B(255, 100, 0, 255));
    label->setPosition(point + Vec2(20.0f, 60.0f));
    label->setScale(0.1f);
    addChild(label, 6000);
    // Pops up past full size, settles, waits and goes, in 0.5 seconds at factor 1.
    label->runAction(engine::Sequence::create(engine::ScaleTo::create(0.1f * f, 1.2f), engine::ScaleTo::create(0.2f * f, 1.0f),
                                              engine::DelayTime::create(0.2f * f), BoardCall::removeSpr(this)));
}

void BattleBoard::showResultString(int kind, const Vec2& point) {
    const float f = dataManager->battleSpeedFactor;
    // The frames must be in the cache before the next line looks one up by name.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/buffList.plist");
    engine::Sprite* picture = engine::Sprite::createWithSpriteFrameName(resultPicture(kind));
    if (!picture) return;
    // These two are drawn smaller at each stage: they peak at 0.7 instead of 1.2 and rest at 0.6
    // instead of 1.0.
    const bool small = kind == ResultHeadShot || kind == ResultInstantDeath;
    const float a = small ? 0.7f : 1.2f;
    const float b = small ? 0.6f : 1.0f;
    const float c = small ? 0.8f : 1.3f;
    picture->setPosition(point + Vec2(0.0f, 130.0f));
    picture->setScale(0.1f);
    addChild(picture, 6000);
    // The spawn fades and grows the picture at the same time, so the whole show lasts 0.1 + 0.2 +
    // 0.5 + 0.1 = 0.9 seconds at factor 1.
    picture->runAction(engine::Sequence::create(
        engine::ScaleTo::create(0.1f * f, a), engine::ScaleTo::create(0.2f * f, b), engine::DelayTime::create(0.5f * f),
        engine::Spawn::create(engine::FadeOut::create(0.1f * f), engine::ScaleTo::create(0.1f * f, c)),
        BoardCall::removeSpr(this)));
}

void BattleBoard::showSkillNameSpeech(Unit* speaker) {
    if (!isLaunchable(speaker) || speaker->currentSkill == 0) return;
    // Skills count from 1 and names from 0, so skill 3 reads skillNames[2]. Skill 0 has no name
    // and was turned away above; the range check covers units with fewer names than skills.
    const int index = speaker->currentSkill - 1;
    if (index < 0 || index >= static_cast<int>(speaker->skillNames.size())) return;
    const std::string& name = speaker->skillNames[static_cast<size_t>(index)];
    if (name.empty()) return;
    const float f = dataManager->battleSpeedFactor;
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/battleUI.plist");
    engine::Sprite* bubble = engine::Sprite::createWithSpriteFrameName("speechBubble.png");
    if (!bubble) return;
    bubble->setScale(0.1f);
    bubble->setOpacity(0);
    const engine::Size size = bubble->getContentSize();
    engine::Label* label = engine::Label::createWithTTF(name + "!!", kTextFont, 14, engine::Size(165, 60),
                                                        engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
    label->setTextColor(engine::Color4B::WHITE);
    label->enableOutline(engine::Color4B::BLACK, 2);
    label->enableShadow(engine::Color4B::BLACK, engine::Size(2, -2));
    label->setPosition(size.width / 2.0f, size.height / 2.0f + 8.0f);
    // As a child of the bubble the label moves and scales with it, and goes when it goes. Its
    // position is therefore measured from the bubble's corner, not from the board's.
    bubble->addChild(label, 2);
    bubble->setPosition(speaker->getPosition() + Vec2(0.0f, 80.0f));
    // Bubbles of units lower on the screen cover those further up: y 300 gives 7700. Up to y 2000
    // they also stay at or above the 6000 of numbers and result pictures.
    addChild(bubble, static_cast<int>(8000.0f - speaker->getPositionY()));
    bubble->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::FadeTo::create(0.1f * f, 150), engine::ScaleTo::create(0.1f * f, 1.1f)),
        engine::ScaleTo::create(0.005f * f, 0.9f), engine::ScaleTo::create(0.005f * f, 1.0f),
        engine::DelayTime::create(0.5f * f), BoardCall::removeSpr(this)));
}
