/*
 * Reads BMFont text files and lays out and draws text with them. BMFontConfiguration::load finds
 * and caches a font, and parse turns its lines into checked glyphs, kernings and page names. A
 * Label shares that configuration, retains one texture per page, and rebuilds its quads in
 * layout() whenever the text or alignment changes; draw() only replays those quads. The glyphs and
 * kernings must stay sorted, because layout() finds both by binary search.
 */
#include "engine/Label.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>
#include <mutex>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

namespace engine {

namespace {

// Limits that no real font reaches; past them the file is not trusted.
constexpr int kMaxPages = 64;
constexpr size_t kMaxGlyphs = 65536;
constexpr size_t kMaxKernings = 262144;
// Small enough that adding a few fields together can't overflow an int.
constexpr long kMaxFieldValue = 1 << 20;   // pixels, ids, offsets
// The highest Unicode code point.
constexpr int kMaxCodePoint = 0x10FFFF;

struct Fields {
    std::string tag;
    std::map<std::string, std::string> values;

    // The integer under `key`; false when absent or not a sane integer.
    bool integer(const char* key, int& out) const {
        auto it = values.find(key);
        if (it == values.end() || it->second.empty()) return false;
        const char* s = it->second.c_str();
        char* end = nullptr;
        long v = std::strtol(s, &end, 10);
        // Text without leading digits and out-of-range numbers fail, while "12abc" reads as 12. On
        // failure out is untouched, so a default set by the caller survives.
        if (end == s || v > kMaxFieldValue || v < -kMaxFieldValue) return false;
        out = int(v);
        return true;
    }
};

// One line: a tag then key=value pairs; values may be quoted and hold spaces.
Fields splitLine(const std::string& line) {
    // For example, "char id=65 x=2" gives the tag "char" with id "65" and x "2", still as text.
    Fields f;
    size_t i = 0, n = line.size();
    auto skipSpace = [&] { while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i; };
    skipSpace();
    while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') f.tag += line[i++];
    while (i < n) {
        skipSpace();
        std::string key;
        while (i < n && line[i] != '=' && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') key += line[i++];
        std::string value;
        if (i < n && line[i] == '=') {
            ++i;
            if (i < n && line[i] == '"') {
                ++i;
                while (i < n && line[i] != '"') value += line[i++];
                // Steps over the closing quote; if it is absent, the value has taken the rest of
                // the line.
                if (i < n) ++i;
            } else {
                while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') value += line[i++];
            }
        }
        // A key without "=" is stored with an empty value, and a repeated key keeps its last
        // value. A stray "=" has no key and is dropped, but it was consumed above, so the loop
        // still moves on.
        if (!key.empty()) f.values[key] = value;
    }
    return f;
}

// Keeps the slash: "fonts/a.fnt" gives "fonts/", and a bare file name gives "".
std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Next code point of UTF-8 text; malformed bytes read as U+FFFD one byte at a time.
int nextCodePoint(const std::string& s, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    // i must be below s.size() on entry; it is left at the start of the next character.
    unsigned char c = byte(i++);
    if (c < 0x80) return c;
    int extra = (c >= 0xF0 && c < 0xF8) ? 3 : (c >= 0xE0) ? 2 : (c >= 0xC0) ? 1 : -1;
    if (extra < 0 || i + size_t(extra) > s.size()) return 0xFFFD;
    // Keeps the payload bits of the first byte: 5, 4 or 3 of them for 1, 2 or 3 following bytes.
    // For E2 82 AC this gives 2, then 130, then 8364, which is U+20AC.
    int cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        unsigned char d = byte(i + size_t(k));
        // i still stands just past the first byte, so the byte that broke the sequence is read
        // again on its own.
        if ((d & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (d & 0x3F);
    }
    i += size_t(extra);
    return cp;
}

}  // namespace

// Needs glyphs in ascending id order, which parse guarantees. The pointer refers into the
// configuration and lives no longer than it does.
const BMFontConfiguration::Glyph* BMFontConfiguration::find(int id) const {
    auto it = std::lower_bound(glyphs.begin(), glyphs.end(), id, [](const Glyph& g, int v) { return g.id < v; });
    return (it != glyphs.end() && it->id == id) ? &*it : nullptr;
}

// Bad entries are dropped and the rest of the font is kept; null comes back only without a usable
// common line or page 0.
std::shared_ptr<BMFontConfiguration> BMFontConfiguration::parse(const std::string& text, const std::string& fntPath) {
    auto font = std::make_shared<BMFontConfiguration>();
    bool haveCommon = false;
    int declaredPages = -1;
    size_t dropped = 0;
    std::string firstDrop;
    // Counts every drop but keeps only the first reason, so a badly damaged file logs one line
    // instead of thousands.
    auto drop = [&](const std::string& why) {
        if (dropped++ == 0) firstDrop = why;
    };
    // Collected here first, because a char can only be checked once all pages and the common line
    // are known. The maps also let a later line with the same id replace an earlier one.
    std::map<int, std::string> pages;
    std::map<int, Glyph> glyphs;

    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        Fields f = splitLine(text.substr(start, end - start));
        start = end + 1;

        if (f.tag == "common") {
            haveCommon = true;
            // The results are ignored on purpose of the check after the loop: a field that can't
            // be read keeps its default, and unusable sizes are refused there.
            f.integer("lineHeight", font->lineHeight);
            f.integer("base", font->base);
            f.integer("scaleW", font->scaleW);
            f.integer("scaleH", font->scaleH);
            // -1 stands for "not declared", which leaves the count to the page lines alone.
            if (!f.integer("pages", declaredPages)) declaredPages = -1;
        } else if (f.tag == "page") {
            int id = -1;
            auto file = f.values.find("file");
            if (!f.integer("id", id) || id < 0 || id >= kMaxPages || file == f.values.end() || file->second.empty()) {
                drop("a page line without a usable id or file");
                continue;
            }
            pages[id] = file->second;
        } else if (f.tag == "char") {
            Glyph g;
            bool ok = f.integer("id", g.id) && f.integer("x", g.x) && f.integer("y", g.y) &&
                      f.integer("width", g.width) && f.integer("height", g.height);
            f.integer("xoffset", g.xoffset);
            f.integer("yoffset", g.yoffset);
            f.integer("xadvance", g.xadvance);
            f.integer("page", g.page);
            // Only the id and rectangle are required. Offsets, advance and page keep the defaults
            // of Glyph when absent.
            if (!ok || g.id < 0 || g.id > kMaxCodePoint) {
                drop("a char line without a usable id or rectangle");
                continue;
            }
            if (g.width < 0 || g.height < 0 || g.x < 0 || g.y < 0) {
                drop("char " + std::to_string(g.id) + " has a negative rectangle");
                continue;
            }
            // At the limit a known id may still be replaced, since that doesn't make the map grow.
            if (glyphs.size() >= kMaxGlyphs && !glyphs.count(g.id)) {
                drop("more than " + std::to_string(kMaxGlyphs) + " chars");
                continue;
            }
            glyphs[g.id] = g;
        } else if (f.tag == "kerning") {
            int first = 0, second = 0, amount = 0;
            if (!f.integer("first", first) || !f.integer("second", second) || !f.integer("amount", amount)) {
                drop("a malformed kerning line");
                continue;
            }
            if (font->kernings.size() >= kMaxKernings) {
                drop("more than " + std::to_string(kMaxKernings) + " kernings");
                continue;
            }
            font->kernings.emplace_back(first, second, amount);
        }
        // info, chars, kernings and unknown lines carry nothing the layout needs.
    }

    if (!haveCommon || font->lineHeight <= 0 || font->scaleW <= 0 || font->scaleH <= 0) {
        logWarning("BMFont: \"%s\" is not a usable font: no common line with a positive lineHeight, scaleW and scaleH",
            fntPath.c_str());
        return nullptr;
    }
    // Pages 0 and 2 give a count of 3 with a gap at 1. A declared count of 2 would cut that to 2,
    // and glyphs on page 2 would then be dropped below.
    int pageCount = pages.empty() ? 0 : pages.rbegin()->first + 1;
    if (declaredPages >= 0 && declaredPages < pageCount) pageCount = declaredPages;
    if (pageCount <= 0 || pages.count(0) == 0) {
        logWarning("BMFont: \"%s\" is not a usable font: no page 0", fntPath.c_str());
        return nullptr;
    }
    std::string folder = folderOf(fntPath);
    for (int id = 0; id < pageCount; ++id) {
        auto it = pages.find(id);
        std::string file = it == pages.end() ? std::string() : it->second;
        while (!file.empty() && file[0] == '/') file.erase(0, 1);  // pages live beside the font
        // Gaps get an empty name rather than being skipped, so that an index into pageFiles is
        // always the page id.
        font->pageFiles.push_back(file.empty() ? std::string() : folder + file);
    }
    for (auto& entry : glyphs) {
        const Glyph& g = entry.second;
        if (g.page < 0 || g.page >= pageCount || font->pageFiles[size_t(g.page)].empty()) {
            drop("char " + std::to_string(g.id) + " names page " + std::to_string(g.page) + " past the pages");
            continue;
        }
        // With scaleW 256, a glyph at x 250 and 10 wide ends at 260 and is dropped; drawing it
        // would sample past the page.
        if (long(g.x) + g.width > font->scaleW || long(g.y) + g.height > font->scaleH) {
            drop("char " + std::to_string(g.id) + " lies outside its page");
            continue;
        }
        // The map hands the glyphs over in ascending id order, as find() needs.
        font->glyphs.push_back(g);
    }
    // Sorted by first, second, then amount, for the lookup in Label::layout.
    std::sort(font->kernings.begin(), font->kernings.end());
    if (dropped > 0)
        logWarning("BMFont: \"%s\": dropped %zu bad entries (first: %s)", fntPath.c_str(), dropped, firstDrop.c_str());
    return font;
}

std::shared_ptr<BMFontConfiguration> BMFontConfiguration::load(const std::string& fntPath) {
    static std::mutex mutex;
    // Allocated and never freed, so it stays usable while static objects are destroyed. Fonts are
    // never evicted from it.
    static auto* cache = new std::map<std::string, std::shared_ptr<BMFontConfiguration>>();
    // Held through the file read too, so two threads asking for one font parse it once.
    std::lock_guard<std::mutex> lock(mutex);
    std::string full = FileUtils::getInstance()->fullPathForFilename(fntPath);
    if (full.empty()) {
        logWarning("BMFont: font \"%s\" not found on the asset path", fntPath.c_str());
        return nullptr;
    }
    auto it = cache->find(full);
    if (it != cache->end()) return it->second;
    std::string text;
    if (!FileUtils::getInstance()->getAssetSource()->read(full, text)) {
        logWarning("BMFont: font \"%s\" cannot be read", full.c_str());
        return nullptr;
    }
    // Page names are kept relative to the name asked for, so they resolve along the
    // same search path as the font itself.
    auto font = parse(text, fntPath);
    // Only successes are cached; a font that failed is tried again on the next call.
    if (font) (*cache)[full] = font;
    return font;
}

// --- Label -----------------------------------------------------------------------

Label::Label() {}

// Pairs with the retain in initWithBMFont.
Label::~Label() {
    for (Texture2D* t : pages_)
        if (t) t->release();
}

Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment alignment,
                               int maxLineWidth) {
    auto* label = new Label();
    if (label->initWithBMFont(fntFile, text, alignment, maxLineWidth)) {
        label->autorelease();
        return label;
    }
    label->release();
    return nullptr;
}

bool Label::initWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment alignment,
                           int maxLineWidth) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    font_ = BMFontConfiguration::load(fntFile);
    if (!font_) return false;
    // pages_ runs parallel to pageFiles, so a null is pushed for a missing page to keep
    // Glyph::page a valid index.
    for (const std::string& file : font_->pageFiles) {
        // A missing page image leaves its glyphs undrawn; the text still lays out.
        Texture2D* t = file.empty() ? nullptr : TextureCache::getInstance()->addImage(file);
        // The quads hold bare pointers, so the label needs its own reference in case the cache
        // lets the texture go.
        if (t) t->retain();
        pages_.push_back(t);
    }
    text_ = text;
    alignment_ = alignment;
    // 0 turns wrapping off, and negative widths count as 0.
    maxLineWidth_ = std::max(0, maxLineWidth);
    layout();
    return true;
}

