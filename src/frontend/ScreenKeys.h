#pragma once

#include <functional>

#include "engine/2d/Node.h"

// The front-end screens' keyboard listener (fixed priority 1, owned by the
// screen) and the key log lines every screen writes.
namespace ScreenKeys {

void listen(engine::Node* owner, std::function<void(int code)> onReleased);

// Logs the back or home key; true for the back key.
bool logKey(int code);

}  // namespace ScreenKeys
