/*
 * Turns atlas lists in plist XML into named, retained SpriteFrames. The file functions read the
 * text and settle which texture belongs to it, then addSpriteFramesWithText parses it, and
 * readFrame and fitsTexture check each entry before Impl::put stores it. A bad entry is skipped
 * and the rest still load; only an unusable list or image makes a call fail. Lookups lend out the
 * stored pointers, and a generation counter tells holders when the name table may have changed.
 */
#include "engine/SpriteFrameCache.h"

#include <pugixml.hpp>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

namespace engine {

namespace {

// A real atlas list is five elements deep; anything far deeper is not one of ours.
constexpr int kMaxPlistDepth = 32;
// Coordinates beyond this (pixels) are nonsense in any atlas.
constexpr double kMaxCoordinate = 1.0e6;

// Walks with its own stack instead of recursion, so a very deep document cannot exhaust the call
// stack. The document node counts as 0, so plist is 1, its dict 2, the frames dict 3, one frame's
// dict 4 and a value in it 5.
int documentDepth(const pugi::xml_node& root) {
    int maxDepth = 0;
    std::vector<std::pair<pugi::xml_node, int>> stack{{root, 0}};
    while (!stack.empty()) {
        auto [node, depth] = stack.back();
        stack.pop_back();
        if (depth > maxDepth) maxDepth = depth;
        if (depth > kMaxPlistDepth) return depth;  // no need to look further
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
            if (child.type() == pugi::node_element) stack.push_back({child, depth + 1});
    }
    return maxDepth;
}

// The value element that follows <key>name</key> in a plist <dict>.
pugi::xml_node dictValue(const pugi::xml_node& dict, const char* name) {
    // The first key of that name wins. Its value is the next element of whatever type, past text
    // and comments, so callers check the element's name themselves. An empty node comes back when
    // the key or its value is absent.
    for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key")) {
        if (std::strcmp(key.child_value(), name) != 0) continue;
        pugi::xml_node value = key.next_sibling();
        while (value && value.type() != pugi::node_element) value = value.next_sibling();
        return value;
    }
    return pugi::xml_node();
}

// Reads "{{x,y},{w,h}}" / "{x,y}" style strings: exactly `count` plain numbers.
bool parseNumbers(const char* text, double* out, int count) {
    int found = 0;
    const char* p = text;
    while (*p) {
        // Braces and commas are plain separators here, so their nesting is not checked:
        // "{{2,3},{20,30}}" and "2 3 20 30" both give 2, 3, 20, 30.
        if (*p == '{' || *p == '}' || *p == ',' || *p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') {
            ++p;
            continue;
        }
        char* end = nullptr;
        double v = std::strtod(p, &end);
        // strtod also accepts "inf" and "nan", hence the isfinite test; end == p means that no
        // number starts here.
        if (end == p || !std::isfinite(v) || std::fabs(v) > kMaxCoordinate) return false;
        // Tested before the store, so `out` is never written past `count`. On failure it may
        // already hold the earlier numbers.
        if (found == count) return false;  // too many numbers
        out[found++] = v;
        p = end;
    }
    return found == count;
}

// A missing key leaves `out` untouched; readFrame counts on that for its zero defaults.
bool readNumber(const pugi::xml_node& dict, const char* key, double& out) {
    pugi::xml_node v = dictValue(dict, key);
    if (!v || (std::strcmp(v.name(), "integer") != 0 && std::strcmp(v.name(), "real") != 0 &&
               std::strcmp(v.name(), "string") != 0))
        return false;
    return parseNumbers(v.child_value(), &out, 1);
}

bool readString(const pugi::xml_node& dict, const char* key, const char*& out) {
    pugi::xml_node v = dictValue(dict, key);
    if (!v || std::strcmp(v.name(), "string") != 0) return false;
    // Points into the XML document, so it is valid only while that document lives.
    out = v.child_value();
    return true;
}

// One frame's values in pixels, as read from the list. An `original` with a zero side makes
// SpriteFrame::create use the rectangle's size.
struct FrameFields {
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size original;
};

// Fills `f` from one frame's dictionary; `why` says what is wrong otherwise.
bool readFrame(const pugi::xml_node& dict, FrameFields& f, const char*& why) {
    const char* s = nullptr;
    double n[4];
    // The names on either side of each || are alternative spellings of one key; the left one is
    // preferred. `s` is set only when one of them is found as a string.
    if (readString(dict, "frame", s) || readString(dict, "textureRect", s)) {
        if (!parseNumbers(s, n, 4)) { why = "malformed frame rectangle"; return false; }
        f.rect = Rect(float(n[0]), float(n[1]), float(n[2]), float(n[3]));
        pugi::xml_node rot = dictValue(dict, "rotated");
        if (!rot) rot = dictValue(dict, "textureRotated");
        // A plist boolean is an element named true or false, so the name is tested, not the text.
        // No key means not rotated.
        f.rotated = rot && std::strcmp(rot.name(), "true") == 0;
        if (readString(dict, "offset", s) || readString(dict, "spriteOffset", s)) {
            if (!parseNumbers(s, n, 2)) { why = "malformed offset"; return false; }
            f.offset = Vec2(float(n[0]), float(n[1]));
        }
        if (readString(dict, "sourceSize", s) || readString(dict, "spriteSourceSize", s)) {
            if (!parseNumbers(s, n, 2)) { why = "malformed source size"; return false; }
            f.original = Size(float(n[0]), float(n[1]));
        }
    } else {
        // The oldest layout: one number per key.
        double x, y, w, h;
        if (!readNumber(dict, "x", x) || !readNumber(dict, "y", y) || !readNumber(dict, "width", w) ||
            !readNumber(dict, "height", h)) {
            why = "missing frame keys";
            return false;
        }
        f.rect = Rect(float(x), float(y), float(w), float(h));
        double ox = 0, oy = 0, ow = 0, oh = 0;
        // These four are optional, so the results are ignored and an absent key stays 0.
        readNumber(dict, "offsetX", ox);
        readNumber(dict, "offsetY", oy);
        readNumber(dict, "originalWidth", ow);
        readNumber(dict, "originalHeight", oh);
        f.offset = Vec2(float(ox), float(oy));
        // The sign of the size is dropped: -64 counts as 64. The negative size check below
        // therefore matters only for the string layouts.
        f.original = Size(float(std::fabs(ow)), float(std::fabs(oh)));
    }
    if (f.rect.size.width <= 0 || f.rect.size.height <= 0 || f.rect.origin.x < 0 || f.rect.origin.y < 0) {
        why = "empty or negative frame rectangle";
        return false;
    }
    if (f.original.width < 0 || f.original.height < 0) {
        why = "negative source size";
        return false;
    }
    return true;
}

// A 20x30 frame rotated at (100,0) covers 30 across and 20 down, so the texture must be at least
// 130 wide. Negative origins were already refused by readFrame. Without a texture there is nothing
// to check against.
bool fitsTexture(const FrameFields& f, const Texture2D* texture) {
    if (!texture) return true;
    // A rotated frame lies turned in the texture: its width runs down the texture.
    float w = f.rotated ? f.rect.size.height : f.rect.size.width;
    float h = f.rotated ? f.rect.size.width : f.rect.size.height;
    return f.rect.origin.x + w <= float(texture->getPixelsWide()) &&
           f.rect.origin.y + h <= float(texture->getPixelsHigh());
}

// Keeps the slash, so a file name can be appended directly: "ui/hud.plist" gives "ui/", and a path
// without a slash gives "".
std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

struct SpriteFrameCache::Impl {
    std::unordered_map<std::string, SpriteFrame*> frames;  // retained
    unsigned generation = 0;

