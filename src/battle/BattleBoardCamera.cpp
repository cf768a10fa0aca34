/*
 * Moves and zooms the battle board: drags that stiffen past the edges, a decaying glide with a
 * spring back after release, and a stepped pan to a focus point. The touch checks record
 * lastBoardPos, scrollVelocity and touchState, and moveScreenUpdate carries the motion on from
 * them. A pending focus pan takes precedence over the glide and cancels it. Code that moves the
 * board must refresh lastBoardPos, because the tap conversion and the pan both start from it.
 */
#include <algorithm>
#include <cmath>

#include "battle/BattleBoard.h"
#include "battle/MapTile.h"
#include "engine/2d/Director.h"
#include "engine/2d/Sprite.h"

using engine::Vec2;

namespace {
constexpr float kBoardWidth = 6000.0f;
constexpr float kBoardHeight = 3600.0f;
constexpr float kOffBoard = -999.0f;

// How much of a drag the board follows on one axis: less the farther it is
// pulled past an edge.
float elastic(float delta, float position, float span, float view) {
    // With a view of 1000 and the edge pulled in by 250, the factor is 0.75, so a drag of 40 moves
    // the board 30.
    if (position > 0.0f) return delta * std::max(0.0f, 1.0f - position / view);
    if (position < 0.0f) return delta * std::min(1.0f, (position + span) / view);
    return delta;
}

// The spring back on one axis; zeroes that axis of the velocity when it pulls.
float spring(float position, float span, float view, float dt, float& velocity) {
    if (position > 0.0f && position + span > view) {
        velocity = 0.0f;
        return -position * dt * 5.0f;
    }
    if (position + span < view && position < span - view) {
        velocity = 0.0f;
        return -(position + span - view) * dt * 5.0f;
    }
    return 0.0f;
}
}  // namespace

bool BattleBoard::touchBeganCheck(const Vec2& p) {
    if (inputLocked) return false;
    const float s = getScale();
    // Undoes the zoom: at scale 1.2 the factor is 1/6, so with the subtracted offsets at zero a
    // touch at 600 maps to 500.
    touchBoardPos = s == 1.0f ? p : p - (p - lastBoardPos - boardOffset - basePosition) * ((s - 1.0f) / s);
    MapTile* tile = getCurrentTileAtPos(touchBoardPos, true);
    if (tileCursor) {
        if (tile && tile->tileKind == TilePlain)
            tileCursor->setPosition(tile->centre + boardOffset);
        else
            tileCursor->setPosition(kOffBoard, kOffBoard);
    }
    return true;
}

bool BattleBoard::touchMoveCheck(const Vec2& delta) {
    if (inputLocked) return false;
    const Vec2 p = getPosition();
    const float s = getScale();
    const engine::Size k = getContentSize();
    const Vec2 step(elastic(delta.x, p.x, kBoardWidth * s, k.width), elastic(delta.y, p.y, kBoardHeight * s, k.height));
    setPosition(p + step);
    // Kept negated and undamped; moveScreenUpdate subtracts it, so the glide carries on in the
    // direction of the drag.
    scrollVelocity = -delta;
    lastBoardPos = getPosition();
    return true;
}

bool BattleBoard::touchEndCheck(const Vec2& p) {
    if (inputLocked) return false;
    touchState = 2;
    lastBoardPos = getPosition();
    if (managementScene) castleTouchEnd(p);
    return true;
}

void BattleBoard::moveScreenUpdate(float dt) {
    const float s = getScale();
    if (focusMoving) {
        const Vec2 c(visibleSize.width / 2.0f, visibleSize.height / 2.0f);
        const float k = (s - 1.0f) / s;
        const Vec2 t0 = focusPos - c * k;
        // At scale 1 this is c - focusPos, which brings the focus point to the middle of the view.
        const Vec2 target = (c - t0) * s;
        // Per axis: the steps park it within 40 and 20, never nearer.
        if (std::fabs(lastBoardPos.x - target.x) <= 40.0f && std::fabs(lastBoardPos.y - target.y) <= 40.0f)
            focusMoving = false;
        if (lastBoardPos.x > target.x) lastBoardPos.x -= 40.0f;
        if (lastBoardPos.x < target.x) lastBoardPos.x += 40.0f;
        if (lastBoardPos.y > target.y) lastBoardPos.y -= 20.0f;
        if (lastBoardPos.y < target.y) lastBoardPos.y += 20.0f;
        setPosition(lastBoardPos);
        touchState = 0;
        return;
    }
    if (touchState != 2) return;
    const Vec2 p = getPosition();
    const engine::Size k = getContentSize();
    Vec2 correction(spring(p.x, kBoardWidth * s, k.width, dt, scrollVelocity.x),
                    spring(p.y, kBoardHeight * s, k.height, dt, scrollVelocity.y));
    // The glide loses a share of dt * 5 per call, 10% at a dt of 0.02.
    scrollVelocity -= scrollVelocity * (dt * 5.0f);
    const Vec2 step = correction - scrollVelocity;
    if (step.length() <= 0.1f) touchState = 0;
    setPosition(p + step);
    lastBoardPos = getPosition();
}

void BattleBoard::pinchZoom(float distance) {
    float scale = getScale();
    if (pinchDistance > distance)
        scale -= 0.03f;
    else if (pinchDistance < distance)
        scale += 0.03f;
    // Stored after the comparison, so the next call sees whether the fingers moved apart or
    // together; the size of the change does not matter.
    pinchDistance = distance;
    setScale(std::clamp(scale, 0.6f, 1.2f));
}
