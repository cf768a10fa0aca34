/*
 * Cuts textures into named frames and keeps them in one shared cache, filled from sheet files or
 * from code. A lookup tries the real frames first, then the placeholders, and makes a placeholder
 * when neither has the name, so callers always get a frame. A name is in at most one of the two
 * maps, and the cache holds one reference for each entry. The generation counter moves with every
 * change to the maps, which lets a remembered sheet miss be recognised as stale.
 */
#include "engine/2d/SpriteFrame.h"

#include <algorithm>
#include <optional>

#include "engine/base/Log.h"
#include "engine/platform/FileAccess.h"
#include "engine/platform/PropertyList.h"

namespace engine {

// --- frame -----------------------------------------------------------------------

SpriteFrame::~SpriteFrame() {
    if (_texture) _texture->release();
}

void SpriteFrame::setUp(Texture* texture, const Rect& rect, bool rotated, const Vec2& offset,
                        const Size& originalSize) {
    // Retained before the old one is released, since both may be the same texture.
    if (texture) texture->retain();
    if (_texture) _texture->release();
    _texture = texture;
    _rect = rect;
    if (rect.size.width < 0 || rect.size.height < 0) {
        logError("SpriteFrame: negative rectangle %gx%g clamped to 0", rect.size.width, rect.size.height);
        _rect.size = Size(std::max(0.0f, rect.size.width), std::max(0.0f, rect.size.height));
    }
    _rotated = rotated;
    _offset = offset;
    // Clamped without a message, unlike the rectangle: an original size of -4x8 becomes 0x8.
    _originalSize = Size(std::max(0.0f, originalSize.width), std::max(0.0f, originalSize.height));
}

SpriteFrame* SpriteFrame::createWithTexture(Texture* texture, const Rect& rect) {
    return createWithTexture(texture, rect, false, Vec2::ZERO, rect.size);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                            const Size& originalSize) {
    if (!texture) {
        logError("SpriteFrame::createWithTexture: null texture");
        return nullptr;
    }
    auto* frame = new SpriteFrame();
    frame->setUp(texture, rect, rotated, offset, originalSize);
    // Hands the creation reference to the pool, so a caller that wants to keep the frame must
    // retain it.
    frame->autorelease();
    return frame;
}

SpriteFrame* SpriteFrame::create(const std::string& textureFile, const Rect& rect) {
    return createWithTexture(TextureCache::getInstance()->addImage(textureFile), rect);
}

// --- cache -------------------------------------------------------------------------

namespace {

SpriteFrameCache* gFrameCache = nullptr;

// The first key wins by mere presence: if its value turns out to be unusable, the second key is
// not tried.
const PlistValue* findEither(const PlistValue& dict, const char* a, const char* b) {
    const PlistValue* v = dict.find(a);
    return v ? v : dict.find(b);
}

bool existsQuietly(const std::string& path) {
    // fullPath answers the path itself when nothing has the file, and logs nothing.
    return !path.empty() && FileAccess::shared().fullPath(path) != path;
}

// Keeps the trailing slash so that a name can be appended directly: "ui/menu.plist" gives "ui/",
// and "menu.plist" gives an empty string.
std::string directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Atlas tools write the texture name relative to the sheet; some write it
// relative to the assets instead. Prefer beside the sheet.
std::string resolveTexture(const std::string& plist, const std::string& name) {
    if (name.empty() || name.front() == '/') return name;
    std::string dir = directoryOf(plist);
    if (dir.empty()) return name;
    std::string beside = dir + name;
    // The plain name is used only when it exists and the one beside the sheet does not. For
    // "ui/menu.plist" and "menu.png", the answer is "ui/menu.png" even if neither file exists.
    if (existsQuietly(beside) || !existsQuietly(name)) return beside;
    return name;
}

std::string defaultTextureFor(const std::string& plist) {
    static const std::string kExt = ".plist";
    // "ui/menu.plist" becomes "ui/menu.png", while "menu" becomes "menu.png". The name must be
    // longer than the extension, so a bare ".plist" just gets ".png" appended.
    if (plist.size() > kExt.size() && plist.compare(plist.size() - kExt.size(), kExt.size(), kExt) == 0)
        return plist.substr(0, plist.size() - kExt.size()) + ".png";
    return plist + ".png";
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    if (!gFrameCache) gFrameCache = new SpriteFrameCache();
    return gFrameCache;
}

// Frames that others have retained outlive the cache. The pointer is cleared so that the next
// getInstance() builds a new, empty one.
void SpriteFrameCache::destroyInstance() {
    delete gFrameCache;
    gFrameCache = nullptr;
}

SpriteFrameCache::~SpriteFrameCache() { reset(); }

void SpriteFrameCache::noteOnce(std::vector<std::string>& list, const std::string& name) {
    if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) { loadSheet(plist, std::string()); }

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    loadSheet(plist, textureFile);
}

// Removing frames leaves the sheet's name list in place, so the list alone proves nothing and each
// name is looked up. One removed frame makes the sheet count as not loaded, and the next load puts
// it back. Who supplied a frame is not checked, only that the name has one.
bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    auto sheet = _sheets.find(plist);
    if (sheet == _sheets.end()) return false;
    for (const std::string& name : sheet->second)
        if (_frames.find(name) == _frames.end()) return false;
    return true;
}

