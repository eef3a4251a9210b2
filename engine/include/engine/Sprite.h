#pragma once
// A textured rectangle. Its content size is the frame's untrimmed size, and its anchor
// starts at the middle.
#include <string>

#include "engine/Node.h"

namespace engine {

class SpriteFrame;
class Texture2D;

class Sprite : public Node {
public:
    static Sprite* create();                                   // no image
    static Sprite* create(const std::string& filename);        // nullptr if the image is missing
    static Sprite* createWithSpriteFrameName(const std::string& frameName);  // nullptr if unknown
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithTexture(Texture2D* texture);

    bool init() override;
    virtual bool initWithFile(const std::string& filename);
    virtual bool initWithSpriteFrameName(const std::string& frameName);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    virtual bool initWithTexture(Texture2D* texture);

    // Change the picture; the content size follows. Return false (picture unchanged) when
    // the file or frame cannot be found; a log line names it.
    bool setTexture(const std::string& filename);
    void setTexture(Texture2D* texture);
    bool setSpriteFrame(const std::string& frameName);
    void setSpriteFrame(SpriteFrame* frame);
    SpriteFrame* getSpriteFrame() const { return frame_; }
    Texture2D* getTexture() const;

    void setFlippedX(bool f) { flippedX_ = f; }
    void setFlippedY(bool f) { flippedY_ = f; }
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }

    void draw(Renderer* renderer, const AffineTransform& transform, const DrawState& state) override;

protected:
    Sprite();
    ~Sprite() override;

private:
    SpriteFrame* frame_ = nullptr;  // retained; holds the texture
    bool flippedX_ = false;
    bool flippedY_ = false;
};

}  // namespace engine
