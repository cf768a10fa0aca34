/*
 * Maps each touch phase to a fixed lower-case word.
 */
#include "engine/event/EventListener.h"

#include "engine/event/Touch.h"

namespace engine {

const char* touchPhaseName(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began: return "began";
        case TouchPhase::Moved: return "moved";
        case TouchPhase::Ended: return "ended";
        case TouchPhase::Cancelled: return "cancelled";
    }
    // Reached only by a value outside the four enumerators, such as one made by a cast.
    return "?";
}

}  // namespace engine
