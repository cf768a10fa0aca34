#pragma once

#include "engine/2d/Scene.h"

// The campaign map. While it exists the data manager holds it, so the host's
// coupon and rewarded-video answers find it.
class WorldMapScene : public engine::Layer {
public:
    // The partner coupon's result code 0..6 (0: accepted).
    virtual void couponEventResult(int code) = 0;
    // The rewarded video ended; true when it was watched to the end.
    virtual void unityRewardSucess(bool ok) = 0;
};
