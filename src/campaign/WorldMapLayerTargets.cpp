/*
 * Turns touches into drags, pinches and glides of the map, and draws the marks and lines for moves
 * and attacks. The touch handlers leave a velocity and a glide state that moveScreenUpdate works
 * off call by call, and a running focus takes precedence over the glide. Selection marks go into
 * targetMarks and are removed at the next selection, while ordered routes go into routeLines and
 * stay. drawInvasionLine also records a marker by castle tag, which the target searches read to
 * leave that castle out.
 */
#include <algorithm>

#include "campaign/WorldMapLayer.h"
#include "campaign/WorldMapNodes.h"
#include "campaign/WorldMapRules.h"
#include "core/DataManager.h"
#include "core/UserData.h"
#include "engine/2d/Director.h"
#include "engine/2d/ParticleSystem.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/event/Touch.h"

namespace {

// Flags by castle index, true where the player's nation holds the castle. Indices past the end of
// user.castles stay false.
WorldMapRules::CastleFlags ownFlags(const UserData& user) {
    WorldMapRules::CastleFlags own{};
    for (size_t i = 0; i < own.size() && i < user.castles.size(); ++i) own[i] = user.castles[i]->nation == user.myNation;
    return own;
}

// Taken off both ends of a line, so it runs 15 lower than the castles with its length and angle
// unchanged.
const engine::Vec2 kLineDrop{0, 15};

}  // namespace

// --- touches and camera -------------------------------------------------------

void WorldMapLayer::followBlur() {
    // The blur follows only through this call, so a change of position or scale has to end with it
    // or the two drift apart.
    if (!blurLayer) return;
    blurLayer->setPosition(getPosition());
    blurLayer->setScale(getScale());
}

void WorldMapLayer::placeAt(const engine::Vec2& position) {
    setPosition(position);
    // The focus steps from layerPosition, not from getPosition(), so the two must agree or a focus
    // would start with a jump.
    layerPosition = position;
    followBlur();
}

void WorldMapLayer::touchBeganCheck(const std::vector<engine::Touch*>& touches) {
    if (inputLocked) return;
    // Gives the first pinch move a distance to compare with, instead of one left from an earlier
    // pinch.
    if (touches.size() == 2) pinchDistance = touches[0]->getLocation().distance(touches[1]->getLocation());
}

void WorldMapLayer::touchMoveCheck(const std::vector<engine::Touch*>& touches) {
    if (inputLocked || touches.empty()) return;
    if (touches.size() == 2) {
        float d = touches[0]->getLocation().distance(touches[1]->getLocation());
        setScale(WorldMapRules::pinchScale(getScale(), pinchDistance, d));
        pinchDistance = d;
        followBlur();
        return;
    }
    const engine::Vec2 delta = touches[0]->getLocation() - touches[0]->getPreviousLocation();
    const engine::Vec2 p = getPosition();
    const engine::Size& l = getContentSize();
    const float scale = getScale();
    engine::Vec2 damped{delta.x * WorldMapRules::dragFactor(p.x, kMapWidth * scale, l.width),
                        delta.y * WorldMapRules::dragFactor(p.y, kMapHeight * scale, l.height)};
    setPosition(p + damped);
    // Negated because glideStep subtracts the velocity, and taken before damping. Each move
    // overwrites it, so the last one sets the glide.
    glideVelocity = -delta;
    layerPosition = getPosition();
    followBlur();
}

void WorldMapLayer::touchEndCheck(const std::vector<engine::Touch*>& touches) {
    (void)touches;
    if (inputLocked) return;
    // State 2 is the one moveScreenUpdate acts on. The glide also pulls a map left past its edge
    // back in, even with no velocity.
    glideState = 2;
    layerPosition = getPosition();
    followBlur();
}

void WorldMapLayer::update(float dt) { moveScreenUpdate(dt); }

void WorldMapLayer::moveScreenUpdate(float dt) {
    if (focusing) {
        const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
        engine::Vec2 goal = WorldMapRules::focusGoal(focusTarget, visible, getScale());
        // The step is a fixed distance per call, whatever dt is. The last step is still placed
        // after the flag drops, and the glide is cancelled so that an old drag cannot carry the
        // map off the goal.
        WorldMapRules::FocusStep step = WorldMapRules::focusStep(layerPosition, goal);
        if (step.done) focusing = 0;
        placeAt(step.position);
        glideState = 0;
        return;
    }
    if (glideState != 2) return;
    const float scale = getScale();
    WorldMapRules::GlideStep step = WorldMapRules::glideStep(
        getPosition(), glideVelocity, {kMapWidth * scale, kMapHeight * scale}, getContentSize(), dt);
    glideVelocity = step.velocity;
    if (step.done) glideState = 0;
    placeAt(getPosition() + step.step);
}

// --- targets and lines ------------------------------------------------------------

void WorldMapLayer::clearTempImageList() {
    for (engine::Node* mark : targetMarks) mark->removeFromParent();
    targetMarks.clear();
}

// Returns the new line, already on the layer, or null when its frame is missing. The caller has to
// file it in targetMarks or routeLines.
engine::Sprite* WorldMapLayer::makeLine(const engine::Vec2& from, const engine::Vec2& to) {
    engine::Sprite* line = engine::Sprite::createWithSpriteFrameName("loadLine01.png");
    if (!line) return nullptr;
    const engine::Vec2 start = from - kLineDrop;
    const engine::Vec2 end = to - kLineDrop;
    // Anchored at the middle of the left end, so stretching and turning both start from the first
    // castle.
    line->setAnchorPoint({0, 0.5f});
    line->setPosition(start);
    line->setOpacity(200);
    WorldMapNodes::animateForever(line, WorldMapNodes::frameAnimation("loadLine%02d.png", 1, 20, 0.04f));
    addChild(line, 2);
    const float width = line->getContentSize().width;
    // A frame 60 wide over a distance of 300 is stretched 5 times; the test avoids dividing by a
    // zero width.
    if (width > 0) line->setScaleX(start.distance(end) / width);
    line->setRotation(getAngle(start, end));
    return line;
}

