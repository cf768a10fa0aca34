#include "engine/2d/Node.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <utility>

#include "engine/2d/Director.h"
#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/event/EventDispatcher.h"

namespace engine {
namespace {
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
        if (_timersKnown) director->getScheduler()->unscheduleAllForTarget(this);
        if (_listenersKnown) director->getEventDispatcher()->removeEventListenersForTarget(this, false);
    }
    if (_children.empty()) return;  // a leaf: nothing to let go of
    sortChildren();
    std::vector<Node*> children;
    children.swap(_children);
    ++_childEdits;
    _childZ.clear();
    _tailArrival.clear();
    _sortedCount = 0;
    for (Node* child : children) {
        child->_awaitingSort = false;
        child->_parent = nullptr;
        child->release();
    }
}

// Also NaN sides come here, and are kept as they are.
void Node::clampContentSize(const Size& s) {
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

void Node::listForSort(Node* child, bool arrived) {
    child->_awaitingSort = true;
    child->_pendingIndex = static_cast<uint32_t>(_pendingSort.size());
    _pendingSort.push_back({child, {child->_localZOrder, child->_orderOfArrival}, arrived});
}

namespace {
struct MovedChild {
    int z;
    unsigned long arrival;
    Node* node;
};

bool movedBefore(const MovedChild& x, const MovedChild& y) {
    return x.z != y.z ? x.z < y.z : x.arrival < y.arrival;
}

// By z, then arrival. A depth refresh sets its walkers once a frame, in the
// same order each frame, so the list nearly always comes in order of arrival
// already; a stable radix sort by z then finishes it without the mispredicted
// branches of a comparison sort.
void sortMoved(std::vector<MovedChild>& list, std::vector<MovedChild>& scratch) {
    const size_t n = list.size();
    bool byArrival = n >= 48;
    for (size_t i = 1; i < n && byArrival; ++i) byArrival = list[i - 1].arrival < list[i].arrival;
    if (!byArrival) {
        std::sort(list.begin(), list.end(), movedBefore);
        return;
    }
    auto key = [](const MovedChild& m) { return static_cast<uint32_t>(m.z) ^ 0x80000000u; };
    uint32_t counts[4][256] = {};
    for (const MovedChild& m : list)
        for (int b = 0; b < 4; ++b) ++counts[b][(key(m) >> (8 * b)) & 0xffu];
    scratch.resize(n);
    MovedChild* from = list.data();
    MovedChild* to = scratch.data();
    for (int b = 0; b < 4; ++b) {
        uint32_t* count = counts[b];
        if (count[(key(from[0]) >> (8 * b)) & 0xffu] == n) continue;  // a byte all share
        uint32_t sum = 0;
        for (uint32_t& c : std::span(count, 256)) sum += std::exchange(c, sum);
        for (size_t i = 0; i < n; ++i) to[count[(key(from[i]) >> (8 * b)) & 0xffu]++] = from[i];
        std::swap(from, to);
    }
    if (from != list.data()) std::copy(from, from + n, list.data());
}
}  // namespace

// The children that kept their place are still in order, so k moved ones cost
// a sort of the k and two passes over the parent's own lists, in place: one
// drops each moved child from its listed place, the other, from the back,
// slips each in at its new one. Neither reads a child that kept its place,
// and each starts where the first change is. Setting the depth of every
// walking unit in a frame costs little more than moving the list once.
//
// Every moved child got its z after the last merge, and every child that kept
// its place got it before, so among equal z the moved ones go last: the
// passes compare z alone.
void Node::mergePendingChildren() const {
    // Scratch lists kept between calls: the main loop is one thread.
    static std::vector<MovedChild> arriving;
    static std::vector<MovedChild> leaving;
    static std::vector<MovedChild> scratch;
    ++_childEdits;
    arriving.clear();
    leaving.clear();
    for (const PendingChild& p : _pendingSort) {
        arriving.push_back({p.node->_localZOrder, p.node->_orderOfArrival, p.node});
        if (!p.arrived) leaving.push_back({p.listed.z, p.listed.arrival, p.node});
    }
    sortMoved(arriving, scratch);
    sortMoved(leaving, scratch);

    Node** nodes = _children.data();
    int* zs = _childZ.data();
    // Drop the leaving ones from the listed part. They come in the list's own
    // order, so each is met in turn.
    size_t kept = _sortedCount;
    if (!leaving.empty()) {
        size_t i = static_cast<size_t>(std::lower_bound(zs, zs + _sortedCount, leaving.front().z) - zs);
        size_t to = i;
        const MovedChild* out = leaving.data();
        const MovedChild* const outEnd = out + leaving.size();
        for (; i < _sortedCount && out != outEnd; ++i) {
            if (zs[i] == out->z && nodes[i] == out->node) {
                ++out;
                continue;
            }
            nodes[to] = nodes[i];
            zs[to] = zs[i];
            ++to;
        }
        std::copy(nodes + i, nodes + _sortedCount, nodes + to);
        std::copy(zs + i, zs + _sortedCount, zs + to);
        kept = to + (_sortedCount - i);
        if (out != outEnd) {
            sortChildrenByOwnKeys(kept);
            return;
        }
    }
    if (kept + arriving.size() != _children.size()) {
        sortChildrenByOwnKeys(kept);
        return;
    }
    // From the back, slip the arriving ones in; among equal z they go last.
    size_t to = _children.size();
    size_t from = kept;
    for (size_t a = arriving.size(); a > 0;) {
        const MovedChild& next = arriving[a - 1];
        --to;
        if (from > 0 && zs[from - 1] > next.z) {
            --from;
            nodes[to] = nodes[from];
            zs[to] = zs[from];
        } else {
            nodes[to] = next.node;
            zs[to] = next.z;
            --a;
        }
    }
    for (const PendingChild& p : _pendingSort) p.node->_awaitingSort = false;
    _pendingSort.clear();
    _sortedCount = _children.size();
    _tailArrival.clear();
}

// Cannot happen while every change of a child's z goes through its parent;
// should it, the list is ordered again from the children's own keys. Every
// child is either waiting or among the first `listed` entries.
void Node::sortChildrenByOwnKeys(size_t listed) const {
    logError("Node: child order lost track; sorting again");
    std::vector<Node*> all;
    for (size_t i = 0; i < listed; ++i)
        if (!_children[i]->_awaitingSort) all.push_back(_children[i]);
    for (const PendingChild& p : _pendingSort) {
        p.node->_awaitingSort = false;
        all.push_back(p.node);
    }
    _pendingSort.clear();
    std::stable_sort(all.begin(), all.end(), [](const Node* x, const Node* y) {
        return x->_localZOrder != y->_localZOrder ? x->_localZOrder < y->_localZOrder
                                                  : x->_orderOfArrival < y->_orderOfArrival;
    });
    _children = all;
    ++_childEdits;
    _childZ.clear();
    for (const Node* n : _children) _childZ.push_back(n->_localZOrder);
    _sortedCount = _children.size();
    _tailArrival.clear();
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
    child->_orderOfArrival = ++sArrivals;
    // Arriving last at a z no lower than the last listed child's, it is in place
    // already.
    // (Only while nothing waits: a waiting child may have got its z earlier.)
    // With nothing waiting, whatever is left past the ordered part is holes.
    if (_pendingSort.empty() && _sortedCount != _children.size()) {
        _holes -= _children.size() - _sortedCount;
        _children.resize(_sortedCount);
        _childZ.resize(_sortedCount);
        _tailArrival.clear();
    }
    const bool inPlace = _pendingSort.empty() && (_childZ.empty() || _childZ.back() <= z);
    child->_slot = static_cast<uint32_t>(_children.size());
    _children.push_back(child);
    ++_childEdits;
    _childZ.push_back(z);
    if (inPlace) {
        ++_sortedCount;
    } else {
        _tailArrival.push_back(child->_orderOfArrival);
        markForSort(child, true);
    }
    if (_running) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

// Where the child stands: a listed child is found from the z it is listed
// under (a binary search and a walk over its equals), an arrival from the key
// it arrived with; neither scans thousands of siblings.
size_t Node::indexOfChild(const Node* child) const {
    const size_t n = _children.size();
    if (child->_parent != this) return n;
    if (child->_slot < n && _children[child->_slot] == child) return child->_slot;
    const int* zs = _childZ.data();
    auto listedUnder = [&](int z) { return static_cast<size_t>(std::lower_bound(zs, zs + _sortedCount, z) - zs); };
    size_t from = 0;  // the stretch it must be in
    size_t to = 0;
    if (!child->_awaitingSort) {
        from = listedUnder(child->_localZOrder);
        to = _sortedCount;
    } else if (child->_pendingIndex < _pendingSort.size() && _pendingSort[child->_pendingIndex].node == child) {
        const PendingChild& pending = _pendingSort[child->_pendingIndex];
        if (pending.arrived) {
            const unsigned long* keys = _tailArrival.data();
            const size_t count = _tailArrival.size();
            const size_t k =
                static_cast<size_t>(std::lower_bound(keys, keys + count, pending.listed.arrival) - keys);
            if (k < count && _sortedCount + k < n && _children[_sortedCount + k] == child) return _sortedCount + k;
        } else {
            from = listedUnder(pending.listed.z);
            to = _sortedCount;
        }
    }
    for (size_t i = from; i < to; ++i)
        if (_children[i] == child) return i;
    // Not where its key says (cannot happen): look everywhere.
    logError("Node: a child was not where its key says; found by a full search");
    return static_cast<size_t>(std::find(_children.begin(), _children.end(), child) - _children.begin());
}

void Node::dropPending(Node* child) {
    size_t at = child->_pendingIndex;
    if (at >= _pendingSort.size() || _pendingSort[at].node != child) {  // cannot happen
        auto it = std::find_if(_pendingSort.begin(), _pendingSort.end(),
                               [child](const PendingChild& p) { return p.node == child; });
        if (it == _pendingSort.end()) {
            child->_awaitingSort = false;
            return;
        }
        at = static_cast<size_t>(it - _pendingSort.begin());
    }
    if (at != _pendingSort.size() - 1) {
        _pendingSort[at] = _pendingSort.back();
        _pendingSort[at].node->_pendingIndex = static_cast<uint32_t>(at);
    }
    _pendingSort.pop_back();
    child->_awaitingSort = false;
}

void Node::detachChild(Node* child, bool doCleanup) {
    const size_t found = indexOfChild(child);
    if (found == _children.size()) return;
    const unsigned edits = _childEdits;
    if (child->_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (doCleanup) child->cleanup();
    // The hooks may have changed the list, or taken the child away themselves.
    if (child->_parent != this) return;
    const size_t at = edits == _childEdits ? found : indexOfChild(child);
    if (at < _children.size()) {
        _children[at] = nullptr;
        ++_holes;
        ++_childEdits;
    }
    if (child->_awaitingSort) dropPending(child);
    child->_parent = nullptr;
    // Squeezed out once they are half the list, so the list stays within twice
    // its children even when nothing reads it.
    if (_holes > 16 && 2 * _holes > _children.size()) dropHoles();
    child->release();
}

void Node::dropHoles() const {
    const size_t n = _children.size();
    size_t to = 0;
    size_t sorted = 0;
    size_t tail = 0;
    for (size_t i = 0; i < n; ++i) {
        Node* c = _children[i];
        if (!c) continue;
        if (i < _sortedCount) {
            ++sorted;
        } else if (i - _sortedCount < _tailArrival.size()) {
            _tailArrival[tail++] = _tailArrival[i - _sortedCount];
        }
        _children[to] = c;
        _childZ[to] = _childZ[i];
        c->_slot = static_cast<uint32_t>(to);  // so that its removal finds it at once
        ++to;
    }
    _children.resize(to);
    _childZ.resize(to);
    _tailArrival.resize(tail);
    _sortedCount = sorted;
    _holes = 0;
    ++_childEdits;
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

// The hooks reach the children in order, over a copy: a hook may add or remove
// children. A leaf (most nodes: effects) has nothing to sort, copy or walk.
void Node::forEachChildHook(void (Node::*hook)()) {
    if (_children.empty()) return;
    sortChildren();
    std::vector<Node*> children = _children;
    for (Node* c : children) (c->*hook)();
}

void Node::onEnter() {
    _running = true;
    forEachChildHook(&Node::onEnter);
}

void Node::onEnterTransitionDidFinish() { forEachChildHook(&Node::onEnterTransitionDidFinish); }

void Node::onExitTransitionDidStart() { forEachChildHook(&Node::onExitTransitionDidStart); }

void Node::onExit() {
    _running = false;
    if (Director* director = Director::peekInstance()) director->getActionManager()->nodeStopsRunning(this);
    forEachChildHook(&Node::onExit);
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    forEachChildHook(&Node::cleanup);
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

void Node::unscheduleUpdate() {
    if (_timersKnown) Director::getInstance()->getScheduler()->unscheduleUpdate(this);
}

void Node::schedule(std::function<void(float)> callback, const std::string& key, float interval, unsigned repeat,
                    float delay) {
    Director::getInstance()->getScheduler()->schedule(std::move(callback), this, key, interval, repeat, delay);
}

void Node::scheduleOnce(std::function<void(float)> callback, const std::string& key, float delay) {
    Director::getInstance()->getScheduler()->scheduleOnce(std::move(callback), this, key, delay);
}

void Node::unschedule(const std::string& key) {
    if (_timersKnown) Director::getInstance()->getScheduler()->unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const {
    return _timersKnown && Director::getInstance()->getScheduler()->isScheduled(key, this);
}

void Node::unscheduleAllCallbacks() {
    if (_timersKnown) Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
}

}  // namespace engine
