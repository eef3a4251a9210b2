/*
 * Stores stage records as text under keys such as stage_1_7, then checks what the stage functions
 * read back, write and conclude from them. A record is five parts joined by dashes: world, level,
 * stars, state and best score. The record tests build a GameTestEnv before touching the store, and
 * seed it through FileHelper so that malformed texts can be tried as well. Star totals and world
 * unlocking are worked out from these same records, so a change of the text format reaches them
 * too.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "FileHelper.h"
#include "StageInfo.h"
#include "support/GameTestEnv.h"

namespace {

using Parts = std::vector<std::string>;

// Splitting n delimiters gives n + 1 parts, empty ones included. Record fields are found by
// position, so dropping an empty part would shift the later fields: "7--9" must stay three parts.
TEST(Split, KeepsEveryPart) {
    struct Case {
        std::string text, delimiter;
        Parts expected;
    };
    const Case cases[] = {
        {"2-3-2-0-4150", "-", {"2", "3", "2", "0", "4150"}},
        {"7--9", "-", {"7", "", "9"}},
        {"", "-", {""}},
        {"-", "-", {"", ""}},
        {"abc", "-", {"abc"}},
        {"a::b::", "::", {"a", "b", ""}},
        {"x", "", {"x"}},   // no delimiter to look for: the whole text
    };
    for (const Case& c : cases) EXPECT_EQ(split(c.text, c.delimiter), c.expected) << c.text;
}

// The level number runs on across worlds. World 1 has 30 levels, so 2-1 is 31; world 2 has 40, so
// 3-5 is 30 + 40 + 5 = 75.
TEST(TotalLevel, CountsOverAllWorlds) {
    const int cases[][3] = {{1, 1, 1}, {2, 1, 31}, {3, 5, 75}, {4, 40, 140}};
    for (const auto& c : cases) EXPECT_EQ(getTotalLevel(c[0], c[1]), c[2]) << c[0] << "-" << c[1];
}

// Five real fields followed by 35 extra ones, to show that parts after the fifth are ignored.
std::string fortyFields() {
    std::string text = "1-7-2-0-640";
    for (int i = 5; i < 40; ++i) text += "-" + std::to_string(i);
    return text;
}

// The name becomes part of the test's name, where GoogleTest accepts only letters, digits and
// underscores.
struct RecordCase {
    const char* name;
    std::string stored;   // under stage_1_7
    int stars, state, bestScore;
};

class StoredRecordTest : public ::testing::TestWithParam<RecordCase> {
protected:
    // GoogleTest builds a new fixture for each case, so each one gets its own environment.
    GameTestEnv env;
};

TEST_P(StoredRecordTest, ReadsTheRecord) {
    const RecordCase& c = GetParam();
    FileHelper::saveStringDataToSD("stage_1_7", c.stored);
    StageInfo info = getStageInfo(1, 7);
    // World and level come from the arguments, not from the text: the record "4-2-1-1-300" still
    // reads as 1-7.
    EXPECT_EQ(info.world, 1);
    EXPECT_EQ(info.level, 7);
    EXPECT_EQ(info.stars, c.stars);
    EXPECT_EQ(info.state, c.state);
    EXPECT_EQ(info.bestScore, c.bestScore);
    EXPECT_EQ(getBestScore(1, 7), c.bestScore);
    // The key exists, so the missing-record line is never written.
    EXPECT_FALSE(env.logged("stage_1_7"));
}

// Fewer than five parts reads as locked, state 2, with zeros. With five or more, each number is
// its leading digits: "88z9" gives 88, while letters, a leading space or an empty part give 0.
// 4294967299 is 2^32 + 3, so it must clamp to INT_MAX and not wrap to 3.
INSTANTIATE_TEST_SUITE_P(
    Texts, StoredRecordTest,
    ::testing::Values(RecordCase{"passed", "1-7-3-0-12500", 3, 0, 12500},
                      RecordCase{"otherWorldInside", "4-2-1-1-300", 1, 1, 300},
                      RecordCase{"empty", "", 0, 2, 0},
                      RecordCase{"fourParts", "1-7-3-0", 0, 2, 0},
                      RecordCase{"emptyParts", "1-7--0-", 0, 0, 0},
                      RecordCase{"letters", "a-b-c-d-e", 0, 0, 0},
                      RecordCase{"threeParts", "7--9", 0, 2, 0},
                      RecordCase{"digitsThenJunk", "1-7-2x-1y-88z9", 2, 1, 88},
                      RecordCase{"leadingSpace", "1-7- 2-0-5", 0, 0, 5},
                      RecordCase{"fortyFields", fortyFields(), 2, 0, 640},
                      RecordCase{"pastThirtyTwoBits", "1-7-4294967299-0-99999999999999999999", INT_MAX, 0,
                                 INT_MAX}),
    [](const ::testing::TestParamInfo<RecordCase>& info) { return info.param.name; });

TEST(StageRecords, MissingRecordIsLockedAndLogged) {
    GameTestEnv env;
    StageInfo info = getStageInfo(2, 3);
    EXPECT_EQ(info.world, 2);
    EXPECT_EQ(info.level, 3);
    EXPECT_EQ(info.stars, 0);
    EXPECT_EQ(info.state, kStageLocked);
    EXPECT_EQ(info.bestScore, 0);
    EXPECT_TRUE(env.logged("stage_2_3"));
    EXPECT_EQ(getBestScore(2, 3), 0);
}

TEST(StageRecords, WritesExactTexts) {
    GameTestEnv env;
    saveStageLevel(StageInfo{2, 3, 2, kStagePassed, 4150});
    EXPECT_EQ(FileHelper::getDataFromSD("stage_2_3", ""), "2-3-2-0-4150");
    // Unlocking writes state 1 whatever state is passed in, but keeps the stars and score.
    unLockStageLevel(StageInfo{1, 9, 3, kStageLocked, 900});
    EXPECT_EQ(FileHelper::getDataFromSD("stage_1_9", ""), "1-9-3-1-900");
    unLockStageLevel(StageInfo{1, 10, 0, kStagePassed, 0});
    EXPECT_EQ(FileHelper::getDataFromSD("stage_1_10", ""), "1-10-0-1-0");
}

TEST(StageRecords, ProgressSurvivesARestart) {
    GameTestEnv env;
    saveStageLevel(StageInfo{3, 12, 1, kStagePassed, 777});
    // Zero is stored and read back with default 1, so a stored zero can't be mistaken for a
    // missing key.
    FileHelper::saveDataToSD("KEY_MUSIC", 0);
    env.restartStore();
    EXPECT_EQ(FileHelper::getDataFromSD("stage_3_12", ""), "3-12-1-0-777");
    EXPECT_EQ(getStageInfo(3, 12).bestScore, 777);
    EXPECT_EQ(FileHelper::getIntDataFromSD("KEY_MUSIC", 1), 0);
    EXPECT_EQ(FileHelper::getIntDataFromSD("never_written", 1), 1);
    EXPECT_EQ(FileHelper::getDataFromSD("never_written", "null"), "null");
}

TEST(StageRecords, WorldStarsSumTheWorldsLevelsOnly) {
    GameTestEnv env;
    EXPECT_EQ(getWorldStarCount(1), 0);
    FileHelper::saveStringDataToSD("stage_1_1", "1-1-3-0-100");
    FileHelper::saveStringDataToSD("stage_1_2", "1-2-2-0-100");
    FileHelper::saveStringDataToSD("stage_1_31", "1-31-3-0-100");   // past world 1's 30 levels
    FileHelper::saveStringDataToSD("stage_2_1", "2-1-3-0-100");
    FileHelper::saveStringDataToSD("stage_1_3", "1-3-3");           // too short to count
    // 3 + 2 = 5: level 31 and the three-part record add nothing.
    EXPECT_EQ(getWorldStarCount(1), 5);
    EXPECT_EQ(getWorldStarCount(2), 3);
    EXPECT_EQ(getWorldStarCount(5), 0);
}

TEST(StageRecords, WorldOpensWhenThePreviousWorldsLastLevelIsPassed) {
    GameTestEnv env;
    EXPECT_FALSE(worldUnLocked(2));
    // State 1 means open but not passed, so the last level's record alone doesn't open world 2.
    FileHelper::saveStringDataToSD("stage_1_30", "1-30-1-1-10");
    EXPECT_FALSE(worldUnLocked(2));
    FileHelper::saveStringDataToSD("stage_1_29", "1-29-1-0-10");
    EXPECT_FALSE(worldUnLocked(2));
    FileHelper::saveStringDataToSD("stage_1_30", "1-30-1-0-10");
    EXPECT_TRUE(worldUnLocked(2));

    // World 2 ends at level 40, so passing level 30 isn't enough here.
    FileHelper::saveStringDataToSD("stage_2_30", "2-30-3-0-10");
    EXPECT_FALSE(worldUnLocked(3));
    FileHelper::saveStringDataToSD("stage_2_40", "2-40-3-0-10");
    EXPECT_TRUE(worldUnLocked(3));
}

}  // namespace
