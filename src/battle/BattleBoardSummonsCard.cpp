/*
 * Shows a summon card and then sets off what the card does. showSummonCardEffect runs the card and
 * its background as timed actions, and the background's sequence calls endShowCardEffUnit when its
 * flashes are over. That method hands cards 1 to 3 to the heal, frozen and lightning effects, and
 * for card 4 it builds a dragon whose own action starts the breath. All action times are multiples
 * of battleSpeedFactor, so the steps keep their order at any battle speed.
 */
#include "battle/BattleBoard.h"
#include "battle/Unit.h"
#include "core/DataManager.h"
#include "engine/2d/Animation.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animate.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/base/TextUtils.h"

#include <vector>

using engine::RefPtr;
using engine::Vec2;

namespace {
constexpr int kDragonFrames = 20;
// In order of kind, which counts from 1, so the index is kind - 1. knownCard must have passed
// before this is read.
const char* const kCardFrames[4] = {"summon_fairy.png", "summon_shiba.png", "summon_kirin.png", "summon_dragon.png"};

// On the board with a fighter's class; the card need not find it alive.
bool knownCard(int kind) { return kind >= 1 && kind <= 4; }
}  // namespace

void BattleBoard::showSummonCardEffect(Unit* summoner, int kind, const Vec2& point) {
    if (!fighter(summoner)) return;
    if (!knownCard(kind)) {
        engine::logWarning("BattleBoard: no summon card %d; nothing shown", kind);
        return;
    }
    const float f = dataManager->battleSpeedFactor;
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/summonCard.plist");

    // The card turns round twice, then fades out growing.
    if (engine::Sprite* card = engine::Sprite::createWithSpriteFrameName(kCardFrames[kind - 1])) {
        card->setPosition(point);
        card->setOpacity(0);
        card->setScale(0.1f);
        addChild(card, static_cast<int>(5010.0f - point.y));
        // Squeezing the width to nothing and back looks like a turn. The lambda builds new actions
        // at each call, so the two turns in the sequence share none.
        auto turn = [f] {
            return engine::Sequence::create(engine::ScaleTo::create(0.1f * f, 0.0f, 1.0f), engine::DelayTime::create(0.2f * f),
                                            engine::ScaleTo::create(0.1f * f, 1.0f, 1.0f));
        };
        // The card takes 0.2 to appear and 0.8 for two turns, so the effect, due at 1.0 x f, fires
        // as the turning ends. Another 0.2 of rest and 0.2 of fading bring it to 1.4 x f.
        card->runAction(engine::Sequence::create(
            engine::Spawn::create(engine::FadeIn::create(0.2f * f), engine::ScaleTo::create(0.2f * f, 1.0f)), turn(), turn(),
            engine::DelayTime::create(0.2f * f),
            engine::Spawn::create(engine::FadeOut::create(0.2f * f), engine::ScaleTo::create(0.2f * f, 2.0f)),
            engine::RemoveSelf::create()));
    }

    // The background flashes behind it; the effect comes at its end, 1.0 x f on.
    RefPtr<Unit> held(summoner);
    // One flash lasts 0.4 x f: wait, widen, narrow, wait. Two of them after the first 0.2 x f make
    // up the 1.0 x f.
    auto flash = [f] {
        return engine::Sequence::create(engine::DelayTime::create(0.1f * f), engine::ScaleTo::create(0.1f * f, 1.0f, 1.0f),
                                        engine::ScaleTo::create(0.1f * f, 0.0f, 1.0f), engine::DelayTime::create(0.1f * f));
    };
    // Used in exactly one of the two branches below, so the effect comes once. It holds the
    // summoner through the wait.
    auto effect = engine::CallFunc::create([this, held, kind] { endShowCardEffUnit(held.get(), kind); });
    engine::Sprite* back = engine::Sprite::createWithSpriteFrameName("summon_bg.png");
    if (back) {
        back->setPosition(point);
        back->setScaleX(0.0f);
        addChild(back, static_cast<int>(5011.0f - point.y));
        // The effect stands before RemoveSelf, because removing the sprite also stops its actions,
        // and anything after that would not run.
        back->runAction(engine::Sequence::create(engine::DelayTime::create(0.2f * f), flash(), flash(), effect,
                                                 engine::RemoveSelf::create()));
    } else {
        // No picture: the effect still comes on time.
        runAction(engine::Sequence::create(engine::DelayTime::create(1.0f * f), effect));
    }

    playEffectSound("sound/se_flame.wav");
    // Lasts 1.0 x f, the same time as the wait for the effect.
    showParticle("particle/summonParticle.plist", point, 200, 1.0f * f);
}

void BattleBoard::endShowCardEffUnit(Unit* summoner, int kind) {
    // Asked again, since the summoner may have changed or left while the card was shown.
    if (!fighter(summoner)) return;
    switch (kind) {
    case 1: healImpact(summoner, summoner); return;
    case 2: drawFrozen(summoner, summoner); return;
    case 3: drawLightning(summoner, summoner); return;
    case 4: break;
    default: engine::logWarning("BattleBoard: no summon card %d; no effect", kind); return;
    }

    // The dragon flies in from beyond the top right corner and breathes.
    const float f = dataManager->battleSpeedFactor;
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile("unit/summon_dragon-hd.plist");
    // Frames the cache does not have are left out, so the flight can be shorter than 20 pictures
    // or even empty.
    std::vector<engine::SpriteFrame*> flight;
    for (int i = 1; i <= kDragonFrames; ++i)
        if (engine::SpriteFrame* frame = frames->getSpriteFrameByName(engine::TextUtils::format("summon_dragon_%02d.png", i)))
            flight.push_back(frame);
    engine::Sprite* dragon = engine::Sprite::createWithSpriteFrameName("summon_dragon_01.png");
    if (!dragon) return;
    // On a visible area of 1136 x 640 this is the point (2936, 2040).
    dragon->setPosition(Vec2(visibleSize.width, visibleSize.height) + Vec2(1800.0f, 1400.0f));
    dragon->setOpacity(0);
    dragon->setScale(2.0f);
    addChild(dragon, 8100);
    std::vector<engine::FiniteTimeAction*> show{engine::FadeIn::create(0.2f * f)};
    // The animation is added only when there are frames for it; without them the dragon just fades
    // in, waits and fades out.
    if (!flight.empty())
        show.push_back(engine::Animate::create(engine::Animation::createWithSpriteFrames(flight, Unit::kFrameDelay * f)));
    show.push_back(engine::DelayTime::create(0.2f * f));
    show.push_back(engine::FadeOut::create(0.2f * f));
    show.push_back(engine::RemoveSelf::create());
    dragon->runAction(engine::Sequence::createWithVector(show));
    RefPtr<Unit> held(summoner);
    RefPtr<engine::Sprite> heldDragon(dragon);
    // Runs beside the show above. Even without flight frames the show lasts 0.6 x f, so the breath
    // at 0.4 x f starts before RemoveSelf ends the dragon's actions.
    dragon->runAction(engine::Sequence::create(engine::DelayTime::create(0.4f * f), engine::CallFunc::create([this, held, heldDragon] {
                                                   breathStart(heldDragon.get(), held.get());
                                               })));
}