void SpriteFrameCache::loadSheet(const std::string& plist, const std::string& textureFile) {
    auto warnMissing = [&] {
        logWarning("SpriteFrameCache: sheet %s is missing or has no frames dictionary; nothing added",
                   plist.c_str());
    };
    // Answers a repeated request for the last missing sheet without parsing again. It holds only
    // while the cache is unchanged and the file layer confirms the miss. Skipping noteOnce loses
    // nothing, because the first miss recorded the name and reset() clears both together.
    if (_missedSheet.generation == _generation && _missedSheet.plist == plist &&
        FileAccess::shared().repeatKeptMiss(plist, _missedSheet.stamp)) {
        warnMissing();
        return;
    }
    noteOnce(_requestedSheets, plist);
    // A sheet that is fully present is not read again, and a different texture file passed this
    // time has no effect.
    if (isSpriteFramesWithFileLoaded(plist)) return;

    // Floating messages ask for their sheet at every showing.
    unsigned long long stamp = FileAccess::kNoStamp;
    PlistValue root = PropertyList::readFileKeepingMisses(plist, &stamp);
    const PlistValue* frames = root.isDict() ? root.find("frames") : nullptr;
    if (!frames || !frames->isDict()) {
        warnMissing();
        noteOnce(_missingSheets, plist);
        // Only a file nothing had, never loaded: else an answer could change
        // without the stamps moving.
        if (stamp != FileAccess::kNoStamp && _sheets.find(plist) == _sheets.end())
            _missedSheet = MissedSheet{plist, stamp, _generation};
        return;
    }

    // The texture name comes from the first of these that is not empty: the caller's argument,
    // used as it is, then the two metadata keys, then the sheet's own name with .png.
    std::string texturePath = textureFile;
    if (texturePath.empty()) {
        if (const PlistValue* meta = root.find("metadata"); meta && meta->isDict()) {
            const PlistValue* real = meta->find("realTextureFileName");
            const PlistValue* named = meta->find("textureFileName");
            if (real && !real->asString().empty())
                texturePath = resolveTexture(plist, real->asString());
            else if (named && !named->asString().empty())
                texturePath = resolveTexture(plist, named->asString());
        }
        if (texturePath.empty()) texturePath = defaultTextureFor(plist);
    }
    Texture* texture = TextureCache::getInstance()->addImage(texturePath);

    std::vector<std::string> names;
    for (const PlistEntry& entry : frames->dictValue) {
        const PlistValue& dict = entry.value;
        const PlistValue* rectValue = dict.isDict() ? findEither(dict, "frame", "textureRect") : nullptr;
        std::optional<Rect> rect = rectValue ? parseRect(rectValue->asString()) : std::nullopt;
        // A skipped frame does not enter the name list either; otherwise the sheet would count as
        // incomplete and be read again at every request.
        if (!rect || rect->size.width < 0 || rect->size.height < 0) {
            logWarning("SpriteFrameCache: frame %s in %s has no usable rectangle; skipped", entry.key.c_str(),
                       plist.c_str());
            continue;
        }
        Vec2 offset;
        if (const PlistValue* v = findEither(dict, "offset", "spriteOffset"))
            offset = parseVec2(v->asString()).value_or(Vec2::ZERO);
        bool rotated = false;
        if (const PlistValue* v = findEither(dict, "rotated", "textureRotated")) rotated = v->asBool(false);
        // Untrimmed unless the sheet says otherwise. A 20x30 rectangle with a source size of 32x32
        // gives a sprite of 32x32; an unreadable or negative source size leaves 20x30.
        Size original = rect->size;
        if (const PlistValue* v = findEither(dict, "sourceSize", "spriteSourceSize")) {
            std::optional<Size> size = parseSize(v->asString());
            if (size && size->width >= 0 && size->height >= 0) original = *size;
        }

        // Recorded before the check for held frames, so that the new list covers the kept ones
        // too.
        names.push_back(entry.key);
        auto held = _frames.find(entry.key);
        // Frames this sheet still holds from its last load stay as they are, so
        // sprites showing them keep the same objects.
        if (held != _frames.end() && held->second.sheet == plist) continue;
        auto* frame = new SpriteFrame();
        frame->setUp(texture, *rect, rotated, offset, original);
        putFrame(frame, entry.key, plist);
        // putFrame took the cache's reference, so this drops the creation one. The cache is then
        // the sole holder, which is the count of 1 that removeUnusedSpriteFrames looks for.
        frame->release();
    }
    _sheets[plist] = std::move(names);
}

