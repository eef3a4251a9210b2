#include "Automation.h"

#include <cxxabi.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <exception>
#include <istream>
#include <map>
#include <ostream>
#include <typeinfo>

#include "GameScale.h"
#include "HostBridge.h"
#include "Input.h"
#include "ScreenFinder.h"
#include "Utf8.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Scene.h"
#include "engine/SdlPlatform.h"
#include "engine/UserDefault.h"
#include "engine/View.h"

namespace automation {

namespace {

// The limits also appear as plain numbers in the messages of lineFault, parsePoint and
// commandWait, so a changed limit needs a changed message.
const size_t kMaxLineBytes = 64 * 1024;   // longer lines are refused, never parsed
const double kMaxCoordinate = 1e6;        // frame pixels; anything past it is a typo
const double kMaxWaitSeconds = 3600.0;    // one wait may run at most an hour of game time
const float kFrameSeconds = 1.0f / 30.0f;
const size_t kMaxEchoedName = 40;         // bytes of an unknown command quoted back

struct State {
    std::map<std::string, CommandHandler> commands;
    std::function<void()> frameObserver;
    // Set by execute just before the handler runs and overwritten by the next execute, so a
    // handler that needs it must read it before executing another line.
    std::string rawLine;       // the line being executed, for commands that take its rest
    bool quitRequested = false;
};

void installBuiltIns(State& s);

State& state() {
    static State* s = [] {
        auto* fresh = new State();
        // Gets the new object as an argument because a call to state() or registerCommand from
        // here would re-enter the static's own initialisation.
        installBuiltIns(*fresh);
        return fresh;
    }();
    return *s;
}

bool isSpace(char c) { return c == ' ' || c == '\t'; }

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isSpace(line[i])) ++i;
        size_t start = i;
        while (i < line.size() && !isSpace(line[i])) ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// The raw text after the first `skipWords` words and the one separator that follows them.
bool restOfLine(const std::string& line, int skipWords, std::string& rest) {
    // With two words skipped, i stops at the blank after the second word. Only that blank is
    // dropped; further ones belong to the text. A line that ends right after the second word gives
    // false, while one trailing blank gives true with an empty rest.
    size_t i = 0;
    for (int w = 0; w < skipWords; ++w) {
        while (i < line.size() && isSpace(line[i])) ++i;
        if (i == line.size()) return false;
        while (i < line.size() && !isSpace(line[i])) ++i;
    }
    if (i == line.size()) return false;
    rest = line.substr(i + 1);
    return true;
}

std::string lineFault(const std::string& line) {
    if (line.size() > kMaxLineBytes) return "line longer than 65536 bytes";
    for (char c : line) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for control
        // characters. As unsigned values they are let through, so UTF-8 text works.
        unsigned char u = static_cast<unsigned char>(c);
        if (u == 0) return "line holds a NUL byte";
        if ((u < 0x20 && c != '\t') || u == 0x7F) return "line holds control characters";
    }
    return "";
}

void queueTouch(engine::Director::InputKind kind, double x, double y) {
    harness::queueTouch(kind, static_cast<float>(x), static_cast<float>(y), 0);
}

// On failure x and y must not be read: neither may have been set, or x alone.
bool parsePoint(const std::vector<std::string>& args, double& x, double& y, std::string& fault) {
    if (args.size() != 2) {
        fault = "expects two numbers: X Y (frame pixels)";
        return false;
    }
    if (!parseFloat(args[0], -kMaxCoordinate, kMaxCoordinate, x) ||
        !parseFloat(args[1], -kMaxCoordinate, kMaxCoordinate, y)) {
        fault = "X and Y must be numbers within +-1000000";
        return false;
    }
    return true;
}

// Builds a handler that only queues the event. No frame runs, so several touches can be stacked
// before a wait. The lambda keeps the pointer name, which must outlive it, as the literals in
// installBuiltIns do.
CommandHandler touchCommand(engine::Director::InputKind kind, const char* name) {
    return [kind, name](const std::vector<std::string>& args) {
        double x, y;
        std::string fault;
        if (!parsePoint(args, x, y, fault)) return error(std::string(name) + ": " + fault);
        queueTouch(kind, x, y);
        return ok();
    };
}

