#pragma once

#include <climits>
#include <cstdint>

// Campaign counters (War Funds, ether) stick at the 32-bit ends instead of
// wrapping: a wrapped total would turn a rich castle into a debtor.
namespace SaturatingMath {

inline int clampToInt(int64_t value) {
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

inline int add(int a, int64_t b) { return clampToInt(static_cast<int64_t>(a) + b); }

}  // namespace SaturatingMath
