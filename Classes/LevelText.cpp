#include "LevelText.h"

#include <cstdarg>
#include <cstdio>
#include <exception>
#include <memory>

namespace {

void toStandardError(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

LevelLog& levelLog() {
    static LevelLog log = toStandardError;
    return log;
}

void log(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    levelLog()(line);
}

}  // namespace

void setLevelLog(LevelLog log) { levelLog() = log ? log : toStandardError; }

namespace levelfile {

namespace {

// The text as a JSON object, or false with why it is none (on one line).
bool parseObject(const std::string& text, Json::Value& root, std::string& why) {
    if (text.empty()) {
        why = "missing or empty";
        return false;
    }
    // A level is a few kilobytes; a huge one would take seconds and gigabytes to parse.
    if (text.size() > kMaxLevelFileBytes) {
        why = std::to_string(text.size()) + " bytes, past the limit of " + std::to_string(kMaxLevelFileBytes);
        return false;
    }
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    builder["collectComments"] = true;
    std::string errors;
    bool parsed = false;
    try {
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        parsed = reader->parse(text.data(), text.data() + text.size(), &root, &errors);
    } catch (const std::exception& e) {
        // The reader throws when the nesting passes its stack limit.
        errors = e.what();
    }
    if (parsed && root.isObject()) return true;
    if (parsed) errors = "the text is not a JSON object";
    // Keep the line to one line: the reader's messages span several.
    for (char& c : errors)
        if (c == '\n' || c == '\r') c = ' ';
    why = "cannot be read (" + errors + ")";
    root = Json::Value();
    return false;
}

}  // namespace

// Parses a level's text. Anything that is not a JSON object reads as an empty value,
// with one log line naming the file; nothing is thrown out of here.
Json::Value parse(const std::string& text, const std::string& name) {
    Json::Value root;
    std::string why;
    if (!parseObject(text, root, why)) log("level file %s: %s; read as an empty level", name.c_str(), why.c_str());
    return root;
}

bool isLevelText(const std::string& text, std::string& why) {
    Json::Value root;
    return parseObject(text, root, why);
}

// Integers only: a fraction, a text, a boolean or a number past the int range reads as 0.
int intOf(const Json::Value& value) { return value.isInt() ? value.asInt() : 0; }

// A member of an object, or null when `value` is no object (operator[] would throw).
const Json::Value& member(const Json::Value& value, const char* key) {
    static const Json::Value kNull;
    if (!value.isObject()) return kNull;
    const Json::Value* found = value.find(key, key + std::char_traits<char>::length(key));
    return found != nullptr ? *found : kNull;
}

void tileMap(const Json::Value& root, TileMap map) {
    for (int row = 0; row < kBoardRows; ++row)
        for (int column = 0; column < kBoardColumns; ++column) map[row][column] = 0;
    const Json::Value& rows = member(root, "tileMap");
    if (!rows.isArray()) return;
    // The file lists rows top-down as they look; row 0 of the matrix is the bottom row.
    // Rows past the ninth from the end, and values past the eighth, have no cell to go to.
    Json::ArrayIndex count = rows.size();
    for (Json::ArrayIndex k = 0; k < count && k < static_cast<Json::ArrayIndex>(kBoardRows); ++k) {
        const Json::Value& values = rows[count - 1 - k];
        if (!values.isArray()) continue;
        for (Json::ArrayIndex j = 0; j < values.size() && j < static_cast<Json::ArrayIndex>(kBoardColumns); ++j)
            map[k][j] = intOf(values[j]);
    }
}

void target(const Json::Value& root, std::vector<GoalRecord>& candyGoals,
                std::vector<GoalRecord>& mapGoals, std::vector<GoalRecord>& keyGoals) {
    const Json::Value& targets = member(root, "target");
    if (!targets.isArray()) return;
    for (const Json::Value& goal : targets) {
        int type = intOf(member(goal, "type"));
        switch (type) {
            case kGoalOfCandies:
            case kGoalOfCells: {
                bool candy = type == kGoalOfCandies;
                const char* kindKey = candy ? "candy_type" : "map_type";
                const Json::Value& data = member(goal, "data");
                if (!data.isArray()) break;
                for (const Json::Value& element : data) {
                    if (!element.isObject()) continue;   // no goal to make of a bare value
                    GoalRecord record{{kindKey, intOf(member(element, kindKey))},
                                      {"collects", intOf(member(element, "collects"))}};
                    (candy ? candyGoals : mapGoals).push_back(record);
                }
                break;
            }
            case kGoalOfKeys:
                keyGoals.push_back(GoalRecord{{"collects", intOf(member(goal, "collects"))}});
                break;
            default:   // a kind of goal this game does not know
                break;
        }
    }
}

// A move limit below 0 would never count down to the end of the level, and one past
// the int range (1e300, twenty nines) or a fraction is no count of moves at all: none is
// a limit the game can play, so each reads as 0 (the level is over at once), with one
// log line.
int moves(const Json::Value& root, const std::string& name) {
    const Json::Value& value = member(root, "moves");
    if (value.isNumeric() && !value.isInt()) {
        log("level file %s: move limit %g is no whole number of moves the game can count; read as 0",
                    name.c_str(), value.asDouble());
        return 0;
    }
    const int moves = intOf(value);
    if (moves >= 0) return moves;
    log("level file %s: move limit %d is below 0; read as 0", name.c_str(), moves);
    return 0;
}

int layers(const TileMap map) {
    // Only layered cells (codes 2-4, one to three layers) carry layers; a donut cell (5)
    // has none.
    int count = 0;
    for (int row = 0; row < kBoardRows; ++row)
        for (int column = 0; column < kBoardColumns; ++column) {
            const int v = map[row][column];
            if (v >= 2 && v <= 4) count += v - 1;
        }
    return count;
}

void record(const Json::Value& root, const std::string& name, LevelRecord& out) {
    tileMap(root, out.map);
    out.moves = moves(root, name);
    out.candyGoals.clear();
    out.mapGoals.clear();
    out.keyGoals.clear();
    target(root, out.candyGoals, out.mapGoals, out.keyGoals);
}

}  // namespace levelfile

int layersOnBoard(const TileMap map) { return levelfile::layers(map); }

void LevelText::tileMap(const std::string& text, TileMap map) {
    levelfile::tileMap(levelfile::parse(text, "(text)"), map);
}

void LevelText::target(const std::string& text, std::vector<GoalRecord>& candyGoals,
                       std::vector<GoalRecord>& mapGoals, std::vector<GoalRecord>& keyGoals) {
    levelfile::target(levelfile::parse(text, "(text)"), candyGoals, mapGoals, keyGoals);
}

int LevelText::moves(const std::string& text) { return levelfile::moves(levelfile::parse(text, "(text)"), "(text)"); }

void LevelText::record(const std::string& text, LevelRecord& out) {
    levelfile::record(levelfile::parse(text, "(text)"), "(text)", out);
}
