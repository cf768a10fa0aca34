/*
 * Holds the map's calculations apart from its nodes: routes between castles, camera steps, income
 * and upgrade prices, text choices and the plane's path. The functions take plain values or the
 * user's data and return a result; applyBatchUpgrade is the one that changes the game state, and
 * it expects a price from batchUpgradePrice for the same castle and state. Castles are counted
 * from 0 here, but the castle tables and several calls use a castleNo, which is the index plus 1.
 */
#include "campaign/WorldMapRules.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "battle/BuildingPicture.h"
#include "core/BuildLines.h"
#include "core/BuildingPrices.h"
#include "core/CastleMap.h"
#include "core/DataManager.h"
#include "core/RollingCounter.h"
#include "core/UserData.h"
#include "engine/base/Log.h"
#include "engine/base/TextUtils.h"

namespace {

// The screen size that the castle positions are laid out for; castlePosition shifts them for other
// sizes.
constexpr float kDesignWidth = 1024.0f;
constexpr float kDesignHeight = 768.0f;

// Neighbours of a castle index as indices.
std::vector<int> neighbourIndices(int index) {
    std::vector<int> out;
    // Index 0 is castleNo 1, hence the + 1 and - 1. Entries that are no castle are dropped, so
    // callers can index their flags with the result unchecked.
    for (int castleNo : CastleMap::getCastleConnectInfo(index + 1))
        if (CastleMap::isCastleNo(castleNo)) out.push_back(castleNo - 1);
    return out;
}

bool contains(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Depth-first walk that goes on only from castles it accepts as targets. A castle held by others
// or under attack is therefore neither offered nor passed through, and castles behind it need
// another way round.
void transAbleSearch(int index, const WorldMapRules::CastleFlags& own, const WorldMapRules::CastleFlags& underAttack,
                     std::vector<int>& visited, std::vector<int>& targets, int origin) {
    if (!contains(visited, index)) visited.push_back(index);
    for (int k : neighbourIndices(index)) {
        if (contains(visited, k)) continue;
        // Marked before the ownership test, so a refused castle is not tested again and loops in
        // the map cannot recurse for ever.
        visited.push_back(k);
        if (own[static_cast<size_t>(k)] && k != origin && !underAttack[static_cast<size_t>(k)] &&
            !contains(targets, k)) {
            targets.push_back(k);
            transAbleSearch(k, own, underAttack, visited, targets, origin);
        }
    }
}

// Pull back towards the allowed range on one axis, which also stops the velocity there. With a map
// 2000 wide in a view of 1024 the range is -976 to 0; at p = 60 and dt = 1/60 the result is -60 /
// 60 * 5 = -5.
float axisCorrection(float p, float scaled, float visible, float dt, float& velocity) {
    float d = visible - scaled;
    // The min and max keep the range in order when the map is smaller than the view and the
    // difference turns positive.
    float lo = std::min(0.0f, d);
    float hi = std::max(0.0f, d);
    if (p > hi) {
        velocity = 0.0f;
        return (hi - p) * dt * 5.0f;
    }
    if (p < lo) {
        velocity = 0.0f;
        return (lo - p) * dt * 5.0f;
    }
    return 0.0f;
}

}  // namespace

engine::Vec2 WorldMapRules::castlePosition(int index, const engine::Size& visible) {
    if (!isCastleIndex(index)) {
        engine::logWarning("world map: no castle index %d", index);
        return {};
    }
    const engine::Vec2& p = kCastlePositions[static_cast<size_t>(index)];
    // Half the difference in size goes to each side, which keeps the map centred. A view 1136 wide
    // moves x by +56, one 640 high moves y by -64.
    return {p.x - (kDesignWidth - visible.width) / 2.0f, p.y - (kDesignHeight - visible.height) / 2.0f};
}

std::vector<int> WorldMapRules::findTransAbleList(int from, const CastleFlags& own, const CastleFlags& underAttack) {
    std::vector<int> visited;
    std::vector<int> targets;
    if (isCastleIndex(from)) transAbleSearch(from, own, underAttack, visited, targets, from);
    return targets;
}

std::vector<int> WorldMapRules::invasionTargets(int from, const CastleFlags& own, const CastleFlags& underAttack) {
    std::vector<int> targets;
    if (!isCastleIndex(from)) return targets;
    // Direct neighbours only; unlike a transport, an attack does not travel along a chain of own
    // castles.
    for (int k : neighbourIndices(from))
        if (!own[static_cast<size_t>(k)] && !underAttack[static_cast<size_t>(k)]) targets.push_back(k);
    return targets;
}

// Days from one castle to another through own castles: 1 for a direct neighbour, 2 with one own
// castle between them. kNoDays means an invalid index or no route found.
int WorldMapRules::findDate(int from, int target, const CastleFlags& own) {
    if (!isCastleIndex(from) || !isCastleIndex(target)) return kNoDays;
    // Breadth first: the first castle next to the target is on a shortest
    // route, and everything past kMaxDays counts as kMaxDays anyway.
    std::array<bool, kCastleCount> seen{};
    // One place per castle is enough, because seen is set before a castle is queued and so none
    // enters twice.
    std::array<int, kCastleCount> queue{};
    std::array<int, kCastleCount> depthOf{};
    size_t head = 0, tail = 0;
    queue[tail++] = from;
    seen[static_cast<size_t>(from)] = true;
    depthOf[static_cast<size_t>(from)] = 1;
    while (head < tail) {
        const int castle = queue[head++];
        const int depth = depthOf[static_cast<size_t>(castle)];
        if (depth > kMaxDays) return kMaxDays;
        const CastleMap::Row& row = CastleMap::kRows[static_cast<size_t>(castle)];
        // The target is looked for before the ownership filter below, so it may belong to anyone;
        // only the castles on the way must be own.
        for (int castleNo : row.neighbours)
            if (castleNo == target + 1) return depth;
        for (int castleNo : row.neighbours) {
            if (!CastleMap::isCastleNo(castleNo)) continue;
            const size_t k = static_cast<size_t>(castleNo - 1);
            if (seen[k] || !own[k]) continue;
            seen[k] = true;
            depthOf[k] = depth + 1;
            queue[tail++] = castleNo - 1;
        }
    }
    return kNoDays;
}

float WorldMapRules::getAngle(const engine::Vec2& a, const engine::Vec2& b) {
    float dx = b.x - a.x;
    float dy = b.y - a.y;
    // atan covers only the right half of the circle, so the left half needs 180 added. The result
    // is turned round at the end because sprites rotate clockwise: from (0, 0) to (100, 100) theta
    // is 45 and the result 315. A vertical line divides by zero, which gives plus or minus 90
    // degrees.
    float theta = std::atan(dy / dx) * 57.29578f;
    if (dx < 0.0f)
        theta += 180.0f;
    else if (dx > 0.0f && dy < 0.0f)
        theta += 360.0f;
    return 360.0f - theta;
}

engine::Vec2 WorldMapRules::focusGoal(const engine::Vec2& target, const engine::Size& visible, float scale) {
    // The layer offset that brings the target to the middle: for a view 1024 wide, x = 800 and
    // scale 1 it is 512 - 800 = -288.
    return {(visible.width / 2.0f - target.x) * scale, (visible.height / 2.0f - target.y) * scale};
}

WorldMapRules::FocusStep WorldMapRules::focusStep(const engine::Vec2& position, const engine::Vec2& goal) {
    engine::Vec2 d = position - goal;
    // Each axis settles within its step of the goal; stopping there too keeps
    // the focus from running for ever when the distance stays above one step.
    bool done = d.length() < kFocusStepX ||
                (std::fabs(d.x) < kFocusStepX && std::fabs(d.y) < kFocusStepY);
    engine::Vec2 p = position;
    // The tests run one after the other, so an axis less than a step away crosses the goal and is
    // put back. With a step of 10, a distance of 4 becomes -6 and then 4 again.
    if (p.x > goal.x) p.x -= kFocusStepX;
    if (p.x < goal.x) p.x += kFocusStepX;
    if (p.y > goal.y) p.y -= kFocusStepY;
    if (p.y < goal.y) p.y += kFocusStepY;
    return {p, done};
}

// Share of a finger's movement that reaches the map, less the further its edge is pulled into the
// view. In a view of 1024, p = 256 gives 1 - 0.25 = 0.75, and a map 2000 wide at p = -1488 gives
// 512 / 1024 = 0.5.
float WorldMapRules::dragFactor(float p, float scaled, float visible) {
    if (p > 0.0f) return p / visible > 1.0f ? 0.0f : 1.0f - p / visible;
    if (p < 0.0f) return std::min(1.0f, (p + scaled) / visible);
    return 1.0f;
}

WorldMapRules::GlideStep WorldMapRules::glideStep(const engine::Vec2& position, const engine::Vec2& velocity,
                                                  const engine::Size& scaled, const engine::Size& visible,
                                                  float dt) {
    engine::Vec2 v = velocity;
    engine::Vec2 correction{axisCorrection(position.x, scaled.width, visible.width, dt, v.x),
                            axisCorrection(position.y, scaled.height, visible.height, dt, v.y)};
    // Friction that depends on the frame time: at dt = 1/60 a velocity of -12 loses a twelfth and
    // becomes -11, which moves the map by +11.
    v = v - v * (dt * 5.0f);
    engine::Vec2 step = correction - v;
    return {step, v, step.length() <= 0.1f};
}

// The distances only decide the direction; each call changes the scale by one fixed step, and
// equal distances leave it alone unless it is out of range.
float WorldMapRules::pinchScale(float scale, float oldDistance, float newDistance) {
    if (oldDistance > newDistance)
        scale -= kPinchStep;
    else if (oldDistance < newDistance)
        scale += kPinchStep;
    return std::clamp(scale, kMinScale, kMaxScale);
}

WorldMapRules::IncomeRange WorldMapRules::increaseInfo(const UserData& user) {
    IncomeRange range;
    for (const CastleObj* castle : user.castles) {
        if (castle == nullptr || castle->nation != user.myNation) continue;
        int bonus = 0;
        // Every market adds its level and the hero bonus again, so two markets count that bonus
        // twice. The 250 below comes once per castle. A total of 3 gives 360, so 252 + 250 = 502
        // at least and 540 + 250 = 790 at most.
        for (int slot = 0; slot < CastleObj::kSlots; ++slot)
            if (castle->buildLayers[slot] == BuildingMarket)
                bonus += castle->buildLevels[slot] + user.addMarketLevelByHero(castle->castleNo);
        float x = static_cast<float>(bonus) * 120.0f;
        int extra = bonus > 0 ? 250 : 0;
        range.minimum += static_cast<int>(x * 0.7f) + extra;
        range.maximum += static_cast<int>(x * 1.5f) + extra;
    }
    return range;
}

namespace {
// The one test of whether a slot takes part in a batch upgrade. Pricing and applying both use it,
// so the slots paid for are the slots marked as long as the castle does not change in between.
bool batchCounts(const CastleObj& castle, int slot) {
    int layer = castle.buildLayers[slot];
    return layer != 0 && layer != BuildingPub && castle.buildLevels[slot] < WorldMapRules::kMaxLevel &&
           castle.buildDays[slot] == 0;
}

const CastleObj* castleOf(const UserData& user, int castleIndex) {
    if (!WorldMapRules::isCastleIndex(castleIndex) || static_cast<size_t>(castleIndex) >= user.castles.size())
        return nullptr;
    return user.castles[static_cast<size_t>(castleIndex)];
}
}  // namespace

WorldMapRules::BatchUpgrade WorldMapRules::batchUpgradePrice(const UserData& user, int castleIndex) {
    BatchUpgrade price;
    const CastleObj* castle = castleOf(user, castleIndex);
    if (castle == nullptr) return price;
    // Fetched once and added for each slot that counts: at 8 points, three slots cost 24.
    int ap = user.getEffectAPSalePointInCastle(castleIndex + 1, 10);
    for (int slot = 0; slot < CastleObj::kSlots; ++slot) {
        if (!batchCounts(*castle, slot)) continue;
        int kind = BuildLines::getbuildIndexByLayer(castle->buildLayers[slot]);
        // Priced at the current level, as the menu has always shown it.
        price.funds += BuildingPrices::getUpgradeWarFundsCost(kind, castle->buildLevels[slot]);
        price.ap += ap;
        ++price.slots;
    }
    return price;
}

bool WorldMapRules::applyBatchUpgrade(UserData& user, int castleIndex, const BatchUpgrade& price) {
    CastleObj* castle = const_cast<CastleObj*>(castleOf(user, castleIndex));
    // All refusals come before the first deduction, so a false result leaves the user's data
    // untouched.
    if (castle == nullptr || price.slots == 0 || price.funds > user.warFunds || price.ap > user.activePoint)
        return false;
    user.consumeActivePoint(price.ap);
    user.warFunds -= price.funds;
    for (int slot = 0; slot < CastleObj::kSlots; ++slot)
        if (batchCounts(*castle, slot)) castle->buildDays[slot] = -1;
    return true;
}

const char* WorldMapRules::buildIconName(int slotId) {
    switch (slotId) {
        case BuildingDefense: return "defense";
        case BuildingEther: return "ether";
        case BuildingMarket: return "market";
        case BuildingPub: return "pub";
        default: break;
    }
    // A unit building's icon is named like its class overlay.
    const BuildingPicture::ClassRow* row = BuildingPicture::classRow(BuildLines::getClassIDByLayer(slotId));
    // Null when the slot holds nothing with an icon, so callers must test the result.
    return row ? row->overlay : nullptr;
}

float WorldMapRules::clampKnob(float x) { return std::clamp(x, kKnobLeft, kKnobRight); }

int WorldMapRules::sliderEther(int sourceEther, float knobX) {
    float x = clampKnob(knobX);
    // The knob's share of its track, rounded down: halfway along with 101 ether gives 50. The left
    // end gives 0 and the right end the whole stock.
    return static_cast<int>(static_cast<float>(sourceEther) * ((x - kKnobLeft) / (kKnobRight - kKnobLeft)));
}

engine::Vec2 WorldMapRules::heroIconSlot(int i) {
    // Four icons to a row, filled left to right and then downwards: i = 5 is column 1 of row 1, at
    // (131, 169).
    return {75.0f + 56.0f * static_cast<float>(i % 4), 225.0f - 56.0f * static_cast<float>(i / 4)};
}

std::vector<size_t> WorldMapRules::readingOrder(const std::vector<engine::Vec2>& positions) {
    std::vector<size_t> order(positions.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        // Higher y comes first, then smaller x. Only exactly equal y values count as one row, and
        // equal positions keep their input order. (10, 5), (0, 9), (5, 9) gives 1, 2, 0.
        if (positions[a].y != positions[b].y) return positions[a].y > positions[b].y;
        return positions[a].x < positions[b].x;
    });
    return order;
}

