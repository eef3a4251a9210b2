#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "LevelData.h"
#include "LevelText.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "support/GameTestEnv.h"

namespace {

// The matrix with every cell set to a value no reader writes, so untouched cells show.
struct Board {
    TileMap cells;
    Board() {
        for (auto& row : cells)
            for (int& v : row) v = -77;
    }
};

// Joins count copies with commas and none at the end: rowsOf(2, "[1]") gives "[1],[1]".
std::string rowsOf(int count, const std::string& row) {
    std::string text;
    for (int i = 0; i < count; ++i) text += (i ? "," : "") + row;
    return text;
}

// Rows count from the bottom of the board, so row 0 is the last array in the file and row 8 the
// first of nine.
struct TileCase {
    const char* name;
    std::string text;
    int row, column, expected;   // one cell to look at
};

class TileMapTest : public ::testing::TestWithParam<TileCase> {
protected:
    GameTestEnv env;
};

TEST_P(TileMapTest, ReadsCell) {
    const TileCase& c = GetParam();
    Board board;
    // The reader must fill the whole matrix even when it gives up on the text, which the loop
    // below proves with the -77 set beforehand.
    LevelText::tileMap(c.text, board.cells);
    EXPECT_EQ(board.cells[c.row][c.column], c.expected);
    // Whatever the text, every cell of the matrix is defined afterwards.
    for (auto& row : board.cells)
        for (int v : row) EXPECT_NE(v, -77);
}

// Nine arrays: the first lands in row 8, with holes in columns 0, 1, 6 and 7, the seven of code 2
// in rows 7 to 1, and the last in row 0.
const std::string kTopThinBottomFull =
    R"({"tileMap":[[0,0,1,1,1,1,0,0],)" + rowsOf(7, "[2,2,2,2,2,2,2,2]") + R"(,[1,1,1,1,1,1,1,1]]})";

// With n arrays, array i goes to row n - 1 - i. Of ten, array 0 would be row 9, which the board
// lacks, so row 8 shows array 1. In rowNotArray the 7 takes row 0 although it is no array, and [4]
// is therefore row 1. A value that is not a whole number within int range reads as 0, without
// spoiling the rest of the level.
INSTANTIATE_TEST_SUITE_P(
    Shapes, TileMapTest,
    ::testing::Values(
        TileCase{"firstArrayIsTopRow", kTopThinBottomFull, 8, 2, 1},
        TileCase{"topRowHoleAtLeft", kTopThinBottomFull, 8, 1, 0},
        TileCase{"topRowHoleAtRight", kTopThinBottomFull, 8, 6, 0},
        TileCase{"lastArrayIsBottomRow", kTopThinBottomFull, 0, 0, 1},
        TileCase{"middleRow", kTopThinBottomFull, 4, 7, 2},
        // Too few rows: the last array is still row 0; rows the file lacks are holes.
        TileCase{"fewRowsBottom", R"({"tileMap":[[3,3,3,3,3,3,3,3],[1,1,1,1,1,1,1,1]]})", 0, 5, 1},
        TileCase{"fewRowsNext", R"({"tileMap":[[3,3,3,3,3,3,3,3],[1,1,1,1,1,1,1,1]]})", 1, 5, 3},
        TileCase{"fewRowsMissing", R"({"tileMap":[[3,3,3,3,3,3,3,3],[1,1,1,1,1,1,1,1]]})", 2, 5, 0},
        // Ten rows: the first (a tenth row from the bottom) has no place and is dropped.
        TileCase{"extraRowDropped", R"({"tileMap":[[5,5,5,5,5,5,5,5],)" + rowsOf(9, "[1,1,1,1,1,1,1,1]") + "]}", 8, 0, 1},
        TileCase{"shortRowPadded", R"({"tileMap":[[1,1,1]]})", 0, 3, 0},
        TileCase{"shortRowKept", R"({"tileMap":[[1,1,4]]})", 0, 2, 4},
        TileCase{"longRowCut", R"({"tileMap":[[1,1,1,1,1,1,1,2,9,9,9]]})", 0, 7, 2},
        // Codes outside 0-5 are stored as read; the board treats them as holes.
        TileCase{"negativeCodeKept", R"({"tileMap":[[-3]]})", 0, 0, -3},
        TileCase{"largeCodeKept", R"({"tileMap":[[42]]})", 0, 0, 42},
        TileCase{"fractionIsZero", R"({"tileMap":[[2.5]]})", 0, 0, 0},
        TileCase{"integralRealKept", R"({"tileMap":[[2.0]]})", 0, 0, 2},
        TileCase{"textIsZero", R"({"tileMap":[["3"]]})", 0, 0, 0},
        TileCase{"booleanIsZero", R"({"tileMap":[[true]]})", 0, 0, 0},
        TileCase{"pastIntIsZero", R"({"tileMap":[[99999999999]]})", 0, 0, 0},
        TileCase{"rowNotArray", R"({"tileMap":[[4],7]})", 1, 0, 4},
        TileCase{"comments", "// a level\n{\"tileMap\": /* rows */ [[1,2]]}", 0, 1, 2},
        TileCase{"brokenJson", R"({"tileMap":[[1,1,1)", 0, 0, 0},
        TileCase{"noTileMap", R"({"moves":20})", 0, 0, 0},
        TileCase{"tileMapNotArray", R"({"tileMap":{"0":[1]}})", 0, 0, 0},
        TileCase{"rootIsArray", R"([[1,1,1,1,1,1,1,1]])", 0, 0, 0},
        TileCase{"deepNesting", std::string(100000, '['), 0, 0, 0},
        TileCase{"empty", "", 0, 0, 0}),
    [](const ::testing::TestParamInfo<TileCase>& info) { return info.param.name; });

TEST(LevelText, BrokenTextIsLoggedOnceWithoutThrowing) {
    GameTestEnv env;
    Board board;
    // Counts from here, because setting up the environment may have logged lines of its own.
    size_t before = env.logLines.size();
    // However the parser fails on this text, its error must end as one log line and not reach the
    // caller.
    EXPECT_NO_THROW(LevelText::tileMap(std::string(5000, '{'), board.cells));
    EXPECT_EQ(env.logLines.size(), before + 1);
    EXPECT_EQ(LevelText::moves("{\"moves\": }"), 0);
    EXPECT_EQ(env.logLines.size(), before + 2);
}

struct MovesCase {
    const char* name;
    std::string text;
    int expected;
};

class MovesTest : public ::testing::TestWithParam<MovesCase> {
protected:
    GameTestEnv env;
};

TEST_P(MovesTest, ReadsMoveLimit) { EXPECT_EQ(LevelText::moves(GetParam().text), GetParam().expected); }

// The nesting cases count the outer object too: 901 levels stay under the limit of 1000, 1101 do
// not. A refused text gives 0 even though the 25 stands before the part that fails, and so does
// the text that lacks only its closing brace: nothing is taken from half a level.
INSTANTIATE_TEST_SUITE_P(Moves, MovesTest,
                         ::testing::Values(MovesCase{"plain", R"({"moves":25})", 25},
                                           MovesCase{"missing", R"({"tileMap":[]})", 0},
                                           MovesCase{"text", R"({"moves":"25"})", 0},
                                           // Below 0 it would never count down to the level's end.
                                           MovesCase{"negative", R"({"moves":-5})", 0},
                                           // jsoncpp's nesting limit (1000) stays where it is: a
                                           // deep but sane value still reads, a deeper one is refused.
                                           MovesCase{"nestingWithinLimit",
                                                     R"({"moves":25,"x":)" + std::string(900, '[') +
                                                         std::string(900, ']') + "}",
                                                     25},
                                           MovesCase{"nestingPastLimit",
                                                     R"({"moves":25,"x":)" + std::string(1100, '[') +
                                                         std::string(1100, ']') + "}",
                                                     0},
                                           MovesCase{"broken", R"({"moves":25)", 0}),
                         [](const ::testing::TestParamInfo<MovesCase>& info) { return info.param.name; });

// The lists stand in the order in which LevelText::target takes them: candy, map, key.
struct Goals {
    std::vector<GoalRecord> candy, map, key;
};

// Starts from empty lists each time, since the reader adds to what it is given.
Goals goalsOf(const std::string& text) {
    Goals g;
    LevelText::target(text, g.candy, g.map, g.key);
    return g;
}

TEST(LevelTarget, TwoCandyGoalsThenAKeyGoal) {
    GameTestEnv env;
    // Each entry of "data" becomes a record of its own, so one goal object can give two. A key
    // goal has no "data"; its count stands on the goal itself.
    Goals g = goalsOf(R"({"target":[
        {"type":1,"data":[{"candy_type":2,"collects":20},{"candy_type":9,"collects":1}]},
        {"type":3,"collects":2}]})");
    EXPECT_EQ(g.candy, (std::vector<GoalRecord>{{{"candy_type", 2}, {"collects", 20}},
                                                {{"candy_type", 9}, {"collects", 1}}}));
    EXPECT_TRUE(g.map.empty());
    EXPECT_EQ(g.key, (std::vector<GoalRecord>{{{"collects", 2}}}));
}

