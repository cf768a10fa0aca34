/*
 * Builds sprites, batches and nine-slice nodes on top of shared, reference-counted frames and
 * textures. The file, name and texture routes of a sprite all end in setSpriteFrame, which makes
 * the frame the sprite's single link to its texture. A batch holds its texture itself and compares
 * it with that of each sprite offered to it. A nine-slice node holds a frame too, and recomputes
 * its cap insets whenever the frame changes.
 */
#include "engine/2d/Sprite.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace engine {

namespace {

// Runs the given initialiser on a new node and autoreleases the node only if that succeeds. A
// failed node is still unknown to the pool, so it can be deleted at once and the caller gets null.
// The initialiser has finished before this returns, which is why callers may capture their
// arguments by reference.
template <class T, class Fn>
T* createWith(Fn&& initialise) {
    auto* node = new (std::nothrow) T();
    if (!node) return nullptr;
    if (!initialise(node)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

}  // namespace

// --- sprite ------------------------------------------------------------------------

Sprite::Sprite() { _anchorPoint = Vec2(0.5f, 0.5f); }

Sprite::~Sprite() {
    if (_frame) _frame->release();  // and with it, maybe, the texture
}

Sprite* Sprite::create() { return createAndInit<Sprite>(); }

Sprite* Sprite::create(const std::string& file) {
    return createWith<Sprite>([&](Sprite* s) { return s->initWithFile(file); });
}

Sprite* Sprite::create(const std::string& file, const Rect& rect) {
    return createWith<Sprite>([&](Sprite* s) { return s->initWithFile(file, rect); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    return createWith<Sprite>([&](Sprite* s) { return s->initWithSpriteFrameName(name); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return createWith<Sprite>([&](Sprite* s) { return s->initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    return createWith<Sprite>([&](Sprite* s) { return s->initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture* texture, const Rect& rect, bool rotated) {
    return createWith<Sprite>([&](Sprite* s) { return s->initWithTexture(texture, rect, rotated); });
}

bool Sprite::init() { return Node::init(); }

bool Sprite::initWithFile(const std::string& file) {
    Texture* texture = TextureCache::getInstance()->addImage(file);
    return initWithTexture(texture);
}

bool Sprite::initWithFile(const std::string& file, const Rect& rect) {
    return initWithTexture(TextureCache::getInstance()->addImage(file), rect, false);
}

// An unknown name still succeeds: the cache answers with a placeholder frame, never null, so the
// sprite takes the placeholder's size.
bool Sprite::initWithSpriteFrameName(const std::string& name) {
    return initWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        logError("Sprite::initWithSpriteFrame: null frame");
        return false;
    }
    if (!Node::init()) return false;
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithTexture(Texture* texture) {
    if (!texture) {
        logError("Sprite::initWithTexture: null texture");
        return false;
    }
    // The rectangle covers the whole texture: a 64x32 texture gives origin (0, 0) and size 64x32.
    return initWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()), false);
}

bool Sprite::initWithTexture(Texture* texture, const Rect& rect, bool rotated) {
    if (!texture) {
        logError("Sprite::initWithTexture: null texture");
        return false;
    }
    if (!Node::init()) return false;
    // The texture is wrapped in a private frame that is not put in the frame cache and has no
    // name. It counts as untrimmed, with zero offset and the rectangle's own size as original
    // size. The frame arrives autoreleased, and setSpriteFrame takes the reference that keeps it
    // alive.
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, rect, rotated, Vec2::ZERO, rect.size);
    setSpriteFrame(frame);
    return true;
}

// Out of line so that the inlined setter carries no more than a call for its rare null case.
void Sprite::refuseNullFrame() { logError("Sprite::setSpriteFrame: null frame; ignored"); }

void Sprite::setSpriteFrame(const std::string& frameName) {
    setSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName));
}

std::string Sprite::getSpriteFrameName() const { return _frame ? _frame->getName() : std::string(); }

// Passes the size unclamped on purpose: the overload compares it with the rectangle's size to
// recognise an untrimmed picture.
void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    Rect clamped = rect;
    if (rect.size.width < 0 || rect.size.height < 0) {
        logError("Sprite::setTextureRect: negative size %gx%g clamped to 0", rect.size.width, rect.size.height);
        clamped.size = Size(std::max(0.0f, rect.size.width), std::max(0.0f, rect.size.height));
    }
    // When both sizes were given equal, the content follows the clamped one: -5x20 for both gives
    // a content size of 0x20. A different untrimmed size is used as it stands.
    Size content = untrimmedSize == rect.size ? clamped.size : untrimmedSize;
    _rect = clamped;
    _rectRotated = rotated;
    // This also clears _sizeIsFrames, so the next frame shown sets its own size again even if it
    // equals the last frame's. The shown frame itself is not replaced here.
    setContentSize(content);
}

// --- batch -------------------------------------------------------------------------

SpriteBatchNode* SpriteBatchNode::create(const std::string& file, size_t capacity) {
    return createWithTexture(TextureCache::getInstance()->addImage(file), capacity);
}

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture* texture, size_t capacity) {
    return createWith<SpriteBatchNode>([&](SpriteBatchNode* b) { return b->initWithTexture(texture, capacity); });
}

bool SpriteBatchNode::initWithTexture(Texture* texture, size_t capacity) {
    if (!texture) {
        logError("SpriteBatchNode: null texture");
        return false;
    }
    if (!Node::init()) return false;
    // The batch's own reference, given back in the destructor, keeps the texture alive even while
    // the batch has no children.
    texture->retain();
    _texture = texture;
    _capacity = capacity;
    return true;
}

SpriteBatchNode::~SpriteBatchNode() {
    if (_texture) _texture->release();
}

void SpriteBatchNode::addChild(Node* child, int z) {
    // A null child skips both checks and goes straight to Node::addChild.
    if (child) {
        auto* sprite = dynamic_cast<Sprite*>(child);
        if (!sprite) {
            logError("SpriteBatchNode::addChild: only sprites can join a batch (%s given); ignored",
                     child->typeName());
            return;
        }
        // Textures are compared by identity, not by path. An empty sprite has no texture and is
        // therefore refused as well.
        if (sprite->getTexture() != _texture) {
            logError("SpriteBatchNode::addChild: the sprite's texture %s is not the batch's %s; ignored",
                     sprite->getTexture() ? sprite->getTexture()->getPath().c_str() : "(none)",
                     _texture->getPath().c_str());
            return;
        }
    }
    Node::addChild(child, z);
}

// --- nine-slice ----------------------------------------------------------------------

Scale9Sprite::Scale9Sprite() { _anchorPoint = Vec2(0.5f, 0.5f); }

Scale9Sprite::~Scale9Sprite() {
    if (_frame) _frame->release();
}

Scale9Sprite* Scale9Sprite::create() { return createAndInit<Scale9Sprite>(); }

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name) {
    return createWithSpriteFrameName(name, Rect::ZERO);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    return createWith<Scale9Sprite>([&](Scale9Sprite* s) { return s->initWithSpriteFrame(frame, capInsets); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return createWith<Scale9Sprite>([&](Scale9Sprite* s) { return s->initWithSpriteFrame(frame, Rect::ZERO); });
}

bool Scale9Sprite::init() { return Node::init(); }

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame) {
        logError("Scale9Sprite: null frame");
        return false;
    }
    if (!Node::init()) return false;
    setSpriteFrame(frame);
    // Has to follow setSpriteFrame, which resets the insets to thirds and would wipe out the
    // caller's rectangle.
    setCapInsets(capInsets);
    return true;
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        logError("Scale9Sprite::setSpriteFrame: null frame; ignored");
        return;
    }
    // Retain comes before release because the new frame may be the one already held, and releasing
    // first could destroy it.
    frame->retain();
    if (_frame) _frame->release();
    _frame = frame;
    // A new frame discards the preferred size and insets set earlier, so callers set those after
    // the frame. The reset to thirds reads the size through _frame, which must already be the new
    // one.
    setContentSize(frame->getOriginalSize());
    setCapInsets(Rect::ZERO);
}

std::string Scale9Sprite::getSpriteFrameName() const { return _frame ? _frame->getName() : std::string(); }

void Scale9Sprite::setCapInsets(const Rect& insets) {
    // A non-zero origin or one positive side is enough for the rectangle to be stored as given,
    // without fitting it to the frame.
    if (insets.size.width > 0 || insets.size.height > 0 || insets.origin != Vec2::ZERO) {
        _capInsets = insets;
        return;
    }
    Size original = getOriginalSize();
    // A 30x60 frame gives origin (10, 20) and size 10x20, so the left and right borders are 10 and
    // the top and bottom ones 20. Without a frame the original size is zero and so are the insets.
    _capInsets = Rect(original.width / 3.0f, original.height / 3.0f, original.width / 3.0f, original.height / 3.0f);
}

}  // namespace engine
