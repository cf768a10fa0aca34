#pragma once

namespace engine {
class Label;
}

// A rolling counter on screen: the shown value takes its next step and the
// label ("%d") is rewritten only when it moved.
namespace CounterLabel {

// True when the value moved.
bool roll(int& shown, int next, engine::Label* label);

}  // namespace CounterLabel