TEST(LevelTarget, UnknownTypeSkippedAndOrderKeptWithinKinds) {
    GameTestEnv env;
    // Type 4 is skipped although it carries both forms of count. The two map goals keep their
    // order in the file, 5 before 2, even with other kinds between them.
    Goals g = goalsOf(R"({"target":[
        {"type":2,"data":[{"map_type":5,"collects":3}]},
        {"type":4,"data":[{"candy_type":1,"collects":9}],"collects":9},
        {"type":1,"data":[{"candy_type":6,"collects":4}]},
        {"type":2,"data":[{"map_type":2,"collects":7}]}]})");
    EXPECT_EQ(g.candy, (std::vector<GoalRecord>{{{"candy_type", 6}, {"collects", 4}}}));
    EXPECT_EQ(g.map, (std::vector<GoalRecord>{{{"map_type", 5}, {"collects", 3}},
                                              {{"map_type", 2}, {"collects", 7}}}));
    EXPECT_TRUE(g.key.empty());
}

TEST(LevelTarget, MissingAndOddMembersReadAsZeroOrNothing) {
    GameTestEnv env;
    // Inside a known goal an absent member reads as 0, so {"collects":5} gives candy_type 0, while
    // the 17 is no object and gives no record. The type must be a number: "1" as text matches
    // nothing. A key goal without a count still gives a record, with 0.
    Goals g = goalsOf(R"({"target":[
        {"type":1,"data":[{"collects":5},{"candy_type":3}, 17]},
        {"type":3},
        {"type":"1","data":[{"candy_type":1,"collects":1}]},
        {"type":2,"data":"none"},
        "junk"]})");
    EXPECT_EQ(g.candy, (std::vector<GoalRecord>{{{"candy_type", 0}, {"collects", 5}},
                                                {{"candy_type", 3}, {"collects", 0}}}));
    EXPECT_TRUE(g.map.empty());
    EXPECT_EQ(g.key, (std::vector<GoalRecord>{{{"collects", 0}}}));

    for (const char* text : {"", "{\"target\":7}", "{\"target\":[", "[1,2]"}) {
        Goals none = goalsOf(text);
        EXPECT_TRUE(none.candy.empty() && none.map.empty() && none.key.empty()) << text;
    }
}

