#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

enum class ResolutionPolicy { SHOW_ALL };

// The window: frame size in pixels and the design resolution (show-all only).
class GLView : public Ref {
public:
    static GLView* create(const std::string& title);
    // The frame size new views get: the desktop window's size, or a test's choice.
    static void setDefaultFrameSize(const Size& pixels);
    static Size getDefaultFrameSize();

    const std::string& getTitle() const { return _title; }
    void setFrameSize(float width, float height);
    const Size& getFrameSize() const { return _frameSize; }

    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    const Size& getDesignResolutionSize() const { return _designSize; }
    bool hasDesignResolution() const { return _designSet; }
    float getScale() const { return _scale; }
    // Viewport in frame pixels (centred, letterboxed).
    Rect getViewport() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const { return Vec2::ZERO; }
    // Frame pixels (origin top-left, y down) to design points (origin lower-left).
    Vec2 convertFramePixelToPoint(float px, float py) const;

private:
    GLView() = default;
    void updateScale();

    std::string _title;
    Size _frameSize;
    Size _designSize;
    bool _designSet = false;
    float _scale = 1.0f;
};

}  // namespace engine
