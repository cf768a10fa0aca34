#include "engine/actions/ActionInstant.h"

#include "engine/2d/Director.h"
#include "engine/2d/Node.h"
#include "engine/actions/ActionManager.h"

namespace engine {

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    _done = false;
}

void ActionInstant::step(float) {
    if (_done) return;
    // Marked first: the call may re-enter the action manager.
    _done = true;
    update(1.0f);
}

CallFunc* CallFunc::create(std::function<void()> function) { return createAndInit<CallFunc>(std::move(function)); }

bool CallFunc::init(std::function<void()> function) {
    _function.swap(function);  // a move, without a third function in between
    return true;
}

void CallFunc::update(float) {
    if (!_target || !_function) return;
    // The call may stop and release this very action: it is held, not copied
    // (a copy of a closure with bound values costs an allocation). The closures
    // are const, so a call changes nothing a later call would see.
    RefPtr<CallFunc> hold(this);
    _function();
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> function) {
    return createAndInit<CallFuncN>(std::move(function));
}

bool CallFuncN::init(std::function<void(Node*)> function) {
    _function.swap(function);
    return true;
}

void CallFuncN::update(float) {
    Node* node = _target;
    if (!node || !_function) return;
    RefPtr<CallFuncN> holdAction(this);
    RefPtr<Node> hold(node);
    _function(node);
}

RemoveSelf* RemoveSelf::create() { return createAndInit<RemoveSelf>(); }

void RemoveSelf::update(float) {
    Node* node = _target;
    if (!node || !node->getParent()) return;
    Director::getInstance()->getActionManager()->keepCurrentActionThroughCleanup();
    node->removeFromParentAndCleanup(true);
}

Show* Show::create() { return createAndInit<Show>(); }

void Show::update(float) {
    if (_target) _target->setVisible(true);
}

Hide* Hide::create() { return createAndInit<Hide>(); }

void Hide::update(float) {
    if (_target) _target->setVisible(false);
}

Place* Place::create(const Vec2& position) { return createAndInit<Place>(position); }

bool Place::init(const Vec2& position) {
    _position = position;
    return true;
}

void Place::update(float) {
    if (_target) _target->setPosition(_position);
}

}  // namespace engine
