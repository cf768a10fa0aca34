/*
 * Loads a unit's sprite sheet, builds its sprites and animations from numbered frames, and plays
 * the standing ones. Sheet names and frame names both come from the class key and team, and a
 * sheet must be loaded before its frames are looked up. makeAnimation returns an autoreleased
 * animation, and replaceAnimation puts it in a slot that keeps a reference. Slots a class or look
 * does not fill stay null, so playback checks them first.
 */
#include <map>
#include <tuple>
#include <vector>

#include "battle/Unit.h"
#include "battle/SixteenBitTextures.h"
#include "engine/2d/Animation.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/Texture.h"
#include "engine/actions/Animate.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/base/TextUtils.h"

using engine::TextUtils::format;

namespace {

// Frame numbers are inclusive. Front views start at 9 and back views at 25, so the same pose lies
// 16 frames apart.
struct BodyKind {
    const char* name;
    int frontFirst, frontLast, backFirst, backLast;
};

// In the order of frontAnims and backAnims.
constexpr BodyKind kBodyKinds[Unit::kBodyAnimCount] = {
    {"idl", 9, 16, 25, 32}, {"mov", 9, 16, 25, 32}, {"att", 9, 16, 25, 32},
    {"dmg", 9, 11, 25, 27}, {"die", 9, 16, 25, 32}, {"tir", 9, 9, 25, 25},
};

// Machines, the spider and the turtle have no death or pose pictures, the giant
// bosses no hit pictures either.
int builtBodyKinds(int classId) {
    // The result is how many leading rows of kBodyKinds to build: 4 stops after "dmg", 3 after
    // "att". This works only while the kinds a class may lack stand at the end of that table.
    switch (classId) {
    case ClassBattleMachineRed:
    case ClassSpider:
    case ClassTurtle:
    case ClassBattleMachine:
    case ClassCastleMachine:
        return 4;
    default:
        return Unit::isGiantBoss(classId) ? 3 : Unit::kBodyAnimCount;
    }
}

std::string skillKind(int picture) { return format("skl%d", picture); }

// The idle set and the attack set together fill the ten slots of turretAnims, so this must stay
// half of kTurretAnimCount.
constexpr int kTurretSets = 5;
constexpr int kTurretAttackFrames = 4;

}  // namespace

// --- names -------------------------------------------------------------------

std::string Unit::getSheetBase() const {
    // Monster sheets serve both teams.
    if (isMonster(classId)) return classKey;
    // Any team other than the player's gets the red sheet.
    return classKey + (team == TeamPlayer ? "_blue" : "_red");
}

std::string Unit::getSheetFile() const {
    // The order matters: a turret keeps its own sheet even with the simple look, and the simple
    // look wins over the class sheets. Classes 87..93 have sheet names without the "-hd" ending.
    if (classId == ClassTurret) return "unit/turret-hd.plist";
    if (simpleLook) return "unit/unit_simpleAni-hd.plist";
    if (classId >= ClassSpider && classId <= ClassLastGiantBoss) return format("unit/%s.plist", getSheetBase().c_str());
    return format("unit/%s-hd.plist", getSheetBase().c_str());
}

// --- building blocks ---------------------------------------------------------

void Unit::loadUnitSheet(const std::string& sheetFile) {
    // Needed for the callers without a guard of their own, such as the skill set-ups.
    SixteenBitTextures sixteenBit;
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheetFile);
}

