/*
 * Hides and reveals units, and plays three fighter skills: the search for hidden enemies, the
 * self-heal and the theft of money. hideUnit and a successful search both go through
 * toHiddenUnitShow, which changes a unit's hidden flag together with its opacities. Search and
 * self-heal put the soldier into its idle at once and take effect 0.5 x battleSpeedFactor later,
 * in a callback that holds the soldier and asks again whether it is present. A theft has no such
 * wait: it adds to stolenFunds and then shows the coin.
 */
#include "battle/BattleBoard.h"
#include "battle/BuffObj.h"
#include "battle/DamageObject.h"
#include "battle/Unit.h"
#include "core/DataManager.h"
#include "engine/2d/Label.h"
#include "engine/2d/ParticleSystem.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"
#include "engine/base/TextUtils.h"

using engine::RefPtr;
using engine::Vec2;

namespace {

// Null is passed over, so the callers need not test each sprite, bar or icon first.
void setOpacityOf(engine::Node* n, int opacity) {
    if (n) n->setOpacity(static_cast<uint8_t>(opacity));
}
}  // namespace

// Returns p untouched when movingInsideTileCheck accepts it, else the position getBestNearTilePos
// finds. decoyAttack runs its computed spots through this.
Vec2 BattleBoard::insideBoard(const Vec2& p) const { return movingInsideTileCheck(p) ? p : getBestNearTilePos(p); }

void BattleBoard::hideUnit(engine::Node*, Unit* unit) { toHiddenUnitShow(unit, false); }

// With reveal true the unit is shown, with false it is hidden. The smoke is drawn first in both
// cases, before a class 16 unit is moved, so it marks the place the unit vanished from.
void BattleBoard::toHiddenUnitShow(Unit* unit, bool reveal) {
    if (!present(unit) || unit->classId > 600) return;
    drawEffect(EffectSmoke, unit->getPosition() + Vec2(0, 24), static_cast<float>(unit->getLocalZOrder() + 1), 1, 1.0f,
               1.0f, 1.0f);
    playEffectSound("sound/se_smoke.wav");
    if (reveal) {
        unit->hidden = false;
        for (engine::Node* n : {static_cast<engine::Node*>(unit->bodySprite), static_cast<engine::Node*>(unit->shadowSprite),
                                static_cast<engine::Node*>(unit->hpBar), static_cast<engine::Node*>(unit->hpBarBack)})
            setOpacityOf(n, 255);
        for (BuffObj* b : unit->buffs) setOpacityOf(b->iconSprite, 180);
        setOpacityOf(unit->auraSprite, 130);
        return;
    }
    // Called before SpecialHidden is stored at the end, so that it works on the unit's earlier
    // state and not on the new one.
    removeUnitSpecailState(unit);
    unit->hidden = true;
    // A hidden unit of the player's team stays visible as a faint body, with shadow, bars and
    // icons left alone; a unit of another team disappears completely.
    if (unit->team == TeamPlayer) {
        setOpacityOf(unit->bodySprite, 80);
    } else {
        for (engine::Node* n : {static_cast<engine::Node*>(unit->bodySprite), static_cast<engine::Node*>(unit->shadowSprite),
                                static_cast<engine::Node*>(unit->hpBar), static_cast<engine::Node*>(unit->hpBarBack)})
            setOpacityOf(n, 0);
        for (BuffObj* b : unit->buffs) setOpacityOf(b->iconSprite, 0);
        setOpacityOf(unit->auraSprite, 0);
    }
    if (unit->classId == 16) {
        // The position is set first, since unitTaginfoMoving is given only the unit and no target
        // point.
        unit->setPosition(unit->goalPos);
        unitTaginfoMoving(unit);
    }
    unit->specialState = SpecialHidden;
    unit->specialStateTicks = 5;
}