// The record already in the list stays first and the new one follows. getLevel differs: it
// replaces what its record held.
TEST(LevelTarget, AppendsToWhatTheListsHold) {
    GameTestEnv env;
    Goals g;
    g.key.push_back({{"collects", 1}});
    LevelText::target(R"({"target":[{"type":3,"collects":4}]})", g.candy, g.map, g.key);
    EXPECT_EQ(g.key.size(), 2u);
    EXPECT_EQ(g.key[1].at("collects"), 4);
}

// World numbers outside 1 to 4 give 0 rather than an error, so a caller can test for a real world
// by its count.
TEST(WorldStageCount, SizesOfTheFourWorlds) {
    const int expected[][2] = {{-1, 0}, {0, 0}, {1, 30}, {2, 40}, {3, 30}, {4, 40}, {5, 0}};
    for (const auto& row : expected) EXPECT_EQ(getWorldStageCount(row[0]), row[1]) << row[0];
}

// Level files in a folder searched before the game's own assets.
class LevelFiles : public ::testing::Test {
protected:
    // The folder must exist before the environment is given its path. Members are built in the
    // order of their declaration, so folder_ has to stay declared before env.
    LevelFiles() : folder_(makeFolder()), env(options(folder_)) {}
    ~LevelFiles() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // levelFileName already contains "config/", the subfolder makeFolder creates. The stream
    // closes at the end of the statement, so a reader called next sees the whole text.
    void write(int world, int level, const std::string& text) {
        std::ofstream(folder_ + "/" + levelFileName(world, level), std::ios::binary) << text;
    }