    void put(const std::string& name, SpriteFrame* frame) {
        ++generation;
        // Retained before the old entry is released: when the same frame is put again under its
        // name, the cache may hold the last reference, and releasing first would destroy it.
        frame->retain();
        auto it = frames.find(name);
        if (it != frames.end()) {
            it->second->release();
            it->second = frame;
        } else {
            frames.emplace(name, frame);
        }
    }

    // Parses the list; on success `root` is its top dictionary.
    static bool loadDocument(pugi::xml_document& doc, const std::string& text, const std::string& name,
                             pugi::xml_node& root) {
        pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
        if (!parsed) {
            logWarning("SpriteFrameCache: \"%s\" is not a readable list: %s at byte %lld", name.c_str(),
                parsed.description(), (long long)parsed.offset);
            return false;
        }
        int depth = documentDepth(doc);
        if (depth > kMaxPlistDepth) {
            logWarning("SpriteFrameCache: \"%s\" is nested deeper than %d levels; not an atlas list", name.c_str(),
                kMaxPlistDepth);
            return false;
        }
        // `root` is a handle into `doc`, so the caller must keep `doc` alive while using it. A
        // list without the plist wrapper is accepted too.
        root = doc.child("plist").child("dict");
        if (!root) root = doc.child("dict");
        if (!root) {
            logWarning("SpriteFrameCache: \"%s\" has no top dictionary", name.c_str());
            return false;
        }
        return true;
    }
};

SpriteFrameCache* SpriteFrameCache::getInstance() {
    static SpriteFrameCache* instance = new SpriteFrameCache();
    return instance;
}

SpriteFrameCache::SpriteFrameCache() : impl_(new Impl) {}

SpriteFrameCache::~SpriteFrameCache() { removeSpriteFrames(); }

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistPath) {
    std::string text;
    if (!FileUtils::getInstance()->getDataFromFile(plistPath, text)) {
        logWarning("SpriteFrameCache: atlas list \"%s\" not found", plistPath.c_str());
        return false;
    }
    pugi::xml_document doc;
    pugi::xml_node root;
    // This parse only serves to find the image name; addSpriteFramesWithText parses the text again
    // for the frames.
    if (!Impl::loadDocument(doc, text, plistPath, root)) return false;
    std::string image;
    const char* textureName = nullptr;
    pugi::xml_node metadata = dictValue(root, "metadata");
    if (metadata && readString(metadata, "textureFileName", textureName) && *textureName) {
        // The named image is looked for beside the list: "ui/hud.plist" naming "a.png" gives
        // "ui/a.png". Without a name the list's own path is used, giving "ui/hud.png".
        image = folderOf(plistPath) + textureName;
    } else {
        size_t dot = plistPath.find_last_of('.');
        image = (dot == std::string::npos ? plistPath : plistPath.substr(0, dot)) + ".png";
    }
    Texture2D* texture = TextureCache::getInstance()->addImage(image);
    if (!texture) {
        logWarning("SpriteFrameCache: atlas list \"%s\": its image \"%s\" cannot be loaded", plistPath.c_str(),
            image.c_str());
        return false;
    }
    return addSpriteFramesWithText(text, texture, plistPath);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistPath, Texture2D* texture) {
    if (!texture) return addSpriteFramesWithFile(plistPath);  // fall back to the list's own image
    std::string text;
    if (!FileUtils::getInstance()->getDataFromFile(plistPath, text)) {
        logWarning("SpriteFrameCache: atlas list \"%s\" not found", plistPath.c_str());
        return false;
    }
    return addSpriteFramesWithText(text, texture, plistPath);
}

