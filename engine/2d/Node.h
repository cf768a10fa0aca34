#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Action;
class ParticleSystem;
class Sprite;
class Scheduler;

// 2D affine transform: x' = a x + c y + tx, y' = b x + d y + ty.
struct AffineTransform {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    AffineTransform concat(const AffineTransform& parent) const;  // this, then parent
    AffineTransform inverse() const;
    static const AffineTransform IDENTITY;
};

class Node : public Ref {
public:
    static Node* create();
    virtual bool init();
    ~Node() override;

    // --- properties -----------------------------------------------------
    // Plain setters, not virtual: actions set them on thousands of nodes a
    // frame and no class changes what they do (the position and the content
    // size are the ones a class may take over).
    virtual void setPosition(const Vec2& p) { _position = p; }
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return _position; }
    float getPositionX() const { return _position.x; }
    float getPositionY() const { return _position.y; }
    void setPositionX(float x) { setPosition(Vec2(x, _position.y)); }
    void setPositionY(float y) { setPosition(Vec2(_position.x, y)); }

    void setAnchorPoint(const Vec2& a) { _anchorPoint = a; }
    const Vec2& getAnchorPoint() const { return _anchorPoint; }
    Vec2 getAnchorPointInPoints() const {
        return {_anchorPoint.x * _contentSize.width, _anchorPoint.y * _contentSize.height};
    }
    void setIgnoreAnchorPointForPosition(bool ignore) { _ignoreAnchor = ignore; }
    bool isIgnoreAnchorPointForPosition() const { return _ignoreAnchor; }

    virtual void setContentSize(const Size& s) { applyContentSize(s); }
    const Size& getContentSize() const { return _contentSize; }

    void setScale(float s) { _scaleX = _scaleY = s; }
    void setScale(float sx, float sy) { _scaleX = sx; _scaleY = sy; }
    float getScale() const { return _scaleX; }
    void setScaleX(float s) { _scaleX = s; }
    void setScaleY(float s) { _scaleY = s; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }

    void setRotation(float degrees) { _rotation = degrees; }
    float getRotation() const { return _rotation; }

    void setVisible(bool v) { _visible = v; }
    bool isVisible() const { return _visible; }

    void setOpacity(uint8_t o) { _opacity = o; }
    uint8_t getOpacity() const { return _opacity; }
    uint8_t getDisplayedOpacity() const;
    void setColor(const Color3B& c) { _color = c; }
    const Color3B& getColor() const { return _color; }
    Color3B getDisplayedColor() const;
    void setCascadeOpacityEnabled(bool on) { _cascadeOpacity = on; }
    bool isCascadeOpacityEnabled() const { return _cascadeOpacity; }
    void setCascadeColorEnabled(bool on) { _cascadeColor = on; }
    bool isCascadeColorEnabled() const { return _cascadeColor; }

    // Setting z, even to the same value, moves the node after its equals.
    // Inline: a battle sets the depth of every walking unit every frame.
    void setLocalZOrder(int z) {
        if (_parent) _parent->markForSort(this, false);  // before the key changes: it is the listed one
        _localZOrder = z;
        _orderOfArrival = ++sArrivals;
    }
    int getLocalZOrder() const { return _localZOrder; }
    unsigned long getOrderOfArrival() const { return _orderOfArrival; }

    void setTag(int tag) { _tag = tag; }
    int getTag() const { return _tag; }
    void setName(const std::string& name) { _name = name; }
    const std::string& getName() const { return _name; }
    void setUserValue(int v) { _userValue = v; }
    int getUserValue() const { return _userValue; }

    // --- children -------------------------------------------------------
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int z);
    virtual void addChild(Node* child, int z, int tag);
    virtual void addChild(Node* child, int z, const std::string& name);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    virtual void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void reorderChild(Node* child, int z);

    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    const std::vector<Node*>& getChildren() const {
        sortChildren();
        return _children;
    }
    size_t getChildrenCount() const { return _children.size() - _holes; }
    Node* getParent() const { return _parent; }

    // --- transform and queries -------------------------------------------
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Rect getBoundingBox() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // World position of the content centre (what a finger taps).
    Vec2 getWorldCenter() const;
    // Node and all ancestors visible.
    bool isVisibleInHierarchy() const;

    // --- lifecycle ------------------------------------------------------
    bool isRunning() const { return _running; }
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops actions and timers of this node and its subtree.
    virtual void cleanup();

    // Draw order walk: negative-z children, the node, then the rest. A template,
    // so that the walk calls fn directly for each of thousands of nodes.
    template <class F>
    void visit(F&& fn) {
        sortChildren();
        size_t i = 0;
        for (; i < _children.size() && _childZ[i] < 0; ++i) visitChild(_children[i], fn);
        fn(this);
        for (; i < _children.size(); ++i) visitChild(_children[i], fn);
    }

    // --- actions ----------------------------------------------------------
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // --- scheduler --------------------------------------------------------
    static constexpr unsigned REPEAT_FOREVER = 0xffffffffu;

    virtual void update(float dt);
    void scheduleUpdate();
    void unscheduleUpdate();
    // interval 0: every frame. repeat: extra firings after the first
    // (REPEAT_FOREVER for an endless timer).
    void schedule(std::function<void(float)> callback, const std::string& key, float interval = 0.0f,
                  unsigned repeat = REPEAT_FOREVER, float delay = 0.0f);
    void scheduleOnce(std::function<void(float)> callback, const std::string& key, float delay);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();

    // Member-function forms: the key is derived from the member pointer, so
    // scheduling the same selector twice finds the same timer.
    template <class T>
    void schedule(void (T::*selector)(float), float interval = 0.0f, unsigned repeat = REPEAT_FOREVER,
                  float delay = 0.0f) {
        T* self = static_cast<T*>(this);
        schedule([self, selector](float dt) { (self->*selector)(dt); }, selectorKey(selector), interval,
                 repeat, delay);
    }
    template <class T>
    void scheduleOnce(void (T::*selector)(float), float delay) {
        T* self = static_cast<T*>(this);
        scheduleOnce([self, selector](float dt) { (self->*selector)(dt); }, selectorKey(selector), delay);
    }
    template <class T>
    void unschedule(void (T::*selector)(float)) {
        unschedule(selectorKey(selector));
    }
    template <class T>
    bool isScheduled(void (T::*selector)(float)) const {
        return isScheduled(selectorKey(selector));
    }
    template <class M>
    static std::string selectorKey(M selector) {
        std::string key("sel:");
        key.append(reinterpret_cast<const char*>(&selector), sizeof(selector));
        return key;
    }

    // Called by the scheduler and the event dispatcher when they first record a
    // timer or a listener for this node (as its target, its node or its owner).
    // A node they never heard of skips asking them when it is cleaned up or
    // destroyed: most nodes are effects that never have either.
    void noteTimers() { _timersKnown = true; }
    void noteListeners() { _listenersKnown = true; }

    // Type name for the test harness's find-by-type.
    virtual const char* typeName() const { return "Node"; }
    // The node as a particle system, or null: cheaper than a dynamic cast for
    // the board, which stops thousands of them.
    virtual ParticleSystem* asParticleSystem() { return nullptr; }
    // The node as a sprite, or null: frame animations ask it at every start.
    virtual Sprite* asSprite() { return nullptr; }

    Node();

