/*
 * Turns each message for the host into one line of JSON and delivers it in a fixed order: engine
 * log, host log file, transport, observer. Both sendToHost forms end in send, which reads the one
 * process-wide sink that the setters fill. The last three destinations are optional and skipped
 * while unset. The two logs get the JSON text; the transport and the observer get the method and
 * parameters unencoded.
 */
#include "HostBridge.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "Utf8.h"
#include "engine/Log.h"

namespace {

struct HostSink {
    FILE* file = nullptr;
    std::string path;
    std::function<void(const std::string&, const HostParams&)> observer;
    HostTransport transport;

    ~HostSink() {
        if (file != nullptr) std::fclose(file);
    }
};

// Built on the first call, so it works however early it is used, and destroyed at exit, which
// closes the log file.
HostSink& sink() {
    static HostSink s;
    return s;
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
    if (s.transport) {
        // Called through a copy, so a transport that replaces itself does not destroy the function
        // it is running in.
        auto transport = s.transport;
        transport(method, params);
    }
    if (s.observer) {
        // The observer takes a reference, so it sees a message without parameters as an empty map;
        // the transport still gets nullptr.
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
        size_t length = 0;
        decodeUtf8(text, i, length);
        // Length 0 means nothing could be decoded at i. Only one byte is replaced and skipped, so
        // a valid sequence starting right after it is kept.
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

// Null params leave the key out, while an empty map still writes an empty object: {"method":"x"}
// against {"method":"x","params":{}}.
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
    // The old file is closed and its pointer cleared first, so that an empty or unopenable new
    // path leaves send without a file, not with a closed stream.
    if (s.file != nullptr) {
        std::fclose(s.file);
        s.file = nullptr;
    }
    s.path = path;
    if (path.empty()) return;
    // Appended, so a host log can collect several runs; each line is flushed at once
    // so a killed run still leaves every message it sent.
    // Opened without waiting for a reader (a FIFO), then written as a plain stream.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        s.file = ::fdopen(fd, "a");
        // fdopen takes the descriptor over only when it succeeds; after a failure it would leak if
        // not closed here.
        if (s.file == nullptr) ::close(fd);
    }
    if (s.file == nullptr) engine::log("host: cannot open the host log %s; messages go to the log only", path.c_str());
}

void setHostTransport(HostTransport transport) { sink().transport = std::move(transport); }

void setHostObserver(std::function<void(const std::string& method, const HostParams& params)> observer) {
    sink().observer = std::move(observer);
}
