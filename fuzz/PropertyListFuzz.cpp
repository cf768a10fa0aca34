// Feeds arbitrary bytes to the property-list reader, and as a file to the two
// readers built on it: the frame cache's sheets and the particle lists.

#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "engine/2d/ParticleSystem.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/Texture.h"
#include "engine/base/Ref.h"
#include "engine/platform/PropertyList.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::bootQuietly();
    // Relative reads find the fuzzed file in the data folder, before the assets.
    engine::FileAccess::shared().setAssetRoots({fuzz::dataFolder(), AMV_ASSETS_DIR});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::PropertyList::parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.plist");
    fuzz::writeBytes(fuzz::dataFolder() + "fuzz.plist", data, size);
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("fuzz.plist");
    engine::ParticleSystemQuad::create("fuzz.plist");
    engine::AutoreleasePool::drain();
    engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
    engine::TextureCache::getInstance()->removeAllTextures();
    engine::FileAccess::shared().clearMissingFiles();
    engine::Log::clear();
    return 0;
}
