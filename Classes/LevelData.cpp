#include "LevelData.h"

#include <json/json.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "LevelText.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace {

// The level reader's lines go to the game's log.
const bool kLogged = [] {
    setLevelLog([](const std::string& line) { engine::log("%s", line.c_str()); });
    return true;
}();

const int kLayerGoalMapType = 2;   // "map_type" of the goal that counts cleared layers (a layered cell's code)

// The last good parse of each level file, with the text it was made from. The file is
// read on every call, so an edited level is seen at once; only text that differs from
// the last is parsed again. The bot plays a level hundreds of times and the world
// select checks every level on each visit: parsing is most of a read.
class ParseCache {
public:
    std::shared_ptr<const Json::Value> read(const std::string& name) {
        engine::FileUtils* files = engine::FileUtils::getInstance();
        std::string text;
        // A file that is there but could not be read (no descriptor free just then, a
        // passing I/O error) is tried again before the level reads as empty.
        static const int kWaitsMs[] = {5, 20, 50};
        bool read = files->getDataFromFile(name, text);
        for (int wait : kWaitsMs) {
            if (read || !files->isFileExist(name)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(wait));
            read = files->getDataFromFile(name, text);
        }
        if (!read && files->isFileExist(name))
            engine::logWarning("level file %s: there, but could not be read (tried %zu times)", name.c_str(),
                               sizeof kWaitsMs / sizeof kWaitsMs[0] + 1);
        return parse(name, std::move(text));
    }
    std::shared_ptr<const Json::Value> parse(const std::string& name, std::string text) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto it = parses_.find(name);
            if (it != parses_.end() && it->second.text == text) return it->second.root;
        }
        auto root = std::make_shared<const Json::Value>(levelfile::parse(text, name));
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

std::string& givenLevelText() {
    static std::string* text = new std::string();   // never destroyed, like the cache
    return *text;
}

std::shared_ptr<const Json::Value> readLevel(int world, int level) {
    static ParseCache* cache = new ParseCache();   // never destroyed, like FileUtils
    if (world == kGivenLevelWorld && level == kGivenLevelNumber) return cache->parse("(given level)", givenLevelText());
    return cache->read(levelFileName(world, level));
}

}  // namespace

std::string levelFileName(int world, int level) {
    char name[64];
    std::snprintf(name, sizeof name, "config/stage%d_%d.txt", world, level);
    return name;
}

void getTileMap(int world, int level, TileMap map) { levelfile::tileMap(*readLevel(world, level), map); }

void getTarget(int world, int level, std::vector<GoalRecord>& candyGoals,
               std::vector<GoalRecord>& mapGoals, std::vector<GoalRecord>& keyGoals) {
    levelfile::target(*readLevel(world, level), candyGoals, mapGoals, keyGoals);
}

int getMoves(int world, int level) { return levelfile::moves(*readLevel(world, level), levelFileName(world, level)); }

void getLevel(int world, int level, LevelRecord& out) {
    levelfile::record(*readLevel(world, level), levelFileName(world, level), out);
}

void setGivenLevelText(const std::string& text) { givenLevelText() = text; }

int getWorldStageCount(int world) {
    return world >= 1 && world <= kWorldCount ? kWorldStageCounts[world - 1] : 0;
}

void verifyData() {
    for (int world = 1; world <= kWorldCount; ++world) {
        for (int level = 1; level <= getWorldStageCount(world); ++level) {
            const auto root = readLevel(world, level);
            TileMap map;
            levelfile::tileMap(*root, map);
            std::vector<GoalRecord> candyGoals, mapGoals, keyGoals;
            levelfile::target(*root, candyGoals, mapGoals, keyGoals);

            int expected = 0;   // the last layer goal is the one the level plays with
            for (const GoalRecord& goal : mapGoals)
                if (goal.at("map_type") == kLayerGoalMapType) expected = goal.at("collects");

            const int actual = layersOnBoard(map);
            if (expected > 0 && expected != actual)
                engine::log("Map Data ERROR---world:%d,level:%d,target:%d,actual:%d", world, level,
                            expected, actual);
        }
    }
}

