/*
 * Draws the balance chart into an RGBA picture in memory and saves it as a PNG. Canvas holds the
 * pixels; its text and fill both end in pixel, which clips at the edges. writeBalancePlot derives
 * the picture width from the number of bars, then paints the grid, the bars with their targets,
 * the floor line, the axes and the legend. Later strokes cover earlier ones, so the order matters.
 * Bars must come grouped by world, in the order they should stand from left to right.
 */
#include "Plot.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>

#include "engine/SdlPlatform.h"
#include "engine/Texture2D.h"

namespace levellab {

namespace {

struct Rgb {
    uint8_t r, g, b;
};

// Picked by (world - 1) % 4, so a fifth world shares the colour of the first.
const Rgb kWorldColours[4] = {{46, 160, 67}, {33, 113, 214}, {222, 120, 20}, {170, 45, 160}};
const Rgb kInk = {30, 30, 30};
const Rgb kGrid = {222, 222, 222};
const Rgb kFloor = {210, 30, 30};

// A 5 x 7 font, one byte a row with the left pixel in bit 4: enough for axis labels.
struct Glyph {
    char c;
    uint8_t rows[7];
};
const Glyph kFont[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'A', {0x0E, 0x11, 0x11, 0x11, 0x1F, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'%', {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03}}, {'(', {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}},
    {')', {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08}}, {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}}, {'/', {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x00}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}}, {',', {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08}},
    {'=', {0x00, 0x00, 0x1F, 0x00, 0x1F, 0x00, 0x00}},
};

class Canvas {
public:
    Canvas(int width, int height) {
        image_.width = width;
        image_.height = height;
        // 255 in every byte gives an opaque white background.
        image_.rgba.assign(size_t(width) * height * 4, 255);
    }
    void pixel(int x, int y, Rgb c) {
        // Clipping here lets callers draw past the border without writing outside the buffer.
        if (x < 0 || y < 0 || x >= image_.width || y >= image_.height) return;
        uint8_t* p = &image_.rgba[(size_t(y) * image_.width + x) * 4];
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
    }
    // Both corners are inclusive and may come in either order: fill(0, 0, 3, 3) paints 16 pixels.
    // Vertical text relies on this, as it passes the lower edge first.
    void fill(int x0, int y0, int x1, int y1, Rgb c) {
        for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
            for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) pixel(x, y, c);
    }
    // Text in capitals at `scale` pixels per font pixel; `vertical` runs bottom to top.
    int text(int x, int y, const std::string& s, Rgb c, int scale, bool vertical = false) {
        for (char ch : s) {
            char upper = char(std::toupper(static_cast<unsigned char>(ch)));
            for (const Glyph& g : kFont) {
                // A character without a glyph, such as a space, draws nothing but still moves the
                // pen on.
                if (g.c != upper) continue;
                for (int row = 0; row < 7; ++row)
                    for (int col = 0; col < 5; ++col)
                        if (g.rows[row] & (0x10 >> col)) {
                            // Vertical text is the glyph turned a quarter to the left: font rows
                            // run along x and font columns climb up y.
                            int px = vertical ? x + row * scale : x + col * scale;
                            int py = vertical ? y - col * scale : y + row * scale;
                            fill(px, py, px + scale - 1, py + (vertical ? -(scale - 1) : scale - 1), c);
                        }
            }
            // Five font pixels and one of space per character. Horizontal text returns the x after
            // the last gap, from which the legend places its next entry; vertical text returns x
            // unchanged.
            if (vertical) y -= 6 * scale;
            else x += 6 * scale;
        }
        return x;
    }
    // The gap after the last character is left out, so "100" at scale 2 is 3 * 12 - 2 = 34 pixels
    // wide.
    static int textWidth(const std::string& s, int scale) { return int(s.size()) * 6 * scale - scale; }
    const engine::Image& image() const { return image_; }

private:
    engine::Image image_;
};

}  // namespace