std::string WorldMapRules::joinHeroNames(const std::vector<std::string>& names) {
    std::string joined;
    // Names after the third are left out without a sign, so four heroes still read "A, B, C".
    for (size_t i = 0; i < names.size() && i < 3; ++i) {
        if (i > 0) joined += ", ";
        joined += names[i];
    }
    return joined;
}

std::string WorldMapRules::transportToast(int language, int ether, const std::string& names, const std::string& from,
                                          const std::string& to, int days, const std::string& format10691,
                                          const std::string& format10692, const std::string& format10693) {
    using engine::FormatArg;
    using engine::TextUtils::formatChecked;
    // Every language other than Korean and Japanese takes the English order, amounts before
    // places. The argument order has to match the placeholders of the format for that language.
    bool english = language != LanguageKorean && language != LanguageJapanese;
    bool withHeroes = !names.empty();
    if (ether > 0 && !withHeroes)
        return english ? formatChecked(format10691, {ether, from, to, days})
                       : formatChecked(format10691, {from, to, ether, days});
    if (ether <= 0 && withHeroes)
        return english ? formatChecked(format10692, {names, from, to, days})
                       : formatChecked(format10692, {from, to, names, days});
    if (ether > 0)
        return english ? formatChecked(format10693, {ether, names, from, to, days})
                       : formatChecked(format10693, {from, to, ether, names, days});
    return {};
}

