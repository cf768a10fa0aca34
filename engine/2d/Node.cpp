#include "engine/2d/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/2d/Director.h"
#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/event/EventDispatcher.h"

namespace engine {
namespace {
unsigned long gArrival = 0;
constexpr float kPi = 3.14159265358979323846f;
}  // namespace

const AffineTransform AffineTransform::IDENTITY{};

AffineTransform AffineTransform::concat(const AffineTransform& p) const {
    return {a * p.a + b * p.c,           a * p.b + b * p.d,           c * p.a + d * p.c,
            c * p.b + d * p.d,           tx * p.a + ty * p.c + p.tx, tx * p.b + ty * p.d + p.ty};
}

AffineTransform AffineTransform::inverse() const {
    float det = a * d - b * c;
    if (det == 0.0f) return IDENTITY;
    float inv = 1.0f / det;
    return {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
}

Node::Node() = default;

Node* Node::create() { return createAndInit<Node>(); }

bool Node::init() { return true; }

Node::~Node() {
    Director* director = Director::peekInstance();
    if (director) {
        director->getActionManager()->removeAllActionsFromTarget(this);
        director->getScheduler()->unscheduleAllForTarget(this);
        director->getEventDispatcher()->removeEventListenersForTarget(this, false);
    }
    sortChildren();
    std::vector<Node*> children;
    children.swap(_children);
    for (Node* child : children) {
        child->_awaitingSort = false;
        child->_parent = nullptr;
        child->release();
    }
}

void Node::setContentSize(const Size& s) {
    if (s.width < 0 || s.height < 0) {
        logError("Node::setContentSize: negative size clamped to 0");
        _contentSize = Size(std::max(0.0f, s.width), std::max(0.0f, s.height));
        return;
    }
    _contentSize = s;
}

uint8_t Node::getDisplayedOpacity() const {
    if (_parent && _parent->_cascadeOpacity)
        return static_cast<uint8_t>(_opacity * _parent->getDisplayedOpacity() / 255);
    return _opacity;
}

Color3B Node::getDisplayedColor() const {
    if (_parent && _parent->_cascadeColor) {
        Color3B p = _parent->getDisplayedColor();
        return Color3B(static_cast<uint8_t>(_color.r * p.r / 255), static_cast<uint8_t>(_color.g * p.g / 255),
                       static_cast<uint8_t>(_color.b * p.b / 255));
    }
    return _color;
}

void Node::setLocalZOrder(int z) {
    _localZOrder = z;
    _orderOfArrival = ++gArrival;
    if (_parent) _parent->markForSort(this);
}

void Node::markForSort(Node* child) {
    if (child->_awaitingSort) return;
    child->_awaitingSort = true;
    ++_unsortedCount;
}

namespace {
bool childBefore(const Node* x, const Node* y) {
    if (x->getLocalZOrder() != y->getLocalZOrder()) return x->getLocalZOrder() < y->getLocalZOrder();
    return x->getOrderOfArrival() < y->getOrderOfArrival();
}
}  // namespace

// The children that kept their place are still in order, so k moved ones cost
// one pass plus a sort of the k: setting the depth of every walking unit in a
// frame no longer sorts thousands of siblings per unit.
void Node::sortChildren() const {
    if (_unsortedCount == 0) return;
    // Scratch lists kept between calls: the main loop is one thread.
    static std::vector<Node*> moved;
    static std::vector<Node*> merged;
    moved.clear();
    size_t kept = 0;
    for (Node* c : _children) {
        if (c->_awaitingSort) {
            c->_awaitingSort = false;
            moved.push_back(c);
        } else {
            _children[kept++] = c;
        }
    }
    _children.resize(kept);
    _unsortedCount = 0;
    std::sort(moved.begin(), moved.end(), childBefore);
    merged.clear();
    merged.reserve(kept + moved.size());
    std::merge(_children.begin(), _children.end(), moved.begin(), moved.end(), std::back_inserter(merged),
               childBefore);
    _children.swap(merged);
}

void Node::addChild(Node* child) { addChild(child, child ? child->_localZOrder : 0); }

void Node::addChild(Node* child, int z, int tag) {
    if (child) child->_tag = tag;
    addChild(child, z);
}

void Node::addChild(Node* child, int z, const std::string& name) {
    if (child) child->_name = name;
    addChild(child, z);
}

void Node::addChild(Node* child, int z) { insertChild(child, z); }

void Node::insertChild(Node* child, int z) {
    if (!child) {
        logError("Node::addChild: null child; ignored");
        return;
    }
    if (child->_parent) {
        logError("Node::addChild: the child already has a parent; ignored");
        return;
    }
    if (child == this) {
        logError("Node::addChild: a node cannot be its own child; ignored");
        return;
    }
    child->retain();
    child->_parent = this;
    child->_localZOrder = z;
    child->_orderOfArrival = ++gArrival;
    _children.push_back(child);
    markForSort(child);
    if (_running) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::detachChild(Node* child, bool doCleanup) {
    auto it = std::find(_children.begin(), _children.end(), child);
    if (it == _children.end()) return;
    if (child->_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (doCleanup) child->cleanup();
    // Look again: the hooks may have changed the list.
    it = std::find(_children.begin(), _children.end(), child);
    if (it != _children.end()) _children.erase(it);
    if (child->_awaitingSort) {
        child->_awaitingSort = false;
        --_unsortedCount;
    }
    child->_parent = nullptr;
    child->release();
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->_parent != this) return;
    child->retain();
    detachChild(child, cleanup);
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (_parent) _parent->removeChild(this, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    sortChildren();
    std::vector<Node*> children = _children;
    for (Node* c : children) c->retain();
    for (Node* c : children) {
        if (c->_parent == this) detachChild(c, cleanup);
        c->release();
    }
}

void Node::reorderChild(Node* child, int z) {
    if (child && child->_parent == this) child->setLocalZOrder(z);
}

Node* Node::getChildByTag(int tag) const {
    sortChildren();
    for (Node* c : _children)
        if (c->_tag == tag) return c;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    sortChildren();
    for (Node* c : _children)
        if (c->_name == name) return c;
    return nullptr;
}

AffineTransform Node::getNodeToParentTransform() const {
    const Vec2 a = getAnchorPointInPoints();
    const float rad = _rotation * kPi / 180.0f;
    const float cs = std::cos(rad);
    const float sn = std::sin(rad);
    // p -> S(p - a) -> R(...) -> + P (+ a when the anchor is ignored)
    AffineTransform t;
    t.a = cs * _scaleX;
    t.b = -sn * _scaleX;
    t.c = sn * _scaleY;
    t.d = cs * _scaleY;
    Vec2 base = _ignoreAnchor ? _position + a : _position;
    t.tx = base.x - (t.a * a.x + t.c * a.y);
    t.ty = base.y - (t.b * a.x + t.d * a.y);
    return t;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    for (const Node* p = _parent; p; p = p->_parent) t = t.concat(p->getNodeToParentTransform());
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }

Rect Node::getBoundingBox() const {
    AffineTransform t = getNodeToParentTransform();
    Vec2 corners[4] = {t.apply({0, 0}), t.apply({_contentSize.width, 0}), t.apply({0, _contentSize.height}),
                       t.apply({_contentSize.width, _contentSize.height})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }

Vec2 Node::getWorldCenter() const {
    return convertToWorldSpace(Vec2(_contentSize.width * 0.5f, _contentSize.height * 0.5f));
}

bool Node::isVisibleInHierarchy() const {
    for (const Node* n = this; n; n = n->_parent)
        if (!n->_visible) return false;
    return true;
}

void Node::setRunningRecursive(bool running) { _running = running; }

void Node::onEnter() {
    _running = true;
    sortChildren();
    std::vector<Node*> children = _children;
    for (Node* c : children) c->onEnter();
}

void Node::onEnterTransitionDidFinish() {
    sortChildren();
    std::vector<Node*> children = _children;
    for (Node* c : children) c->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    sortChildren();
    std::vector<Node*> children = _children;
    for (Node* c : children) c->onExitTransitionDidStart();
}

void Node::onExit() {
    _running = false;
    sortChildren();
    std::vector<Node*> children = _children;
    for (Node* c : children) c->onExit();
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    sortChildren();
    std::vector<Node*> children = _children;
    for (Node* c : children) c->cleanup();
}

void Node::visit(const std::function<void(Node*)>& fn) {
    sortChildren();
    size_t i = 0;
    for (; i < _children.size() && _children[i]->_localZOrder < 0; ++i) _children[i]->visit(fn);
    fn(this);
    for (; i < _children.size(); ++i) _children[i]->visit(fn);
}

Action* Node::runAction(Action* action) {
    Director::getInstance()->getActionManager()->addAction(action, this);
    return action;
}

void Node::stopAllActions() { Director::getInstance()->getActionManager()->removeAllActionsFromTarget(this); }

void Node::stopAction(Action* action) { Director::getInstance()->getActionManager()->removeAction(action); }

void Node::stopActionByTag(int tag) { Director::getInstance()->getActionManager()->removeActionByTag(tag, this); }

Action* Node::getActionByTag(int tag) const {
    return Director::getInstance()->getActionManager()->getActionByTag(tag, this);
}

size_t Node::getNumberOfRunningActions() const {
    return Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(this);
}

void Node::update(float) {}

void Node::scheduleUpdate() { Director::getInstance()->getScheduler()->scheduleUpdate(this, 0); }

void Node::unscheduleUpdate() { Director::getInstance()->getScheduler()->unscheduleUpdate(this); }

void Node::schedule(std::function<void(float)> callback, const std::string& key, float interval, unsigned repeat,
                    float delay) {
    Director::getInstance()->getScheduler()->schedule(std::move(callback), this, key, interval, repeat, delay);
}

void Node::scheduleOnce(std::function<void(float)> callback, const std::string& key, float delay) {
    Director::getInstance()->getScheduler()->scheduleOnce(std::move(callback), this, key, delay);
}

void Node::unschedule(const std::string& key) { Director::getInstance()->getScheduler()->unschedule(key, this); }

bool Node::isScheduled(const std::string& key) const {
    return Director::getInstance()->getScheduler()->isScheduled(key, this);
}

void Node::unscheduleAllCallbacks() { Director::getInstance()->getScheduler()->unscheduleAllForTarget(this); }

}  // namespace engine
