/*
 * Checks how a sprite's content size, texture rect, texture and frame change together, and what
 * batches, blend functions and nine-slice boxes keep of what they are given. The usual test writes
 * small pictures through the fixture, builds frames or sprites from them, changes one thing and
 * reads back the rest. Pictures, frames and registered sizes go through shared caches, so a
 * picture must be written, or its size registered, before the sprite that asks for it is created.
 * Bad input is expected to be clamped or refused with a logged error, leaving the sprite or batch
 * as usable as before.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/Texture.h"
#include "tests/engine/AssetFixture.h"

using engine::BlendFactor;
using engine::BlendFunc;
using engine::Rect;
using engine::RefPtr;
using engine::Scale9Sprite;
using engine::Size;
using engine::SizeManifest;
using engine::Sprite;
using engine::SpriteBatchNode;
using engine::SpriteFrame;
using engine::SpriteFrameCache;
using engine::TextureCache;
using engine::Vec2;

namespace {

class SpriteTest : public engine_test::AssetTest {};

// A gauge is drawn by cutting its picture to the filled part, so the rect's size has to become the
// content size as well. Only the negative side is clamped: -12x20 becomes 0x20 and 30x-1 becomes
// 30x0, while the origin stays as given.
TEST_F(SpriteTest, TextureRectSetsTheContentSizeAndClampsNegativeSides) {
    writePng("ui/download_bar.png", 600, 20);
    struct Case {
        Rect rect;
        Size content;
        bool error;
    };
    const Case cases[] = {
        {Rect(0, 0, 594, 20), Size(594, 20), false},
        {Rect(3, 1, 0, 20), Size(0, 20), false},  // an empty gauge is legal
        {Rect(0, 0, -12, 20), Size(0, 20), true},
        {Rect(5, 5, 30, -1), Size(30, 0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rect.size.width << "x" << c.rect.size.height);
        // Clearing for each case makes the error count below belong to that case alone.
        engine::Log::clear();
        RefPtr<Sprite> bar(Sprite::create("ui/download_bar.png"));
        // Anchor and position are set before the rect, so the checks also show that resizing
        // leaves them alone. With a centred anchor the 594 wide bar would start at 100 - 297 =
        // -197 instead of at 100.
        bar->setAnchorPoint(Vec2::ZERO);
        bar->setPosition(Vec2(100, 50));
        bar->setTextureRect(c.rect);
        EXPECT_EQ(bar->getContentSize(), c.content);
        EXPECT_EQ(bar->getTextureRect().origin, c.rect.origin);
        EXPECT_EQ(bar->getTextureRect().size, c.content);
        EXPECT_EQ(bar->getAnchorPoint(), Vec2::ZERO);
        // Anchored at (0,0), the gauge grows to the right of its position.
        EXPECT_EQ(bar->getBoundingBox(), Rect(Vec2(100, 50), c.content));
        EXPECT_EQ(engine::Log::count(engine::LogLevel::Error), c.error ? 1u : 0u);
    }
    expectErrorLog("Sprite::setTextureRect: negative size");
}

// Sprites take their size on a path of their own; plain nodes and sprites,
// called directly or as nodes, keep and clamp sizes alike.
TEST_F(SpriteTest, ContentSizeKeepsSidesThatAreNotNegativeAndClampsTheOthers) {
    // NaN compares false with everything, so a test for "less than zero" lets it through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        Size given;
        Size kept;
        bool error;
    };
    const Case cases[] = {
        {Size(40, 30), Size(40, 30), false},
        {Size(0, 0), Size(0, 0), false},
        {Size(-0.5f, 30), Size(0, 30), true},
        {Size(40, -2), Size(40, 0), true},
        {Size(-1, -1), Size(0, 0), true},
        {Size(nan, 30), Size(nan, 30), false},  // kept as given: only a negative side is a fault
    };
    // Plain equality would fail for the NaN case even when the size was kept, because NaN is not
    // equal to itself. Two NaN sides therefore count as the same here.
    auto same = [](const Size& a, const Size& b) {
        auto eq = [](float x, float y) { return (std::isnan(x) && std::isnan(y)) || x == y; };
        return eq(a.width, b.width) && eq(a.height, b.height);
    };
    RefPtr<engine::Node> node(engine::Node::create());
    RefPtr<Sprite> sprite(Sprite::create());
    // A call through the base pointer reaches a sprite's own setter only if that setter overrides
    // the node's; one that merely hid it would be bypassed. This pointer brings out such a
    // difference.
    engine::Node* spriteAsNode = sprite.get();
    // The return type has to be spelled out. Without it the lambdas would return a Size by value,
    // and the std::function would hand out a reference to a temporary that is already gone.
    const std::pair<const char*, std::function<const Size&(const Size&)>> ways[] = {
        {"node", [&](const Size& s) -> const Size& { node->setContentSize(s); return node->getContentSize(); }},
        {"sprite", [&](const Size& s) -> const Size& { sprite->setContentSize(s); return sprite->getContentSize(); }},
        {"sprite as node",
         [&](const Size& s) -> const Size& { spriteAsNode->setContentSize(s); return sprite->getContentSize(); }},
    };
    for (const auto& [way, set] : ways) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << way << " " << c.given.width << "x" << c.given.height);
            engine::Log::clear();
            // Copied, since the setter returns a reference into the node. The node and the sprite
            // are reused for the whole table, so each size also has to replace the one left by the
            // case before.
            const Size got = set(c.given);
            EXPECT_TRUE(same(got, c.kept)) << got.width << "x" << got.height;
            EXPECT_EQ(engine::Log::count(engine::LogLevel::Error), c.error ? 1u : 0u);
        }
    }
    expectErrorLog("Node::setContentSize: negative size");
}

// A sprite made from a file name looks for a picture only. One that is missing gets a placeholder
// texture: 64x64 when nothing is known about it, or the registered size when the manifest has one,
// so that layouts built on it keep their measures.
TEST_F(SpriteTest, FileSpritesUseThePictureAndNeverAFrameOfTheSameName) {
    writePng("ui/logo.png", 300, 120);
    // A frame named like the missing picture must not stand in for it.
    SpriteFrameCache::getInstance()->addSpriteFrame(
        SpriteFrame::createWithTexture(TextureCache::getInstance()->addImage("ui/logo.png"), Rect(0, 0, 10, 10)),
        "title.png");
    // No such picture is written, so the 480x800 expected below can come only from this entry.
    SizeManifest::shared().registerSize("ui/credits.png", Size(480, 800));

    struct Case {
        const char* file;
        Size content;
        bool placeholder;
    };
    const Case cases[] = {
        {"ui/logo.png", Size(300, 120), false},
        {"title.png", Size(64, 64), true},
        {"ui/credits.png", Size(480, 800), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        RefPtr<Sprite> sprite(Sprite::create(c.file));
        // Ends the test at once if there is no sprite, as the lines below dereference it.
        ASSERT_TRUE(sprite);
        // Had the frame named title.png been used, this would read 10x10 instead of 64x64.
        EXPECT_EQ(sprite->getContentSize(), c.content);
        EXPECT_EQ(sprite->getTextureRect(), Rect(Vec2::ZERO, c.content));
        EXPECT_EQ(sprite->getTexture()->isPlaceholder(), c.placeholder);
        // A placeholder still reports the path that was asked for, which tells one missing picture
        // from another.
        EXPECT_EQ(sprite->getTexture()->getPath(), c.file);
        EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
    }
    // Just the two missing pictures are recorded; ui/logo.png was found and stays out of the list.
    EXPECT_EQ(TextureCache::getInstance()->getMissingTextures(),
              (std::vector<std::string>{"title.png", "ui/credits.png"}));
}

// Walks one sprite through a plain frame, a trimmed frame and a frame of another texture, then
// takes away the other owners of the last one. The steps build on each other, so their order
// matters.
TEST_F(SpriteTest, ShowingAnotherFrameMovesTextureRectAndContentSizeWithIt) {
    writePng("unit/sheet.png", 128, 128);
    auto* cache = SpriteFrameCache::getInstance();
    engine::Texture* sheet = TextureCache::getInstance()->addImage("unit/sheet.png");
    cache->addSpriteFrame(SpriteFrame::createWithTexture(sheet, Rect(0, 0, 20, 30)), "a.png");
    // A trimmed frame: 10x12 pixels remain of a 16x16 original, placed with an offset of (1, 1)
    // and not rotated.
    cache->addSpriteFrame(
        SpriteFrame::createWithTexture(sheet, Rect(20, 0, 10, 12), false, Vec2(1, 1), Size(16, 16)), "b.png");

    RefPtr<Sprite> sprite(Sprite::createWithSpriteFrameName("a.png"));
    EXPECT_EQ(sprite->getContentSize(), Size(20, 30));

    sprite->setSpriteFrame("b.png");
    EXPECT_EQ(sprite->getSpriteFrameName(), "b.png");
    EXPECT_EQ(sprite->getContentSize(), Size(16, 16));  // the original size, not the trimmed rect
    EXPECT_EQ(sprite->getTextureRect(), Rect(20, 0, 10, 12));

    // A frame cut by hand from another texture brings its texture along.
    writePng("fx/fire.png", 64, 32);
    // The right half of the 64x32 picture. This frame is not added to the cache under a name,
    // which is why the sprite reports an empty frame name below.
    SpriteFrame* cut = SpriteFrame::create("fx/fire.png", Rect(32, 0, 32, 32));
    sprite->setSpriteFrame(cut);
    EXPECT_EQ(sprite->getSpriteFrame(), cut);
    EXPECT_EQ(sprite->getSpriteFrameName(), "");
    EXPECT_EQ(sprite->getTexture()->getPath(), "fx/fire.png");
    EXPECT_EQ(sprite->getContentSize(), Size(32, 32));

    // The sprite keeps its frame alive after the cache lets it go.
    cache->removeSpriteFrames();
    // Draining drops the references that the pool still holds for freshly created objects. After
    // that the sprite's own reference is what keeps the frame valid; without it the next line
    // would read freed memory.
    engine::AutoreleasePool::drain();
    EXPECT_EQ(sprite->getSpriteFrame()->getRect(), Rect(32, 0, 32, 32));

    // The cast picks the overload that takes a frame over the one that takes a name. A null frame
    // is refused and the sprite goes on showing the one it had.
    sprite->setSpriteFrame(static_cast<SpriteFrame*>(nullptr));
    EXPECT_EQ(sprite->getSpriteFrame(), cut);
    expectErrorLog("Sprite::setSpriteFrame: null frame");
}

// Showing a frame of the same original size as the one shown leaves the
// content size alone; that must not survive any other change of the size, or
// the next frame would keep a size it does not give.
TEST_F(SpriteTest, AFrameOfTheSameSizeBringsItsSizeBackAfterAnyOtherChange) {
    writePng("unit/sheet.png", 128, 128);
    engine::Texture* sheet = TextureCache::getInstance()->addImage("unit/sheet.png");
    SpriteFrame* first = SpriteFrame::createWithTexture(sheet, Rect(0, 0, 20, 30));
    SpriteFrame* second = SpriteFrame::createWithTexture(sheet, Rect(20, 0, 20, 30));
    SpriteFrame* third = SpriteFrame::createWithTexture(sheet, Rect(40, 0, 20, 30));
    // Ways to disturb, or not disturb, the size between two frames of 20x30. After "content size",
    // for instance, the sprite measures 5x6; a setter that only saw that first and second are
    // equally large would leave it there instead of going back to 20x30. The last entry does the
    // same with the very frame already shown.
    const std::pair<const char*, std::function<void(Sprite*)>> changes[] = {
        {"nothing", [](Sprite*) {}},
        {"content size", [](Sprite* s) { s->setContentSize(Size(5, 6)); }},
        {"content size through a node", [](Sprite* s) { static_cast<engine::Node*>(s)->setContentSize(Size(7, 8)); }},
        {"texture rect", [](Sprite* s) { s->setTextureRect(Rect(0, 0, 9, 10)); }},
        {"the same frame again after a size", [first](Sprite* s) {
             s->setContentSize(Size(5, 6));
             s->setSpriteFrame(first);
         }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        // A new sprite for each change, so that what one change leaves behind cannot hide a
        // failure in the next.
        RefPtr<Sprite> sprite(Sprite::createWithSpriteFrame(first));
        change(sprite.get());
        sprite->setSpriteFrame(second);
        EXPECT_EQ(sprite->getContentSize(), Size(20, 30));
        EXPECT_EQ(sprite->getTextureRect(), Rect(20, 0, 20, 30));
        // A second round on the same sprite: the size was restored once by a frame, is changed
        // again, and has to be restored once more. The differing x of the rects, 20 and then 40,
        // proves that the frame itself was switched too.
        sprite->setContentSize(Size(1, 2));
        sprite->setSpriteFrame(third);
        EXPECT_EQ(sprite->getContentSize(), Size(20, 30));
        EXPECT_EQ(sprite->getTextureRect(), Rect(40, 0, 20, 30));
    }
}

// Frames of a run change size now and then (an attack's wider swing): the size
// shown is always the last frame's, however the sizes come and go.
TEST_F(SpriteTest, EachFrameBringsItsOwnSizeWhateverSizeCameBefore) {
    writePng("unit/sheet.png", 128, 128);
    engine::Texture* sheet = TextureCache::getInstance()->addImage("unit/sheet.png");
    // The sizes overlap on purpose: narrow and narrowToo are equal but lie at different places,
    // tall shares its width with narrow and its height with wide. A comparison of one side only
    // would miss some of these changes.
    SpriteFrame* narrow = SpriteFrame::createWithTexture(sheet, Rect(0, 0, 10, 10));
    SpriteFrame* wide = SpriteFrame::createWithTexture(sheet, Rect(10, 0, 30, 40));
    SpriteFrame* narrowToo = SpriteFrame::createWithTexture(sheet, Rect(40, 0, 10, 10));
    SpriteFrame* tall = SpriteFrame::createWithTexture(sheet, Rect(50, 0, 10, 40));
    const std::vector<SpriteFrame*> runs[] = {
        {narrow, wide, narrowToo, narrow},
        {wide, narrow, wide, wide, tall, narrowToo},
        {narrow, narrow, tall, wide, narrow, tall},
    };
    for (const auto& run : runs) {
        RefPtr<Sprite> sprite(Sprite::createWithSpriteFrame(run.front()));
        // Starts at 0 although the sprite was created with that frame, so showing the current
        // frame again is covered as well. The first run gives 10x10, 30x40, 10x10 and 10x10.
        for (size_t i = 0; i < run.size(); ++i) {
            SCOPED_TRACE(i);
            sprite->setSpriteFrame(run[i]);
            EXPECT_EQ(sprite->getContentSize(), run[i]->getOriginalSize());
            EXPECT_EQ(sprite->getTextureRect(), run[i]->getRect());
        }
    }
}

// The children of a batch have to share its texture. A sprite of another texture and a node that
// is no sprite are both refused, and they are left without a parent rather than half attached.
TEST_F(SpriteTest, BatchTakesOnlySpritesOfItsOwnTexture) {
    writePng("effect/fire.png", 256, 64);
    writePng("effect/smoke.png", 256, 64);
    RefPtr<SpriteBatchNode> batch(SpriteBatchNode::create("effect/fire.png", 29));
    EXPECT_EQ(batch->getTexture()->getPath(), "effect/fire.png");

    // Far past the capacity hint, all are taken.
    for (int i = 0; i < 40; ++i)
        batch->addChild(Sprite::createWithTexture(batch->getTexture(), Rect(i % 4 * 64.0f, 0, 64, 64)), i);
    EXPECT_EQ(batch->getChildrenCount(), 40u);

    Sprite* smoke = Sprite::create("effect/smoke.png");
    batch->addChild(smoke, 0, 7);
    engine::Node* plain = engine::Node::create();
    batch->addChild(plain);
    EXPECT_EQ(batch->getChildrenCount(), 40u);
    EXPECT_EQ(smoke->getParent(), nullptr);
    EXPECT_EQ(plain->getParent(), nullptr);
    expectErrorLog("SpriteBatchNode::addChild");
}

// The pair of factors is kept without being changed or matched against the named presets, so odd
// combinations such as the last two have to come back intact.
TEST_F(SpriteTest, BlendFunctionIsStoredAsGiven) {
    const BlendFunc cases[] = {
        BlendFunc::ALPHA_NON_PREMULTIPLIED,
        BlendFunc::ADDITIVE,
        {BlendFactor::Zero, BlendFactor::OneMinusSrcAlpha},
        {BlendFactor::OneMinusDstAlpha, BlendFactor::SrcAlpha},
    };
    RefPtr<Sprite> sprite(Sprite::create());
    // The default of a new sprite. Having no texture either, it starts with an empty size.
    EXPECT_EQ(sprite->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
    EXPECT_EQ(sprite->getContentSize(), Size::ZERO);
    for (const BlendFunc& blend : cases) {
        sprite->setBlendFunc(blend);
        EXPECT_EQ(sprite->getBlendFunc(), blend);
    }
}

// Without given insets the frame is cut into thirds: 90x60 gives a centre of 30x20 that starts at
// (30, 20). The four border widths follow from that rect and the frame's size, as in right = 90 -
// 30 - 30 = 30.
TEST_F(SpriteTest, NineSliceDefaultsToThirdsAndTakesThePreferredSize) {
    // Neither a picture nor a frame of this name is set up, so the size comes from the manifest.
    SizeManifest::shared().registerSize("popup_bg.png", Size(90, 60));
    RefPtr<Scale9Sprite> box(Scale9Sprite::createWithSpriteFrameName("popup_bg.png"));
    EXPECT_EQ(box->getContentSize(), Size(90, 60));
    EXPECT_EQ(box->getCapInsets(), Rect(30, 20, 30, 20));
    EXPECT_EQ(box->getInsetLeft(), 30);
    EXPECT_EQ(box->getInsetRight(), 30);
    EXPECT_EQ(box->getInsetTop(), 20);
    EXPECT_EQ(box->getInsetBottom(), 20);

    // Stretches the width and shrinks the height to 40, which is just what the top and bottom
    // borders of 20 each take up.
    box->setPreferredSize(Size(340, 40));
    EXPECT_EQ(box->getContentSize(), Size(340, 40));
    // The insets belong to the frame, not to the stretched size.
    EXPECT_EQ(box->getCapInsets(), Rect(30, 20, 30, 20));
    EXPECT_EQ(box->getSpriteFrameName(), "popup_bg.png");

    // A rect given by the caller replaces the thirds. Right is 90 - 10 - 70 = 10 and top is 10
    // too, since 60 - 10 - 40 leaves 10 on the opposite side; the result is the same whichever
    // edge y is counted from.
    RefPtr<Scale9Sprite> custom(Scale9Sprite::createWithSpriteFrameName("popup_bg.png", Rect(10, 10, 70, 40)));
    EXPECT_EQ(custom->getInsetRight(), 10);
    EXPECT_EQ(custom->getInsetTop(), 10);
}

}  // namespace