// Zero is accepted and runs no frame, so wait 0 just reads the Director's total time.
std::string commandWait(const std::vector<std::string>& args) {
    double seconds;
    if (args.size() != 1 || !parseFloat(args[0], 0.0, kMaxWaitSeconds, seconds))
        return error("wait: expects seconds from 0 to 3600");
    advance(seconds);
    return "{\"ok\":true,\"time\":" + formatNumber(engine::Director::getInstance()->getTotalTime()) + "}";
}

// Down and up are both queued before the single frame that advance runs, so a tick has passed by
// the time the reply is returned.
std::string commandTap(const std::vector<std::string>& args) {
    double x, y;
    std::string fault;
    if (!parsePoint(args, x, y, fault)) return error("tap: " + fault);
    queueTouch(engine::Director::InputKind::TOUCH_DOWN, x, y);
    queueTouch(engine::Director::InputKind::TOUCH_UP, x, y);
    advance(kFrameSeconds);
    return ok();
}

std::string commandKey(const std::vector<std::string>& args) {
    if (args.size() != 1 || args[0] != "back") return error("key: the only key is: key back");
    harness::queueBack();
    return ok();
}

std::string commandScene(const std::vector<std::string>& args) {
    if (!args.empty()) return error("scene: takes no arguments");
    std::string name = topLayerName();
    return std::string("{\"ok\":true,\"layer\":") + (name.empty() ? "null" : jsonEscape(name)) + "}";
}

// Where a named node of the screen on show is drawn, so a script (or a browser test's
// real touches) can aim at a button without knowing the layout.
std::string commandNode(const std::vector<std::string>& args) {
    if (args.size() != 1) return error("node: expects one node name: node NAME");
    engine::Node* node = harness::findOnScreen(args[0]);
    if (node == nullptr) return error("node: no node named " + args[0] + " on screen");
    engine::Vec2 p = harness::framePointOf(node);
    return "{\"ok\":true,\"x\":" + formatNumber(p.x) + ",\"y\":" + formatNumber(p.y) +
           ",\"visible\":" + (node->isVisible() ? "true" : "false") + "}";
}

// The frame-pixel box [left, top, width, height] a named node of the screen on show is
// drawn in (its content through every parent's scale and place), for layout checks.
std::string commandBox(const std::vector<std::string>& args) {
    if (args.size() != 1) return error("box: expects one node name: box NAME");
    engine::Node* node = harness::findOnScreen(args[0]);
    if (node == nullptr) return error("box: no node named " + args[0] + " on screen");
    engine::View* view = engine::Director::getInstance()->getView();
    const engine::Size& size = node->getContentSize();
    float left = 0, top = 0, right = 0, bottom = 0;
    bool first = true;
    for (const engine::Vec2& corner : {engine::Vec2(0, 0), engine::Vec2(size.width, 0), engine::Vec2(0, size.height),
                                       engine::Vec2(size.width, size.height)}) {
        engine::Vec2 p = node->convertToWorldSpace(corner);
        if (view) p = view->designToFrame(p);
        left = first ? p.x : std::min(left, p.x);
        right = first ? p.x : std::max(right, p.x);
        top = first ? p.y : std::min(top, p.y);
        bottom = first ? p.y : std::max(bottom, p.y);
        first = false;
    }
    return "{\"ok\":true,\"box\":[" + formatNumber(left) + "," + formatNumber(top) + "," + formatNumber(right - left) +
           "," + formatNumber(bottom - top) + "],\"visible\":" + (node->isVisible() ? "true" : "false") + "}";
}

std::string commandView(const std::vector<std::string>& args) {
    if (!args.empty()) return error("view: takes no arguments");
    engine::View* view = engine::Director::getInstance()->getView();
    if (view == nullptr) return error("view: there is no view yet");
    const engine::Size& frame = view->getFrameSize();
    const engine::Size& design = view->getDesignResolutionSize();
    return "{\"ok\":true,\"frame\":[" + formatNumber(frame.width) + "," + formatNumber(frame.height) +
           "],\"design\":[" + formatNumber(design.width) + "," + formatNumber(design.height) +
           "],\"scale\":[" + formatNumber(getScaleWidth()) + "," + formatNumber(getScaleHeight()) + "," +
           formatNumber(getScaleWH()) + "]}";
}

