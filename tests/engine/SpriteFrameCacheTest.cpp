#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/Texture.h"
#include "engine/base/Log.h"
#include "tests/engine/AssetFixture.h"

using engine::LogLevel;
using engine::PixelFormat;
using engine::Rect;
using engine::RefPtr;
using engine::Size;
using engine::SizeManifest;
using engine::Sprite;
using engine::SpriteFrame;
using engine::SpriteFrameCache;
using engine::Texture;
using engine::TextureCache;
using engine::Vec2;

namespace {

SpriteFrameCache& frames() { return *SpriteFrameCache::getInstance(); }
TextureCache& textures() { return *TextureCache::getInstance(); }

// Two frames in the keys of the older atlas format, one in the newer one.
const char* const kUnitSheet = R"(<dict>
  <key>frames</key>
  <dict>
    <key>knight_walk_0.png</key>
    <dict>
      <key>frame</key><string>{{2,4},{40,60}}</string>
      <key>offset</key><string>{1,-2}</string>
      <key>rotated</key><false/>
      <key>sourceSize</key><string>{48,64}</string>
    </dict>
    <key>knight_walk_1.png</key>
    <dict>
      <key>frame</key><string>{{44,4},{60,40}}</string>
      <key>offset</key><string>{0,0}</string>
      <key>rotated</key><true/>
      <key>sourceSize</key><string>{40,60}</string>
    </dict>
    <key>knight_idle.png</key>
    <dict>
      <key>textureRect</key><string>{{0,70},{30,30}}</string>
      <key>spriteOffset</key><string>{3,4}</string>
      <key>textureRotated</key><false/>
      <key>spriteSourceSize</key><string>{32,36}</string>
    </dict>
  </dict>
  <key>metadata</key>
  <dict>
    <key>format</key><integer>2</integer>
    <key>textureFileName</key><string>knight.png</string>
  </dict>
</dict>)";

class SpriteFrameCacheTest : public engine_test::AssetTest {};

