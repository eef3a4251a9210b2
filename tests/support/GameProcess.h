#pragma once
// Runs the real `game` executable of this build and collects what it did.
//
//   GameRun run = runGame({"--headless", "--frames", "30"});
//   GameRun run = runGame({"--headless", "--stdin"}, "scene\nquit\n");
//   run.exitCode, run.out (standard output), run.err (standard error), run.outLines()
//
// gameExecutable() is GAME_BINARY_DIR "/game"; gameExecutableExists() lets a test skip
// while the executable is not built. Arguments are passed as they are (no shell).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifndef GAME_BINARY_DIR
#error "GAME_BINARY_DIR must name the build folder"
#endif

extern char** environ;

struct GameRun {
    int exitCode = -1;   // -1: did not start or was killed by a signal
    std::string out;
    std::string err;

    std::vector<std::string> outLines() const {
        std::vector<std::string> lines;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
};

inline std::string gameExecutable() { return std::string(GAME_BINARY_DIR) + "/game"; }

inline bool gameExecutableExists() { return access(gameExecutable().c_str(), X_OK) == 0; }

inline std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs `program` (an executable of this build) with `args`, feeding `input` on standard input.
inline GameRun runProgram(const std::string& program, const std::vector<std::string>& args,
                          const std::string& input = "") {
    GameRun run;
    char folderPattern[] = "/tmp/gamerun-XXXXXX";
    if (mkdtemp(folderPattern) == nullptr) return run;
    std::string folder = folderPattern;
    std::string inPath = folder + "/in", outPath = folder + "/out", errPath = folder + "/err";
    {
        std::ofstream in(inPath, std::ios::binary);
        in << input;
    }

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, inPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&files, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&files);
    run.out = readWholeFile(outPath);
    run.err = readWholeFile(errPath);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return run;
}

// Runs the game with `args`, feeding `input` on standard input.
inline GameRun runGame(const std::vector<std::string>& args, const std::string& input = "") {
    return runProgram(gameExecutable(), args, input);
}
