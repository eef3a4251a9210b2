#pragma once
// Sprite frames by name, filled from atlas lists (XML property lists: a "frames"
// dictionary of name -> {frame, offset, rotated, sourceColorRect, sourceSize} and a
// "metadata" dictionary with "textureFileName").
#include <memory>
#include <string>

namespace engine {

class SpriteFrame;
class Texture2D;

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();

    // Loads the list and its image (metadata textureFileName, beside the list).
    // Returns false, with one log line, when the list or its image cannot be read;
    // frames that fall outside their texture or miss keys are skipped with a log line.
    bool addSpriteFramesWithFile(const std::string& plistPath);
    bool addSpriteFramesWithFile(const std::string& plistPath, Texture2D* texture);
    // From the list's text (for tests and fuzzing).
    bool addSpriteFramesWithText(const std::string& plistText, Texture2D* texture, const std::string& nameForLog);
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;  // nullptr if unknown
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    void removeSpriteFrames();
    size_t frameCount() const;
    // Changes whenever a frame is added, replaced or removed: a frame found by name stays
    // valid, and the name keeps naming it, for as long as this stays the same.
    unsigned generation() const;

    SpriteFrameCache();
    ~SpriteFrameCache();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