TEST_F(SpriteFrameCacheTest, UnknownNamesGetPlaceholdersOfTheRegisteredOrDefaultSize) {
    SizeManifest::shared().registerSize("btn_ok.png", Size(120, 44));
    struct Case {
        const char* name;
        Size expected;
    };
    const Case cases[] = {
        {"btn_ok.png", Size(120, 44)},
        {"never_drawn.png", Size(64, 64)},
        {"", Size(64, 64)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpriteFrame* first = frames().getSpriteFrameByName(c.name);
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(first->isPlaceholder());
        EXPECT_EQ(first->getOriginalSize(), c.expected);
        EXPECT_EQ(first->getRect(), Rect(Vec2::ZERO, c.expected));
        ASSERT_NE(first->getTexture(), nullptr);
        EXPECT_FALSE(frames().hasSpriteFrame(c.name));
        // Asking again answers the same stand-in and logs nothing more.
        EXPECT_EQ(frames().getSpriteFrameByName(c.name), first);
        EXPECT_TRUE(frames().wasFrameMissing(c.name));

        RefPtr<Sprite> sprite(Sprite::createWithSpriteFrameName(c.name));
        ASSERT_TRUE(sprite);
        EXPECT_EQ(sprite->getContentSize(), c.expected);
        EXPECT_EQ(sprite->getSpriteFrameName(), c.name);
    }
    EXPECT_EQ(logLinesWith(LogLevel::Warning, "no frame named btn_ok.png"), 1u);
    EXPECT_EQ(logLinesWith(LogLevel::Warning, "no frame named never_drawn.png"), 1u);
    EXPECT_EQ(frames().getMissingFrames(), (std::vector<std::string>{"btn_ok.png", "never_drawn.png", ""}));
    EXPECT_EQ(frames().getRequestedFrames(), (std::vector<std::string>{"btn_ok.png", "never_drawn.png", ""}));

    // Dropped as unused, a placeholder comes back without a second log line.
    engine::AutoreleasePool::drain();
    long live = engine::Ref::liveObjects();
    frames().removeUnusedSpriteFrames();
    EXPECT_LT(engine::Ref::liveObjects(), live);
    EXPECT_NE(frames().getSpriteFrameByName("never_drawn.png"), nullptr);
    EXPECT_EQ(logLinesWith(LogLevel::Warning, "no frame named never_drawn.png"), 1u);
}

TEST_F(SpriteFrameCacheTest, AtlasGivesEachFrameItsRectangleOffsetRotationAndOriginalSize) {
    writeFile("unit/knight.plist", plist(kUnitSheet));
    writePng("unit/knight.png", 256, 128);
    frames().addSpriteFramesWithFile("unit/knight.plist");

    struct Case {
        const char* name;
        Rect rect;
        Vec2 offset;
        bool rotated;
        Size original;
    };
    const Case cases[] = {
        {"knight_walk_0.png", Rect(2, 4, 40, 60), Vec2(1, -2), false, Size(48, 64)},
        {"knight_walk_1.png", Rect(44, 4, 60, 40), Vec2(0, 0), true, Size(40, 60)},
        {"knight_idle.png", Rect(0, 70, 30, 30), Vec2(3, 4), false, Size(32, 36)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(frames().hasSpriteFrame(c.name));
        SpriteFrame* frame = frames().getSpriteFrameByName(c.name);
        EXPECT_FALSE(frame->isPlaceholder());
        EXPECT_EQ(frame->getRect(), c.rect);
        EXPECT_EQ(frame->getOffset(), c.offset);
        EXPECT_EQ(frame->isRotated(), c.rotated);
        EXPECT_EQ(frame->getOriginalSize(), c.original);
        // The texture is named beside the sheet and sized from the PNG header.
        ASSERT_NE(frame->getTexture(), nullptr);
        EXPECT_EQ(frame->getTexture()->getPath(), "unit/knight.png");
        EXPECT_FALSE(frame->getTexture()->isPlaceholder());
        EXPECT_EQ(frame->getTexture()->getContentSize(), Size(256, 128));

        RefPtr<Sprite> sprite(Sprite::createWithSpriteFrameName(c.name));
        EXPECT_EQ(sprite->getContentSize(), c.original);
        EXPECT_EQ(sprite->getTextureRect(), c.rect);
        EXPECT_EQ(sprite->getTexture(), frame->getTexture());
    }
    EXPECT_TRUE(frames().isSpriteFramesWithFileLoaded("unit/knight.plist"));
    EXPECT_TRUE(frames().getMissingFrames().empty());
    EXPECT_TRUE(textures().getMissingTextures().empty());
}

TEST_F(SpriteFrameCacheTest, SheetIsReadAgainOnlyAfterItLostFramesToRemoveUnused) {
    writeFile("unit/knight.plist", plist(kUnitSheet));
    writePng("unit/knight.png", 256, 128);
    frames().addSpriteFramesWithFile("unit/knight.plist");

    // Change the file on disk: a reload would be visible in the rectangles.
    std::string changed = kUnitSheet;
    changed.replace(changed.find("{{0,70},{30,30}}"), 16, "{{0,80},{30,30}}");
    writeFile("unit/knight.plist", plist(changed));

    frames().addSpriteFramesWithFile("unit/knight.plist");
    EXPECT_EQ(frames().getSpriteFrameByName("knight_idle.png")->getRect(), Rect(0, 70, 30, 30))
        << "a fully loaded sheet was read again";

    // A sprite keeps one frame in use; the others only the cache holds.
    RefPtr<Sprite> walker(Sprite::createWithSpriteFrameName("knight_walk_0.png"));
    SpriteFrame* kept = walker->getSpriteFrame();
    frames().removeUnusedSpriteFrames();
    EXPECT_TRUE(frames().hasSpriteFrame("knight_walk_0.png"));
    EXPECT_FALSE(frames().hasSpriteFrame("knight_walk_1.png"));
    EXPECT_FALSE(frames().hasSpriteFrame("knight_idle.png"));
    EXPECT_FALSE(frames().isSpriteFramesWithFileLoaded("unit/knight.plist"));

    frames().addSpriteFramesWithFile("unit/knight.plist");
    EXPECT_TRUE(frames().isSpriteFramesWithFileLoaded("unit/knight.plist"));
    EXPECT_TRUE(frames().hasSpriteFrame("knight_walk_1.png"));
    EXPECT_EQ(frames().getSpriteFrameByName("knight_idle.png")->getRect(), Rect(0, 80, 30, 30));
    // The frame still on screen is the same object, not a replacement.
    EXPECT_EQ(frames().getSpriteFrameByName("knight_walk_0.png"), kept);
    EXPECT_EQ(logLinesWith(LogLevel::Warning, "replaces"), 0u);
    EXPECT_EQ(frames().getRequestedSheets(), std::vector<std::string>{"unit/knight.plist"});
}

TEST_F(SpriteFrameCacheTest, SheetProblemsAreLoggedAndSafe) {
    const char* const kOther = R"(<dict>
      <key>frames</key>
      <dict>
        <key>knight_idle.png</key>
        <dict><key>frame</key><string>{{1,1},{8,8}}</string></dict>
        <key>broken.png</key>
        <dict><key>frame</key><string>not a rect</string></dict>
      </dict>
      <key>metadata</key>
      <dict>
        <key>textureFileName</key><string>wrong.png</string>
        <key>realTextureFileName</key><string>other.png</string>
      </dict>
    </dict>)";
    const char* const kNoMetadata = R"(<dict>
      <key>frames</key>
      <dict><key>plain.png</key><dict><key>frame</key><string>{{0,0},{5,6}}</string></dict></dict>
    </dict>)";
    writeFile("unit/knight.plist", plist(kUnitSheet));
    writeFile("fx/other.plist", plist(kOther));
    writeFile("fx/plain.plist", plist(kNoMetadata));

    // A name asked for before its sheet is loaded turns real once it is.
    EXPECT_TRUE(frames().getSpriteFrameByName("plain.png")->isPlaceholder());
    frames().addSpriteFramesWithFile("fx/plain.plist");
    EXPECT_FALSE(frames().getSpriteFrameByName("plain.png")->isPlaceholder());
    EXPECT_EQ(frames().getSpriteFrameByName("plain.png")->getOriginalSize(), Size(5, 6));
    // Without metadata the texture is the sheet's name with ".png".
    EXPECT_EQ(frames().getSpriteFrameByName("plain.png")->getTexture()->getPath(), "fx/plain.png");

    // The same frame name from another sheet replaces the first, with a warning.
    frames().addSpriteFramesWithFile("unit/knight.plist");
    frames().addSpriteFramesWithFile("fx/other.plist");
    SpriteFrame* idle = frames().getSpriteFrameByName("knight_idle.png");
    EXPECT_EQ(idle->getRect(), Rect(1, 1, 8, 8));
    EXPECT_EQ(idle->getTexture()->getPath(), "fx/other.png");  // the real texture name wins
    EXPECT_EQ(logLinesWith(LogLevel::Warning, "frame knight_idle.png from fx/other.plist replaces"), 1u);
    // A frame without a usable rectangle is skipped, not invented.
    EXPECT_FALSE(frames().hasSpriteFrame("broken.png"));

    // A missing sheet adds nothing and is recorded.
    size_t before = frames().getSpriteFrameCount();
    frames().addSpriteFramesWithFile("unit/ghost.plist");
    EXPECT_EQ(frames().getSpriteFrameCount(), before);
    EXPECT_EQ(frames().getMissingSheets(), std::vector<std::string>{"unit/ghost.plist"});
    EXPECT_TRUE(engine::Log::contains("sheet unit/ghost.plist is missing"));
    EXPECT_EQ(frames().getRequestedSheets(),
              (std::vector<std::string>{"fx/plain.plist", "unit/knight.plist", "fx/other.plist", "unit/ghost.plist"}));
}