// Base "soldier_blue", kind "idl" and frame 9 give "unit_soldier_blue_idl_09.png".
engine::Animation* Unit::makeAnimation(const std::string& base, const std::string& kind, int firstFrame,
                                       int lastFrame, float delay) {
    // Every unit of a class asks for the same dozen runs of frames: each run is
    // named and looked up once, and kept while the frame cache answers every
    // name as it did (its generation).
    struct Run {
        unsigned long long generation = 0;
        // No reference is taken here, so these pointers may be used only while the generation
        // matches.
        std::vector<engine::SpriteFrame*> frames;  // held by the frame cache
    };
    // The delay is not part of the key, because only the frame list is shared; every call makes a
    // new animation with its own delay.
    static std::map<std::tuple<std::string, std::string, int, int>, Run> runs;
    auto* cache = engine::SpriteFrameCache::getInstance();
    Run& run = runs[std::make_tuple(base, kind, firstFrame, lastFrame)];
    // A run just created by the map is empty and must be filled even if its generation happens to
    // equal the cache's.
    if (run.frames.empty() || run.generation != engine::SpriteFrameCache::generation()) {
        run.frames.clear();
        for (int n = firstFrame; n <= lastFrame; ++n)
            run.frames.push_back(cache->getSpriteFrameByName(format("unit_%s_%s_%02d.png", base.c_str(), kind.c_str(), n)));
        // Read after the look-ups: a placeholder made by one of them moves it.
        run.generation = engine::SpriteFrameCache::generation();
    }
    return engine::Animation::createWithSpriteFrames(run.frames, delay);
}

void Unit::replaceAnimation(engine::Animation*& slot, engine::Animation* animation) {
    if (animation == slot) return;
    // Retained before the old one is released. Without this reference the autoreleased animation
    // would be gone once the pool drains, leaving the slot dangling.
    if (animation) animation->retain();
    if (slot) slot->release();
    slot = animation;
}

void Unit::removeBodySprites() {
    // Goes through the addresses of the members, so that each field itself is cleared. These
    // sprites are owned by the node tree, hence no release.
    for (engine::Sprite** child : {&bodySprite, &iceOverlay, &hpBar, &hpBarBack}) {
        if (*child && (*child)->getParent() == this) removeChild(*child);
        *child = nullptr;
    }
    // Unlike the children above, the shadow carries a reference taken in buildBodySprites, which
    // is given back here.
    if (shadowSprite) {
        shadowSprite->release();
        shadowSprite = nullptr;
    }
}

// Starts by removing the previous set, so it can run again without doubling sprites. Each sprite
// is checked because creation may yield null, and the others are still built then.
void Unit::buildBodySprites(const std::string& bodyFrame, bool withIce) {
    removeBodySprites();

    bodySprite = engine::Sprite::createWithSpriteFrameName(bodyFrame);
    if (bodySprite) {
        bodySprite->setPosition(0.0f, 24.0f);
        addChild(bodySprite, 2);
    }

    shadowSprite = engine::Sprite::create(format("ui/unitSelectShadow_%s.png", team == TeamPlayer ? "Blue" : "Red"));
    // The shadow is not added as a child here, so this reference is what keeps it alive.
    if (shadowSprite) shadowSprite->retain();

    if (withIce) {
        iceOverlay = engine::Sprite::create("effect/iced.png");
        if (iceOverlay) {
            iceOverlay->setPosition(0.0f, 48.0f);
            iceOverlay->setBlendFunc(engine::BlendFunc::ADDITIVE);
            // Fully transparent at first: the overlay exists from the start but shows only once
            // its opacity is raised.
            iceOverlay->setOpacity(0);
            // The overlay is a child of the unit, not of the body, so the body's own scale does
            // not reach it.
            if (isGiantBoss(classId)) iceOverlay->setScale(3.0f);
            addChild(iceOverlay, 2);
        }
    }

    hpBar = engine::Sprite::create(team == TeamEnemy ? "ui/hpBar_enemy.png" : "ui/hpBar.png");
    if (hpBar) {
        hpBar->setPosition(-20.0f, 85.0f);
        // Anchored at the lower left corner, so scaling the bar's width leaves its left end in
        // place.
        hpBar->setAnchorPoint(engine::Vec2::ZERO);
        addChild(hpBar, 4);
    }
    hpBarBack = engine::Sprite::create("ui/hpBar_back.png");
    if (hpBarBack) {
        hpBarBack->setPosition(-20.0f, 85.0f);
        hpBarBack->setAnchorPoint(engine::Vec2::ZERO);
        addChild(hpBarBack, 3);
    }
}

