#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/2d/Texture.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/platform/FileAccess.h"

namespace engine {

// A rectangle of a texture and the content size it gives a sprite.
class SpriteFrame : public Ref {
public:
    // Rectangle in texture pixels; the original size is the rectangle's size.
    static SpriteFrame* createWithTexture(Texture* texture, const Rect& rect);
    static SpriteFrame* createWithTexture(Texture* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                          const Size& originalSize);
    // Same, with the texture taken from the texture cache.
    static SpriteFrame* create(const std::string& textureFile, const Rect& rect);
    ~SpriteFrame() override;

    Texture* getTexture() const { return _texture; }
    const Rect& getRect() const { return _rect; }
    bool isRotated() const { return _rotated; }
    const Vec2& getOffset() const { return _offset; }
    const Size& getOriginalSize() const { return _originalSize; }
    // The name the frame cache gave it; empty for frames cut by hand.
    const std::string& getName() const { return _name; }
    // True for the stand-ins the frame cache answers for unknown names.
    bool isPlaceholder() const { return _placeholder; }

private:
    friend class SpriteFrameCache;
    SpriteFrame() = default;
    void setUp(Texture* texture, const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize);

    // What showing the frame reads comes first, next to the count it moves
    // (the flag fills the count's spare bytes): one line of the frame, not two.
    bool _rotated = false;
    Texture* _texture = nullptr;
    Rect _rect;
    Size _originalSize;
    Vec2 _offset;
    bool _placeholder = false;
    std::string _name;
};

// Process-wide frames by name, filled from property-list atlases.
class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();
    // Tests: frees the cache.
    static void destroyInstance();

    // Reads an atlas: a "frames" dictionary by frame name (each with
    // "frame"/"textureRect", "offset"/"spriteOffset", "rotated"/"textureRotated"
    // and "sourceSize"/"spriteSourceSize") and "metadata" naming the texture
    // ("realTextureFileName", else "textureFileName", taken beside the sheet);
    // without one the texture is the sheet's name with ".png". A sheet whose
    // frames are all still here is not read again.
    void addSpriteFramesWithFile(const std::string& plist);
    // Same, with the texture given.
    void addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    // True while every frame the sheet brought is still held.
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // Never null: an unknown name gets a placeholder of the manifest's or the
    // default size, logged once per name and recorded as missing.
    SpriteFrame* getSpriteFrameByName(const std::string& name);
    // False for names only a placeholder answers.
    bool hasSpriteFrame(const std::string& name) const;

    void removeSpriteFrameByName(const std::string& name);
    // Drops the frames (and placeholders) nobody but the cache holds.
    void removeUnusedSpriteFrames();
    void removeSpriteFrames();
    size_t getSpriteFrameCount() const { return _frames.size(); }

    // Asset-contract records: each name once, in order of the first request.
    const std::vector<std::string>& getRequestedSheets() const { return _requestedSheets; }
    const std::vector<std::string>& getRequestedFrames() const { return _requestedFrames; }
    const std::vector<std::string>& getMissingSheets() const { return _missingSheets; }
    const std::vector<std::string>& getMissingFrames() const { return _missingFrames; }
    bool wasFrameMissing(const std::string& name) const;
    // Moves whenever a name may come to answer another frame than before
    // (frames or placeholders added or dropped, the cache reset or made anew):
    // frames kept by name elsewhere are good for as long as it stays.
    static unsigned long long generation() { return _generation; }

    // Tests: releases every frame and forgets the sheets and the records.
    void reset();

private:
    SpriteFrameCache() = default;
    ~SpriteFrameCache();
    void loadSheet(const std::string& plist, const std::string& textureFile);
    void putFrame(SpriteFrame* frame, const std::string& name, const std::string& sheet);
    static void noteOnce(std::vector<std::string>& list, const std::string& name);

    struct Entry {
        SpriteFrame* frame;
        std::string sheet;  // empty for frames added by hand
    };
    std::map<std::string, Entry> _frames;
    std::map<std::string, SpriteFrame*> _placeholders;
    // Frame names each sheet brought at its last load.
    std::map<std::string, std::vector<std::string>> _sheets;
    std::set<std::string> _loggedMissing;
    std::vector<std::string> _requestedSheets;
    std::vector<std::string> _requestedFrames;
    std::set<std::string> _requestedFrameSet;
    std::vector<std::string> _missingSheets;
    std::vector<std::string> _missingFrames;
    inline static unsigned long long _generation = 0;
    // The sheet last found missing, and what its answer rests on: the file
    // access's stamp for the kept miss and the frames' generation. While both
    // hold, asking for it again is the same warning and nothing else (it is
    // in both records already): floating messages ask at every showing.
    struct MissedSheet {
        std::string plist;
        unsigned long long stamp = FileAccess::kNoStamp;
        unsigned long long generation = 0;
    };
    MissedSheet _missedSheet;
};

}  // namespace engine