// The safe area the screens lay out in, as insets and as a frame-pixel box like the ones
// `buttons` gives, so a script can check that every button lies inside it. With
// "T,R,B,L" it sets the insets first, as a platform would.
std::string commandSafeArea(const std::vector<std::string>& args) {
    engine::View* view = engine::Director::getInstance()->getView();
    if (view == nullptr) return error("safearea: there is no view yet");
    if (args.size() > 1) return error("safearea: expects nothing or TOP,RIGHT,BOTTOM,LEFT in pixels");
    if (args.size() == 1) {
        long long edges[4];
        std::string text = args[0];
        size_t start = 0;
        for (int i = 0; i < 4; ++i) {
            size_t comma = text.find(',', start);
            bool last = i == 3;
            std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            if (last != (comma == std::string::npos) || !parseInt(part, 0, 16384, edges[i]))
                return error("safearea: expects TOP,RIGHT,BOTTOM,LEFT in whole pixels (0 to 16384 each)");
            start = comma + 1;
        }
        view->setSafeAreaInsets(engine::Insets(float(edges[0]), float(edges[1]), float(edges[2]), float(edges[3])));
    }
    const engine::Insets& in = view->getSafeAreaInsets();
    engine::Rect safe = view->getSafeAreaRect();
    engine::Vec2 topLeft = view->designToFrame(engine::Vec2(safe.getMinX(), safe.getMaxY()));
    engine::Vec2 bottomRight = view->designToFrame(engine::Vec2(safe.getMaxX(), safe.getMinY()));
    return "{\"ok\":true,\"insets\":[" + formatNumber(in.top) + "," + formatNumber(in.right) + "," +
           formatNumber(in.bottom) + "," + formatNumber(in.left) + "],\"box\":[" + formatNumber(topLeft.x) + "," +
           formatNumber(topLeft.y) + "," + formatNumber(bottomRight.x - topLeft.x) + "," +
           formatNumber(bottomRight.y - topLeft.y) + "]}";
}

// Replies are JSON: text that is not valid UTF-8 would reach the caller changed (as
// U+FFFD), so it is refused instead, and what is stored keeps its bytes.
bool validUtf8(const std::string& text) {
    for (size_t i = 0, length = 0; i < text.size(); i += length) {
        decodeUtf8(text, i, length);
        if (length == 0) return false;
    }
    return true;
}

// Why the last write was refused, for the reply.
std::string refusal(const char* command) {
    const std::string why = engine::UserDefault::getInstance()->lastWriteFailure();
    return std::string(command) + ": the stored settings could not be written" + (why.empty() ? "" : ": " + why);
}

std::string commandGet(const std::vector<std::string>& args) {
    if (args.size() != 1) return error("get: expects one key");
    if (!validUtf8(args[0])) return error("get: the key is not valid UTF-8");
    auto* store = engine::UserDefault::getInstance();
    if (!store->hasKey(args[0])) return "{\"ok\":true,\"value\":null}";
    const std::string value = store->getStringForKey(args[0], "");
    if (!validUtf8(value)) return error("get: the stored value is not valid UTF-8 (its bytes are kept as they are)");
    return "{\"ok\":true,\"value\":" + jsonEscape(value) + "}";
}

std::string commandGetInt(const std::vector<std::string>& args) {
    if (args.size() != 1) return error("getint: expects one key");
    auto* store = engine::UserDefault::getInstance();
    if (!store->hasKey(args[0])) return "{\"ok\":true,\"value\":null}";
    return "{\"ok\":true,\"value\":" + std::to_string(store->getIntegerForKey(args[0], 0)) + "}";
}

std::string commandSet(const std::vector<std::string>& args) {
    std::string text;
    if (args.empty() || !restOfLine(state().rawLine, 2, text))
        return error("set: expects a key and a text: set KEY TEXT");
    if (!validUtf8(args[0]) || !validUtf8(text)) return error("set: the key or the text is not valid UTF-8; nothing was stored");
    if (!engine::UserDefault::getInstance()->setStringForKey(args[0], text)) return error(refusal("set"));
    return ok();
}