    // The map-data line about one level, or "" when there is none.
    std::string verifyLine(int world, int level) const {
        // The closing comma keeps level 1 from matching the line of level 12.
        std::string tag = "world:" + std::to_string(world) + ",level:" + std::to_string(level) + ",";
        for (const auto& line : env.logLines)
            if (line.rfind("Map Data ERROR---", 0) == 0 && line.find(tag) != std::string::npos) return line;
        return "";
    }

    // Static, like options() below, because both are called while the members are still being
    // built.
    static std::string makeFolder() {
        char pattern[] = "/tmp/levels-XXXXXX";
        std::string folder = mkdtemp(pattern);
        std::filesystem::create_directories(folder + "/config");
        return folder;
    }
    static GameTestEnv::Options options(const std::string& folder) {
        GameTestEnv::Options o;
        o.extraResources = folder;
        return o;
    }

    std::string folder_;
    GameTestEnv env;
};

TEST_F(LevelFiles, ReadersOpenTheLevelsFile) {
    EXPECT_EQ(levelFileName(3, 12), "config/stage3_12.txt");
    write(3, 12, R"({"moves":31,"tileMap":[[5,1]],"target":[{"type":3,"collects":2}]})");
    TileMap map;
    // The single array is the bottom row, so its 5 is at row 0, column 0, and the columns it does
    // not reach are holes.
    getTileMap(3, 12, map);
    EXPECT_EQ(map[0][0], 5);
    EXPECT_EQ(map[0][2], 0);
    EXPECT_EQ(getMoves(3, 12), 31);
    Goals g;
    getTarget(3, 12, g.candy, g.map, g.key);
    EXPECT_EQ(g.key.size(), 1u);
}

// getLevel reads all three from one reading: the same as each reader, read anew each call.
TEST_F(LevelFiles, OneReadingGivesWhatEachReaderGives) {
    // The first text is one level written as two adjacent literals, with a goal of every kind. The
    // other two test the limits: a negative move count and a text that breaks off.
    const char* const texts[] = {
        R"({"moves":31,"tileMap":[[5,1],[2,3]],"target":[{"type":1,"data":[{"candy_type":4,"collects":9}]},)"
        R"({"type":2,"data":[{"map_type":2,"collects":4}]},{"type":3,"collects":2}]})",
        R"({"moves":-3,"tileMap":[[1,1,1]]})",   // a limit below 0 reads as 0
        "{\"moves\": 12,",                      // broken: an empty level
    };
    for (const char* text : texts) {
        write(2, 7, text);
        LevelRecord record;
        record.candyGoals.push_back({{"candy_type", 1}});   // left from before: replaced
        getLevel(2, 7, record);
        TileMap map;
        getTileMap(2, 7, map);
        Goals g;
        getTarget(2, 7, g.candy, g.map, g.key);
        // The separate readers serve as the expected values, so a rule changed in one path but not
        // in the other shows up here.
        EXPECT_EQ(record.moves, getMoves(2, 7)) << text;
        for (int r = 0; r < kBoardRows; ++r)
            for (int c = 0; c < kBoardColumns; ++c) EXPECT_EQ(record.map[r][c], map[r][c]) << text;
        EXPECT_EQ(record.candyGoals, g.candy) << text;
        EXPECT_EQ(record.mapGoals, g.map) << text;
        EXPECT_EQ(record.keyGoals, g.key) << text;
    }
}

