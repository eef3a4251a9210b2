#pragma once
// UTF-8 as the game's outside formats read it (JSON lines, Java strings): one decoder, so
// every one of them agrees on what is a character and what becomes U+FFFD.
#include <cstddef>
#include <cstdint>
#include <string>

// The code point of the valid UTF-8 sequence at text[i] and its length in bytes; length 0
// when the bytes there are not one (a stray continuation byte, a sequence cut short, an
// overlong form, a surrogate, or a code point past U+10FFFF). `i` must be inside `text`.
uint32_t decodeUtf8(const std::string& text, size_t i, size_t& length);