std::string commandSetInt(const std::vector<std::string>& args) {
    long long value;
    if (args.size() != 2 || !parseInt(args[1], INT_MIN, INT_MAX, value))
        return error("setint: expects a key and a whole number: setint KEY N");
    if (!validUtf8(args[0])) return error("setint: the key is not valid UTF-8; nothing was stored");
    if (!engine::UserDefault::getInstance()->setIntegerForKey(args[0], static_cast<int>(value)))
        return error(refusal("setint"));
    return ok();
}

// Whether the file would land in the folder of the stored settings (or below it): a
// picture there could take a name the store relies on.
bool insideDataFolder(const std::string& file) {
    const std::string settings = engine::UserDefault::getFilePath();
    const size_t slash = settings.rfind('/');
    if (settings.empty() || slash == std::string::npos) return false;
    char* data = ::realpath(slash == 0 ? "/" : settings.substr(0, slash).c_str(), nullptr);
    if (data == nullptr) return false;
    const std::string dataFolder = data;
    std::free(data);
    const size_t fileSlash = file.rfind('/');
    const std::string parent = fileSlash == std::string::npos ? "." : fileSlash == 0 ? "/" : file.substr(0, fileSlash);
    char* target = ::realpath(parent.c_str(), nullptr);
    if (target == nullptr) return false;   // no such folder: the write fails anyway
    const std::string targetFolder = target;
    std::free(target);
    return targetFolder == dataFolder || targetFolder.compare(0, dataFolder.size() + 1, dataFolder + "/") == 0;
}

std::string commandShot(const std::vector<std::string>& args) {
    std::string path;
    if (args.empty() || !restOfLine(state().rawLine, 1, path) || path.empty())
        return error("shot: expects a file name: shot FILE.png");
    if (insideDataFolder(path)) return error("shot: will not write into the stored settings' folder: " + path);
    engine::SdlPlatform* platform = engine::SdlPlatform::getInstance();
    if (platform == nullptr) return error("shot: no renderer is running");
    if (!platform->saveScreenshot(path)) return error("shot: could not write " + path);
    return ok();
}

// Only raises the flag. runScript looks at it after writing this reply, so the script still gets
// its answer; execute itself does not stop for it.
std::string commandQuit(const std::vector<std::string>& args) {
    if (!args.empty()) return error("quit: takes no arguments");
    state().quitRequested = true;
    return ok();
}

void installBuiltIns(State& s) {
    using Kind = engine::Director::InputKind;
    s.commands["wait"] = commandWait;
    s.commands["down"] = touchCommand(Kind::TOUCH_DOWN, "down");
    s.commands["move"] = touchCommand(Kind::TOUCH_MOVE, "move");
    s.commands["up"] = touchCommand(Kind::TOUCH_UP, "up");
    s.commands["cancel"] = touchCommand(Kind::TOUCH_CANCEL, "cancel");
    s.commands["tap"] = commandTap;
    s.commands["key"] = commandKey;
    s.commands["scene"] = commandScene;
    s.commands["view"] = commandView;
    s.commands["safearea"] = commandSafeArea;
    s.commands["node"] = commandNode;
    s.commands["box"] = commandBox;
    s.commands["get"] = commandGet;
    s.commands["getint"] = commandGetInt;
    s.commands["set"] = commandSet;
    s.commands["setint"] = commandSetInt;
    s.commands["shot"] = commandShot;
    s.commands["quit"] = commandQuit;
}

// node must not be null. typeid looks at the object, so the result is its run-time class and not
// Node. If demangling fails, the raw name is returned.
std::string demangledName(const engine::Node* node) {
    const char* mangled = typeid(*node).name();
    int status = 0;
    char* readable = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string out = (status == 0 && readable != nullptr) ? readable : mangled;
    // __cxa_demangle allocates the text with malloc and leaves it to the caller; free accepts the
    // null of a failed call.
    std::free(readable);
    return out;
}

// Walks the tree in draw order (children below zero first, then the node, then the
// rest), remembering the last layer drawn: that one is on top.
void findTopLayer(engine::Node* node, engine::Node*& topGameLayer, engine::Node*& topAnyLayer) {
    if (!node->isVisible()) return;
    // Both loops need the children in rising z order: the first one stops at the first child that
    // is not below zero.
    node->sortAllChildren();
    const std::vector<engine::Node*> children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        findTopLayer(children[i], topGameLayer, topAnyLayer);
    if (dynamic_cast<engine::Layer*>(node) != nullptr) {
        topAnyLayer = node;
        // The exact class is compared, so only a subclass counts as a game layer. With a subclass
        // at z 0 and a plain Layer at z 5, topAnyLayer ends as the plain one and topGameLayer as
        // the subclass, which topLayerName prefers.
        if (typeid(*node) != typeid(engine::Layer)) topGameLayer = node;
    }
    for (; i < children.size(); ++i) findTopLayer(children[i], topGameLayer, topAnyLayer);
}

}  // namespace

