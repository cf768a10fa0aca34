#pragma once

#include <string>

#include "engine/2d/Node.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/Texture.h"

namespace engine {

// A picture node. Its content size is its frame's original size, or the texture
// rectangle's size once one is set.
class Sprite : public Node {
public:
    static Sprite* create();
    // The whole picture; a missing picture gives a placeholder texture. Never
    // looks in the frame cache.
    static Sprite* create(const std::string& file);
    static Sprite* create(const std::string& file, const Rect& rect);
    static Sprite* createWithSpriteFrameName(const std::string& name);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithTexture(Texture* texture);
    static Sprite* createWithTexture(Texture* texture, const Rect& rect, bool rotated = false);

    bool init() override;
    virtual bool initWithFile(const std::string& file);
    virtual bool initWithFile(const std::string& file, const Rect& rect);
    virtual bool initWithSpriteFrameName(const std::string& name);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    virtual bool initWithTexture(Texture* texture);
    virtual bool initWithTexture(Texture* texture, const Rect& rect, bool rotated);
    ~Sprite() override;

    // Shows a frame: texture, rectangle and content size follow it. Frame
    // animation calls this.
    // Inline and not virtual: frame animation shows a million frames a battle.
    void setSpriteFrame(SpriteFrame* frame) {
        if (!frame) [[unlikely]] {
            refuseNullFrame();
            return;
        }
        // The content size is left alone when it is the size of the frame
        // shown and the new one's is the same: most frames of a run are, and
        // the size lies on a line nothing else of a walking body touches. The
        // shown frame's size is kept here, so the old frame is not read for it.
        const Size& size = frame->getOriginalSize();
        const bool sameSize = _sizeIsFrames && _frameSize == size;
        setFrameRef(frame);
        _rect = frame->getRect();
        _rectRotated = frame->isRotated();
        if (!sameSize) {
            applyContentSize(size);
            _frameSize = size;
            _sizeIsFrames = true;
        }
    }
    void setSpriteFrame(const std::string& frameName);
    // The frame shown last; null for an empty sprite.
    SpriteFrame* getSpriteFrame() const { return _frame; }
    // Its cache name, empty for frames cut by hand.
    std::string getSpriteFrameName() const;
    bool isFrameDisplayed(SpriteFrame* frame) const { return frame && frame == _frame; }

    // The shown frame's: a frame's texture never changes, and the frame holds
    // it for as long as the sprite holds the frame, so frame animation touches
    // no texture at all.
    Texture* getTexture() const { return _frame ? _frame->getTexture() : nullptr; }

    // Final, so that showing a frame sets the size without a virtual call.
    void setContentSize(const Size& s) final {
        _sizeIsFrames = false;
        applyContentSize(s);
    }

    // The part of the texture shown. The content size becomes the rectangle's
    // size and the anchor stays normalised; a negative side is clamped to 0.
    virtual void setTextureRect(const Rect& rect);
    void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return _rect; }
    bool isTextureRectRotated() const { return _rectRotated; }

    // Mirror the picture only; the transform and bounding box stay as they are.
    void setFlippedX(bool flipped) { _flippedX = flipped; }
    void setFlippedY(bool flipped) { _flippedY = flipped; }
    bool isFlippedX() const { return _flippedX; }
    bool isFlippedY() const { return _flippedY; }

    void setBlendFunc(const BlendFunc& blend) { _blend = blend; }
    const BlendFunc& getBlendFunc() const { return _blend; }

    const char* typeName() const override { return "Sprite"; }
    Sprite* asSprite() override { return this; }

    Sprite();

protected:
    void setFrameRef(SpriteFrame* frame) {
        if (frame == _frame) return;
        if (frame) frame->retain();
        if (_frame) _frame->release();
        _frame = frame;
    }
    static void refuseNullFrame();

    SpriteFrame* _frame = nullptr;
    Rect _rect;
    // The original size of the frame shown, while _sizeIsFrames holds (a
    // frame's size never changes once it is made).
    Size _frameSize;
    bool _rectRotated = false;
    bool _flippedX = false;
    bool _flippedY = false;
    // The content size is the original size of the frame shown (no size was
    // set since that frame was).
    bool _sizeIsFrames = false;
    BlendFunc _blend;
};

// Groups sprites of one texture. Only sprites of that texture may be children.
class SpriteBatchNode : public Node {
public:
    static constexpr size_t kDefaultCapacity = 29;

    // The capacity is only a hint; the batch grows as needed.
    static SpriteBatchNode* create(const std::string& file, size_t capacity = kDefaultCapacity);
    static SpriteBatchNode* createWithTexture(Texture* texture, size_t capacity = kDefaultCapacity);
    bool initWithTexture(Texture* texture, size_t capacity);
    ~SpriteBatchNode() override;

    Texture* getTexture() const { return _texture; }
    size_t getCapacity() const { return _capacity; }
    void setBlendFunc(const BlendFunc& blend) { _blend = blend; }
    const BlendFunc& getBlendFunc() const { return _blend; }

    using Node::addChild;
    // A child that is not a sprite of this batch's texture is an error and is
    // not added.
    void addChild(Node* child, int z) override;

    const char* typeName() const override { return "SpriteBatchNode"; }

    SpriteBatchNode() = default;

private:
    Texture* _texture = nullptr;
    size_t _capacity = kDefaultCapacity;
    BlendFunc _blend;
};

// A frame stretched to a preferred size with fixed borders (the cap insets).
class Scale9Sprite : public Node {
public:
    static Scale9Sprite* create();
    // Insets default to thirds of the frame.
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name);
    // capInsets is the stretched centre, in the frame's points.
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame);
    bool init() override;
    bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);
    ~Scale9Sprite() override;

    SpriteFrame* getSpriteFrame() const { return _frame; }
    std::string getSpriteFrameName() const;
    void setSpriteFrame(SpriteFrame* frame);
    Size getOriginalSize() const { return _frame ? _frame->getOriginalSize() : Size::ZERO; }

    // The content size.
    void setPreferredSize(const Size& size) { setContentSize(size); }
    Size getPreferredSize() const { return getContentSize(); }

    // A zero rectangle means thirds of the frame.
    void setCapInsets(const Rect& insets);
    const Rect& getCapInsets() const { return _capInsets; }
    float getInsetLeft() const { return _capInsets.getMinX(); }
    float getInsetBottom() const { return _capInsets.getMinY(); }
    float getInsetRight() const { return getOriginalSize().width - _capInsets.getMaxX(); }
    float getInsetTop() const { return getOriginalSize().height - _capInsets.getMaxY(); }

    void setBlendFunc(const BlendFunc& blend) { _blend = blend; }
    const BlendFunc& getBlendFunc() const { return _blend; }

    const char* typeName() const override { return "Scale9Sprite"; }

    Scale9Sprite();

private:
    SpriteFrame* _frame = nullptr;
    Rect _capInsets;
    BlendFunc _blend;
};

}  // namespace engine
