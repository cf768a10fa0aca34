#pragma once

#include "battle/BattleBoard.h"
#include "engine/actions/ActionInstant.h"
#include "engine/base/Ref.h"

// The end of an effect's run on the board: takes the effect off, or stops its
// particles. An action of its own, not a function object in a call-function
// action: every hit ends three effects, and a function object is one more
// indirect call to make, to run and to drop each time.
class BoardCall final : public engine::ActionInstant {
public:
    enum class Call { RemoveSpr, StopParticle };

    static BoardCall* removeSpr(BattleBoard* board) { return engine::createAndInit<BoardCall>(Call::RemoveSpr, board); }
    static BoardCall* stopParticle(BattleBoard* board) {
        return engine::createAndInit<BoardCall>(Call::StopParticle, board);
    }

    bool init(Call call, BattleBoard* board) {
        _call = call;
        _board = board;
        return true;
    }

    void update(float) override {
        engine::Node* node = _target;
        if (!node) return;
        // The call may stop and release this very action, and take the node away.
        engine::RefPtr<BoardCall> holdAction(this);
        engine::RefPtr<engine::Node> hold(node);
        if (_call == Call::RemoveSpr)
            _board->removeSpr(node);
        else
            _board->stopParticle(node);
    }

private:
    Call _call = Call::RemoveSpr;
    BattleBoard* _board = nullptr;
};