// --- set-up --------------------------------------------------------------------

void Unit::setInitAnimation() {
    // Must cover the whole method: the shadow, ice and bar pictures may be loaded by
    // buildBodySprites, after the guard inside loadUnitSheet has ended.
    SixteenBitTextures sixteenBit;
    const std::string base = getSheetBase();
    loadUnitSheet(getSheetFile());
    buildBodySprites(format("unit_%s_idl_09.png", base.c_str()), true);

    // The simple look gets only the front idle run and a single standing frame; its back views
    // stay null.
    if (simpleLook) {
        replaceAnimation(frontAnims[AnimIdle], makeAnimation(base, "idl", 9, 16, kFrameDelay));
        replaceAnimation(standAnim, makeAnimation(base, "std", 9, 9, kFrameDelay));
        if (hpBar) hpBar->setVisible(false);
        if (hpBarBack) hpBarBack->setVisible(false);
    } else {
        const int kinds = builtBodyKinds(classId);
        for (int i = 0; i < kinds; ++i) {
            const BodyKind& k = kBodyKinds[i];
            replaceAnimation(frontAnims[i], makeAnimation(base, k.name, k.frontFirst, k.frontLast, kFrameDelay));
            replaceAnimation(backAnims[i], makeAnimation(base, k.name, k.backFirst, k.backLast, kFrameDelay));
        }
    }
    setUnitLevelUpgrade();
}

void Unit::setInitTurretAnimation() {
    SixteenBitTextures sixteenBit;
    loadUnitSheet(getSheetFile());
    buildBodySprites("unit_turret_idl_09.png", false);
    for (int k = 0; k < kTurretSets; ++k) {
        // Each set starts 8 frames after the last: 1, 9, 17, 25, 33. Set 2 idles on frame 17 and
        // attacks with 17..20, stored in slots 2 and 7.
        const int b = 1 + 8 * k;
        replaceAnimation(turretAnims[k], makeAnimation("turret", "idl", b, b, kFrameDelay));
        replaceAnimation(turretAnims[kTurretSets + k],
                         makeAnimation("turret", "att", b, b + kTurretAttackFrames - 1, kFrameDelay));
    }
    setUnitLevelUpgrade();
}

void Unit::setInitSkillAnimation(int slot, int frames) {
    if (simpleLook) return;
    if (slot < 0 || slot >= kSkillSlotCount || frames < 1) {
        engine::logWarning("unit class %d: no skill slot %d with %d frames", classId, slot, frames);
        return;
    }
    loadUnitSheet(getSheetFile());
    const std::string base = getSheetBase();
    const std::string kind = skillKind(slot);
    replaceAnimation(skillFrontAnims[slot], makeAnimation(base, kind, 9, 8 + frames, skillFrameDelays[slot]));
    replaceAnimation(skillBackAnims[slot], makeAnimation(base, kind, 25, 24 + frames, skillFrameDelays[slot]));
}

// Fills slot 2 from whichever picture is given, so the slot and the picture number may differ
// here.
void Unit::setInitSkillExRunnig(int picture, int frames) {
    if (simpleLook || frames < 1) return;
    loadUnitSheet(getSheetFile());
    const std::string base = getSheetBase();
    const std::string kind = skillKind(picture);
    replaceAnimation(skillFrontAnims[2], makeAnimation(base, kind, 9, 8 + frames, skillFrameDelays[2]));
    replaceAnimation(skillBackAnims[2], makeAnimation(base, kind, 25, 24 + frames, skillFrameDelays[2]));
}

