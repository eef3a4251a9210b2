// The automation interface under abuse on a running game: lines of junk, numbers out of
// range, touches outside the window, commands while a fade runs, on the pause overlay and
// after the level ended. Every line gets exactly one JSON reply, an error or the ordinary
// behaviour, and the board stays sound.
#include <gtest/gtest.h>

#include <json/json.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "HeadlessSession.h"
#include "Automation.h"
#include "BoardCommands.h"
#include "BotPlayer.h"
#include "GameApp.h"
#include "PlayGameLayer.h"
#include "StageInfo.h"
#include "support/GameProcess.h"

namespace {

using automation::execute;

// One JSON object with a boolean "ok" (and an "error" text when false), on one line.
::testing::AssertionResult isReply(const std::string& reply) {
    Json::CharReaderBuilder builder;
    builder["strictRoot"] = true;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    std::string errors;
    if (reply.find('\n') != std::string::npos) return ::testing::AssertionFailure() << "several lines: " << reply;
    if (!reader->parse(reply.data(), reply.data() + reply.size(), &value, &errors) || !value.isObject() ||
        !value["ok"].isBool() || (!value["ok"].asBool() && !value["error"].isString()))
        return ::testing::AssertionFailure() << "not a reply: " << reply.substr(0, 300);
    return ::testing::AssertionSuccess();
}

bool isError(const std::string& reply) { return reply.rfind(R"({"ok":false,"error":")", 0) == 0; }

// A folder of level files searched before the game's own.
class LevelOverride {
public:
    LevelOverride() {
        char pattern[] = "/tmp/robust-levels-XXXXXX";
        path = mkdtemp(pattern);
        std::filesystem::create_directories(path + "/config");
    }
    ~LevelOverride() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    void write(int world, int level, const std::string& text) const {
        std::ofstream(path + "/config/stage" + std::to_string(world) + "_" + std::to_string(level) + ".txt") << text;
    }
    std::string path;
};

// A level on a full board that ends after `moves` swaps (its goal is out of reach).
std::string shortLevel(int moves) {
    std::string rows;
    for (int r = 0; r < 9; ++r) rows += std::string(r ? "," : "") + "[1,1,1,1,1,1,1,1]";
    return "{\"tileMap\":[" + rows + "],\"moves\":" + std::to_string(moves) +
           ",\"target\":[{\"type\":1,\"data\":[{\"candy_type\":1,\"collects\":500}]}]}";
}

class AutomationAbuse : public ::testing::Test {
protected:
    AutomationAbuse() : game(setup()) {
        registerBoardCommands();
        GameApp::loadBoardAtlases();
    }
    harness::HeadlessSession::Options setup() {
        levels.write(1, 1, shortLevel(2));
        harness::HeadlessSession::Options s = harness::HeadlessSession::inMemory();
        s.extraResources = {levels.path};
        return s;
    }
    void showLevel(int world, int level) {
        engine::Director::getInstance()->runWithScene(PlayGameLayer::createScene(world, level));
        game.frame();
        ASSERT_NE(PlayGameLayer::current(), nullptr);
    }
    // Runs every line, each must answer one reply; returns the replies.
    std::vector<std::string> runAll(const std::vector<std::string>& lines) {
        std::vector<std::string> replies;
        for (const std::string& line : lines) {
            replies.push_back(execute(line));
            EXPECT_TRUE(isReply(replies.back())) << "line: " << line.substr(0, 60);
        }
        return replies;
    }
    void expectSoundBoard() {
        PlayGameLayer* play = PlayGameLayer::current();
        ASSERT_NE(play, nullptr);
        ASSERT_TRUE(bot::waitUntilQuiet(60.0));
        EXPECT_EQ(play->checkInvariants(), "");
    }

    LevelOverride levels;
    harness::HeadlessSession game;
};

TEST_F(AutomationAbuse, JunkAndOutOfRangeLinesOnAPlayScreenAnswerOnceAndLeaveTheBoardSound) {
    showLevel(1, 2);
    const std::string before = boardcommands::boardJson();
    const std::vector<std::string> refused = {
        "cell 9 0", "cell -1 0", "cell 0 8", "cell 0 -0x1", "cell 99999999999999999999 0", "cell 1", "cell 1 2 3",
        "put 0 0 7", "put 0 0 8", "put 0 0 12", "put 0 0 0", "put 0 0 -1", "put 0 0 4294967297", "put 9 9 1",
        "put 0 0", "put a b c", "board now", "state 1", "quiet 5", "wait 3600.5", "wait -1e-9", "wait 1e400",
        "tap 1e7 1", "tap nan nan", "tap inf 3", "tap 0x10 4", "down 1 2 3", "move", "up 1", "cancel 1e999 0",
        "wait 1e-400x",
        std::string(100000, '9'), std::string("put 0 0\0 1", 10), "put\t0\t0\t\x80", "\xc3\x28 \xa0\xa1",
        "tap 1 2\r\r", "set", "setint KEY_MUSIC 2147483648", "setint KEY_MUSIC -2147483649",
    };
    for (const std::string& reply : runAll(refused)) EXPECT_TRUE(isError(reply)) << reply;
    EXPECT_EQ(boardcommands::boardJson(), before) << "a refused line changed the board";
    EXPECT_EQ(engine::Director::getInstance()->getTotalFrames(), 1u) << "a refused line ran frames";
    expectSoundBoard();
}

TEST_F(AutomationAbuse, TouchesOutsideTheWindowAndAtItsEdgesDoNothingHarmful) {
    showLevel(1, 2);
    ASSERT_TRUE(bot::waitUntilQuiet(60.0));
    const std::string before = boardcommands::boardJson();
    std::vector<std::string> lines;
    for (const char* point : {"-1 -1", "-1000000 -1000000", "1000000 1000000", "800 1280", "799.999 1279.999",
                              "0 0", "400 -5", "-5 640", "400 99999", "1e-300 1e-300", "-0 -0"})
        for (const char* verb : {"tap", "down", "move", "up", "cancel"}) lines.push_back(std::string(verb) + " " + point);
    for (const std::string& reply : runAll(lines)) EXPECT_EQ(reply, automation::ok());
    game.tick(1.0);
    EXPECT_EQ(boardcommands::boardJson(), before) << "a touch outside the board moved a piece";
    // The touch routing is not left holding a finger: the board still takes a swap.
    bot::Swap swap;
    ASSERT_TRUE(bot::chooseSwap(*PlayGameLayer::current(), swap));
    const int moves = PlayGameLayer::current()->getMoves();
    bot::tapCell(*PlayGameLayer::current(), swap.row1, swap.column1);
    bot::tapCell(*PlayGameLayer::current(), swap.row2, swap.column2);
    EXPECT_EQ(PlayGameLayer::current()->getMoves(), moves - 1);
    expectSoundBoard();
}

TEST_F(AutomationAbuse, RandomTouchStormsAndBoardCommandsDuringCascadesKeepTheBoardSound) {
    showLevel(1, 3);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> x(-50, 850), y(-50, 1330);
    // Ordinary candies only: two cakes put by hand would break the one-cake rule on purpose.
    std::uniform_int_distribution<int> verb(0, 5), row(0, 8), column(0, 7), type(1, 6);
    const char* const verbs[] = {"down", "move", "up", "cancel", "tap", "put"};
    for (int i = 0; i < 1500 && !PlayGameLayer::current()->getIsGameOver(); ++i) {
        const int v = verb(random);
        std::ostringstream line;
        if (v == 5)
            line << "put " << row(random) << " " << column(random) << " " << type(random);
        else
            line << verbs[v] << " " << x(random) << " " << y(random);
        ASSERT_TRUE(isReply(execute(line.str()))) << line.str();
        if (i % 3 == 0) game.frame();
    }
    // A storm may end on the pause overlay (a tap landed on the pause button), which
    // holds the board still: close it, as a player would, before the board must settle.
    for (int i = 0; i < 3 && execute("scene").find("PauseScene") != std::string::npos; ++i) {
        engine::Node* resume = nullptr;
        if (engine::Scene* scene = engine::Director::getInstance()->getRunningScene())
            for (engine::Node* layer : scene->getChildren())
                if (!resume) resume = layer->getChildByName("resume");
        ASSERT_NE(resume, nullptr);
        const engine::Vec2 at = engine::Director::getInstance()->getView()->designToFrame(resume->convertToWorldSpace(
            engine::Vec2(resume->getContentSize().width / 2, resume->getContentSize().height / 2)));
        game.tapAt(at.x, at.y);
    }
    // (the last moves may run out once the board plays on, and the result page replaces it)
    if (PlayGameLayer::current() && !PlayGameLayer::current()->getIsGameOver()) expectSoundBoard();
}

TEST_F(AutomationAbuse, CommandsWhileAFadeRunsAndOnThePauseOverlay) {
    showLevel(1, 2);
    // Pause: the overlay is pushed over the board, which must not take the touches.
    PlayGameLayer* play = PlayGameLayer::current();
    engine::Button* pause = nullptr;
    for (engine::Node* child : play->getChildren())
        if (auto* button = dynamic_cast<engine::Button*>(child)) pause = button;
    ASSERT_NE(pause, nullptr);
    const engine::Vec2 at = engine::Director::getInstance()->getView()->designToFrame(
        pause->convertToWorldSpace(engine::Vec2(pause->getContentSize().width / 2, pause->getContentSize().height / 2)));
    game.tapAt(at.x, at.y);
    game.frame();
    ASSERT_EQ(automation::topLayerName(), "PauseScene");
    const std::string paused = boardcommands::boardJson();
    std::vector<std::string> lines;
    // Drags over the upper rows; the lowest ones lie where the overlay has its buttons.
    for (int r = 3; r < 9; ++r)
        for (int c = 0; c < 7; ++c) {
            const std::string a = execute("cell " + std::to_string(r) + " " + std::to_string(c));
            const std::string b = execute("cell " + std::to_string(r) + " " + std::to_string(c + 1));
            Json::Value pa, pb;
            std::istringstream(a) >> pa;
            std::istringstream(b) >> pb;
            lines.push_back("down " + pa["x"].asString() + " " + pa["y"].asString());
            lines.push_back("move " + pb["x"].asString() + " " + pb["y"].asString());
            lines.push_back("up " + pb["x"].asString() + " " + pb["y"].asString());
            lines.push_back("wait 0.05");
        }
    lines.insert(lines.end(), {"quiet", "board", "state", "key back", "wait 0.1", "scene"});
    runAll(lines);
    EXPECT_EQ(boardcommands::boardJson(), paused) << "the board moved under the pause overlay";
    ASSERT_EQ(automation::topLayerName(), "PauseScene") << "the back key went through the overlay";
    engine::Node* resume =
        engine::Director::getInstance()->getRunningScene()->getChildren().back()->getChildByName("resume");
    ASSERT_NE(resume, nullptr);
    const engine::Vec2 r = engine::Director::getInstance()->getView()->designToFrame(
        resume->convertToWorldSpace(engine::Vec2(resume->getContentSize().width / 2, resume->getContentSize().height / 2)));
    game.tapAt(r.x, r.y);
    game.frame();
    ASSERT_EQ(automation::topLayerName(), "PlayGameLayer");

    // The back key on the play screen fades to the level list; commands go on meanwhile.
    ASSERT_EQ(execute("key back"), automation::ok());
    game.frame();
    ASSERT_TRUE(engine::Director::getInstance()->isInTransition());
    std::vector<std::string> during;
    while (engine::Director::getInstance()->isInTransition()) {
        // (A back key or a tap here would act on the list fading in, as a player's does.)
        for (const char* line : {"board", "state", "cell 4 4", "put 4 4 2", "tap 3 3", "quiet", "scene", "view"})
            during.push_back(execute(line));
        game.frame();
    }
    for (const std::string& reply : during) EXPECT_TRUE(isReply(reply)) << reply;
    EXPECT_EQ(automation::topLayerName(), "StageScene");
    EXPECT_EQ(execute("board"), automation::error("no play screen"));
    EXPECT_EQ(execute("put 0 0 1"), automation::error("no play screen"));
    EXPECT_EQ(execute("quiet"), automation::error("no play screen"));
}

TEST_F(AutomationAbuse, CommandsAfterTheLevelEndedAnswerAndChangeNoResult) {
    showLevel(1, 1);   // two moves, a goal out of reach: lost after two swaps
    for (int turn = 0; turn < 2; ++turn) {
        ASSERT_TRUE(bot::waitUntilQuiet(60.0));
        bot::Swap swap;
        ASSERT_TRUE(bot::chooseSwap(*PlayGameLayer::current(), swap));
        bot::tapCell(*PlayGameLayer::current(), swap.row1, swap.column1);
        bot::tapCell(*PlayGameLayer::current(), swap.row2, swap.column2);
    }
    PlayGameLayer* play = PlayGameLayer::current();
    for (int frame = 0; frame < 300 && !play->getIsGameOver(); ++frame) game.frame();
    ASSERT_TRUE(play->getIsGameOver());
    ASSERT_FALSE(play->wasWon());

    // The result page fades in; the ended board hears every command. Taps go where the
    // upper rows were, away from the result page's buttons.
    std::vector<std::string> lines;
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 8; ++c) {
            const std::string cell = execute("cell " + std::to_string(r) + " " + std::to_string(c));
            Json::Value at;
            std::istringstream(cell) >> at;
            lines.push_back("put " + std::to_string(r) + " " + std::to_string(c) + " " + std::to_string(1 + (r + c) % 6));
            if (r >= 4) lines.push_back("tap " + at["x"].asString() + " " + at["y"].asString());
        }
    lines.insert(lines.end(), {"quiet", "state", "board", "key back", "key back", "wait 2", "scene", "state"});
    const std::vector<std::string> replies = runAll(lines);
    // The back key, once the fail page took input, went on to the level list.
    EXPECT_EQ(automation::topLayerName(), "StageScene");
    EXPECT_EQ(replies.back(), automation::error("no play screen"));
    // Opening the list opens its first level; the lost level wrote no record of its own.
    const StageInfo record = getStageInfo(1, 1);
    EXPECT_EQ(record.state, kStageOpen) << "a lost level wrote a record";
    EXPECT_EQ(record.stars, 0);
    EXPECT_EQ(record.bestScore, 0);
}

// The real executable reading a hostile script on standard input: one reply line per
// line, valid JSON each, and a clean exit.
TEST(AutomationAbuseExecutable, AHostileScriptOnStandardInputGetsOneReplyPerLine) {
    if (!gameExecutableExists()) GTEST_SKIP() << "the game executable is not built yet";
    std::vector<std::string> lines = {
        "wait 2", "scene", std::string(300000, 'x'), std::string("tap \0 1", 7), "\x01\x02\x03\x1b[2J",
        "\xff\xfe\xfd", "tap -1e6 -1e6", "tap 1e6 1e6", "tap 400 640", "wait 0.6", "key back", "key back",
        "tap 400 640", "board", "state", "put 0 0 1", "cell 0 0", "setint KEY_MUSIC 99999999999", "set", "get",
        "wait 3601", "wait 1", "scene", "tap 400 640", "tap 400 640", "wait 0.7", "scene", "\t \t", "", "view",
    };
    std::string script;
    for (const std::string& line : lines) script += line + "\n";
    script += "quit\n";
    char folder[] = "/tmp/robust-exe-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const GameRun run = runGame({"--headless", "--stdin", "--time", "42", "--data-dir", std::string(folder) + "/data"}, script);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    ASSERT_EQ(run.exitCode, 0) << run.err.substr(run.err.size() > 2000 ? run.err.size() - 2000 : 0);
    const std::vector<std::string> replies = run.outLines();
    ASSERT_EQ(replies.size(), lines.size() + 1);
    for (size_t i = 0; i < replies.size(); ++i) EXPECT_TRUE(isReply(replies[i])) << "line " << i;
    EXPECT_EQ(replies[2], automation::error("line longer than 65536 bytes"));
    EXPECT_EQ(replies.back(), automation::ok());
}

// What the executable answers must be true: a stream cut before its last newline runs
// nothing of that line, and a picture that could not be written is an error.
TEST(AutomationAbuseExecutable, ACutLastLineAndAFullDiskAreAnsweredAsErrors) {
    if (!gameExecutableExists()) GTEST_SKIP() << "the game executable is not built yet";
    char folder[] = "/tmp/robust-exe-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::vector<std::string> args = {"--headless", "--stdin", "--data-dir", std::string(folder) + "/data"};

    GameRun run = runGame(args, "set stage_1_1 1-1-3-0-2500\nset stage_1_1 1-1-3-0-2");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(run.outLines().size(), 2u) << run.out;
    EXPECT_EQ(run.outLines()[0], automation::ok());
    EXPECT_TRUE(isReply(run.outLines()[1]) && run.outLines()[1].find("\"ok\":false") != std::string::npos)
        << run.outLines()[1];
    run = runGame(args, "get stage_1_1\n");
    EXPECT_EQ(run.out, "{\"ok\":true,\"value\":\"1-1-3-0-2500\"}\n") << "the cut line overwrote the best score";

    if (access("/dev/full", W_OK) == 0) {
        run = runGame(args, "wait 0.1\nshot /dev/full\nquit\n");
        ASSERT_EQ(run.outLines().size(), 3u) << run.out;
        EXPECT_EQ(run.outLines()[1], automation::error("shot: could not write /dev/full"));
    }
    run = runGame(args, "shot " + std::string(folder) + "/no/such/folder/x.png\nshot " + folder + "/x.png\nquit\n");
    ASSERT_EQ(run.outLines().size(), 3u) << run.out;
    EXPECT_NE(run.outLines()[0].find("\"ok\":false"), std::string::npos);
    EXPECT_EQ(run.outLines()[1], automation::ok());
    EXPECT_GT(std::filesystem::file_size(std::string(folder) + "/x.png"), 100u);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

// A picture goes only where a picture belongs: never into the stored settings' folder,
// never over anything but a regular file, and nothing it opens can block. A host log
// onto a pipe nobody reads does not hold the start either.
TEST(AutomationAbuseExecutable, ShotWritesWholePicturesOnlyWhereTheyBelong) {
    if (!gameExecutableExists()) GTEST_SKIP() << "the game executable is not built yet";
    char folder[] = "/tmp/robust-shot-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string root = folder, data = root + "/data", fifo = root + "/pipe.png", old = root + "/old.png";
    const std::vector<std::string> args = {"--headless", "--stdin", "--data-dir", data};
    ASSERT_EQ(runGame(args, "set stage_1_1 1-1-3-0-2500\nquit\n").exitCode, 0);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    { std::ofstream(old) << "an older picture"; }

    const GameRun run = runGame(args, "wait 0.1\nshot " + data + "/settings.dat\nshot " + data + "/../data/x.png\nshot " +
                                          fifo + "\nshot " + old + "\nquit\n");
    ASSERT_EQ(run.outLines().size(), 6u) << run.out;
    EXPECT_NE(run.outLines()[1].find("stored settings' folder"), std::string::npos) << run.outLines()[1];
    EXPECT_NE(run.outLines()[2].find("stored settings' folder"), std::string::npos) << run.outLines()[2];
    EXPECT_EQ(run.outLines()[3], automation::error("shot: could not write " + fifo)) << "a FIFO is not a file";
    EXPECT_EQ(run.outLines()[4], automation::ok());
    EXPECT_EQ(readWholeFile(old).compare(1, 3, "PNG"), 0) << "the regular file is replaced whole";
    EXPECT_EQ(runGame(args, "get stage_1_1\n").out, "{\"ok\":true,\"value\":\"1-1-3-0-2500\"}\n");
    for (const auto& entry : std::filesystem::directory_iterator(root))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();

    const GameRun logged = runGame({"--headless", "--frames", "1", "--data-dir", data, "--host-log", fifo});
    EXPECT_NE(logged.exitCode, 0);
    EXPECT_NE(logged.err.find("a pipe with no reader"), std::string::npos) << logged.err;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

// Replies are JSON: a key or text that is not UTF-8 is refused, never stored or given
// back changed.
TEST(AutomationText, TextThatIsNotUtf8IsRefusedNotChanged) {
    harness::HeadlessSession game(harness::HeadlessSession::inMemory());
    for (const char* line : {"set k \xff\xfe", "set \xc3 text", "set k caf\xc3", "setint \xed\xa0\x80 1"})
        EXPECT_NE(execute(line).find("not valid UTF-8"), std::string::npos) << line;
    EXPECT_EQ(execute("get k"), "{\"ok\":true,\"value\":null}") << "nothing stored";
    EXPECT_EQ(execute("set k caf\xc3\xa9"), automation::ok());
    EXPECT_EQ(execute("get k"), "{\"ok\":true,\"value\":\"caf\xc3\xa9\"}");
    // Bytes stored otherwise (an older game, a file edited by hand) stay as they are.
    ASSERT_TRUE(engine::UserDefault::getInstance()->setStringForKey("raw", "\xff\x01"));
    EXPECT_NE(execute("get raw").find("not valid UTF-8"), std::string::npos);
    EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey("raw", ""), "\xff\x01");
}

}  // namespace