// Stores a frame under a name and takes a reference for the cache, replacing what the name held
// before. An empty sheet name marks a frame added by code.
void SpriteFrameCache::putFrame(SpriteFrame* frame, const std::string& name, const std::string& sheet) {
    ++_generation;
    // The first name sticks: a frame added again under a second name can be found by both, but
    // still reports the first.
    if (frame->_name.empty()) frame->_name = name;
    auto held = _frames.find(name);
    if (held != _frames.end()) {
        // The same object under the same name already has its reference, so only the owning sheet
        // changes.
        if (held->second.frame == frame) {
            held->second.sheet = sheet;
            return;
        }
        logWarning("SpriteFrameCache: frame %s from %s replaces the one from %s", name.c_str(),
                   sheet.empty() ? "code" : sheet.c_str(),
                   held->second.sheet.empty() ? "code" : held->second.sheet.c_str());
        frame->retain();
        held->second.frame->release();
        held->second = Entry{frame, sheet};
    } else {
        frame->retain();
        _frames.emplace(name, Entry{frame, sheet});
    }
    // A real frame now answers this name.
    auto placeholder = _placeholders.find(name);
    if (placeholder != _placeholders.end()) {
        SpriteFrame* old = placeholder->second;
        // Sprites showing the placeholder hold their own references and keep showing it until they
        // are given the real frame.
        _placeholders.erase(placeholder);
        old->release();
    }
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) {
        logError("SpriteFrameCache::addSpriteFrame: null frame for %s; ignored", name.c_str());
        return;
    }
    putFrame(frame, name, std::string());
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) {
    // Hits are recorded as well as misses. The set rejects repeats quickly, while the vector keeps
    // the order of first requests.
    if (_requestedFrameSet.insert(name).second) _requestedFrames.push_back(name);
    auto held = _frames.find(name);
    if (held != _frames.end()) return held->second.frame;
    auto placeholder = _placeholders.find(name);
    if (placeholder != _placeholders.end()) return placeholder->second;

    Size size;
    bool known = SizeManifest::shared().lookup(name, size);
    // Without a manifest entry the placeholder is a square of the default side, and the texture is
    // told that the size is not a known one.
    if (!known) size = Size(SizeManifest::kDefaultSide, SizeManifest::kDefaultSide);
    auto* frame = new SpriteFrame();
    frame->setUp(Texture::createPlaceholder(name, size, known), Rect(Vec2::ZERO, size), false, Vec2::ZERO, size);
    frame->_name = name;
    frame->_placeholder = true;
    // The map takes over the creation reference, so there is no retain or release here. The caller
    // gets a borrowed pointer and must retain it to keep it.
    _placeholders.emplace(name, frame);
    ++_generation;
    // Warned about once per name, even if the placeholder is removed and made again later; only
    // reset() forgets it.
    if (_loggedMissing.insert(name).second) {
        logWarning("SpriteFrameCache: no frame named %s; placeholder %gx%g", name.c_str(), size.width,
                   size.height);
        _missingFrames.push_back(name);
    }
    return frame;
}