// Returns true once the "frames" dictionary is found, even if every entry in it is skipped. Names
// that already exist are replaced.
bool SpriteFrameCache::addSpriteFramesWithText(const std::string& plistText, Texture2D* texture,
                                               const std::string& nameForLog) {
    pugi::xml_document doc;
    pugi::xml_node root;
    if (!Impl::loadDocument(doc, plistText, nameForLog, root)) return false;
    pugi::xml_node frames = dictValue(root, "frames");
    if (!frames || std::strcmp(frames.name(), "dict") != 0) {
        logWarning("SpriteFrameCache: \"%s\" has no \"frames\" dictionary", nameForLog.c_str());
        return false;
    }
    size_t added = 0, skipped = 0;
    std::string firstSkip;
    auto skip = [&](const char* name, const char* why) {
        // Only the first reason is kept, so a broken atlas gives one log line rather than one per
        // frame.
        if (skipped++ == 0) firstSkip = std::string("\"") + name + "\": " + why;
    };
    for (pugi::xml_node key = frames.child("key"); key; key = key.next_sibling("key")) {
        const char* name = key.child_value();
        pugi::xml_node dict = key.next_sibling();
        while (dict && dict.type() != pugi::node_element) dict = dict.next_sibling();
        if (!dict || std::strcmp(dict.name(), "dict") != 0) {
            skip(name, "no frame dictionary");
            continue;
        }
        if (!*name) {
            skip(name, "empty name");
            continue;
        }
        FrameFields f;
        const char* why = nullptr;
        if (!readFrame(dict, f, why)) {
            skip(name, why);
            continue;
        }
        if (!fitsTexture(f, texture)) {
            skip(name, "outside its texture");
            continue;
        }
        // create returns an autoreleased frame; the retain in put is what keeps it in the cache.
        impl_->put(name, SpriteFrame::create(texture, f.rect, f.rotated, f.offset, f.original));
        ++added;
    }
    if (skipped > 0)
        logWarning("SpriteFrameCache: \"%s\": skipped %zu of %zu frames (first %s)", nameForLog.c_str(), skipped,
            skipped + added, firstSkip.c_str());
    return true;
}

// The pointer is lent, not retained for the caller: whoever keeps it past a replacement or
// removeSpriteFrames must retain it.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = impl_->frames.find(name);
    return it == impl_->frames.end() ? nullptr : it->second;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (frame) impl_->put(name, frame);
}

void SpriteFrameCache::removeSpriteFrames() {
    ++impl_->generation;
    // The table is emptied before any release, so code run by a frame's destruction finds no dying
    // entries in it.
    auto frames = std::move(impl_->frames);
    impl_->frames.clear();
    for (auto& entry : frames) entry.second->release();
}

size_t SpriteFrameCache::frameCount() const { return impl_->frames.size(); }

// Grows with each put and each removeSpriteFrames, so a caller that remembers a looked-up frame
// can compare values to see whether to look it up again.
unsigned SpriteFrameCache::generation() const { return impl_->generation; }

}  // namespace engine