void registerCommand(const std::string& name, const CommandHandler& handler) {
    state().commands[name] = handler;
}

std::string execute(const std::string& rawLine) {
    std::string line = rawLine;
    // Must come before lineFault, which would refuse the carriage return as a control character.
    if (!line.empty() && line.back() == '\r') line.pop_back();   // scripts written on Windows
    std::string fault = lineFault(line);
    if (!fault.empty()) return error(fault);

    std::vector<std::string> parts = words(line);
    if (parts.empty()) return error("empty command");
    State& s = state();
    auto found = s.commands.find(parts[0]);
    if (found == s.commands.end()) {
        std::string name = parts[0].substr(0, kMaxEchoedName);
        return error("unknown command: " + name);
    }
    std::vector<std::string> args(parts.begin() + 1, parts.end());
    // A copy: a handler may register or replace commands while it runs.
    CommandHandler handler = found->second;
    // The line without its carriage return, so that the text stored by set does not end in one.
    s.rawLine = line;
    // A throwing handler costs only its own line, and the script goes on. Whatever it changed
    // before the throw stays changed.
    try {
        std::string reply = handler(args);
        return reply.empty() ? error(parts[0] + ": no reply") : reply;
    } catch (const std::exception& e) {
        return error(parts[0] + ": failed: " + e.what());
    } catch (...) {
        return error(parts[0] + ": failed");
    }
}

int runScript(std::istream& in, std::ostream& out) {
    State& s = state();
    // The flag outlives a run; without this reset a script started after a quit would stop after
    // its first line.
    s.quitRequested = false;
    // Read byte by byte from the buffer, since getline would store an endless line whole before
    // its length could be checked. The state flags of in are not updated.
    std::streambuf* input = in.rdbuf();
    std::string line;
    bool pending = false;   // a line has started
    auto runLine = [&] {
        out << execute(line) << '\n';
        // A program driving the game through a pipe may wait for this reply before it sends the
        // next line; unflushed, both sides could wait forever.
        out.flush();
        line.clear();
        pending = false;
    };
    for (;;) {
        int c = input->sbumpc();
        if (c == std::char_traits<char>::eof()) break;
        if (c == '\n') {
            runLine();
            if (s.quitRequested) return 0;
            if (!out) return 1;   // nobody reads the replies any more
            continue;
        }
        pending = true;
        // Past the limit the rest is dropped; execute() refuses the over-long line.
        if (line.size() <= kMaxLineBytes) line += static_cast<char>(c);
    }
    // A last line without its newline was cut off (a killed writer, a full pipe): what
    // it would do is not known, so it is answered and not run.
    if (pending) out << error("the last line has no newline; it may have been cut off and was not run") << '\n';
    return out ? 0 : 1;
}

std::string ok() { return "{\"ok\":true}"; }

// Messages can quote script input such as file names, so they go through jsonEscape, which adds
// the quotes as well.
std::string error(const std::string& message) {
    return "{\"ok\":false,\"error\":" + jsonEscape(message) + "}";
}

std::string jsonEscape(const std::string& text) { return jsonQuote(text); }

// out is written only on success. An empty word or a lone sign fails; a few leading zeros fit
// within the 24 characters.
bool parseInt(const std::string& word, long long minValue, long long maxValue, long long& out) {
    size_t i = (!word.empty() && (word[0] == '-' || word[0] == '+')) ? 1 : 0;
    if (i == word.size() || word.size() > 24) return false;
    for (size_t k = i; k < word.size(); ++k)
        if (word[k] < '0' || word[k] > '9') return false;
    // strtoll reports overflow through errno but never clears it, so a stale ERANGE would reject a
    // good number. 99999999999999999999 sets it and is refused.
    errno = 0;
    long long value = std::strtoll(word.c_str(), nullptr, 10);
    if (errno == ERANGE || value < minValue || value > maxValue) return false;
    out = value;
    return true;
}

