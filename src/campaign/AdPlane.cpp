/*
 * Flies a small airplane around the world map until a tap on it brings up the ad popup. The flight
 * is a loop: setMovePlane runs one leg, whose closing callback calls it again with the same
 * target, and on arrival setNewPosMoving picks another. init only prepares the pictures and the
 * button; the flight starts with the first call of either method.
 */
#include "campaign/AdPlane.h"

#include "campaign/WorldMapLayer.h"
#include "campaign/WorldMapNodes.h"
#include "campaign/WorldMapRules.h"
#include "campaign/WorldMapScene.h"
#include "engine/2d/Animation.h"
#include "engine/2d/Menu.h"
#include "engine/2d/MenuItem.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"

AdPlane* AdPlane::create() { return engine::createAndInit<AdPlane>(); }

bool AdPlane::init() {
    if (!engine::Node::init()) return false;
    offered = 0;
    // No heading is -1, so the first setFlyAni is not skipped as unchanged.
    flyHeading = -1;
    setInitAni();
    planeButton = WorldMapNodes::button("AirPlane_btn.png", "AirPlane_btn.png",
                                        [this](engine::Ref* sender) { btnClickCallback(sender); });
    if (engine::Menu* menu = planeButton ? engine::Menu::create(planeButton) : nullptr) {
        menu->setAnchorPoint({0.5f, 0.5f});
        menu->setPosition(0, 0);
        addChild(menu, 3);
    }
    return true;
}

void AdPlane::setInitAni() {
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui_extra/adPlane.plist");
    planeSprite = engine::Sprite::createWithSpriteFrameName("AirPlane_001.png");
    if (planeSprite) addChild(planeSprite, 2);
    // Eight frames per heading: heading 0 takes 1 to 8, heading 7 takes 57 to 64.
    for (int k = 0; k < kHeadingCount; ++k)
        if (engine::Animation* a = WorldMapNodes::frameAnimation("AirPlane_%03d.png", 8 * k + 1, 8 * k + 8, 0.065f))
            flyAnimations.pushBack(a);
}

void AdPlane::setFlyAni(int heading) {
    // Legs on an unchanged heading let the running animation go on instead of restarting it.
    if (heading == flyHeading) return;
    flyHeading = heading;
    if (!planeSprite || heading < 0 || static_cast<size_t>(heading) >= flyAnimations.size()) return;
    planeSprite->stopAllActions();
    WorldMapNodes::animateForever(planeSprite, flyAnimations.at(static_cast<size_t>(heading)));
}

void AdPlane::setNewPosMoving() {
    engine::Random& random = engine::Random::shared();
    int x = random.randInt(400, 1600);
    int y = random.randInt(350, 1300);
    setMovePlane({static_cast<float>(x), static_cast<float>(y)});
}

void AdPlane::setMovePlane(const engine::Vec2& target) {
    // Drops a leg still under way, so that two moves never pull at once.
    stopAllActions();
    moveTarget = target;
    const int heading = WorldMapRules::planeHeading(getPosition(), target);
    // A random point this close calls back here, and another is drawn.
    if (getPosition().distance(target) < WorldMapRules::kPlaneArrival) {
        setNewPosMoving();
        return;
    }
    setFlyAni(heading);
    runAction(engine::Sequence::create(engine::MoveTo::create(kLegSeconds, WorldMapRules::planeLegEnd(getPosition(), target)),
                                       engine::CallFunc::create([this] { setMovePlane(moveTarget); })));
}

void AdPlane::btnClickCallback(engine::Ref* sender) {
    (void)sender;
    if (offered) return;
    auto* layer = dynamic_cast<WorldMapLayer*>(getParent());
    // offered is set only once the popup is shown; otherwise the plane flies on and can be tapped
    // again.
    if (!layer || !layer->mapScene || !layer->mapScene->showUnityAdsPop()) return;
    offered = 1;
    stopAllActions();
}