int WorldMapRules::nextDayTextId(int attacksOnPlayer, int activePoint) {
    // An attack outranks the points. Without one, 9 points give 10684 and 10 points give 10683.
    if (attacksOnPlayer >= 1) return 10682;
    if (activePoint < 10) return 10684;
    return 10683;
}

const char* WorldMapRules::couponResultText(int code) {
    static const char* const kTexts[] = {
        "쿠폰 입력 성공!\nOrbs +1000, War Funds + 100000\n지급완료! 감사합니다~!",
        "예약정보가 없습니다.",
        "이미 사용한 코드입니다.",
        "입력하신 정보에 맞는 이벤트가 없습니다.",
        "예상외의 에러",
        "파라메터 에러",
        "인증에 실패했습니다.",
    };
    // The code is the index into the table, so the order of the texts must follow the codes.
    if (code < 0 || code > 6) return "";
    return kTexts[code];
}

std::string WorldMapRules::capCouponText(const std::string& text) {
    if (text.size() <= kMaxCouponBytes) return text;
    size_t cut = kMaxCouponBytes;
    // Back up over continuation bytes so the cut falls before a lead byte.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut);
}

WorldMapRules::VideoReward WorldMapRules::videoReward(bool watchedToTheEnd) {
    // As the game has always paid it: the unfinished video pays more.
    return watchedToTheEnd ? VideoReward{10754, 30} : VideoReward{10753, 50};
}