// A missing sheet is not looked for again while the roots and the archive stay
// as they were, yet every request must look the same as a real lookup, and a
// root that brings the sheet must be read at once.
TEST_F(SpriteFrameCacheTest, AMissingSheetWarnsAtEveryRequestAndLoadsOnceANewRootHasIt) {
    engine::FileAccess& files = engine::FileAccess::shared();
    for (int request = 0; request < 3; ++request) {
        files.clearMissingFiles();
        engine::Log::clear();
        frames().addSpriteFramesWithFile("ui/late.plist");
        EXPECT_TRUE(files.wasMissing("ui/late.plist")) << request;
        const std::vector<engine::LogLine> lines = engine::Log::lines();
        ASSERT_EQ(lines.size(), 2u) << request;
        EXPECT_EQ(lines[0].text, "FileAccess: file not found: ui/late.plist");
        EXPECT_EQ(lines[1].text,
                  "SpriteFrameCache: sheet ui/late.plist is missing or has no frames dictionary; nothing added");
        EXPECT_FALSE(frames().hasSpriteFrame("late.png"));
    }
    EXPECT_EQ(frames().getMissingSheets(), std::vector<std::string>{"ui/late.plist"});

    // Asked again with nothing cleared, and again after the frame cache forgot
    // its records: the same lines, and both records hold the sheet once.
    for (int request = 0; request < 4; ++request) {
        if (request == 2) frames().reset();
        engine::Log::clear();
        frames().addSpriteFramesWithFile("ui/late.plist");
        const std::vector<engine::LogLine> lines = engine::Log::lines();
        ASSERT_EQ(lines.size(), 2u) << request;
        EXPECT_EQ(lines[0].text, "FileAccess: file not found: ui/late.plist");
        EXPECT_EQ(lines[1].text,
                  "SpriteFrameCache: sheet ui/late.plist is missing or has no frames dictionary; nothing added");
        EXPECT_EQ(frames().getMissingSheets(), std::vector<std::string>{"ui/late.plist"}) << request;
        EXPECT_EQ(frames().getRequestedSheets(), std::vector<std::string>{"ui/late.plist"}) << request;
        EXPECT_EQ(files.missingFiles(), std::vector<std::string>{"ui/late.plist"}) << request;
    }

    const std::filesystem::path other = _root / "other";
    std::filesystem::create_directories(other / "ui");
    std::ofstream(other / "ui/late.plist")
        << plist("<dict><key>frames</key><dict><key>late.png</key><dict><key>frame</key>"
                 "<string>{{0,0},{7,9}}</string></dict></dict></dict>");
    files.setAssetRoots({other.string(), _root.string()});
    frames().addSpriteFramesWithFile("ui/late.plist");
    EXPECT_TRUE(frames().hasSpriteFrame("late.png"));
    EXPECT_EQ(frames().getSpriteFrameByName("late.png")->getOriginalSize(), Size(7, 9));
}

