/*
 * Keeps an ordered list of reference-counted objects alive by retaining what is added and
 * releasing what is removed. Copies retain the elements again, while moves and swaps hand the
 * pointers over without touching a count. Removal takes the pointer out of the list before
 * releasing it, because a release can destroy the object and run code that looks at this
 * container. Lookups return borrowed pointers.
 */
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

// Ordered container that holds one reference to each element. Changing it
// while iterating over it is the caller's fault.
template <class T>
class RefVector {
public:
    RefVector() = default;
    RefVector(const RefVector& other) : _items(other._items) { retainAll(); }
    // Clears the raw vector and not the RefVector, so the references that moved here are not
    // released.
    RefVector(RefVector&& other) noexcept : _items(std::move(other._items)) { other._items.clear(); }
    // Takes its argument by value: the old elements end up in `other` and are released by its
    // destructor, and self-assignment works.
    RefVector& operator=(RefVector other) noexcept {
        _items.swap(other._items);
        return *this;
    }
    ~RefVector() { clear(); }

    void pushBack(T* object) {
        // Null is dropped silently, so stored pointers are non-null and the loops need no check.
        // The same object may be added twice and then holds two references.
        if (!object) return;
        object->retain();
        _items.push_back(object);
    }
    void erase(size_t index) {
        if (index >= _items.size()) return;
        T* object = _items[index];
        _items.erase(_items.begin() + static_cast<std::ptrdiff_t>(index));
        object->release();
    }
    // Erases the first occurrence; false when the object is not held.
    bool eraseObject(const T* object) {
        auto it = std::find(_items.begin(), _items.end(), object);
        if (it == _items.end()) return false;
        erase(static_cast<size_t>(it - _items.begin()));
        return true;
    }
    void clear() {
        std::vector<T*> items;
        // Swapped out first, so a destructor that reaches back here finds an empty list and not a
        // half-released one.
        items.swap(_items);
        for (T* object : items) object->release();
    }

    size_t size() const { return _items.size(); }
    bool empty() const { return _items.empty(); }
    T* at(size_t index) const { return index < _items.size() ? _items[index] : nullptr; }
    // Unchecked, unlike `at`, which returns null past the end.
    T* operator[](size_t index) const { return _items[index]; }
    bool contains(const T* object) const { return std::find(_items.begin(), _items.end(), object) != _items.end(); }
    // -1 when the object is not held.
    long indexOf(const T* object) const {
        auto it = std::find(_items.begin(), _items.end(), object);
        return it == _items.end() ? -1 : static_cast<long>(it - _items.begin());
    }
    typename std::vector<T*>::const_iterator begin() const { return _items.begin(); }
    typename std::vector<T*>::const_iterator end() const { return _items.end(); }

private:
    void retainAll() {
        for (T* object : _items) object->retain();
    }
    std::vector<T*> _items;
};

}  // namespace engine