// The same text would give the same quads, so the layout is skipped.
void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    layout();
}

void Label::setAlignment(TextHAlignment a) {
    if (a == alignment_) return;
    alignment_ = a;
    layout();
}

// Works in two passes: the first places glyphs on lines, and the second turns them into quads.
// Alignment has to wait for the second, since it needs the width of the widest line.
void Label::layout() {
    quads_.clear();
    if (!font_) return;
    const BMFontConfiguration& font = *font_;

    // x is the pen position from the left edge of the line, before xoffset and alignment.
    struct Placed { const BMFontConfiguration::Glyph* glyph; int x; };
    struct Line { std::vector<Placed> glyphs; int width = 0; };
    std::vector<Line> lines(1);

    auto kerning = [&](int first, int second) {
        // INT_MIN sorts before any amount, so the search lands on the first entry for the pair if
        // there is one.
        auto it = std::lower_bound(font.kernings.begin(), font.kernings.end(), std::make_tuple(first, second, INT_MIN));
        return (it != font.kernings.end() && std::get<0>(*it) == first && std::get<1>(*it) == second)
                   ? std::get<2>(*it) : 0;
    };

    int previous = -1;
    size_t lastSpace = SIZE_MAX;  // index in the current line after which it may break
    for (size_t i = 0; i < text_.size();) {
        int cp = nextCodePoint(text_, i);
        if (cp == '\n') {
            lines.emplace_back();
            // No kerning or word break may reach back across a line end.
            previous = -1;
            lastSpace = SIZE_MAX;
            continue;
        }
        const BMFontConfiguration::Glyph* g = font.find(cp);
        // previous is left alone, so kerning joins the characters on either side of the skipped
        // one.
        if (!g) continue;  // no picture for it in this font
        Line& line = lines.back();
        int pen = line.width + (previous >= 0 ? kerning(previous, cp) : 0);
        // A space never starts a wrap. The line must already hold a glyph, so one wider than the
        // limit gets a line to itself instead of leaving an empty line before it.
        if (maxLineWidth_ > 0 && cp != ' ' && pen + g->xadvance > maxLineWidth_ && !line.glyphs.empty()) {
            // Wrap: move the word after the last space (or just this glyph) to a new line.
            Line next;
            // With a limit of 50 and advances of 10, "aaa bbb" overflows at the second b (50 +
            // 10). The space is index 3 and the first b sits at x 40, so that b moves to x 0 on
            // the new line, whose width becomes 50 - 40 = 10. The old line keeps three glyphs and
            // a width of 30, and the second b lands at x 10.
            if (lastSpace != SIZE_MAX) {
                if (lastSpace + 1 < line.glyphs.size()) {
                    int shift = line.glyphs[lastSpace + 1].x;
                    for (size_t k = lastSpace + 1; k < line.glyphs.size(); ++k)
                        next.glyphs.push_back({line.glyphs[k].glyph, line.glyphs[k].x - shift});
                    next.width = line.width - shift;
                }
                line.glyphs.resize(lastSpace);  // the space itself ends the line
            }
            // Measured again from the last glyph left, because the space and the moved word no
            // longer count. A line that held only a leading space before the word ends up empty,
            // with width 0.
            line.width = line.glyphs.empty() ? 0 : line.glyphs.back().x + line.glyphs.back().glyph->xadvance;
            lines.push_back(std::move(next));
            lastSpace = SIZE_MAX;
            // The push_back above may have moved the lines in memory, so the earlier reference
            // line must not be used from here on.
            Line& fresh = lines.back();
            pen = fresh.width;
        }
        Line& current = lines.back();
        // Taken before the push, so it is the index the space itself is about to get.
        if (cp == ' ') lastSpace = current.glyphs.size();
        current.glyphs.push_back({g, pen});
        current.width = pen + g->xadvance;
        previous = cp;
    }

    int width = 0;
    for (const Line& l : lines) width = std::max(width, l.width);
    const int lineHeight = font.lineHeight;
    // There is at least one line, so empty text is still one line high.
    const int height = int(lines.size()) * lineHeight;
    setContentSize(Size(float(width), float(height)));

    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        // In a label 100 wide, a line of 60 starts at 0, 20 or 40 for left, centre and right.
        float shift = alignment_ == TextHAlignment::LEFT ? 0.f
                      : alignment_ == TextHAlignment::CENTER ? (width - line.width) * 0.5f
                                                              : float(width - line.width);
        float top = float(height) - float(li) * float(lineHeight);  // y up
        for (const Placed& p : line.glyphs) {
            const auto* g = p.glyph;
            // Glyphs without a picture, such as most spaces, have already moved the pen and need
            // no quad.
            if (g->width == 0 || g->height == 0) continue;
            Texture2D* page = size_t(g->page) < pages_.size() ? pages_[size_t(g->page)] : nullptr;
            if (!page) continue;
            Rect source(float(g->x), float(g->y), float(g->width), float(g->height));
            // yoffset counts down from the top of the line, while dest starts at the lower left
            // with y up. In a label 64 high with lines of 32, the second line's top is 32; yoffset
            // 4 and height 20 put the quad at y 8.
            Rect dest(shift + float(p.x + g->xoffset), top - float(g->yoffset + g->height), float(g->width),
                      float(g->height));
            quads_.push_back({page, source, dest});
        }
    }
}

void Label::draw(Renderer* renderer, const AffineTransform& transform, const DrawState& state) {
    if (!renderer) return;
    // The alpha comes from the node's opacity, not from its colour.
    Color4B color(state.color.r, state.color.g, state.color.b, state.opacity);
    for (const Quad& q : quads_) {
        // Moves each quad to its place within the label before the label's own transform applies,
        // so the text scales and rotates as one piece.
        AffineTransform place;
        place.tx = q.dest.origin.x;
        place.ty = q.dest.origin.y;
        renderer->drawTexture(q.texture, q.source, false, q.dest.size, transform.concat(place), color, false, false);
    }
}

}  // namespace engine