bool writeBalancePlot(const std::vector<PlotBar>& bars, const std::string& title, const std::string& pngPath) {
    const int barWidth = 8, gap = 2, worldGap = 10;
    const int left = 90, right = 30, top = 70, bottom = 90, plotHeight = 400;
    // The highest world number, not a count of the worlds present; the legend runs from 1 up to
    // it.
    int worlds = 0;
    for (const PlotBar& bar : bars) worlds = std::max(worlds, bar.world);
    // Has to match the steps of x in the bar loop: 10 pixels a bar and 10 more between worlds.
    // Sixty bars in two worlds take 610 pixels.
    int plotWidth = int(bars.size()) * (barWidth + gap) + std::max(0, worlds - 1) * worldGap;
    Canvas canvas(left + plotWidth + right, top + plotHeight + bottom);
    // Picture y grows downwards, so rate 1 lies at 70, 0.5 at 270 and 0 at 470.
    auto yOf = [&](double rate) { return top + plotHeight - int(rate * plotHeight + 0.5); };

    canvas.text((left + plotWidth + right - Canvas::textWidth(title, 3)) / 2, 16, title, kInk, 3);
    for (int percent = 0; percent <= 100; percent += 10) {
        int y = yOf(percent / 100.0);
        canvas.fill(left, y, left + plotWidth, y, kGrid);
        std::string label = std::to_string(percent);
        // Right-aligned to end 10 pixels before the plot. The 7 is half the height of a label at
        // scale 2 and centres it on its grid line.
        canvas.text(left - 10 - Canvas::textWidth(label, 2), y - 7, label, kInk, 2);
    }
    // Vertical text starts at its lower end, so half its length is added to the middle of the
    // plot.
    canvas.text(22, top + plotHeight / 2 + Canvas::textWidth("WIN RATE (%)", 2) / 2, "WIN RATE (%)", kInk, 2, true);

    int x = left;
    int previousWorld = 0;
    for (size_t i = 0; i < bars.size(); ++i) {
        const PlotBar& bar = bars[i];
        // previousWorld is 0 at the first bar, which keeps a gap from opening before it.
        if (previousWorld && bar.world != previousWorld) x += worldGap;
        // A world's last level is not labelled: its label would run into the next world's first.
        bool lastOfWorld = i + 1 < bars.size() && bars[i + 1].world != bar.world;
        Rgb colour = kWorldColours[(bar.world - 1) % 4];
        // A level that was not played gets no bar but keeps its slot and target mark, so the
        // levels after it do not shift.
        if (bar.winRate >= 0) canvas.fill(x, yOf(bar.winRate), x + barWidth - 1, yOf(0), colour);
        int ty = yOf(bar.target);
        canvas.fill(x - 1, ty - 1, x + barWidth, ty + 1, kInk);   // the level's target
        if (bar.level == 1 || (bar.level % 10 == 0 && !lastOfWorld)) {
            std::string label = std::to_string(bar.world) + "-" + std::to_string(bar.level);
            canvas.fill(x + barWidth / 2, yOf(0) + 1, x + barWidth / 2, yOf(0) + 6, kInk);
            canvas.text(x + barWidth / 2 - Canvas::textWidth(label, 1) / 2, yOf(0) + 10, label, kInk, 1);
        }
        previousWorld = bar.world;
        x += barWidth + gap;
    }
    // The floor no level may fall below.
    for (int fx = left; fx < left + plotWidth; fx += 8) canvas.fill(fx, yOf(0.15), fx + 4, yOf(0.15) + 1, kFloor);
    canvas.fill(left - 1, top, left - 1, yOf(0), kInk);
    canvas.fill(left - 1, yOf(0), left + plotWidth, yOf(0), kInk);

    std::string xLabel = "LEVEL (WORLD-LEVEL)";
    canvas.text(left + (plotWidth - Canvas::textWidth(xLabel, 2)) / 2, yOf(0) + 28, xLabel, kInk, 2);
    int lx = left;
    int ly = top + plotHeight + bottom - 26;
    for (int w = 1; w <= worlds; ++w) {
        canvas.fill(lx, ly, lx + 14, ly + 14, kWorldColours[(w - 1) % 4]);
        lx = canvas.text(lx + 22, ly + 1, "WORLD " + std::to_string(w), kInk, 2) + 26;
    }
    canvas.fill(lx, ly + 6, lx + 14, ly + 8, kInk);
    lx = canvas.text(lx + 22, ly + 1, "TARGET", kInk, 2) + 26;
    // Two dashes sample the floor line: 5 pixels drawn, since fill includes both ends, and 3 left
    // free.
    for (int fx = lx; fx < lx + 16; fx += 8) canvas.fill(fx, ly + 6, fx + 4, ly + 7, kFloor);
    canvas.text(lx + 22, ly + 1, "15 % FLOOR", kInk, 2);
    return engine::SdlPlatform::writePng(canvas.image(), pngPath);
}

}  // namespace levellab
