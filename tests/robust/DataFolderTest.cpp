// Two copies of the game on one data folder: a second window says so and exits at once;
// a headless run waits for the folder and then does its work.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "engine/UserDefault.h"
#include "support/GameProcess.h"

namespace {

class HeldFolder : public ::testing::Test {
protected:
    void SetUp() override {
        if (!gameExecutableExists()) GTEST_SKIP() << "the game executable is not built";
        char pattern[] = "/tmp/robust-folder-XXXXXX";
        folder = mkdtemp(pattern);
        // Another copy of the game, holding the folder.
        engine::UserDefault::destroyInstance();
        engine::UserDefault::setFilePath(folder + "/settings.dat");
        ASSERT_TRUE(engine::UserDefault::getInstance()->holdLock());
        ASSERT_TRUE(engine::UserDefault::getInstance()->setStringForKey("stage_1_1", "1-1-3-0-2500"));
        // A window without a display: the game runs as it would on a desktop.
        for (const char* name : {"SDL_VIDEODRIVER", "SDL_AUDIODRIVER"}) {
            const char* old = std::getenv(name);
            saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            setenv(name, "dummy", 1);
        }
    }
    void TearDown() override {
        for (const auto& [name, old] : saved)
            if (old) setenv(name.c_str(), old->c_str(), 1);
            else unsetenv(name.c_str());
        engine::UserDefault::destroyInstance();
        engine::UserDefault::setFilePath("");
        std::error_code ignored;
        if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
    }
    std::string folder;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST_F(HeldFolder, ASecondWindowSaysSoAndExits) {
    const GameRun run = runGame({"--data-dir", folder, "--frames", "3"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("another copy of the game is using the data folder"), std::string::npos) << run.err;
    EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey("stage_1_1", ""), "1-1-3-0-2500");
}

TEST_F(HeldFolder, AHeadlessRunWaitsForTheFolderAndLosesNothing) {
    GameRun run;
    std::atomic<bool> done{false};
    std::thread tool([&] {
        run = runGame({"--headless", "--data-dir", folder, "--stdin"}, "get stage_1_1\nset stage_1_2 1-2-0-1-0\nquit\n");
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(done) << "it ran while another copy held the folder";
    engine::UserDefault::destroyInstance();   // the first copy ends
    tool.join();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "{\"ok\":true,\"value\":\"1-1-3-0-2500\"}\n{\"ok\":true}\n{\"ok\":true}\n");
    engine::UserDefault* store = engine::UserDefault::getInstance();
    EXPECT_EQ(store->getStringForKey("stage_1_1", ""), "1-1-3-0-2500");
    EXPECT_EQ(store->getStringForKey("stage_1_2", ""), "1-2-0-1-0");
}

}  // namespace
