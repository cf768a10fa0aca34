/*
 * Compares before it stores, so an unchanged step formats no text; with a null label the value
 * still moves.
 */
#include "shell/CounterLabel.h"

#include "engine/2d/Label.h"
#include "engine/base/TextUtils.h"

namespace CounterLabel {

bool roll(int& shown, int next, engine::Label* label) {
    if (next == shown) return false;
    shown = next;
    if (label) label->setString(engine::TextUtils::format("%d", shown));
    return true;
}

}  // namespace CounterLabel