void BattleBoard::toSearchHiddenAction(engine::Node*, Unit* soldier) {
    if (!present(soldier) || soldier->classId > 600) return;
    toIdleAction(soldier, soldier);
    drawEffect(EffectDetecting, soldier->getPosition() + Vec2(0, -24), static_cast<float>(soldier->getLocalZOrder() - 1),
               1, 5.5f, 1.0f, 0.5f);
    // Keeps the soldier in memory until the callback runs. It may have left the board by then,
    // hence the second check there.
    RefPtr<Unit> held(soldier);
    // On the board: the soldier's idle restarts its own actions.
    runAction(engine::Sequence::create(
        engine::DelayTime::create(0.5f * dataManager->battleSpeedFactor), engine::CallFunc::create([this, held] {
            Unit* s = held.get();
            if (!present(s) || s->classId > 600) return;
            const Vec2 from = s->getOriginPosition();
            // A copy, so the walk does not depend on the list staying unchanged while units are
            // revealed.
            const engine::RefVector<Unit> snapshot = units;
            for (Unit* u : snapshot)
                if (present(u) && u->alive && u->hidden && u->team != s->team && targetHeight(s, u) >= 0 &&
                    trueDistance(from, u->getOriginPosition()) <= 270.0f)
                    toHiddenUnitShow(u, true);
            for (DamageObject* o : damageObjects) {
                // The revealed flag keeps a mine found by an earlier search from smoking again.
                if (o->removed || o->objectKind != DamageMine || o->team == s->team || o->revealed) continue;
                // A mine at exactly 270 is still found, the same limit as for the units above.
                if (trueDistance(from, o->objectPos) > 270.0f) continue;
                o->revealed = true;
                setOpacityOf(o->groundSprite, 180);
                drawEffect(EffectSmoke, o->objectPos, 3000.0f - o->objectPos.y, 1, 1.0f, 1.0f, 1.0f);
                playEffectSound("sound/se_smoke.wav");
            }
            // Set after the reveals, and not at all when the soldier left the board during the
            // wait.
            s->aiPhase = 1;
        })));
}

void BattleBoard::toSelfHealingAction(engine::Node*, Unit* soldier) {
    if (!present(soldier) || soldier->classId > 600) return;
    toIdleAction(soldier, soldier);
    engine::ParticleSystem* p = engine::ParticleSystemQuad::create("particle/healingEffect.plist");
    if (p) {
        p->setPosition(soldier->getPosition());
        addChild(p, particleDepthAt(soldier));
    }
    playEffectSound("sound/se_heal.wav");
    RefPtr<Unit> held(soldier);
    RefPtr<engine::ParticleSystem> heldParticle(p);
    runAction(engine::Sequence::create(
        engine::DelayTime::create(0.5f * dataManager->battleSpeedFactor), engine::CallFunc::create([this, held, heldParticle] {
            // Comes before the check on the soldier, so the particles end even when it has gone.
            if (heldParticle) stopParticle(heldParticle.get());
            Unit* s = held.get();
            if (!present(s)) return;
            // A fifth of maxHp, cut to a whole number and passed as a negative amount: maxHp 253
            // gives 50.6, so -50.
            healingProcessUnit(s, -static_cast<int>(static_cast<float>(s->maxHp) * 0.2f));
            s->aiPhase = 1;
        })));
}

void BattleBoard::stealMoney(engine::Node*, Unit* thief) {
    if (!present(thief)) return;
    Unit* target = thief->target;
    if (!present(target) || !target->alive || target->classId > 600) return;
    // Every theft counts, whatever the thief's side.
    const int amount = engine::Random::shared().randInt(20, 50);
    // Added before the display, so the sum counts even when the coin picture cannot be made.
    stolenFunds += amount;
    showStealingMoneySpeech(target, amount);
}

void BattleBoard::showStealingMoneySpeech(Unit* unit, int amount) {
    if (!unit) return;
    const float f = dataManager->battleSpeedFactor;
    playEffectSound("sound/se_stealCoin.wav");
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/battleUI.plist");
    engine::Sprite* coin = engine::Sprite::createWithSpriteFrameName("stealCoin.png");
    if (!coin) return;
    coin->setPosition(unit->getPosition() + Vec2(0, 80));
    coin->setScale(0.1f);
    coin->setOpacity(0);
    addChild(coin, static_cast<int>(8000.0f - unit->getPositionY()));
    engine::Label* label = engine::Label::createWithTTF(engine::TextUtils::format("+ %d", amount),
                                                        "fonts/NotoSansCJKjp-Medium.otf", 24);
    if (label) {
        label->setDimensions(120, 100);
        label->setAlignment(engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
        label->setTextColor(engine::Color4B::WHITE);
        label->enableOutline(engine::Color4B::BLACK, 3);
        // The label becomes a child of the coin, so its position is in the coin's own coordinates:
        // the centre, 8 higher. It grows and leaves with the coin.
        const engine::Size s = coin->getContentSize();
        label->setPosition(s.width / 2.0f, s.height / 2.0f + 8.0f);
        coin->addChild(label);
    }
    // The steps add up to 0.71 x f: 0.1 to pop up, 0.01 to settle, 0.6 to stand. Then removeSpr
    // takes the coin.
    coin->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::FadeTo::create(0.1f * f, 150), engine::ScaleTo::create(0.1f * f, 1.1f)),
        engine::ScaleTo::create(0.005f * f, 0.9f), engine::ScaleTo::create(0.005f * f, 1.0f),
        engine::DelayTime::create(0.6f * f), engine::CallFuncN::create([this](engine::Node* n) { removeSpr(n); })));
}
