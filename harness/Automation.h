#pragma once
// The automation interface: one command per line in, exactly one JSON line out.
// Coordinates are frame pixels with (0, 0) at the top-left.
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace automation {

// A command's words after its name. Returns the whole JSON reply line (no newline).
using CommandHandler = std::function<std::string(const std::vector<std::string>& args)>;

// Adds or replaces a command. Board commands register themselves this way.
void registerCommand(const std::string& name, const CommandHandler& handler);

// Runs one line; always returns one JSON reply line. Unknown or malformed commands
// answer {"ok":false,"error":"..."} and change nothing.
std::string execute(const std::string& line);

// Reads lines until "quit" or end of input, writing one reply per line to `out`.
int runScript(std::istream& in, std::ostream& out);

// Helpers for handlers.
std::string ok();                                   // {"ok":true}
std::string error(const std::string& message);      // {"ok":false,"error":"..."}
std::string jsonEscape(const std::string& text);    // quoted JSON string
// A number in a reply: `decimals` places at most, no trailing zeros, no "-0" (0.5, 12, 0.033).
std::string formatNumber(double value, int decimals = 4);
bool parseInt(const std::string& word, long long minValue, long long maxValue, long long& out);
bool parseFloat(const std::string& word, double minValue, double maxValue, double& out);
// Advances virtual time by `seconds` in 1/30 s frames (the same as the `wait` command).
void advance(double seconds);
// One tick that covers the whole 1/30 s frames up to and including the frame in which
// the engine's next event falls (Director::timeToNextEvent), at least one and at most
// `maxFrames`. Returns the frames covered. No call-back can fall in the frames it steps
// over, and those in its last frame run in the order a single frame gives them, so a run
// made of such steps is the same game as one made of single frames.
long long stepToNextEvent(long long maxFrames);
// The same frames as advance(seconds), in as few ticks as the events allow.
void advanceByEvents(double seconds);
// The class name of the topmost layer in draw order of the scene on screen (the incoming
// scene while a fade runs), or "" when there is none. Game layers win over plain
// engine::Layer containers, which are never what a test or script means.
std::string topLayerName();
// Called after every frame the interface runs; the windowed game draws and presents
// there so a script can be watched. Empty by default (headless: nothing is drawn).
void setFrameObserver(std::function<void()> observer);

}  // namespace automation