// A level read before is not parsed again while its text is the same, but an edit is
// seen at once, even one of the same length within the same second; a broken file is
// logged at every read.
TEST_F(LevelFiles, AnEditedLevelIsReadAnewAtOnce) {
    write(2, 9, R"({"moves":31})");
    EXPECT_EQ(getMoves(2, 9), 31);
    EXPECT_EQ(getMoves(2, 9), 31);
    // Both texts have the same length, so neither the size of the file nor a time stamp in whole
    // seconds could reveal the edit.
    write(2, 9, R"({"moves":12})");
    EXPECT_EQ(getMoves(2, 9), 12);
    write(2, 9, "{\"moves\": 12,");
    EXPECT_EQ(getMoves(2, 9), 0);
    EXPECT_EQ(getMoves(2, 9), 0);
    int lines = 0;
    // The comparison adds 1 for a line that names this file and 0 for any other.
    for (const auto& line : env.logLines) lines += line.find("config/stage2_9.txt") != std::string::npos;
    // The two reads of the broken text log one line each, and the three good reads before them log
    // none.
    EXPECT_EQ(lines, 2);
    // After a failure the level must recover as soon as its text is whole again.
    write(2, 9, R"({"moves":31})");
    EXPECT_EQ(getMoves(2, 9), 31);
}

TEST_F(LevelFiles, MissingOrBrokenFileReadsEmptyWithTheFileNamed) {
    // There is no world 9, but the reader does not check the number first: it looks for the file,
    // does not find it and names it in the log.
    EXPECT_EQ(getMoves(9, 1), 0);
    EXPECT_TRUE(env.logged("config/stage9_1.txt"));
    write(4, 2, "{\"moves\": 12,");
    EXPECT_EQ(getMoves(4, 2), 0);
    EXPECT_TRUE(env.logged("config/stage4_2.txt"));
}

// One code-3 cell, three code-2 cells, the rest 0 or 1: five layers.
const char* const kFiveLayers = R"([[0,1,1,1,1,1,1,0],[1,3,2,2,2,1,1,1]])";

