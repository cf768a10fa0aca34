#pragma once

#include <climits>
#include <cstdint>

// Campaign counters (War Funds, ether) and unit stats stick at the 32-bit ends instead of
// wrapping: a wrapped total would turn a rich castle into a debtor.
namespace SaturatingMath {

inline int clampToInt(int64_t value) {
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

inline int add(int a, int64_t b) { return clampToInt(static_cast<int64_t>(a) + b); }

// A float formula's result truncated toward zero, as a cast would, but held at
// the 32-bit ends (a cast of an out-of-range float is undefined).
inline int truncToInt(double value) {
    if (value != value) return 0;
    if (value >= 2147483647.0) return INT_MAX;
    if (value <= -2147483648.0) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace SaturatingMath
