#include <functional>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "engine/2d/Animation.h"
#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animate.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "support/Harness.h"

using namespace engine;

namespace {

class AnimationTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = Scene::create();
        director()->runWithScene(scene);
        frames = makeFrames();
        for (SpriteFrame* f : frames) held.emplace_back(f);
        Texture* texture = Texture::createPlaceholder("anim_test.png", Size(64, 64), true);
        sprite = Sprite::createWithSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(0, 0, 5, 8)));
        scene->addChild(sprite);
    }

    // Frame i is (i + 1) x 10 points wide, so the content size tells which one shows.
    static std::vector<SpriteFrame*> makeFrames() {
        Texture* texture = Texture::createPlaceholder("anim_test.png", Size(64, 64), true);
        std::vector<SpriteFrame*> list;
        for (int i = 0; i < 4; ++i) list.push_back(SpriteFrame::createWithTexture(texture, Rect(0, 0, 10.0f * (i + 1), 8)));
        return list;
    }

    Animation* makeAnimation(size_t count, float delay, unsigned loops) {
        std::vector<SpriteFrame*> list(frames.begin(), frames.begin() + static_cast<long>(count));
        return Animation::createWithSpriteFrames(list, delay, loops);
    }

    // Index of the frame on show, -1 for the idle frame.
    int shown() const {
        for (size_t i = 0; i < frames.size(); ++i)
            if (sprite->getSpriteFrame() == frames[i]) return static_cast<int>(i);
        return -1;
    }

    Scene* scene = nullptr;
    Sprite* sprite = nullptr;
    std::vector<SpriteFrame*> frames;
    std::vector<RefPtr<SpriteFrame>> held;
};

TEST_F(AnimationTest, ShowsFrameByElapsedTimeAndKeepsTheLastOne) {
    // Frames that nobody but the animation holds.
    held.clear();
    Animation* animation = makeAnimation(3, 0.1f, 2);
    Animate* animate = Animate::create(animation);
    ASSERT_NE(animate, nullptr);
    // The duration is fixed when the action is created.
    animation->setDelayPerUnit(0.05f);
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.6f);
    sprite->runAction(animate);
    // The action holds the animation, which holds its frames.
    AutoreleasePool::drain();
    frames.resize(3);  // the fourth is gone
    EXPECT_EQ(shown(), -1);

    struct Expect {
        int frame;
        int index;
    };
    const std::vector<Expect> table = {
        {1, 0}, {5, 0}, {6, 1}, {11, 1}, {12, 2}, {17, 2}, {18, 0},  // second loop
        {24, 1}, {30, 2}, {35, 2}, {36, 2},                          // end: the last frame
        {45, 2},                                                     // and it stays
    };
    int frameNo = 0;
    for (const Expect& e : table) {
        while (frameNo < e.frame) {
            stepFrames(1);
            ++frameNo;
        }
        EXPECT_EQ(shown(), e.index) << "frame " << e.frame;
        EXPECT_EQ(sprite->getContentSize().width, 10.0f * (e.index + 1)) << "frame " << e.frame;
        if (e.frame == 35) {
            EXPECT_EQ(sprite->getNumberOfRunningActions(), 1u);
        }
        if (e.frame == 36) {
            EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
        }
    }
}

TEST_F(AnimationTest, FrameBoundariesOnFrameStepsShowTheNextFrame) {
    // 0.05 s per frame is exactly 3 steps of 1/60 s.
    sprite->runAction(Animate::create(makeAnimation(4, 0.05f, 1)));
    const std::vector<int> expected = {0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3};
    for (size_t i = 0; i < expected.size(); ++i) {
        stepFrames(1);
        EXPECT_EQ(shown(), expected[i]) << "frame " << i + 1;
    }
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
}