engine::Node* WorldMapLayer::makeTargetCursor(const char* frame, const engine::Vec2& at) {
    engine::Sprite* cursor = engine::Sprite::createWithSpriteFrameName(frame);
    if (!cursor) return nullptr;
    cursor->setPosition(at + engine::Vec2(0, 50));
    WorldMapNodes::bob(cursor, -10, 0.4f);
    addChild(cursor, 5);
    targetMarks.push_back(cursor);
    return cursor;
}

void WorldMapLayer::findTransAbleList(int index) {
    WorldMapRules::CastleFlags marked{};
    for (const auto& [tag, marker] : engageMarkers) {
        (void)marker;
        // Tag 1001 is index 0. A tag outside the castle range is dropped before it can index the
        // array.
        if (WorldMapRules::isCastleIndex(tag - kCastleTagBase)) marked[static_cast<size_t>(tag - kCastleTagBase)] = true;
    }
    targetCastles = WorldMapRules::findTransAbleList(index, ownFlags(*userData), marked);
}

void WorldMapLayer::showMoveAblePos(int index) {
    clearTempImageList();
    targetCastles.clear();
    visitedCastles.clear();
    // The clearing comes first, so an invalid index still removes the old marks and leaves no
    // targets.
    if (!WorldMapRules::isCastleIndex(index)) return;
    findTransAbleList(index);
    const engine::Vec2 from = castleInfos[index].position;
    for (int t : targetCastles) {
        makeTargetCursor("cursor_move.png", castleInfos[t].position);
        if (engine::Sprite* line = makeLine(from, castleInfos[t].position)) targetMarks.push_back(line);
    }
}

void WorldMapLayer::showInvasionAblePos(int index) {
    clearTempImageList();
    targetCastles.clear();
    if (!WorldMapRules::isCastleIndex(index)) return;
    WorldMapRules::CastleFlags marked{};
    for (int i = 0; i < WorldMapRules::kCastleCount; ++i) marked[static_cast<size_t>(i)] = hasEngageMarker(i);
    targetCastles = WorldMapRules::invasionTargets(index, ownFlags(*userData), marked);
    const engine::Vec2 from = castleInfos[index].position;
    for (int t : targetCastles) {
        makeTargetCursor("cursor_attack.png", castleInfos[t].position);
        if (engine::Sprite* line = makeLine(from, castleInfos[t].position)) targetMarks.push_back(line);
    }
}

void WorldMapLayer::drawTransportLine(int from, int to) {
    // Checked before castleInfos is read, because its operator[] would add an empty entry for an
    // unknown index.
    if (!WorldMapRules::isCastleIndex(from) || !WorldMapRules::isCastleIndex(to)) {
        engine::logWarning("world map: transport %d -> %d out of range", from, to);
        return;
    }
    if (engine::Sprite* line = makeLine(castleInfos[from].position, castleInfos[to].position)) {
        line->setColor({90, 255, 0});
        routeLines.push_back(line);
    }
}

void WorldMapLayer::drawInvasionLine(int attacker, int target) {
    if (!WorldMapRules::isCastleIndex(attacker) || !WorldMapRules::isCastleIndex(target)) return;
    const engine::Vec2 start = castleInfos[attacker].position - kLineDrop;
    const engine::Vec2 end = castleInfos[target].position - kLineDrop;
    if (engine::Sprite* line = makeLine(castleInfos[attacker].position, castleInfos[target].position)) {
        line->setColor({255, 0, 0});
        routeLines.push_back(line);
    }
    engine::Sprite* marker = engine::Sprite::createWithSpriteFrameName("engageSpr.png");
    if (!marker) return;
    // Nine tenths of the way to the target: from (0, 0) to (200, 100) the marker stands at (180,
    // 90).
    const engine::Vec2 at = start * 0.1f + end * 0.9f;
    marker->setPosition(at);
    marker->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::ScaleTo::create(0.2f, 1.05f), engine::ScaleTo::create(0.2f, 1.0f))));
    addChild(marker, 30);
    if (engine::ParticleSystemQuad* particles = engine::ParticleSystemQuad::create("particle/stageEffect.plist")) {
        particles->setPosition(at);
        addChild(particles, 31);
    }
    // Only an attack on the player's own castle gets the bubble. As a child of the marker it
    // pulses along with it.
    if (userData->castles[static_cast<size_t>(target)]->nation == userData->myNation) {
        if (engine::Sprite* bubble = engine::Sprite::createWithSpriteFrameName("nextDayMsgBG.png")) {
            engine::Label* text = engine::Label::createWithTTF(DataManager::getInstance()->getLocalStringData(10694),
                                                               WorldMapNodes::kTextFont, 16, {220, 84},
                                                               engine::TextHAlignment::CENTER,
                                                               engine::TextVAlignment::CENTER);
            if (text) {
                text->setTextColor({255, 120, 0, 255});
                text->setPosition(bubble->getContentSize().width / 2, 67);
                bubble->addChild(text);
            }
            bubble->setPosition(50, 130);
            bubble->setOpacity(180);
            bubble->setScale(0.75f);
            marker->addChild(bubble, 2);
        }
    }
    // From here on hasEngageMarker is true for the target and both searches pass it over. Without
    // a marker sprite the early return above skips this.
    engageMarkers[target + kCastleTagBase] = marker;
}
