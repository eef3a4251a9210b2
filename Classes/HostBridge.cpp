/*
 * Turns each host message into one JSON line and passes it on in a fixed order: the game log, the
 * log file if one is open, the transport, then the observer. Both sendToHost overloads meet in
 * send, where a null params pointer marks a message sent without parameters. The setters change
 * the outputs held in one shared sink, which send reads on each call.
 */
#include "HostBridge.h"

#include <cstdio>

#include "engine/Log.h"

namespace {

// Owns the open log file. A null file or an empty function means that output is skipped.
struct HostSink {
    FILE* file = nullptr;
    std::string path;
    std::function<void(const std::string&, const HostParams&)> observer;
    HostTransport transport;

    ~HostSink() {
        if (file != nullptr) std::fclose(file);
    }
};

// Built on first use, so a setter called during static initialisation finds it ready; its
// destructor closes the file at exit.
HostSink& sink() {
    static HostSink s;
    return s;
}

// Length of the valid UTF-8 sequence starting at text[i], or 0 when it is not one.
size_t utf8SequenceLength(const std::string& text, size_t i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char c = byte(i);
    size_t length;
    unsigned minimum;
    unsigned code;
    // C0 and C1 could only begin overlong forms, and F5 upward would pass U+10FFFF, so none is
    // accepted as a lead byte. The masks keep the payload bits: for E2 82 AC, code starts at 2 and
    // the loop makes it 0x82, then 0x20AC.
    if (c >= 0xC2 && c <= 0xDF) { length = 2; minimum = 0x80; code = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) { length = 3; minimum = 0x800; code = c & 0x0F; }
    else if (c >= 0xF0 && c <= 0xF4) { length = 4; minimum = 0x10000; code = c & 0x07; }
    else return 0;
    // A sequence cut short by the end of the text is refused before its missing bytes are read.
    if (i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not valid UTF-8.
    if (code < minimum || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
    return length;
}

void send(const std::string& method, const HostParams* params) {
    std::string line = hostMessageJson(method, params);
    engine::log("host: %s", line.c_str());
    HostSink& s = sink();
    if (s.file != nullptr) {
        std::fputs(line.c_str(), s.file);
        std::fputc('\n', s.file);
        std::fflush(s.file);
    }
    // Called through a copy, so a transport that calls setHostTransport does not destroy itself
    // while running.
    if (s.transport) {
        auto transport = s.transport;
        transport(method, params);
    }
    // The observer takes a reference, so null params reach it as an empty map; it cannot tell the
    // two apart.
    if (s.observer) {
        static const HostParams kNoParams;
        // A copy, so an observer may replace itself while it listens.
        auto observer = s.observer;
        observer(method, params != nullptr ? *params : kNoParams);
    }
}

}  // namespace

std::string jsonQuote(const std::string& text) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            switch (c) {
                case '"': out += "\\\""; break;
                case '\\': out += "\\\\"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\t': out += "\\t"; break;
                case '\b': out += "\\b"; break;
                case '\f': out += "\\f"; break;
                default:
                    if (c < 0x20 || c == 0x7F) {
                        out += "\\u00";
                        out += kHex[c >> 4];
                        out += kHex[c & 0xF];
                    } else {
                        out += static_cast<char>(c);
                    }
            }
            ++i;
            continue;
        }
        size_t length = utf8SequenceLength(text, i);
        if (length == 0) {
            out += "\\ufffd";
            ++i;
        } else {
            out.append(text, i, length);
            i += length;
        }
    }
    out += '"';
    return out;
}

// An empty map still writes "params":{}, unlike a null pointer.
std::string hostMessageJson(const std::string& method, const HostParams* params) {
    std::string line = "{\"method\":" + jsonQuote(method);
    if (params != nullptr) {
        line += ",\"params\":{";
        bool first = true;
        for (const auto& entry : *params) {   // std::map: keys already sorted
            if (!first) line += ',';
            first = false;
            line += jsonQuote(entry.first) + ':' + jsonQuote(entry.second);
        }
        line += '}';
    }
    line += '}';
    return line;
}

void sendToHost(const std::string& method) { send(method, nullptr); }

void sendToHost(const std::string& method, const HostParams& params) { send(method, &params); }

void setHostLogFile(const std::string& path) {
    HostSink& s = sink();
    // The previous file is closed first, so an empty path simply ends file logging.
    if (s.file != nullptr) {
        std::fclose(s.file);
        s.file = nullptr;
    }
    s.path = path;
    if (path.empty()) return;
    // Appended, so a host log can collect several runs; each line is flushed at once
    // so a killed run still leaves every message it sent.
    s.file = std::fopen(path.c_str(), "a");
    if (s.file == nullptr) engine::log("host: cannot open the host log %s; messages go to the log only", path.c_str());
}

void setHostTransport(HostTransport transport) { sink().transport = std::move(transport); }

void setHostObserver(std::function<void(const std::string& method, const HostParams& params)> observer) {
    sink().observer = std::move(observer);
}
