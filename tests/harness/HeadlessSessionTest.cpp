// The headless session's own promises: where the stored settings go (and that a
// temporary folder goes again), and that a long run keeps only its newest records while
// counting them all.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "HeadlessSession.h"
#include "HostBridge.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"

namespace {

using harness::HeadlessSession;

// The inner block ends the first session, whose destructor removes its folder. The path is copied
// out beforehand because the check comes after the session is gone.
TEST(HeadlessSession, SettingsGoWhereTheStoreSaysAndATemporaryFolderGoesAgain) {
    std::string folder;
    {
        HeadlessSession game;
        folder = game.dataDir;
        ASSERT_FALSE(folder.empty());
        engine::UserDefault::getInstance()->setStringForKey("probe", "1");
        // The file is there right after the set, with no explicit flush.
        EXPECT_TRUE(std::filesystem::exists(folder + "/settings.dat"));
        EXPECT_EQ(game.memoryFiles(), nullptr);
    }
    EXPECT_FALSE(std::filesystem::exists(folder)) << "the temporary folder was left behind";

    HeadlessSession game(HeadlessSession::inMemory());
    EXPECT_TRUE(game.dataDir.empty());
    // A different value from the first session's "1", so a leftover setting can't satisfy the last
    // check.
    engine::UserDefault::getInstance()->setStringForKey("probe", "2");
    ASSERT_NE(game.memoryFiles(), nullptr);
    EXPECT_EQ(game.memoryFiles()->files.count(HeadlessSession::kMemorySettings), 1u);
    game.restartStore();
    EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey("probe", ""), "2") << "not read back after a restart";
}

TEST(HeadlessSession, KeepsTheNewestRecordsAndCountsThemAll) {
    HeadlessSession::Options options = HeadlessSession::inMemory();
    options.kept = 3;
    HeadlessSession game(options);
    // Counts are compared with a starting figure, so records made while the session starts don't
    // matter.
    const size_t logBefore = game.logCount, hostBefore = game.hostCount;
    for (int i = 0; i < 20; ++i) {
        engine::log("line %d", i);
        sendToHost("message" + std::to_string(i));
    }
    // 20 direct lines plus 20 logged messages make 40.
    EXPECT_EQ(game.logCount - logBefore, 40u);   // each message is logged too
    EXPECT_EQ(game.hostCount - hostBefore, 20u);
    ASSERT_GE(game.logLines.size(), 3u);
    // Up to two records beyond the limit of 3 are allowed, so trimming needn't happen on every
    // addition.
    EXPECT_LE(game.logLines.size(), 5u);
    EXPECT_NE(game.logLines.back().find("message19"), std::string::npos);
    // Also guards the index below: size() - 3 is unsigned and would wrap on a shorter list.
    ASSERT_GE(game.host.size(), 3u);
    EXPECT_LE(game.host.size(), 5u);
    EXPECT_EQ(game.host.back().method, "message19");
    EXPECT_EQ(game.host[game.host.size() - 3].method, "message17");
}

}  // namespace