// Placeholders do not count, so this can be false for a name that getSpriteFrameByName has already
// answered.
bool SpriteFrameCache::hasSpriteFrame(const std::string& name) const { return _frames.count(name) != 0; }

// Stays true after a real frame arrives, because it reports history, not the present state.
bool SpriteFrameCache::wasFrameMissing(const std::string& name) const { return _loggedMissing.count(name) != 0; }

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    ++_generation;
    auto held = _frames.find(name);
    if (held != _frames.end()) {
        SpriteFrame* frame = held->second.frame;
        // The entry goes before the release, so the map never points at a destroyed frame.
        _frames.erase(held);
        frame->release();
    }
    auto placeholder = _placeholders.find(name);
    if (placeholder != _placeholders.end()) {
        SpriteFrame* frame = placeholder->second;
        _placeholders.erase(placeholder);
        frame->release();
    }
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    ++_generation;
    // A frame holds only its texture, never another frame, so one pass finds all.
    for (auto it = _frames.begin(); it != _frames.end();) {
        // A count of 1 means that the cache alone holds the frame. Erasing first gives the next
        // iterator and leaves the frame pointer valid for the release.
        if (it->second.frame->getReferenceCount() == 1) {
            SpriteFrame* frame = it->second.frame;
            it = _frames.erase(it);
            frame->release();
        } else {
            ++it;
        }
    }
    for (auto it = _placeholders.begin(); it != _placeholders.end();) {
        if (it->second->getReferenceCount() == 1) {
            SpriteFrame* frame = it->second;
            it = _placeholders.erase(it);
            frame->release();
        } else {
            ++it;
        }
    }
}

void SpriteFrameCache::removeSpriteFrames() {
    ++_generation;
    std::map<std::string, Entry> frames;
    // The maps are emptied before the first release, so a lookup made while frames are being
    // destroyed finds no stale entry.
    frames.swap(_frames);
    for (auto& entry : frames) entry.second.frame->release();
    std::map<std::string, SpriteFrame*> placeholders;
    placeholders.swap(_placeholders);
    for (auto& entry : placeholders) entry.second->release();
}

void SpriteFrameCache::reset() {
    removeSpriteFrames();  // moves the generation: the records below go too (also at destruction)
    _sheets.clear();
    // With this record gone, a name that is still missing is warned about and listed again at its
    // next request.
    _loggedMissing.clear();
    _requestedSheets.clear();
    _requestedFrames.clear();
    _requestedFrameSet.clear();
    _missingSheets.clear();
    _missingFrames.clear();
    _missedSheet = MissedSheet{};
}

}  // namespace engine
