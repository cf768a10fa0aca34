#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/base/Types.h"

class UserData;

// The world map's rules, apart from its nodes: castle placement, transport and
// invasion targets, day counts, camera steps, counters, income, the batch
// upgrade, the transport toasts and the plane's flight. The map screen, its
// layer and the plane forward here.
class WorldMapRules {
public:
    static constexpr int kCastleCount = 41;
    static constexpr int kNoDays = 999;  // no day count found
    static constexpr int kMaxDays = 10;  // any longer route counts as this
    static constexpr int kHeroSlotCount = 12;
    static constexpr int kMaxLevel = 30;

    using CastleFlags = std::array<bool, kCastleCount>;

    // --- placement ---------------------------------------------------------
    // Positions on a 1024 x 768 area, castle index 0..40.
    static const std::array<engine::Vec2, kCastleCount> kCastlePositions;
    // Centre of a castle button in map coordinates for a visible size;
    // (0, 0) with a warning outside 0..40.
    static engine::Vec2 castlePosition(int index, const engine::Size& visible);
    static bool isCastleIndex(int index) { return index >= 0 && index < kCastleCount; }

    // --- targets -----------------------------------------------------------
    // Own castles reachable from `from` through own castles that are not under
    // attack, in search order; castles under attack are neither targets nor
    // passed through.
    static std::vector<int> findTransAbleList(int from, const CastleFlags& own, const CastleFlags& underAttack);
    // Neighbours of `from` owned by someone else and not under attack.
    // A truce plays no part.
    static std::vector<int> invasionTargets(int from, const CastleFlags& own, const CastleFlags& underAttack);
    // Days a transport takes from `from` to `target`: one for a neighbour, one
    // more for every own castle on the shortest way (castles under attack may
    // lie on it), at most kMaxDays; kNoDays when no own way leads there.
    static int findDate(int from, int target, const CastleFlags& own);

    // --- geometry and camera ------------------------------------------------
    // Clockwise rotation in degrees of a line picture pointing from a to b.
    static float getAngle(const engine::Vec2& a, const engine::Vec2& b);

    static constexpr float kFocusStepX = 72.0f;
    static constexpr float kFocusStepY = 36.0f;
    struct FocusStep {
        engine::Vec2 position;
        bool done;  // this frame's move is the last
    };
    static engine::Vec2 focusGoal(const engine::Vec2& target, const engine::Size& visible, float scale);
    static FocusStep focusStep(const engine::Vec2& position, const engine::Vec2& goal);

    // Drag damping of one axis: p the layer's position on it, scaled the map's
    // scaled extent, visible the layer's extent.
    static float dragFactor(float p, float scaled, float visible);

    struct GlideStep {
        engine::Vec2 step;
        engine::Vec2 velocity;
        bool done;  // the step is at most 0.1 long
    };
    // scaled: the map's scaled size; visible: the layer's content size.
    static GlideStep glideStep(const engine::Vec2& position, const engine::Vec2& velocity, const engine::Size& scaled,
                               const engine::Size& visible, float dt);

    static constexpr float kMinScale = 0.7f;
    static constexpr float kMaxScale = 1.2f;
    static constexpr float kPinchStep = 0.03f;
    static float pinchScale(float scale, float oldDistance, float newDistance);

    // --- counters and income -------------------------------------------------
    struct IncomeRange {
        int minimum = 0;
        int maximum = 0;
    };
    // Expected War Funds income of the next day over the player's castles.
    static IncomeRange increaseInfo(const UserData& user);

    // --- batch upgrade -------------------------------------------------------
    struct BatchUpgrade {
        int funds = 0;
        int ap = 0;
        int slots = 0;  // buildings counted
    };
    // Price of upgrading every finished, idle building of castle index (not the
    // pub, below the top level), priced at its current level.
    static BatchUpgrade batchUpgradePrice(const UserData& user, int castleIndex);
    // Pays the batch and starts every counted upgrade; false (nothing changed)
    // when the campaign cannot pay it.
    static bool applyBatchUpgrade(UserData& user, int castleIndex, const BatchUpgrade& price);

    // Picture name part of a building slot id ("buildIcon_" + it + ".png");
    // null for an id that has no icon.
    static const char* buildIconName(int slotId);

    // --- transports ----------------------------------------------------------
    static constexpr float kKnobLeft = 55.0f;
    static constexpr float kKnobRight = 575.0f;
    static float clampKnob(float x);
    // Ether carried for a knob at popup x (clamped).
    static int sliderEther(int sourceEther, float knobX);
    // Slot i of the left icon list in popup coordinates.
    static engine::Vec2 heroIconSlot(int i);
    // Indices of the icons in reading order: higher y first, then smaller x.
    static std::vector<size_t> readingOrder(const std::vector<engine::Vec2>& positions);
    // The first three names joined with ", ".
    static std::string joinHeroNames(const std::vector<std::string>& names);
    // The toast of a started transport, in the language's argument order;
    // empty when it carries nothing. `texts` gives a text by id.
    static std::string transportToast(int language, int ether, const std::string& names, const std::string& from,
                                      const std::string& to, int days, const std::string& format10691,
                                      const std::string& format10692, const std::string& format10693);

    // --- day change and promotions -------------------------------------------
    static int nextDayTextId(int attacksOnPlayer, int activePoint);
    // Fixed result text of a coupon code; empty outside 0..6.
    static const char* couponResultText(int code);
    static constexpr size_t kMaxCouponBytes = 64;
    // At most kMaxCouponBytes, cut before a UTF-8 sequence, never inside one.
    static std::string capCouponText(const std::string& text);
    struct VideoReward {
        int textId;
        int orbs;
    };
    static VideoReward videoReward(bool watchedToTheEnd);

    // --- ad plane ------------------------------------------------------------
    static constexpr float kPlaneLeg = 180.0f;
    static constexpr float kPlaneArrival = 5.0f;
    // Flight animation 0..7 for a plane at `position` flying to `target`.
    static int planeHeading(const engine::Vec2& position, const engine::Vec2& target);
    // End of the next leg toward target (at most kPlaneLeg away).
    static engine::Vec2 planeLegEnd(const engine::Vec2& position, const engine::Vec2& target);
};