bool parseFloat(const std::string& word, double minValue, double maxValue, double& out) {
    // Plain decimal notation only: no hex, no "inf" or "nan".
    if (word.empty() || word.size() > 64) return false;
    for (char c : word) {
        bool allowed = (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
        if (!allowed) return false;
    }
    char* end = nullptr;
    double value = std::strtod(word.c_str(), &end);
    // strtod must use up the whole word: 1-2 has only permitted characters, but conversion stops
    // at the minus. 1e999 becomes infinity and fails isfinite.
    if (end != word.c_str() + word.size() || !std::isfinite(value)) return false;
    if (value < minValue || value > maxValue) return false;
    out = value;
    return true;
}

void advance(double seconds) {
    // Written as a negation so that NaN runs no frame either.
    if (!(seconds > 0.0)) return;
    // Whole frames, rounding up so that any wait above zero runs at least one frame;
    // the small slack keeps 0.5 s at 15 frames despite rounding in the product.
    long long frames = static_cast<long long>(std::ceil(seconds / kFrameSeconds - 1e-4));
    // A wait of 0.000001 s comes to zero frames once the slack is taken off. By contrast 0.05 s is
    // about 1.5 frames and already rounds up to 2.
    if (frames < 1) frames = 1;
    engine::Director* director = engine::Director::getInstance();
    for (long long i = 0; i < frames; ++i) {
        director->tick(kFrameSeconds);
        if (state().frameObserver) state().frameObserver();
    }
}

long long stepToNextEvent(long long maxFrames) {
    engine::Director* director = engine::Director::getInstance();
    const double frame = double(kFrameSeconds);
    // An event fires in the first frame whose end reaches it, less the actions' epsilon.
    // Erring low only costs one more tick; erring high would step over the event.
    const double toEvent = director->timeToNextEvent() - engine::kActionTimeEpsilon;
    long long frames = 1;
    if (toEvent > frame) {
        // The cap keeps the cast in range when the next event is very far off. A toEvent of 0.11 s
        // is about 3.3 frames and gives 4; 0.1 s comes to just under 3 and gives 3.
        const double exact = std::ceil(std::min(toEvent, 1e9) / frame - 1e-3);
        frames = static_cast<long long>(exact);
    }
    // At least one frame even for a maxFrames of 0, so a caller's loop makes progress.
    frames = std::max(1LL, std::min(frames, maxFrames));
    director->tick(static_cast<float>(frames) * kFrameSeconds);
    // Called once for the step, however many frames it covers, so an observer can see fewer
    // pictures than under advance.
    if (state().frameObserver) state().frameObserver();
    return frames;
}

// Rounds as advance does, so both cover the same number of frames. A step takes at least 1 and at
// most the frames left, so the count lands on exactly 0: 1 s is 30 frames, and with one event in
// frame 4 and none later the steps are 4 and 26.
void advanceByEvents(double seconds) {
    if (!(seconds > 0.0)) return;
    long long frames = static_cast<long long>(std::ceil(seconds / kFrameSeconds - 1e-4));
    if (frames < 1) frames = 1;
    while (frames > 0) frames -= stepToNextEvent(frames);
}

std::string formatNumber(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string out = text;
    // 0.5000 -> 0.5, 12.0000 -> 12: the shortest text that still reads as the number.
    if (out.find('.') != std::string::npos) {
        while (!out.empty() && out.back() == '0') out.pop_back();
        if (!out.empty() && out.back() == '.') out.pop_back();
    }
    if (out == "-0") out = "0";
    return out;
}

std::string topLayerName() {
    engine::Scene* scene = engine::Director::getInstance()->getCurrentOrIncomingScene();
    if (scene == nullptr) return "";
    engine::Node* topGameLayer = nullptr;
    engine::Node* topAnyLayer = nullptr;
    findTopLayer(scene, topGameLayer, topAnyLayer);
    engine::Node* top = topGameLayer != nullptr ? topGameLayer : topAnyLayer;
    return top != nullptr ? demangledName(top) : "";
}

// An empty function turns the call-back off, since both ticking functions test it first.
void setFrameObserver(std::function<void()> observer) {
    state().frameObserver = std::move(observer);
}

}  // namespace automation