TEST_F(SpriteFrameCacheTest, ManifestFileSizesPlaceholdersAndRegisteredSizesWin) {
    writeFile(SizeManifest::kDefaultFile, plist(R"(<dict>
      <key>ui/bar.png</key><string>{594,20}</string>
      <key>icon_gold.png</key><string>{36,36}</string>
      <key>btn_ok.png</key><string>{10,10}</string>
      <key>bad.png</key><string>{oops}</string>
    </dict>)"));
    SizeManifest::shared().registerSize("btn_ok.png", Size(120, 44));

    EXPECT_EQ(textures().addImage("ui/bar.png")->getContentSize(), Size(594, 20));
    EXPECT_TRUE(textures().addImage("ui/bar.png")->hasKnownSize());
    EXPECT_EQ(frames().getSpriteFrameByName("icon_gold.png")->getOriginalSize(), Size(36, 36));
    EXPECT_EQ(frames().getSpriteFrameByName("btn_ok.png")->getOriginalSize(), Size(120, 44));
    EXPECT_EQ(frames().getSpriteFrameByName("bad.png")->getOriginalSize(), Size(64, 64));
    EXPECT_TRUE(engine::Log::contains("bad size for bad.png"));
    EXPECT_FALSE(textures().addImage("ui/unlisted.png")->hasKnownSize());
}

TEST_F(SpriteFrameCacheTest, TexturesRecordThePixelFormatInForceWhenLoaded) {
    writePng("unit/a.png", 16, 16);
    writePng("unit/b.png", 16, 16);
    EXPECT_EQ(Texture::getDefaultAlphaPixelFormat(), PixelFormat::RGBA8888);

    Texture::setDefaultAlphaPixelFormat(PixelFormat::RGBA4444);
    Texture* a = textures().addImage("unit/a.png");
    Texture* missing = textures().addImage("unit/none.png");
    Texture::setDefaultAlphaPixelFormat(PixelFormat::RGBA8888);
    Texture* b = textures().addImage("unit/b.png");

    EXPECT_EQ(a->getPixelFormat(), PixelFormat::RGBA4444);
    EXPECT_EQ(missing->getPixelFormat(), PixelFormat::RGBA4444);
    EXPECT_EQ(b->getPixelFormat(), PixelFormat::RGBA8888);
    // Asking again for a cached picture does not reload it in the new format.
    EXPECT_EQ(textures().addImage("unit/a.png"), a);
    EXPECT_EQ(a->getPixelFormat(), PixelFormat::RGBA4444);

    const auto& switches = textures().getPixelFormatSwitches();
    ASSERT_EQ(switches.size(), 2u);
    EXPECT_EQ(switches[0].format, PixelFormat::RGBA4444);
    EXPECT_EQ(switches[1].format, PixelFormat::RGBA8888);
    EXPECT_EQ(textures().getDefaultPixelFormat(), PixelFormat::RGBA8888);
}

TEST_F(SpriteFrameCacheTest, PictureSizeComesFromPngOrJpegHeadersAndBadFilesGivePlaceholders) {
    // JPEG: SOI, an APP0 segment to skip, then SOF0 with height 0x01e0 (480), width 0x0280 (640).
    const std::string jpeg("\xff\xd8\xff\xe0\x00\x04\x00\x00\xff\xc0\x00\x11\x08\x01\xe0\x02\x80\x03", 18);
    writeFile("bg/title.jpg", jpeg);
    writePng("ui/box.png", 340, 40);
    writeFile("ui/cut.png", pngHeader(340, 40).substr(0, 20));
    writeFile("ui/text.png", "this is not a picture at all");
    writeFile("ui/zero.png", pngHeader(0, 40));

    struct Case {
        const char* path;
        Size size;
        bool placeholder;
    };
    const Case cases[] = {
        {"bg/title.jpg", Size(640, 480), false}, {"ui/box.png", Size(340, 40), false},
        {"ui/cut.png", Size(64, 64), true},      {"ui/text.png", Size(64, 64), true},
        {"ui/zero.png", Size(64, 64), true},     {"ui/absent.png", Size(64, 64), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Texture* texture = textures().addImage(c.path);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->getContentSize(), c.size);
        EXPECT_EQ(texture->isPlaceholder(), c.placeholder);
        EXPECT_EQ(textures().wasMissing(c.path), c.placeholder);
    }
    EXPECT_EQ(textures().getMissingTextures().size(), 4u);
}

TEST_F(SpriteFrameCacheTest, RemoveUnusedKeepsWhatSpritesAndFramesStillHold) {
    writeFile("unit/knight.plist", plist(kUnitSheet));
    writePng("unit/knight.png", 256, 128);
    writePng("ui/logo.png", 100, 50);
    writePng("ui/spare.png", 10, 10);
    frames().addSpriteFramesWithFile("unit/knight.plist");
    textures().addImage("ui/spare.png");
    RefPtr<Sprite> logo(Sprite::create("ui/logo.png"));

    // The sheet's frames hold its texture, the sprite holds the logo.
    textures().removeUnusedTextures();
    EXPECT_NE(textures().getTextureForKey("unit/knight.png"), nullptr);
    EXPECT_NE(textures().getTextureForKey("ui/logo.png"), nullptr);
    EXPECT_EQ(textures().getTextureForKey("ui/spare.png"), nullptr);

    // The game's clean-up order: frames first, then textures.
    frames().removeUnusedSpriteFrames();
    textures().removeUnusedTextures();
    EXPECT_EQ(textures().getTextureForKey("unit/knight.png"), nullptr);
    EXPECT_EQ(textures().getTextureForKey("ui/logo.png"), logo->getTexture());

    logo.reset();
    engine::AutoreleasePool::drain();
    textures().removeUnusedTextures();
    EXPECT_EQ(textures().getTextureCount(), 0u);
}

// A sprite keeps the texture it shows only through the frame it holds: after
// both caches let go, the texture of the frame shown last stays alive and is
// the one the sprite answers; the one shown before goes with its frame; and
// the sprite leaves nothing behind.
TEST_F(SpriteFrameCacheTest, ASpriteHoldsTheTextureOfItsFrameThroughTheFrameAlone) {
    writeFile("unit/knight.plist", plist(kUnitSheet));
    writePng("unit/knight.png", 256, 128);
    writePng("ui/logo.png", 100, 50);
    const long before = engine::Ref::liveObjects();
    {
        RefPtr<Sprite> sprite(Sprite::create("ui/logo.png"));
        frames().addSpriteFramesWithFile("unit/knight.plist");
        Texture* sheet = textures().getTextureForKey("unit/knight.png");
        ASSERT_NE(sheet, nullptr);
        const long withBoth = engine::Ref::liveObjects();
        sprite->setSpriteFrame("knight_walk_1.png");  // the logo's frame and texture go with the cache's hold
        frames().removeSpriteFrames();
        textures().removeAllTextures();
        engine::AutoreleasePool::drain();
        EXPECT_EQ(engine::Ref::liveObjects(), withBoth - 2 - 2);  // the logo's frame and texture, two unshown frames
        ASSERT_EQ(sprite->getTexture(), sheet);
        EXPECT_EQ(sprite->getTexture()->getPath(), "unit/knight.png");
        EXPECT_EQ(sprite->getTexture()->getContentSize(), Size(256, 128));
        EXPECT_EQ(sprite->getTextureRect(), Rect(44, 4, 60, 40));
    }
    engine::AutoreleasePool::drain();
    EXPECT_EQ(engine::Ref::liveObjects(), before);
}

// The cache answers a repeat of the last path at once; a removal of any kind
// must make the next request for that path a new texture listed in the cache.
TEST_F(SpriteFrameCacheTest, APictureAskedForAgainAfterItsRemovalIsMadeAndListedAnew) {
    writePng("ui/arrowSpr.png", 60, 20);
    const std::pair<const char*, std::function<void(Texture*)>> removals[] = {
        {"unused", [](Texture*) { textures().removeUnusedTextures(); }},
        {"by texture", [](Texture* t) { textures().removeTexture(t); }},
        {"all", [](Texture*) { textures().removeAllTextures(); }},
        {"reset", [](Texture*) { textures().reset(); }},
    };
    for (const auto& [how, remove] : removals) {
        SCOPED_TRACE(how);
        Texture* first = textures().addImage("ui/arrowSpr.png");
        ASSERT_EQ(textures().addImage("ui/arrowSpr.png"), first);  // the repeat
        remove(first);
        ASSERT_EQ(textures().getTextureForKey("ui/arrowSpr.png"), nullptr);
        Texture* again = textures().addImage("ui/arrowSpr.png");
        EXPECT_EQ(textures().getTextureForKey("ui/arrowSpr.png"), again);
        EXPECT_EQ(textures().getTextureCount(), 1u);
        EXPECT_EQ(again->getPath(), "ui/arrowSpr.png");
        EXPECT_EQ(again->getContentSize(), Size(60, 20));
        // Another path in between, then the first again: both listed, each itself.
        Texture* other = textures().addImage("ui/other.png");
        EXPECT_EQ(textures().addImage("ui/arrowSpr.png"), again);
        EXPECT_EQ(textures().addImage("ui/other.png"), other);
        EXPECT_EQ(textures().getTextureCount(), 2u);
        textures().removeAllTextures();
    }
}

// Lists of frames kept by name elsewhere (each unit class's runs) are good
// while the generation stays: it must move at every change of what a name
// answers, and only then, or they would be remade for every unit.
TEST_F(SpriteFrameCacheTest, TheGenerationMovesExactlyWhenANameMayAnswerAnotherFrame) {
    auto cache = [] { return SpriteFrameCache::getInstance(); };
    Texture* texture = TextureCache::getInstance()->addImage("ui/bottle.png");
    RefPtr<SpriteFrame> byHand(SpriteFrame::createWithTexture(texture, Rect(0, 0, 4, 4)));
    RefPtr<SpriteFrame> other(SpriteFrame::createWithTexture(texture, Rect(0, 0, 2, 2)));
    cache()->addSpriteFrame(byHand.get(), "held.png");
    cache()->getSpriteFrameByName("stand-in.png");
    struct Step {
        const char* what;
        std::function<void()> change;
        bool moves;
    };
    const Step steps[] = {
        {"a held name asked for", [&] { cache()->getSpriteFrameByName("held.png"); }, false},
        {"a placeholder's name asked for again", [&] { cache()->getSpriteFrameByName("stand-in.png"); }, false},
        {"a held or missing name tested", [&] { cache()->hasSpriteFrame("held.png"); cache()->hasSpriteFrame("x.png"); }, false},
        {"a missing sheet asked for", [&] { cache()->addSpriteFramesWithFile("nowhere.plist"); }, false},
        {"an unknown name asked for", [&] { cache()->getSpriteFrameByName("new.png"); }, true},
        {"a frame added by hand", [&] { cache()->addSpriteFrame(other.get(), "other.png"); }, true},
        {"a frame replaced by hand", [&] { cache()->addSpriteFrame(byHand.get(), "other.png"); }, true},
        {"a placeholder's name given a frame", [&] { cache()->addSpriteFrame(other.get(), "stand-in.png"); }, true},
        {"a frame removed by name", [&] { cache()->removeSpriteFrameByName("stand-in.png"); }, true},
        {"unused frames dropped", [&] { cache()->removeUnusedSpriteFrames(); }, true},
        {"every frame dropped", [&] { cache()->removeSpriteFrames(); }, true},
        {"the cache reset", [&] { cache()->reset(); }, true},
        {"the cache destroyed and made anew", [&] {
             SpriteFrameCache::destroyInstance();
             cache();
         }, true},
    };
    for (const Step& step : steps) {
        const unsigned long long before = SpriteFrameCache::generation();
        step.change();
        EXPECT_EQ(SpriteFrameCache::generation() != before, step.moves) << step.what;
    }
}

}  // namespace
