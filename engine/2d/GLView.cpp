/*
 * Fits a fixed design area into a frame of any size using one scale for both axes. updateScale
 * refreshes that scale when either size changes, and the viewport and pixel conversion follow from
 * it. Until a design size is set, frame pixels serve as points.
 */
#include "engine/2d/GLView.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace engine {
namespace {
Size gDefaultFrame(960, 640);
}

GLView* GLView::create(const std::string& title) {
    auto* view = new (std::nothrow) GLView();
    if (!view) return nullptr;
    view->_title = title;
    // Copied at creation; a later change of the default leaves this view alone.
    view->_frameSize = gDefaultFrame;
    view->autorelease();
    return view;
}

void GLView::setDefaultFrameSize(const Size& pixels) { gDefaultFrame = pixels; }
Size GLView::getDefaultFrameSize() { return gDefaultFrame; }

void GLView::setFrameSize(float width, float height) {
    _frameSize = Size(std::max(0.0f, width), std::max(0.0f, height));
    updateScale();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy) {
    if (width <= 0 || height <= 0) {
        logError("GLView::setDesignResolutionSize: size must be positive; ignored");
        return;
    }
    _designSize = Size(width, height);
    _designSet = true;
    updateScale();
}

void GLView::updateScale() {
    if (!_designSet) return;
    // The smaller ratio wins so that everything fits: a 960x640 design in a 1920x1080 frame gets
    // min(2, 1.6875), a 1620x1080 viewport starting at x = 150.
    _scale = std::min(_frameSize.width / _designSize.width, _frameSize.height / _designSize.height);
}

Rect GLView::getViewport() const {
    if (!_designSet) return Rect(0, 0, _frameSize.width, _frameSize.height);
    float w = _designSize.width * _scale;
    float h = _designSize.height * _scale;
    return Rect((_frameSize.width - w) / 2, (_frameSize.height - h) / 2, w, h);
}

Size GLView::getVisibleSize() const { return _designSet ? _designSize : _frameSize; }

Vec2 GLView::convertFramePixelToPoint(float px, float py) const {
    // An empty frame has scale 0, which must not be divided by.
    if (!_designSet || _scale <= 0) return Vec2(px, _frameSize.height - py);
    Rect vp = getViewport();
    float x = (px - vp.origin.x) / _scale;
    float yFromTop = (py - vp.origin.y) / _scale;
    // Not clamped: a pixel in the side bars gives a point outside the design area.
    return Vec2(x, _designSize.height - yFromTop);
}

}  // namespace engine
