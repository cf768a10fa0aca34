/*
 * Switches the texture cache to 16-bit and back; only the object that made the switch undoes it,
 * so a nested one changes nothing.
 */
#include "battle/SixteenBitTextures.h"

#include "engine/2d/Texture.h"

SixteenBitTextures::SixteenBitTextures() {
    auto* textures = engine::TextureCache::getInstance();
    if (textures->getDefaultPixelFormat() == engine::PixelFormat::RGBA4444) return;
    textures->setDefaultPixelFormat(engine::PixelFormat::RGBA4444);
    _switched = true;
}

SixteenBitTextures::~SixteenBitTextures() {
    if (_switched) engine::TextureCache::getInstance()->setDefaultPixelFormat(engine::PixelFormat::RGBA8888);
}
