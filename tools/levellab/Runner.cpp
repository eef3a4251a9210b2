/*
 * Plays batches of bot games, one level per batch, and collects their results. runBatches picks
 * the way by g_mode: threads that call playGame in this process, or child game processes whose
 * JSON lines come back through pipes and pass takeLines and parseResultLine. Mode, player and
 * level folder are file-wide settings without a lock, so they must be set before runBatches
 * starts. Games that cannot be played still count as done, which lets the progress bar reach its
 * total.
 */
#include "Runner.h"

#include <json/json.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "LevelData.h"
#include "LevelText.h"
#include "Simulation.h"
#include "Verdict.h"

extern char** environ;

namespace levellab {

namespace {

// One running `game` process and what it has printed so far.
struct Worker {
    // Points into the vector given to runBatches, which must not be resized while workers run.
    Batch* batch = nullptr;
    pid_t pid = -1;
    int fd = -1;
    std::string pending;
    std::string dataDir;
};

// The first name that holds an int or a bool wins; a missing or differently typed member passes on
// to the next name and at last to the fallback.
int intMember(const Json::Value& root, std::initializer_list<const char*> names, int fallback) {
    for (const char* name : names) {
        const Json::Value& value = root[name];
        if (value.isInt()) return value.asInt();
        if (value.isBool()) return value.asBool() ? 1 : 0;
    }
    return fallback;
}

// Redraws at most four times a second, and always at the end.
void drawProgress(const std::string& label, int done, int total, std::chrono::steady_clock::time_point start) {
    // These outlive the call and have no lock, so one thread at a time may draw. simulateBatches
    // joins its progress thread before it draws the last state itself.
    static std::chrono::steady_clock::time_point lastDrawn;
    static int lastDone = -1;
    auto now = std::chrono::steady_clock::now();
    if (done == lastDone || (done < total && done > 0 && now - lastDrawn < std::chrono::milliseconds(250))) return;
    lastDrawn = now;
    lastDone = done;
    const int width = 40;
    // With 50 of 200 games done, 50 * 40 / 200 fills 10 of the 40 places. If they took 10 s, the
    // time left is 10 * 150 / 50 = 30 s.
    int filled = total > 0 ? done * width / total : width;
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double left = done > 0 ? elapsed * (total - done) / done : 0;
    std::fprintf(stderr, "\r%s [%.*s%*s] %d/%d games, %.0f s left   ", label.c_str(), filled,
                 "########################################", width - filled, "", done, total, left);
    std::fflush(stderr);
}

bool startWorker(const std::string& game, Batch& batch, Worker& worker) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return false;
    char pattern[] = "/tmp/levellab-data-XXXXXX";
    // mkdtemp replaces the X's in pattern with a unique name, so games running side by side do not
    // share a data folder.
    worker.dataDir = mkdtemp(pattern) ? pattern : "";

    std::vector<std::string> args = {game, "--headless", "--data-dir", worker.dataDir};
    if (!batch.resources.empty()) {
        args.push_back("--resources");
        args.push_back(batch.resources);
    }
    args.insert(args.end(), {"--autoplay", levelIdOf(batch.level), "--runs", std::to_string(batch.runs),
                             "--time", std::to_string(batch.firstSeed)});
    // argv holds pointers into args, so args must not change between here and the spawn.
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&files, pipeFds[0]);
    // The child's stderr is dropped, as its messages would break up the progress bar drawn on that
    // stream.
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    int spawned = posix_spawn(&worker.pid, game.c_str(), &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    // The parent must give up its copy of the write end: while that is open, read reports no end
    // of output and runBatches would keep waiting for this worker.
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        batch.failure = "cannot start " + game + ": " + std::strerror(spawned);
        return false;
    }
    worker.batch = &batch;
    worker.fd = pipeFds[0];
    return true;
}

// Takes the complete lines out of what the worker printed; returns games finished.
int takeLines(Worker& worker) {
    int games = 0;
    size_t newline;
    // One read may end in the middle of a line or bring several. Whole lines are cut off the
    // front, and the rest stays in pending until the next read completes it.
    while ((newline = worker.pending.find('\n')) != std::string::npos) {
        std::string line = worker.pending.substr(0, newline);
        worker.pending.erase(0, newline + 1);
        GameResult result;
        if (parseResultLine(line, worker.batch->moveLimit, result)) {
            worker.batch->results.push_back(result);
            ++games;
        }
    }
    return games;
}

void finishWorker(Worker& worker) {
    close(worker.fd);
    int status = 0;
    // Waits until the process has ended, and reaps it, before its data folder is removed below.
    waitpid(worker.pid, &status, 0);
    Batch& batch = *worker.batch;
    // A failure noted earlier is kept. In the message, exit status -1 stands for a process that
    // did not exit normally, such as one ended by a signal.
    if (int(batch.results.size()) < batch.runs && batch.failure.empty()) {
        batch.failure = "level " + levelIdOf(batch.level) + ": the bot printed " +
                        std::to_string(batch.results.size()) + " of " + std::to_string(batch.runs) +
                        " games (exit status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
    }
    std::error_code ignored;
    if (!worker.dataDir.empty()) std::filesystem::remove_all(worker.dataDir, ignored);
}

