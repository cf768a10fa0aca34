#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

enum class TouchPhase { Began, Moved, Ended, Cancelled };

const char* touchPhaseName(TouchPhase phase);

// One finger, in design points (origin lower-left, y up). The dispatcher keeps
// one per id from began to ended/cancelled and updates it from each event.
class Touch : public Ref {
public:
    int getId() const { return _id; }
    const Vec2& getLocation() const { return _location; }
    // Equal to the location on began.
    const Vec2& getPreviousLocation() const { return _previous; }
    const Vec2& getStartLocation() const { return _start; }
    Vec2 getDelta() const { return _location - _previous; }

private:
    friend class EventDispatcher;
    Touch(int id, const Vec2& location) : _id(id), _location(location), _previous(location), _start(location) {}
    void moveTo(const Vec2& location) {
        _previous = _location;
        _location = location;
    }

    int _id;
    Vec2 _location;
    Vec2 _previous;
    Vec2 _start;
};

}  // namespace engine
