#pragma once

#include <cstddef>
#include <new>
#include <stdexcept>
#include <vector>

#include "engine/2d/SpriteFrame.h"
#include "engine/base/Ref.h"

namespace engine {

// An ordered list of frames shown one after another, a delay per frame and a
// loop count. Units keep theirs retained and set the delay before each play.
class Animation : public Ref {
public:
    // The frames in order (retained by the animation), as a view. The first
    // kInline sit in the animation itself, on a line of their own: frame
    // animation shows a million frames a battle, and a frame of a unit's run
    // (eight or fewer) is then found on one line, read without the rest of
    // the animation.
    static constexpr size_t kInline = 8;
    class Frames {
    public:
        SpriteFrame* operator[](size_t i) const { return i < kInline ? _a->_inline[i] : _a->_more[i - kInline]; }
        SpriteFrame* at(size_t i) const {
            if (i >= size()) throw std::out_of_range("Animation::Frames::at");
            return (*this)[i];
        }
        size_t size() const { return _a->_size; }
        bool empty() const { return size() == 0; }

        class const_iterator {
        public:
            using value_type = SpriteFrame*;
            using difference_type = std::ptrdiff_t;
            const_iterator() = default;
            SpriteFrame* operator*() const { return Frames(_a)[_at]; }
            const_iterator& operator++() {
                ++_at;
                return *this;
            }
            const_iterator operator++(int) {
                const_iterator was = *this;
                ++_at;
                return was;
            }
            bool operator==(const const_iterator& o) const { return _at == o._at; }

        private:
            friend class Frames;
            const_iterator(const Animation* a, size_t at) : _a(a), _at(at) {}
            const Animation* _a = nullptr;
            size_t _at = 0;
        };
        const_iterator begin() const { return {_a, 0}; }
        const_iterator end() const { return {_a, size()}; }

    private:
        friend class Animation;
        explicit Frames(const Animation* a) : _a(a) {}
        const Animation* _a;
    };

    static Animation* create();
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit = 0.0f,
                                             unsigned loops = 1);
    bool init();
    bool initWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops);
    ~Animation() override;

    void addSpriteFrame(SpriteFrame* frame);
    Frames getFrames() const { return Frames(this); }
    size_t getFrameCount() const { return _size; }

    void setDelayPerUnit(float delay);
    float getDelayPerUnit() const { return _delay; }
    void setLoops(unsigned loops) { _loops = loops; }
    unsigned getLoops() const { return _loops; }
    // Frames x delay x loops.
    float getDuration() const;

    // On a line boundary, as the inline frames need: from the aligned heap
    // (the pool packs its blocks at 16 bytes).
    static void* operator new(std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
    static void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
        try {
            return operator new(size, align);
        } catch (...) {
            return nullptr;
        }
    }
    static void operator delete(void* block, std::size_t, std::align_val_t align) noexcept {
        ::operator delete(block, align);
    }

    Animation() = default;

private:
    float _delay = 0.0f;
    unsigned _loops = 1;
    size_t _size = 0;
    std::vector<SpriteFrame*> _more;  // the frames past the inline ones
    alignas(64) SpriteFrame* _inline[kInline] = {};
};

}  // namespace engine
