#include "LevelData.h"

#include <json/json.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace {

const int kLayerGoalMapType = 2;   // "map_type" of the goal that counts cleared layers

// Parses a level's text. Anything that is not a JSON object reads as an empty value,
// with one log line naming the file; nothing is thrown out of here.
Json::Value parseLevel(const std::string& text, const std::string& name) {
    Json::Value root;
    if (text.empty()) {
        engine::log("level file %s: missing or empty; read as an empty level", name.c_str());
        return root;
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
    if (!parsed || !root.isObject()) {
        if (parsed) errors = "the text is not a JSON object";
        // Keep the line to one line: the reader's messages span several.
        for (char& c : errors)
            if (c == '\n' || c == '\r') c = ' ';
        engine::log("level file %s: cannot be read (%s); read as an empty level", name.c_str(),
                    errors.c_str());
        return Json::Value();
    }
    return root;
}

// The last good parse of each level file, with the text it was made from. The file is
// read on every call, so an edited level is seen at once; only text that differs from
// the last is parsed again. The bot plays a level hundreds of times and the world
// select checks every level on each visit: parsing is most of a read.
class ParseCache {
public:
    std::shared_ptr<const Json::Value> read(const std::string& name) {
        std::string text = engine::FileUtils::getInstance()->getStringFromFile(name);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto it = parses_.find(name);
            if (it != parses_.end() && it->second.text == text) return it->second.root;
        }
        auto root = std::make_shared<const Json::Value>(parseLevel(text, name));
        // A file that cannot be read is not kept: each read of it logs its line again.
        if (!root->isObject()) return root;
        std::lock_guard<std::mutex> lock(mutex_);
        parses_[name] = Parse{std::move(text), root};
        return root;
    }

private:
    struct Parse {
        std::string text;
        std::shared_ptr<const Json::Value> root;
    };
    std::mutex mutex_;
    std::unordered_map<std::string, Parse> parses_;
};

std::shared_ptr<const Json::Value> readLevel(int world, int level) {
    static ParseCache* cache = new ParseCache();   // never destroyed, like FileUtils
    return cache->read(levelFileName(world, level));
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

void fillTileMap(const Json::Value& root, TileMap map) {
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

void fillTarget(const Json::Value& root, std::vector<GoalRecord>& candyGoals,
                std::vector<GoalRecord>& mapGoals, std::vector<GoalRecord>& keyGoals) {
    const Json::Value& targets = member(root, "target");
    if (!targets.isArray()) return;
    for (const Json::Value& goal : targets) {
        int type = intOf(member(goal, "type"));
        switch (type) {
            case 1:
            case 2: {
                bool candy = type == 1;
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
            case 3:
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
int movesOf(const Json::Value& root, const std::string& name) {
    const Json::Value& value = member(root, "moves");
    if (value.isNumeric() && !value.isInt()) {
        engine::log("level file %s: move limit %g is no whole number of moves the game can count; read as 0",
                    name.c_str(), value.asDouble());
        return 0;
    }
    const int moves = intOf(value);
    if (moves >= 0) return moves;
    engine::log("level file %s: move limit %d is below 0; read as 0", name.c_str(), moves);
    return 0;
}

}  // namespace

std::string levelFileName(int world, int level) {
    char name[64];
    std::snprintf(name, sizeof name, "config/stage%d_%d.txt", world, level);
    return name;
}

void getTileMap(int world, int level, TileMap map) { fillTileMap(*readLevel(world, level), map); }

void getTarget(int world, int level, std::vector<GoalRecord>& candyGoals,
               std::vector<GoalRecord>& mapGoals, std::vector<GoalRecord>& keyGoals) {
    fillTarget(*readLevel(world, level), candyGoals, mapGoals, keyGoals);
}

int getMoves(int world, int level) { return movesOf(*readLevel(world, level), levelFileName(world, level)); }

void getLevel(int world, int level, LevelRecord& out) {
    const auto root = readLevel(world, level);
    fillTileMap(*root, out.map);
    out.moves = movesOf(*root, levelFileName(world, level));
    out.candyGoals.clear();
    out.mapGoals.clear();
    out.keyGoals.clear();
    fillTarget(*root, out.candyGoals, out.mapGoals, out.keyGoals);
}

int getWorldStageCount(int world) {
    return world >= 1 && world <= kWorldCount ? kWorldStageCounts[world - 1] : 0;
}

void verifyData() {
    for (int world = 1; world <= kWorldCount; ++world) {
        for (int level = 1; level <= getWorldStageCount(world); ++level) {
            const auto root = readLevel(world, level);
            TileMap map;
            fillTileMap(*root, map);
            std::vector<GoalRecord> candyGoals, mapGoals, keyGoals;
            fillTarget(*root, candyGoals, mapGoals, keyGoals);

            int expected = 0;   // the last layer goal is the one the level plays with
            for (const GoalRecord& goal : mapGoals)
                if (goal.at("map_type") == kLayerGoalMapType) expected = goal.at("collects");

            // Only layered cells (codes 2-4, one to three layers) carry layers; a donut
            // cell (5) has none, so counting it would report levels that are fine.
            int actual = 0;
            for (int row = 0; row < kBoardRows; ++row)
                for (int column = 0; column < kBoardColumns; ++column) {
                    int v = map[row][column];
                    if (v >= 2 && v <= 4) actual += v - 1;
                }

            if (expected > 0 && expected != actual)
                engine::log("Map Data ERROR---world:%d,level:%d,target:%d,actual:%d", world, level,
                            expected, actual);
        }
    }
}

void LevelText::tileMap(const std::string& text, TileMap map) {
    fillTileMap(parseLevel(text, "(text)"), map);
}

void LevelText::target(const std::string& text, std::vector<GoalRecord>& candyGoals,
                       std::vector<GoalRecord>& mapGoals, std::vector<GoalRecord>& keyGoals) {
    fillTarget(parseLevel(text, "(text)"), candyGoals, mapGoals, keyGoals);
}

int LevelText::moves(const std::string& text) { return movesOf(parseLevel(text, "(text)"), "(text)"); }