TEST_F(AnimationTest, RepeatRestartsAtFrameZeroAndSequenceGoesOnAfterIt) {
    int seenAtEnd = -2;
    sprite->runAction(Sequence::create(Repeat::create(Animate::create(makeAnimation(2, 0.1f, 1)), 2),
                                       CallFunc::create([&] { seenAtEnd = shown(); })));
    stepFrames(11);
    EXPECT_EQ(shown(), 1);
    stepFrames(1);  // 0.2 s: the second run begins in this very step
    EXPECT_EQ(shown(), 0);
    stepFrames(6);
    EXPECT_EQ(shown(), 1);
    EXPECT_EQ(seenAtEnd, -2);
    stepFrames(6);
    EXPECT_EQ(seenAtEnd, 1);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
}

TEST_F(AnimationTest, StoppingKeepsTheCurrentFrameAndNonSpritesAreRefused) {
    Action* a = sprite->runAction(RepeatForever::create(Animate::create(makeAnimation(3, 0.1f, 1))));
    stepFrames(7);
    EXPECT_EQ(shown(), 1);
    sprite->stopAction(a);
    stepFrames(20);
    EXPECT_EQ(shown(), 1);

    expectErrorLog("not a sprite");
    Node* plain = Node::create();
    scene->addChild(plain);
    plain->runAction(Animate::create(makeAnimation(2, 0.1f, 1)));
    stepFrames(12);
    EXPECT_TRUE(Log::contains("not a sprite"));
    EXPECT_EQ(plain->getContentSize(), Size::ZERO);
    EXPECT_EQ(plain->getNumberOfRunningActions(), 0u);
}

// A composite drops its children with it, the common leaves by a quicker way
// than the others: a child held elsewhere outlives it, untouched; one held
// by nothing else is freed, with what it holds.
TEST_F(AnimationTest, ACompositesChildrenDieWithItUnlessHeldElsewhere) {
    struct Kind {
        const char* name;
        std::function<FiniteTimeAction*()> make;
        long holds;  // objects the child alone keeps alive
    };
    const Kind kinds[] = {
        {"delay", [] { return DelayTime::create(0.05f); }, 0},
        {"animate", [this] { return Animate::create(makeAnimation(2, 0.02f, 1)); }, 1},
        {"call", [] { return CallFunc::create([] {}); }, 0},
        {"move", [] { return MoveBy::create(0.05f, Vec2(1, 0)); }, 0},
    };
    const std::function<FiniteTimeAction*(FiniteTimeAction*)> composites[] = {
        [](FiniteTimeAction* a) { return Sequence::create(a); },
        [](FiniteTimeAction* a) { return Spawn::create(a); },
        [](FiniteTimeAction* a) { return Repeat::create(a, 2); },
        [](FiniteTimeAction* a) { return RepeatForever::create(a); },
    };
    // The sprite's own first frame would go at the first frame shown.
    sprite->setSpriteFrame(frames[3]);
    AutoreleasePool::drain();
    for (const Kind& kind : kinds)
        for (size_t c = 0; c < std::size(composites); ++c)
            for (const bool heldElsewhere : {false, true}) {
                FiniteTimeAction* child = kind.make();
                RefPtr<FiniteTimeAction> hold;
                if (heldElsewhere) hold.reset(child);
                sprite->runAction(composites[c](child));
                AutoreleasePool::drain();
                const long before = Ref::liveObjects();
                stepFrames(2);
                sprite->stopAllActions();
                AutoreleasePool::drain();
                const long freed = 1 + (heldElsewhere ? 0 : 1 + kind.holds);
                EXPECT_EQ(Ref::liveObjects(), before - freed) << kind.name << " in composite " << c;
                if (heldElsewhere) {
                    EXPECT_EQ(child->getReferenceCount(), 1u) << kind.name << " in composite " << c;
                }
            }
}

// A sprite of the game's own class, for the starts below.
class BodySprite : public Sprite {};