protected:
    // The non-virtual body of setContentSize: a sprite shows a frame a
    // million times a battle, and a size that is not negative is just kept.
    void applyContentSize(const Size& s) {
        if (s.width >= 0 && s.height >= 0) [[likely]]
            _contentSize = s;
        else
            clampContentSize(s);
    }
    void clampContentSize(const Size& s);
    void insertChild(Node* child, int z);
    // Children added or re-ordered since the last read wait here; every read of
    // the list merges them in first, so the order seen is always (z, arrival).
    void markForSort(Node* child, bool arrived) {
        if (!child->_awaitingSort) listForSort(child, arrived);
    }
    void listForSort(Node* child, bool arrived);
    // The order of arrival last handed out (to a child added or re-set).
    static inline unsigned long sArrivals = 0;
    void sortChildren() const {
        if (_holes) dropHoles();
        if (!_pendingSort.empty()) mergePendingChildren();
    }
    void dropHoles() const;
    void mergePendingChildren() const;
    void sortChildrenByOwnKeys(size_t listed) const;
    // Most children of a big layer are leaves: they need no walk of their own.
    template <class F>
    static void visitChild(Node* child, F& fn) {
        if (child->_children.empty())
            fn(child);
        else
            child->visit(fn);
    }
    void detachChild(Node* child, bool cleanup);
    size_t indexOfChild(const Node* child) const;
    void dropPending(Node* child);
    void setRunningRecursive(bool running);
    // Calls a hook (virtually) on each child.
    void forEachChildHook(void (Node::*hook)());

    // Where a child stands in its parent's list: z, then order of arrival.
    struct ChildKey {
        int z;
        unsigned long arrival;
    };
    // A child whose place is stale, with the key it is listed under, or, when
    // it arrived since the last read and waits at the end of the list, the key
    // it arrived with.
    struct PendingChild {
        Node* node;
        ChildKey listed;
        bool arrived;
    };

    // What the draw walk and the order upkeep read of a child sit together
    // first, so a walk over thousands of children touches one line per child.
    int _localZOrder = 0;
    unsigned long _orderOfArrival = 0;
    bool _awaitingSort = false;  // as a child: its place in the parent's list is stale
    bool _running = false;
    bool _visible = true;
    uint32_t _pendingIndex = 0;  // while awaiting sort: its entry in the parent's _pendingSort
    // As a child: where it was put in the parent's list. Nothing moves there
    // until the list is squeezed or merged, so a removal usually finds it here
    // at once; it is checked before it is believed.
    uint32_t _slot = 0;
    // Where the action manager keeps this node's actions: its own note, which
    // it checks before it believes it.
    friend class ActionManager;
    uint32_t _actionEntry = UINT32_MAX;
    // What the actions and the battle's frame loop read and write of nearly
    // every node every frame, in the same line.
    Node* _parent = nullptr;
    Vec2 _position;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    mutable std::vector<Node*> _children;
    // The z each child is listed under, beside it, so that keeping the list in
    // order reads no child that kept its place.
    mutable std::vector<int> _childZ;
    // _children[0, _sortedCount) is in key order; the rest arrived since.
    mutable size_t _sortedCount = 0;
    // Moves on every change of _children, so a removal knows whether the
    // place it found before the exit hooks still holds.
    mutable unsigned _childEdits = 0;
    // A child that leaves leaves a null in its place, still listed under its
    // key, so a removal moves no siblings; the next read, or enough of them,
    // squeezes them out in one pass.
    mutable size_t _holes = 0;
    // Children added or re-ordered since the last read, each once.
    mutable std::vector<PendingChild> _pendingSort;
    // The arrival each child past _sortedCount came with, rising: the list can
    // go unread for a whole battle, so its end holds hundreds of effects, and
    // one that leaves is found by a binary search.
    mutable std::vector<unsigned long> _tailArrival;

    Vec2 _anchorPoint;
    bool _ignoreAnchor = false;
    Size _contentSize;
    float _rotation = 0.0f;
    uint8_t _opacity = 255;
    Color3B _color = Color3B::WHITE;
    bool _cascadeOpacity = false;
    bool _cascadeColor = false;
    int _tag = -1;
    std::string _name;
    int _userValue = 0;
    bool _timersKnown = false;     // the scheduler may hold a timer or update of it
    bool _listenersKnown = false;  // the event dispatcher may hold a listener naming it
};

}  // namespace engine