void Unit::setInitSkillExReturn(int picture, int frames) {
    if (simpleLook || frames < 1) return;
    loadUnitSheet(getSheetFile());
    const std::string base = getSheetBase();
    const std::string kind = skillKind(picture);
    // Starts 4 frames into the picture: 4 frames give 13..16 in front and 29..32 behind.
    replaceAnimation(skillFrontAnims[3], makeAnimation(base, kind, 13, 12 + frames, skillFrameDelays[3]));
    replaceAnimation(skillBackAnims[3], makeAnimation(base, kind, 29, 28 + frames, skillFrameDelays[3]));
}

void Unit::setInitSkillExJump() {
    if (simpleLook) return;
    loadUnitSheet(getSheetFile());
    const std::string base = getSheetBase();
    // Take-off, top and landing come from one picture, the strike from the next.
    struct Phase {
        int slot, picture, frontFirst, frontLast, backFirst, backLast;
    };
    // The first three phases cut the run 9..16 into 9..10, 11 and 12..16, each in its own slot so
    // it can be played separately. All four skill slots are overwritten.
    constexpr Phase kPhases[] = {
        {0, 0, 9, 10, 25, 26}, {1, 0, 11, 11, 27, 27}, {2, 0, 12, 16, 28, 32}, {3, 1, 9, 16, 25, 32}};
    for (const Phase& p : kPhases) {
        const std::string kind = skillKind(p.picture);
        const float delay = skillFrameDelays[p.slot];
        replaceAnimation(skillFrontAnims[p.slot], makeAnimation(base, kind, p.frontFirst, p.frontLast, delay));
        replaceAnimation(skillBackAnims[p.slot], makeAnimation(base, kind, p.backFirst, p.backLast, delay));
    }
}

void Unit::preLoadCastleMachine() {
    // Only fills the frame cache; no slot of this unit changes.
    loadUnitSheet(format("unit/castleMachine_%s-hd.plist", team == TeamPlayer ? "blue" : "red"));
}

// --- playback --------------------------------------------------------------------

void Unit::playIdleAni() {
    // Uses the front view whatever the facing is, and leaves actionState alone.
    if (!bodySprite) return;
    bodySprite->stopAllActions();
    if (frontAnims[AnimIdle])
        bodySprite->runAction(engine::RepeatForever::create(engine::Animate::create(frontAnims[AnimIdle])));
}

void Unit::playStandAni() {
    if (!bodySprite) return;
    bodySprite->stopAllActions();
    // Played once, not repeated, as the standing pose is a single frame.
    if (standAnim) bodySprite->runAction(engine::Animate::create(standAnim));
}

void Unit::playStartAni(const engine::Vec2& targetPos) {
    if (bodySprite) bodySprite->stopAllActions();
    // Comes before the choice of picture, which depends on the new direction, and before the body
    // check, so a unit without a body still turns.
    setDirection(targetPos);

    engine::Animation* idle = nullptr;
    bool mirrored = false;
    if (classId == ClassTurret) {
        // Eight facings share five pictures; the right-hand ones are mirrored.
        constexpr int kSetOfFacing[8] = {0, 1, 2, 3, 4, 3, 2, 1};
        // The range check matters because direction can still be -1 when the target is at the
        // turret's own position. Facing 5 takes set 3 mirrored, facing 7 set 1 mirrored.
        if (direction >= 0 && direction < 8) idle = turretAnims[kSetOfFacing[direction]];
        mirrored = direction > 4;
    } else {
        // Facings 0 and 3 look towards smaller y and show the front, 1 and 2 show the back. The
        // art covers the left side, so 2 and 3 are mirrored.
        idle = (direction == 0 || direction == 3) ? frontAnims[AnimIdle] : backAnims[AnimIdle];
        mirrored = direction > 1;
    }
    if (!bodySprite) return;
    bodySprite->setFlippedX(mirrored);
    // With no animation for this view the body keeps its frame and actionState stays as it was.
    if (idle) {
        bodySprite->runAction(engine::RepeatForever::create(engine::Animate::create(idle)));
        actionState = ActionIdle;
    }
}
