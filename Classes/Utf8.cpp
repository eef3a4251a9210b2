/*
 * Decodes one UTF-8 sequence per call: the lead byte sets its size and smallest legal code point,
 * then each continuation byte adds six bits.
 */
#include "Utf8.h"

uint32_t decodeUtf8(const std::string& text, size_t i, size_t& length) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(i);
    // Failure is told by length, not by the result, since a valid NUL byte also returns 0.
    length = 0;
    if (c < 0x80) {
        length = 1;
        return c;
    }
    size_t n;
    uint32_t minimum;
    uint32_t code;
    if (c >= 0xC2 && c <= 0xDF) { n = 2; minimum = 0x80; code = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) { n = 3; minimum = 0x800; code = c & 0x0F; }
    else if (c >= 0xF0 && c <= 0xF4) { n = 4; minimum = 0x10000; code = c & 0x07; }
    else return 0;
    if (i + n > text.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        // E2 82 AC goes 0x2, 0x82, 0x20AC.
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not valid UTF-8.
    if (code < minimum || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
    length = n;
    return code;
}
