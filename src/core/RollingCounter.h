#pragma once

// The shown War Funds, Orbs and ether move toward the campaign's values once
// per frame: big steps while far, exact at the end.
class RollingCounter {
public:
    // War Funds and Orbs: 100000, 10000, 1000, 100 or 14 by the gap; a gap of
    // 14 or less closes at once.
    static int stepMoney(int shown, int target);
    // Castle ether: 1000, 100 or 14 by the gap, then 1 at a time.
    static int stepEther(int shown, int target);
    // Action points: 1 at a time.
    static int stepPoints(int shown, int target);
};
