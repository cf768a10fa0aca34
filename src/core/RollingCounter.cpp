/*
 * Computes the next shown value from the current one and holds no state, so the caller feeds each
 * result back in until it equals the target.
 */
#include "core/RollingCounter.h"

#include <cstdlib>

namespace {
int toward(int shown, int target, int step) { return target > shown ? shown + step : shown - step; }
}  // namespace

int RollingCounter::stepMoney(int shown, int target) {
    // Widened before subtracting, because two distant ints can overflow.
    long long gap = std::llabs(static_cast<long long>(target) - shown);
    if (gap > 100000) return toward(shown, target, 100000);
    if (gap > 10000) return toward(shown, target, 10000);
    if (gap >= 1001) return toward(shown, target, 1000);
    if (gap >= 101) return toward(shown, target, 100);
    // A gap of 1016 shrinks to 16, then 2, then closes.
    if (gap >= 15) return toward(shown, target, 14);
    return target;
}

int RollingCounter::stepEther(int shown, int target) {
    long long gap = std::llabs(static_cast<long long>(target) - shown);
    // Needed because toward would step down from an equal value.
    if (gap == 0) return target;
    if (gap >= 1001) return toward(shown, target, 1000);
    if (gap >= 101) return toward(shown, target, 100);
    if (gap >= 15) return toward(shown, target, 14);
    return toward(shown, target, 1);
}

int RollingCounter::stepPoints(int shown, int target) {
    if (shown == target) return target;
    return toward(shown, target, 1);
}