PlayMode g_mode = PlayMode::kSimulated;
bool g_careful = false;
std::string g_levelFolder = std::string(GAME_RESOURCES_DIR) + "/config";

// The level file a batch plays, as the game would find it: its resource folder first.
bool readBatchLevel(const Batch& batch, board::LevelStart& out) {
    const std::string name = "stage" + std::to_string(batch.level.world) + "_" + std::to_string(batch.level.level) + ".txt";
    std::vector<std::string> places;
    if (!batch.resources.empty()) places.push_back(batch.resources + "/config/" + name);
    places.push_back(g_levelFolder + "/" + name);
    for (const std::string& path : places) {
        std::ifstream in(path, std::ios::binary);
        // A folder without this file passes the search on, so a batch's resources may hold a few
        // levels and leave the rest to g_levelFolder.
        if (!in) continue;
        std::stringstream text;
        text << in.rdbuf();
        LevelRecord record;
        LevelText::record(text.str(), record);
        out = board::levelStartOf(record);
        return true;
    }
    return false;
}

void simulateBatch(Batch& batch, std::atomic<int>& done) {
    board::LevelStart level;
    if (!readBatchLevel(batch, level)) {
        batch.failure = "level " + levelIdOf(batch.level) + ": no level file";
        done += batch.runs;
        return;
    }
    const Player player = g_careful ? Player::kCareful : Player::kGreedy;
    // The position of a result gives its seed: with firstSeed 1, results[4] was played with seed
    // 5. One thread owns the whole batch, so results needs no lock.
    for (int run = 0; run < batch.runs; ++run) {
        batch.results.push_back(playGame(level, long(batch.firstSeed + run), player));
        ++done;
    }
}

void simulateBatches(std::vector<Batch*>& queue, int jobs, int total, const std::string& label) {
    std::atomic<size_t> next{0};
    std::atomic<int> done{0};
    auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int j = 0; j < std::max(1, jobs); ++j) {
        threads.emplace_back([&] {
            // next++ hands each index to one thread alone. A batch is not divided, so a single
            // level runs on one thread however many jobs are allowed.
            for (size_t i; (i = next++) < queue.size();) simulateBatch(*queue[i], done);
        });
    }
    std::atomic<bool> finished{false};
    std::thread progress([&] {
        while (!finished) {
            drawProgress(label, std::min(int(done), total), total, start);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    // The order matters: the players end first, then the flag stops the progress thread, which
    // must be joined before the locals it uses by reference go away.
    for (std::thread& t : threads) t.join();
    finished = true;
    progress.join();
    drawProgress(label, total, total, start);
}

}  // namespace

bool parsePlayMode(const std::string& text, PlayMode& out) {
    if (text == "simulated") out = PlayMode::kSimulated;
    else if (text == "full") out = PlayMode::kFullGame;
    else return false;
    return true;
}

// Takes effect in simulated games only; the arguments startWorker passes to the full game carry no
// player choice.
void setCarefulPlayer(bool careful) { g_careful = careful; }

void setPlayMode(PlayMode mode, const std::string& levelFolder) {
    g_mode = mode;
    // An empty folder keeps the one set before; it does not bring back the built-in default.
    if (!levelFolder.empty()) g_levelFolder = levelFolder;
}

// Plays the same levels and seeds both ways and returns a line for each differing game or failed
// level. Games are paired by position, which works because both batches get the same firstSeed.
// runBatches reads g_mode, hence the switching here and the restore afterwards.
std::vector<std::string> compareModes(const std::string& game, const std::vector<LevelRef>& levels, int runs,
                                      long long firstSeed, int jobs) {
    const PlayMode mode = g_mode;
    std::vector<Batch> simulated, full;
    for (const LevelRef& ref : levels) {
        Batch batch;
        batch.level = ref;
        batch.runs = runs;
        batch.firstSeed = firstSeed;
        simulated.push_back(batch);
        full.push_back(batch);
    }
    g_mode = PlayMode::kSimulated;
    runBatches(game, simulated, jobs, "simulated");
    g_mode = PlayMode::kFullGame;
    runBatches(game, full, jobs, "full game");
    g_mode = mode;
    std::vector<std::string> out;
    // A field takes part in the comparison only if it is written here; invariant is not.
    auto text = [](const GameResult& r) {
        return std::string(r.won ? "won" : "lost") + " stars " + std::to_string(r.stars) + " score " +
               std::to_string(r.score) + " moves used " + std::to_string(r.movesUsed) + " left " +
               std::to_string(r.movesLeft) + " turns " + std::to_string(r.turns) + " goalless " +
               std::to_string(r.goallessTurns) + (r.stuck ? " stuck" : "");
    };
    for (size_t i = 0; i < levels.size(); ++i) {
        const Batch &a = simulated[i], &b = full[i];
        const std::string id = levelIdOf(levels[i]);
        if (!a.failure.empty() || !b.failure.empty()) {
            out.push_back(id + ": " + (a.failure.empty() ? b.failure : a.failure));
            continue;
        }
        for (size_t g = 0; g < a.results.size() && g < b.results.size(); ++g) {
            if (text(a.results[g]) != text(b.results[g]))
                out.push_back(id + " game " + std::to_string(g + 1) + ": simulated " + text(a.results[g]) +
                              ", full game " + text(b.results[g]));
        }
    }
    return out;
}

std::string levelIdOf(const LevelRef& ref) { return std::to_string(ref.world) + "-" + std::to_string(ref.level); }

bool parseResultLine(const std::string& line, int moveLimit, GameResult& out) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    // Output that is not a JSON object, such as a plain log line, is refused here and so is not
    // counted as a game.
    if (!reader->parse(line.data(), line.data() + line.size(), &root, &errors) || !root.isObject()) return false;
    // The summary line and anything else without a game's outcome is skipped.
    if (!root.isMember("won") && !root.isMember("win")) return false;
    if (root.isMember("summary") || root.isMember("runs")) return false;
    out.won = intMember(root, {"won", "win"}, 0) != 0;
    out.stars = intMember(root, {"stars"}, 0);
    out.movesLeft = intMember(root, {"movesLeft", "moves_left"}, 0);
    // movesLeft must be read first: when the line gives no used moves, they are the limit minus
    // what is left, for example 20 - 6 = 14. Without a known limit they become 0.
    out.movesUsed = intMember(root, {"movesUsed", "moves_used"}, moveLimit > 0 ? moveLimit - out.movesLeft : 0);
    out.score = intMember(root, {"score"}, 0);
    out.turns = intMember(root, {"turns"}, 0);
    out.goallessTurns = intMember(root, {"goalless_turns"}, 0);
    out.stuck = root["stuck"].isBool() && root["stuck"].asBool();
    out.invariant = root["invariant"].isString() ? root["invariant"].asString() : "";
    return true;
}