// A frame animation finds at each start whether its node is a sprite, also
// when the starts before it were on nodes of other kinds.
TEST_F(AnimationTest, EachStartTellsWhetherItsNodeIsASprite) {
    enum class Kind { Sprite, Plain, Body };
    const Kind order[] = {Kind::Sprite, Kind::Plain, Kind::Plain, Kind::Body, Kind::Sprite, Kind::Plain, Kind::Body};
    expectErrorLog("not a sprite");
    for (size_t i = 0; i < std::size(order); ++i) {
        Node* node = nullptr;
        Sprite* asSprite = nullptr;
        switch (order[i]) {
        case Kind::Sprite:
            node = asSprite = Sprite::createWithSpriteFrame(frames[3]);
            break;
        case Kind::Body:
            node = asSprite = createAndInit<BodySprite>();
            break;
        case Kind::Plain:
            node = Node::create();
            break;
        }
        scene->addChild(node);
        const size_t errorsBefore = Log::count(LogLevel::Error);
        node->runAction(Animate::create(makeAnimation(2, 0.1f, 1)));
        stepFrames(1);
        if (asSprite) {
            EXPECT_EQ(asSprite->getSpriteFrame(), frames[0]) << "start " << i;
            EXPECT_EQ(Log::count(LogLevel::Error), errorsBefore) << "start " << i;
        } else {
            EXPECT_EQ(Log::count(LogLevel::Error), errorsBefore + 1) << "start " << i;
            EXPECT_EQ(node->getContentSize(), Size::ZERO) << "start " << i;
        }
        node->removeFromParent();
    }
}

// The first frames live in the animation itself and the rest apart: across
// that boundary every frame keeps its place, whether read by index, by at(),
// by iteration or by an Animate showing it, and each is held once, until the
// animation goes.
TEST_F(AnimationTest, FramesKeepTheirOrderAndHoldAcrossTheInlineBoundary) {
    const RefPtr<Texture> texture(Texture::createPlaceholder("anim_long.png", Size(256, 64), true));
    const RefPtr<SpriteFrame> idle(sprite->getSpriteFrame());
    const size_t counts[] = {0, 1, Animation::kInline - 1, Animation::kInline, Animation::kInline + 1,
                             2 * Animation::kInline + 3};
    for (const size_t count : counts) {
        SCOPED_TRACE(count);
        std::vector<RefPtr<SpriteFrame>> own;
        std::vector<SpriteFrame*> list;
        for (size_t i = 0; i < count; ++i) {
            own.emplace_back(SpriteFrame::createWithTexture(texture.get(), Rect(0, 0, 10.0f * static_cast<float>(i + 1), 8)));
            list.push_back(own.back().get());
        }
        AutoreleasePool::drain();  // each frame is held by `own` alone
        for (int how = 0; how < 2; ++how) {  // given at creation, or added one by one
            RefPtr<Animation> animation(how == 0 ? Animation::createWithSpriteFrames(list, 0.1f)
                                                 : Animation::createWithSpriteFrames({}, 0.1f));
            if (how == 1)
                for (SpriteFrame* f : list) animation->addSpriteFrame(f);
            const Animation::Frames frames = animation->getFrames();
            ASSERT_EQ(frames.size(), count);
            EXPECT_EQ(animation->getFrameCount(), count);
            EXPECT_EQ(frames.empty(), count == 0);
            EXPECT_FLOAT_EQ(animation->getDuration(), 0.1f * static_cast<float>(count));
            std::vector<SpriteFrame*> walked;
            for (SpriteFrame* f : frames) walked.push_back(f);
            EXPECT_EQ(walked, list);
            for (size_t i = 0; i < count; ++i) {
                EXPECT_EQ(frames[i], list[i]) << i;
                EXPECT_EQ(frames.at(i), list[i]) << i;
                EXPECT_EQ(list[i]->getReferenceCount(), 2u) << i;
            }
            EXPECT_THROW(frames.at(count), std::out_of_range);
            if (count > 0) {
                // An Animate shows the last frame at its end, wherever it is kept.
                sprite->runAction(Animate::create(animation.get()));
                stepFrames(static_cast<int>(6 * count) + 2);
                EXPECT_EQ(sprite->getSpriteFrame(), list.back());
                EXPECT_EQ(sprite->getContentSize().width, 10.0f * static_cast<float>(count));
                sprite->setSpriteFrame(idle.get());
            }
        }
        AutoreleasePool::drain();
        for (size_t i = 0; i < count; ++i) EXPECT_EQ(list[i]->getReferenceCount(), 1u) << i;
    }
}

}  // namespace
