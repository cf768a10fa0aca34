#pragma once

// What the native bridge calls on the world map while it is live (the data
// manager holds it then).
class LiveWorldMap {
public:
    // The partner coupon's result code (0 accepted; 1..6 refusals).
    virtual void couponEventResult(int code) = 0;
    // The rewarded video ended; true when it was watched to the end.
    virtual void unityRewardSucess(bool ok) = 0;

protected:
    ~LiveWorldMap() = default;
};
