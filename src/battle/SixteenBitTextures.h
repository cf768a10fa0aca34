#pragma once

// Unit and effect textures of the battle load as 16-bit RGBA while one of
// these lives; back to 32-bit when the outermost one ends.
class SixteenBitTextures {
public:
    SixteenBitTextures();
    ~SixteenBitTextures();
    SixteenBitTextures(const SixteenBitTextures&) = delete;
    SixteenBitTextures& operator=(const SixteenBitTextures&) = delete;

private:
    bool _switched = false;
};