// A cell of code 2 holds one layer and a cell of code 3 holds two, so the board above has 3 * 1 +
// 1 * 2 = 5. Only goals with map_type 2 are compared with that sum, and if there are several, the
// last one counts.
TEST_F(LevelFiles, VerifyDataComparesLayersWithTheLastLayerGoal) {
    auto level = [](const std::string& map, const std::string& goals) {
        return "{\"tileMap\":" + map + ",\"target\":[" + goals + "]}";
    };
    write(1, 1, level(kFiveLayers, R"({"type":2,"data":[{"map_type":2,"collects":5}]})"));
    write(1, 2, level(kFiveLayers, R"({"type":2,"data":[{"map_type":2,"collects":6}]})"));
    write(1, 3, level(kFiveLayers, R"({"type":1,"data":[{"candy_type":1,"collects":6}]})"));
    // Two layer goals: the second one counts.
    write(1, 4, level(kFiveLayers, R"({"type":2,"data":[{"map_type":2,"collects":9}]},)"
                                   R"({"type":2,"data":[{"map_type":2,"collects":5}]})"));
    write(1, 5, level(kFiveLayers, R"({"type":2,"data":[{"map_type":2,"collects":5}]},)"
                                   R"({"type":2,"data":[{"map_type":2,"collects":9}]})"));
    // Donut cells hold no layers: with two of them the five layers still match.
    write(1, 6, level(R"([[5,5,0,0,0,0,0,0],[1,3,2,2,2,1,1,1]])",
                      R"({"type":2,"data":[{"map_type":2,"collects":5},{"map_type":5,"collects":2}]})"));
    // A donut goal alone is never compared.
    write(1, 7, level(R"([[5,5,5,1,1,1,1,1]])", R"({"type":2,"data":[{"map_type":5,"collects":3}]})"));
    // Codes outside 0-5 carry no layers either.
    write(1, 8, level(R"([[9,-4,3,1]])", R"({"type":2,"data":[{"map_type":2,"collects":2}]})"));

    // Goes through the levels by itself and reports only by logging, so the checks below pick out
    // the line of each level written here.
    verifyData();

    EXPECT_EQ(verifyLine(1, 1), "");
    // The goal asks for 6 layers and the board has 5, so both numbers are reported. Level 3 asks
    // for 6 as well, but of a candy, which has nothing to do with layers.
    EXPECT_EQ(verifyLine(1, 2), "Map Data ERROR---world:1,level:2,target:6,actual:5");
    EXPECT_EQ(verifyLine(1, 3), "");
    EXPECT_EQ(verifyLine(1, 4), "");
    // Levels 4 and 5 hold the same two goals in opposite order. Here the 9 comes last and is
    // compared with 5; in level 4 the 5 comes last and matches, although the 9 before it does not.
    EXPECT_EQ(verifyLine(1, 5), "Map Data ERROR---world:1,level:5,target:9,actual:5");
    // The donut goal comes after the layer goal but does not take its place: the last goal of
    // map_type 2 is still the one that asks for 5.
    EXPECT_EQ(verifyLine(1, 6), "");
    EXPECT_EQ(verifyLine(1, 7), "");
    // Of the codes 9, -4, 3 and 1 only the 3 carries layers, two of them, which is what the goal
    // asks for.
    EXPECT_EQ(verifyLine(1, 8), "");
}

}  // namespace

// A level is a few kilobytes: a file past a megabyte is refused with one line before it is
// parsed (a 100 MB one took 20 s and gigabytes), one just under it still reads.
TEST(LevelFileSize, AFilePastAMegabyteIsRefusedUnparsedWithOneLine) {
    std::vector<std::string> lines;
    engine::setLogQuiet(true);
    engine::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
    const std::string level = R"({"moves": 12, "tileMap": [[1,1,1,1,1,1,1,1]], "pad": ")";
    const size_t limit = levelfile::kMaxLevelFileBytes;
    const std::string under = level + std::string(limit - level.size() - 2, 'x') + "\"}";
    const std::string over = level + std::string(limit - level.size() - 1, 'x') + "\"}";
    ASSERT_EQ(under.size(), limit);
    EXPECT_EQ(levelfile::moves(levelfile::parse(under, "under.txt"), "under.txt"), 12);
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(levelfile::parse(over, "over.txt").isNull());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("past the limit"), std::string::npos) << lines[0];
    engine::setLogSink(nullptr);
    engine::setLogQuiet(false);
}

// A level file that is there but fails to be read once (no descriptor free just then) is
// read again: the level plays, instead of showing as an empty one.
class FailingOnce : public engine::AssetSource {
public:
    explicit FailingOnce(std::shared_ptr<const engine::AssetSource> real) : real_(std::move(real)) {}
    bool exists(const std::string& path) const override { return real_->exists(path); }
    bool read(const std::string& path, std::string& bytes) const override {
        if (path.find("stage1_4.txt") != std::string::npos && failures_ < 2) {
            ++failures_;
            bytes.clear();
            return false;
        }
        return real_->read(path, bytes);
    }
    mutable int failures_ = 0;

private:
    std::shared_ptr<const engine::AssetSource> real_;
};

TEST(LevelFileRead, AFailedReadOfAFileThatIsThereIsTriedAgain) {
    GameTestEnv env;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::shared_ptr<const engine::AssetSource> real = files->getAssetSource();
    auto failing = std::make_shared<FailingOnce>(real);
    files->setAssetSource(failing);
    const int moves = getMoves(1, 4);
    files->setAssetSource(real);
    EXPECT_EQ(failing->failures_, 2);
    EXPECT_EQ(moves, getMoves(1, 4));
    EXPECT_GT(moves, 0);
}
