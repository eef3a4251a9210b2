#pragma once
// Text drawn with a bitmap font (AngelCode BMFont, text format: .fnt beside its page
// images). The anchor starts at the middle; the content size is the laid-out text's.
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/Node.h"

namespace engine {

class Texture2D;

enum class TextHAlignment { LEFT, CENTER, RIGHT };

// A parsed .fnt file. Parsing never reads outside the text; glyphs outside their page,
// unknown pages and absurd counts are dropped with a log line.
struct BMFontConfiguration {
    struct Glyph {
        int id = 0;
        int x = 0, y = 0, width = 0, height = 0;
        int xoffset = 0, yoffset = 0, xadvance = 0;
        int page = 0;
    };
    int lineHeight = 0;
    int base = 0;
    int scaleW = 0, scaleH = 0;
    std::vector<std::string> pageFiles;   // paths resolved relative to the .fnt
    std::vector<Glyph> glyphs;            // sorted by id
    std::vector<std::tuple<int, int, int>> kernings;  // first, second, amount
    const Glyph* find(int id) const;

    // nullptr when the text is not a usable font (one log line).
    static std::shared_ptr<BMFontConfiguration> parse(const std::string& text, const std::string& fntPath);
    // Cached by path; nullptr when missing or unusable.
    static std::shared_ptr<BMFontConfiguration> load(const std::string& fntPath);
};

class Label : public Node {
public:
    // maxLineWidth 0: no limit. Returns nullptr when the font cannot be loaded.
    static Label* createWithBMFont(const std::string& fntFile, const std::string& text,
                                   TextHAlignment alignment = TextHAlignment::LEFT,
                                   int maxLineWidth = 0);
    bool initWithBMFont(const std::string& fntFile, const std::string& text,
                        TextHAlignment alignment, int maxLineWidth);

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setAlignment(TextHAlignment a);

    void draw(Renderer* renderer, const AffineTransform& transform, const DrawState& state) override;

protected:
    Label();
    ~Label() override;

private:
    void layout();
    struct Quad { Texture2D* texture; Rect source; Rect dest; };
    std::shared_ptr<BMFontConfiguration> font_;
    std::vector<Texture2D*> pages_;  // retained
    std::vector<Quad> quads_;
    std::string text_;
    TextHAlignment alignment_ = TextHAlignment::LEFT;
    int maxLineWidth_ = 0;
};

}  // namespace engine