// Old results and failures are cleared, so the same batches can be run again. For full games jobs
// must be at least 1, since with 0 the loop below would start no worker and not end.
void runBatches(const std::string& game, std::vector<Batch>& batches, int jobs, const std::string& label) {
    int total = 0;
    std::deque<Batch*> queue;
    for (Batch& batch : batches) {
        batch.results.clear();
        batch.failure.clear();
        total += batch.runs;
        queue.push_back(&batch);
    }
    if (g_mode == PlayMode::kSimulated) {
        std::vector<Batch*> all(queue.begin(), queue.end());
        simulateBatches(all, jobs, total, label);
        std::fprintf(stderr, "\n");
        return;
    }
    auto start = std::chrono::steady_clock::now();
    int done = 0;
    std::vector<Worker> workers;
    drawProgress(label, done, total, start);
    while (!queue.empty() || !workers.empty()) {
        while (!queue.empty() && int(workers.size()) < jobs) {
            Worker worker;
            Batch* batch = queue.front();
            queue.pop_front();
            if (startWorker(game, *batch, worker)) workers.push_back(worker);
            else done += batch->runs;
        }
        if (workers.empty()) continue;
        std::vector<pollfd> fds;
        for (const Worker& worker : workers) fds.push_back({worker.fd, POLLIN, 0});
        // A negative result, for example when a signal interrupts poll, just starts the round
        // again.
        if (poll(fds.data(), fds.size(), 1000) < 0) continue;
        // Goes from the back because erase moves later workers down; this way fds[i] still belongs
        // to workers[i] for the indices yet to come.
        for (size_t i = workers.size(); i-- > 0;) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[4096];
            ssize_t got = read(workers[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                workers[i].pending.append(buffer, size_t(got));
                done += takeLines(workers[i]);
                continue;
            }
            // The process closed its output: count the games it will never report.
            workers[i].pending += "\n";
            // The newline added above lets takeLines see a last line that was printed without one.
            done += takeLines(workers[i]);
            finishWorker(workers[i]);
            // With 10 runs and 7 results this adds the missing 3. It reads the worker's batch, so
            // it has to come before the erase.
            done += std::max(0, workers[i].batch->runs - int(workers[i].batch->results.size()));
            workers.erase(workers.begin() + long(i));
        }
        drawProgress(label, std::min(done, total), total, start);
    }
    std::fprintf(stderr, "\n");
}

}  // namespace levellab