// Headings 0 to 7 run clockwise from straight down, with y pointing up: 2 is left, 4 is up and 6
// is right. The first match wins, so moving a test changes the result for points that satisfy two
// of them.
int WorldMapRules::planeHeading(const engine::Vec2& position, const engine::Vec2& target) {
    float dx = position.x - target.x;
    float dy = position.y - target.y;
    if (std::fabs(dx) < 120.0f && dy > 0.0f) return 0;
    if (dx > 0.0f && dy > 0.0f) return 1;
    if (dx > 0.0f && std::fabs(dy) < 60.0f) return 2;
    if (dx > 0.0f && dy < 0.0f) return 3;
    if (std::fabs(dx) < 120.0f && dy < 0.0f) return 4;
    if (dx < 0.0f && dy < 0.0f) return 5;
    if (dx < 0.0f && std::fabs(dy) < 60.0f) return 6;
    if (dx < 0.0f && dy > 0.0f) return 7;
    return 0;
}

engine::Vec2 WorldMapRules::planeLegEnd(const engine::Vec2& position, const engine::Vec2& target) {
    float d = position.distance(target);
    if (d < kPlaneArrival) return position;
    // The cap at 1 stops a leg at the target instead of beyond it. With a leg of 100 and a
    // distance of 400, f is 0.25.
    float f = std::min(1.0f, kPlaneLeg / d);
    return position * (1.0f - f) + target * f;
}
