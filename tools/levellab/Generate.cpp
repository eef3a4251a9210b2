/*
 * Turns the plan into level files. For each planned level the board is composed from its map
 * expression, the move limit is taken or estimated, and both are rendered as JSON text under
 * comment lines. That text must pass the single-level check before it replaces the file in the
 * level folder, by way of a temporary file. A level that fails at some step is reported and
 * skipped, so the others are still written.
 */
#include "Generate.h"

#include "Check.h"

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "BoardConstants.h"
#include "LevelData.h"

namespace levellab {

namespace {

// All amounts go into one goal object. The first flag is shared by the blocks that write goals, so
// a comma comes only before the second and later ones; an empty list writes nothing and leaves the
// flag as it was.
void appendCandyObject(std::ostringstream& out, const std::vector<CandyAmount>& amounts, bool& first) {
    if (amounts.empty()) return;
    out << (first ? "" : ",\n") << "    {\"type\": " << kGoalOfCandies << ", \"data\": [";
    for (size_t i = 0; i < amounts.size(); ++i) {
        out << (i ? ", " : "") << "{\"candy_type\": " << amounts[i].type
            << ", \"collects\": " << amounts[i].collects << "}";
    }
    out << "]}";
    first = false;
}

// The name tables fix the types allowed here: candies 1 to 6 index directly, and cakes 9 to 11 are
// shifted by 9, so type 10 takes entry 1, "round cake".
std::string goalSummary(const PlannedLevel& planned, const Board& board) {
    static const char* kCandyNames[] = {"", "red", "orange", "yellow", "green", "blue", "purple"};
    static const char* kCakeNames[] = {"slice cake", "round cake", "cupcake"};
    std::vector<std::string> parts;
    for (const CandyAmount& amount : planned.goals.candies)
        parts.push_back(std::to_string(amount.collects) + " " + kCandyNames[amount.type]);
    for (const CandyAmount& amount : planned.goals.cakes)
        parts.push_back(std::to_string(amount.collects) + " " + kCakeNames[amount.type - 9]);
    if (planned.goals.layers) parts.push_back(std::to_string(countLayers(board)) + " layers");
    // A negative number means no donut goal, 0 means every donut on the board, and a positive
    // number is taken as it is. levelFileText applies the same rule, and the two must agree or the
    // header would contradict the goal.
    if (planned.goals.donuts >= 0) {
        int donuts = planned.goals.donuts > 0 ? planned.goals.donuts : countDonuts(board);
        parts.push_back(std::to_string(donuts) + " donuts");
    }
    if (planned.goals.keys > 0) parts.push_back(std::to_string(planned.goals.keys) + " keys");
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i) text += (i ? ", " : "") + parts[i];
    return text;
}

}  // namespace

// checkLevelSet builds the same names, so the two must change together: world 2, level 7 is
// stage2_7.txt.
std::string levelPath(const std::string& configDir, int world, int level) {
    char name[64];
    std::snprintf(name, sizeof name, "stage%d_%d.txt", world, level);
    return configDir + "/" + name;
}

std::string levelFileText(const PlannedLevel& planned, const Board& board, int moves) {
    std::ostringstream out;
    out << "// Level " << levelId(planned.world, planned.level) << " (" << planned.mapExpression << "): "
        << planned.teaches << "\n";
    out << "// Goals: " << goalSummary(planned, board) << " in " << moves << " moves. Target: the bot wins "
        << planned.targetPercent << " % of its games.\n";
    out << "// Written by levellab generate from tools/levellab/levels.plan; edit the plan, not this file.\n";
    out << "{\n  \"tileMap\": [\n";
    // Top row first, the reverse of the board's numbering; readTileMap turns it round again when
    // it reads the file.
    for (int row = kRows - 1; row >= 0; --row) {
        out << "    [";
        for (int column = 0; column < kColumns; ++column)
            out << (column ? "," : "") << board.cells[row][column];
        out << "]" << (row ? "," : "") << "\n";
    }
    out << "  ],\n  \"moves\": " << moves << ",\n  \"target\": [\n";
    bool first = true;
    appendCandyObject(out, planned.goals.candies, first);
    appendCandyObject(out, planned.goals.cakes, first);
    if (planned.goals.layers || planned.goals.donuts >= 0) {
        out << (first ? "" : ",\n") << "    {\"type\": " << kGoalOfCells << ", \"data\": [";
        if (planned.goals.layers)
            out << "{\"map_type\": " << board::kCellLayerMin << ", \"collects\": " << countLayers(board) << "}";
        if (planned.goals.donuts >= 0) {
            int donuts = planned.goals.donuts > 0 ? planned.goals.donuts : countDonuts(board);
            out << (planned.goals.layers ? ", " : "") << "{\"map_type\": " << board::kCellDonut
                << ", \"collects\": " << donuts << "}";
        }
        out << "]}";
        first = false;
    }
    if (planned.goals.keys > 0) {
        out << (first ? "" : ",\n") << "    {\"type\": " << kGoalOfKeys << ", \"collects\": " << planned.goals.keys << "}";
    }
    out << "\n  ]\n}\n";
    return out.str();
}

// errors may already hold lines from earlier, so success means that this call added none.
bool generateLevels(const Plan& plan, const std::string& configDir, std::vector<std::string>& errors) {
    size_t before = errors.size();
    std::set<std::string> seen;
    for (const PlannedLevel& planned : plan.levels) {
        std::string id = levelId(planned.world, planned.level);
        std::string where = "plan:" + std::to_string(planned.planLine) + ": level " + id + ": ";
        if (!seen.insert(id).second) {
            errors.push_back(where + "is planned twice");
            continue;
        }
        Board board;
        std::string error;
        if (!composeBoard(plan, planned.mapExpression, board, error)) {
            errors.push_back(where + error);
            continue;
        }
        int moves = planned.moves > 0 ? planned.moves : estimateMoves(planned, board);
        std::string text = levelFileText(planned, board, moves);
        // A level that would fail the check is reported here, where the plan line is known.
        std::vector<std::string> problems = checkLevelText("level " + id, text);
        if (!problems.empty()) {
            for (const std::string& problem : problems) errors.push_back("plan:" + std::to_string(planned.planLine) + ": " + problem);
            continue;
        }
        std::string path = levelPath(configDir, planned.world, planned.level);
        std::string temporary = path + ".tmp";
        {
            std::ofstream out(temporary);
            out << text;
            // Flushing brings out a failed open as well as a failed write, before the rename can
            // replace a good file.
            if (!out.flush()) {
                errors.push_back(where + "cannot write " + temporary);
                continue;
            }
        }
        // The inner block has closed the stream by now. On POSIX, rename replaces an existing file
        // in one step, so a reader sees the old level or the new one, not half of it.
        if (std::rename(temporary.c_str(), path.c_str()) != 0)
            errors.push_back(where + "cannot write " + path);
    }
    return errors.size() == before;
}

}  // namespace levellab
