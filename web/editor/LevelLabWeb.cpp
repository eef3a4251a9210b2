// The level lab for the editor page, as a small module of its own (no SDL, no screens): the
// check of a level file and, for the verdict, the same code `levellab verdict` runs. The
// page's worker (editor-worker.js) calls these; every reply is JSON text that stays valid
// until the next call.
#include <emscripten.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "Check.h"

namespace {

std::string reply;

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (unsigned char ch : text) {
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += char(ch);
        } else if (ch < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", ch);
            out += escaped;
        } else {
            out += char(ch);
        }
    }
    return out + "\"";
}

}  // namespace

// The faults the level lab finds in a level file's text: a JSON array of plain sentences.
extern "C" EMSCRIPTEN_KEEPALIVE const char* lab_check(const char* text) {
    static const std::string kName = "level";
    std::vector<std::string> lines = levellab::checkLevelText(kName, text ? text : "");
    reply = "[";
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i];
        // Each line names its file first; the editor has only the one level.
        if (line.compare(0, kName.size() + 2, kName + ": ") == 0) line.erase(0, kName.size() + 2);
        if (!line.empty()) line[0] = char(std::toupper((unsigned char)line[0]));
        reply += (i ? "," : "") + quoted(line);
    }
    reply += "]";
    return reply.c_str();
}
