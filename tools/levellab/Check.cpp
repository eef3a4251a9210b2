/*
 * Judges level files and returns one text line per problem, so an empty list means nothing was
 * found. One level's text is parsed as JSON and its cell codes are copied into a TileMap; the
 * steps for single cells, random playability and goals then read that map and append to one list.
 * The game's own readers are tried last, and only while that list is still empty. For the whole
 * set, each stage file takes the same path, and levels without problems are compared with earlier
 * ones for repeated boards and long runs of one blocker.
 */
#include "Check.h"

#include <json/json.h>

#include <cstdint>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "BoardRules.h"
#include "LevelData.h"
#include "LevelText.h"

namespace levellab {

namespace {

constexpr int kRows = kBoardRows;
constexpr int kColumns = kBoardColumns;
constexpr int kMaxIcons = 4;          // the goal panel has four places; a fifth covers the third
constexpr int kRandomBoards = 200;    // random fillings tried per shape
constexpr double kMaxDeadShare = 0.25;  // above this, most turns would end in a reshuffle
// Two boards that differ in this many cells or fewer (one in twelve) look and play the
// same to a player; with the same kinds of goal, one of the two levels is a repeat.
constexpr int kMaxNearCells = 6;
// More levels than this in a row asking for the same blocker wear the player out on it.
constexpr int kMaxRunOfBlocker = 10;
// These strings must match the ones goalKinds inserts, because BlockerRuns looks each of them up
// in that set. The kind "candies" is absent, so plain candy goals never form a run.
const char* const kBlockers[] = {"layers", "donuts", "cakes", "keys"};

// Cell codes and goal kinds by the names the game gives them.
bool isCandyCell(int code) { return code >= board::kCellPlain && code <= board::kCellLayerMax; }
bool isLayered(int code) { return code >= board::kCellLayerMin && code <= board::kCellLayerMax; }
bool isDonut(int code) { return code == board::kCellDonut; }
bool isCellGoalKind(int mapType) { return mapType == board::kCellLayerMin || mapType == board::kCellDonut; }

std::string at(int row, int column) {
    return "row " + std::to_string(row) + ", column " + std::to_string(column);
}

// False means the file could not be opened. An empty file still returns true with an empty text,
// so the JSON parser reports it and it is not called missing.
bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}

// The number of cells of a straight run of candy cells through (row, column) in one
// direction pair, the cell itself included.
int runThrough(const TileMap cells, int row, int column, int dRow, int dColumn) {
    // The cell itself is counted without a test, so callers pass a cell that is not a hole. Any
    // non-zero code continues the run, donuts included. In the row 1 1 0 1 2 1 1 1, the cell in
    // column 4 gets 1 for itself, 1 to the left before the 0, and 3 to the right: 5.
    int length = 1;
    for (int sign : {-1, 1}) {
        int r = row + sign * dRow, c = column + sign * dColumn;
        while (board::onBoard(r, c) && cells[r][c] != 0) {
            ++length;
            r += sign * dRow;
            c += sign * dColumn;
        }
    }
    return length;
}

// Unlike runThrough, the best run need not contain the cell: for the row 2 0 1 1 1 1 0 1 the
// answer is 4 for every cell in it, column 0 included.
int longestRun(const TileMap cells, int row, int column, int dRow, int dColumn) {
    // Scans the whole row (dColumn) or column (dRow) that passes through the cell.
    int best = 0, run = 0;
    int count = dColumn ? kColumns : kRows;
    for (int i = 0; i < count; ++i) {
        int r = dColumn ? row : i, c = dColumn ? i : column;
        run = cells[r][c] != 0 ? run + 1 : 0;
        if (run > best) best = run;
    }
    return best;
}

// Donuts go when a candy next to them is cleared, and a cleared donut is a plain cell
// that can clear the next one. Marks every donut that some chain reaches.
void findClearableDonuts(const TileMap cells, bool clearable[kRows][kColumns]) {
    bool open[kRows][kColumns];
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            open[r][c] = isCandyCell(cells[r][c]);
            clearable[r][c] = false;
        }
    // Repeats whole passes until one changes nothing, because a chain can run against the scan
    // order. In a row that starts 5 5 1, with only holes around, the first pass opens column 1,
    // the second opens column 0 through it, and the third finds no change. Cells only go from
    // closed to open, so the loop must end.
    for (bool changed = true; changed;) {
        changed = false;
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                if (!isDonut(cells[r][c]) || open[r][c]) continue;
                const int neighbours[4][2] = {{r - 1, c}, {r + 1, c}, {r, c - 1}, {r, c + 1}};
                for (auto& n : neighbours) {
                    if (board::onBoard(n[0], n[1]) && open[n[0]][n[1]]) {
                        open[r][c] = clearable[r][c] = true;
                        changed = true;
                        break;
                    }
                }
            }
    }
}

// A small deterministic generator, so a check gives the same answer every run.
struct Lcg {
    uint64_t state;
    // Returns 0 to n - 1 for a positive n. The unsigned product wraps modulo 2^64, which is well
    // defined, and the shift keeps the upper 31 bits, since the low bits of such a generator
    // repeat after short cycles.
    int next(int n) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return int((state >> 33) % uint64_t(n));
    }
};

// Fills the shape at random many times and asks the board's own rules whether lines
// and swaps appear, as the first board of a level would be laid out.
void checkPlayability(const std::string& name, const TileMap cells, std::vector<std::string>& out) {
    // Seeded anew in each call, so a board gets the same fillings whichever levels were checked
    // before it.
    Lcg random{0x5eed};
    int withLines = 0, withMoves = 0;
    static board::Move moves[board::kMaxMoves];
    for (int trial = 0; trial < kRandomBoards; ++trial) {
        board::CandyTypes types;
        board::ActionMarks pieceMarks, cellMarks;
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                int code = cells[r][c];
                types[r][c] = code == board::kCellHole ? board::kHoleMarker
                              : isDonut(code) ? board::kDonutFiller
                                              : 1 + random.next(board::kCandyKinds);
                pieceMarks[r][c] = cellMarks[r][c] = board::kActionNone;
            }
        if (board::findLines(types, pieceMarks, cellMarks)) ++withLines;
        if (board::searchMoves(types, cells, moves, board::kMaxMoves) > 0) ++withMoves;
    }
    if (withLines == 0) {
        out.push_back(name + ": no line of three can form on this board shape");
    } else if (withMoves == 0) {
        out.push_back(name + ": no swap can ever make a line on this board shape");
    } else {
        // The share of fillings without a swap. With 140 of 200 playable it is 1 - 0.7 = 0.3,
        // which is reported as 30 %; with 150 it is exactly 0.25 and passes.
        double dead = 1.0 - double(withMoves) / kRandomBoards;
        if (dead > kMaxDeadShare) {
            char line[200];
            std::snprintf(line, sizeof line,
                          ": %.0f %% of random boards of this shape have no swap; it would reshuffle after most turns",
                          dead * 100);
            out.push_back(name + line);
        }
    }
}

void checkCells(const std::string& name, const TileMap cells, std::vector<std::string>& out) {
    bool clearable[kRows][kColumns];
    findClearableDonuts(cells, clearable);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            int code = cells[r][c];
            if (isDonut(code) && !clearable[r][c])
                out.push_back(name + ": the donut at " + at(r, c) +
                              " can never be cleared: no candy cell next to it or to a chain of donuts");
            if (isLayered(code)) {
                bool onLine = runThrough(cells, r, c, 0, 1) >= 3 || runThrough(cells, r, c, 1, 0) >= 3;
                // A blast is taken to sweep the whole row or column, so a run of four anywhere in
                // it is enough. In the row 2 0 1 1 1 1 0 0 the cell in column 0 has a run of only
                // 1, but the four cells further right spare it a report.
                bool blasted = longestRun(cells, r, c, 0, 1) >= 4 || longestRun(cells, r, c, 1, 0) >= 4;
                if (!onLine && !blasted)
                    out.push_back(name + ": the layered cell at " + at(r, c) +
                                  " lies on no line and in no row or column long enough for a blast");
            }
        }
}

struct Counts {
    int layers = 0;
    int donuts = 0;
    int candyCells = 0;
};

Counts countCells(const TileMap cells) {
    Counts counts;
    counts.layers = layersOnBoard(cells);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            int code = cells[r][c];
            if (isDonut(code)) ++counts.donuts;
            if (isCandyCell(code)) ++counts.candyCells;
        }
    return counts;
}

// Comments are accepted because generated level files begin with comment lines, and a key that
// occurs twice is an error instead of one value silently replacing the other. On failure, root may
// be partly filled and must not be used.
bool parseJson(const std::string& text, Json::Value& root, std::string& errors) {
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    builder["rejectDupKeys"] = true;
    // JsonCpp can also throw, for instance when the nesting is deeper than its stack limit. The
    // catch turns that into the same false return with a message.
    try {
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors)) return false;
    } catch (const std::exception& e) {
        errors = e.what();
        return false;
    }
    return true;
}

// The caller must have made certain that the value is an object, since getMemberNames does not
// accept an array or a number. Absent keys are not reported here.
void checkKeys(const std::string& name, const std::string& what, const Json::Value& object,
               const std::set<std::string>& known, std::vector<std::string>& out) {
    for (const std::string& key : object.getMemberNames())
        if (!known.count(key)) out.push_back(name + ": " + what + " has an unknown key \"" + key + "\"");
}

// Returns true only if all 72 codes were read. A bad line or value does not stop the loop, so one
// run lists every mistake in the map.
bool readTileMap(const std::string& name, const Json::Value& root, TileMap cells,
                 std::vector<std::string>& out) {
    const Json::Value& rows = root["tileMap"];
    if (!rows.isArray() || rows.size() != kRows) {
        out.push_back(name + ": \"tileMap\" must be an array of 9 rows");
        return false;
    }
    bool good = true;
    for (int i = 0; i < kRows; ++i) {
        const Json::Value& values = rows[i];
        int row = kRows - 1 - i;   // the file lists the top row first
        if (!values.isArray() || values.size() != kColumns) {
            out.push_back(name + ": tileMap line " + std::to_string(i + 1) + " must hold 8 cell codes");
            good = false;
            continue;
        }
        for (int c = 0; c < kColumns; ++c) {
            const Json::Value& v = values[c];
            // isInt has to come first: asInt throws on text and on numbers outside the int range.
            if (!v.isInt() || v.asInt() < 0 || v.asInt() > 5) {
                out.push_back(name + ": tileMap line " + std::to_string(i + 1) + " value " +
                              std::to_string(c + 1) + " is not a cell code 0-5");
                good = false;
                cells[row][c] = 0;
            } else {
                cells[row][c] = v.asInt();
            }
        }
    }
    return good;
}

// A missing key arrives as null, which is no integer, so absence, a wrong type, 0 and negative
// numbers all give false.
bool positiveInt(const Json::Value& value) { return value.isInt() && value.asInt() > 0; }

// Collected over all goals first, since the icon limit and the key rule concern the level as a
// whole. keyGoals keeps the file's order because later goals are measured against the first: of
// 10, 8 and 12 only the 12 is reported.
struct GoalTally {
    int icons = 0;
    std::vector<int> layerGoals, donutGoals, keyGoals;
    std::vector<int> cakeTypes;
};

// Handles one entry of a "data" array; type must be kGoalOfCandies or kGoalOfCells. The icon is
// counted before the kind and count are tested, so a faulty entry still takes its place on the
// panel, but only valid counts reach the goal lists.
void checkGoalElement(const std::string& name, int type, const Json::Value& element,
                      GoalTally& tally, std::vector<std::string>& out) {
    const bool candies = type == kGoalOfCandies;
    const char* kindKey = candies ? "candy_type" : "map_type";
    std::string what = "a type " + std::to_string(type) + " goal element";
    if (!element.isObject()) {
        out.push_back(name + ": " + what + " is not an object");
        return;
    }
    checkKeys(name, what, element, {kindKey, "collects"}, out);
    ++tally.icons;
    const Json::Value& kind = element[kindKey];
    int k = kind.isInt() ? kind.asInt() : 0;
    bool knownKind = candies ? (board::isOrdinaryCandy(k) || board::isCake(k)) : isCellGoalKind(k);
    if (!knownKind) {
        std::string shown = kind.isInt() ? std::to_string(k) : "that is no integer";
        out.push_back(name + ": " + what + " has " + kindKey + " " + shown +
                      (candies ? ", not a candy 1-6 or a cake 9-11" : ", not 2 (layers) or 5 (donuts)"));
        return;
    }
    if (!positiveInt(element["collects"])) {
        out.push_back(name + ": the goal of " + kindKey + " " + std::to_string(k) +
                      " must collect a count above 0");
        return;
    }
    int collects = element["collects"].asInt();
    if (candies && board::isCake(k)) tally.cakeTypes.push_back(k);
    if (!candies) (k == board::kCellLayerMin ? tally.layerGoals : tally.donutGoals).push_back(collects);
}

void checkGoals(const std::string& name, const Json::Value& root, const TileMap cells,
                std::vector<std::string>& out) {
    const Json::Value& target = root["target"];
    if (!target.isArray() || target.empty()) {
        out.push_back(name + ": \"target\" must be a non-empty array of goals");
        return;
    }
    GoalTally tally;
    for (const Json::Value& goal : target) {
        if (!goal.isObject() || !goal["type"].isInt()) {
            out.push_back(name + ": every goal must be an object with an integer \"type\"");
            continue;
        }
        int type = goal["type"].asInt();
        if (type == kGoalOfCandies || type == kGoalOfCells) {
            checkKeys(name, "a type " + std::to_string(type) + " goal", goal, {"type", "data"}, out);
            const Json::Value& data = goal["data"];
            if (!data.isArray() || data.empty()) {
                out.push_back(name + ": a type " + std::to_string(type) + " goal needs a non-empty \"data\" array");
                continue;
            }
            for (const Json::Value& element : data) checkGoalElement(name, type, element, tally, out);
        } else if (type == kGoalOfKeys) {
            checkKeys(name, "a key goal", goal, {"type", "collects"}, out);
            ++tally.icons;
            if (!positiveInt(goal["collects"]))
                out.push_back(name + ": a key goal must collect a count above 0");
            else
                tally.keyGoals.push_back(goal["collects"].asInt());
        } else {
            out.push_back(name + ": goal type " + std::to_string(type) + " is not 1 (candies), 2 (cells) or 3 (keys)");
        }
    }
    if (tally.icons > kMaxIcons)
        out.push_back(name + ": " + std::to_string(tally.icons) +
                      " goal icons; the panel has room for 4 and a fifth is drawn over the third");

    Counts counts = countCells(cells);
    // A layer goal has to equal the board's total, while a donut goal may ask for fewer than there
    // are. With 12 layers, both 11 and 13 are reported; with 8 donuts, 6 passes and 9 is reported.
    for (int goal : tally.layerGoals)
        if (goal != counts.layers)
            out.push_back(name + ": the layer goal is " + std::to_string(goal) + " but the board has " +
                          std::to_string(counts.layers) + " layers");
    for (int goal : tally.donutGoals)
        if (goal > counts.donuts)
            out.push_back(name + ": the donut goal is " + std::to_string(goal) + " but the board has only " +
                          std::to_string(counts.donuts) + " donuts");
    if (!tally.keyGoals.empty() && counts.candyCells == 0)
        out.push_back(name + ": a key goal on a board without candy cells, where no key can appear");
    // New keys appear only while the first key goal is open, so a later, larger key goal
    // would be left short forever.
    for (size_t i = 1; i < tally.keyGoals.size(); ++i)
        if (tally.keyGoals[i] > tally.keyGoals[0])
            out.push_back(name + ": key goal " + std::to_string(i + 1) + " asks for " +
                          std::to_string(tally.keyGoals[i]) + " keys, but keys stop coming after the first goal's " +
                          std::to_string(tally.keyGoals[0]));
    if (!tally.cakeTypes.empty()) {
        // A cake rides on an ordinary candy and is collected at the bottom of its column;
        // it needs a column with candy cells, and donuts under it must be clearable.
        bool clearable[kRows][kColumns];
        findClearableDonuts(cells, clearable);
        bool anyColumn = false;
        for (int c = 0; c < kColumns && !anyColumn; ++c) {
            bool candy = false, blocked = false;
            // The whole column is scanned before the verdict, so a donut that cannot be cleared
            // rules it out at any height. Holes do not count against it.
            for (int r = 0; r < kRows; ++r) {
                candy = candy || isCandyCell(cells[r][c]);
                blocked = blocked || (isDonut(cells[r][c]) && !clearable[r][c]);
            }
            anyColumn = candy && !blocked;
        }
        if (!anyColumn)
            out.push_back(name + ": a cake goal, but no column lets a cake down to the bottom");
    }
}

// The game reads the file with its own readers; they must see what this check saw.
void checkGameReaders(const std::string& name, const std::string& text, const Json::Value& root,
                      const TileMap cells, std::vector<std::string>& out) {
    TileMap read;
    LevelText::tileMap(text, read);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            if (read[r][c] != cells[r][c]) {
                out.push_back(name + ": the game reads cell " + at(r, c) + " as " + std::to_string(read[r][c]) +
                              ", not " + std::to_string(cells[r][c]));
                // One differing cell is enough; returning here keeps a shifted map from filling
                // the report with up to 72 lines.
                return;
            }
    if (LevelText::moves(text) != root["moves"].asInt())
        out.push_back(name + ": the game reads a different move limit");
}

}  // namespace

// A text that does not parse, is no object or has a bad tile map ends the check early, because the
// later steps need all 72 cells. Other problems, such as a wrong move limit or an unknown key, are
// collected while the check goes on.
std::vector<std::string> checkLevelText(const std::string& name, const std::string& text) {
    std::vector<std::string> out;
    Json::Value root;
    std::string errors;
    if (!parseJson(text, root, errors)) {
        // JsonCpp spreads its error text over several lines, and every problem has to stay on one.
        for (char& ch : errors)
            if (ch == '\n' || ch == '\r') ch = ' ';
        out.push_back(name + ": does not parse as JSON: " + errors);
        return out;
    }
    if (!root.isObject()) {
        out.push_back(name + ": the file must hold one JSON object");
        return out;
    }
    checkKeys(name, "the level", root, {"tileMap", "moves", "target"}, out);
    if (!positiveInt(root["moves"])) out.push_back(name + ": \"moves\" must be an integer above 0");
    TileMap cells = {};
    if (!readTileMap(name, root, cells, out)) return out;
    checkCells(name, cells, out);
    checkPlayability(name, cells, out);
    checkGoals(name, root, cells, out);
    if (out.empty()) checkGameReaders(name, text, root, cells, out);
    return out;
}

// The kinds of goal a level asks for (colours, cakes, layers, donuts, keys), whatever
// the counts: two levels with the same kinds on nearly the same board play alike.
std::set<std::string> goalKinds(const Json::Value& targets) {
    // Reads the values without testing them, so it must only get targets that checkLevelText has
    // passed. Counts and colours are dropped: goals for 10 red candies, 5 blue ones and 8 donuts
    // give the two kinds "candies" and "donuts".
    std::set<std::string> kinds;
    for (const Json::Value& goal : targets) {
        const int type = goal["type"].asInt();
        if (type == kGoalOfKeys) kinds.insert("keys");
        // A key goal has no "data"; the lookup then gives a null value and the loop runs zero
        // times.
        for (const Json::Value& item : goal["data"]) {
            if (type == kGoalOfCandies) kinds.insert(item["candy_type"].asInt() >= board::kCakeMin ? "cakes" : "candies");
            if (type == kGoalOfCells) kinds.insert(item["map_type"].asInt() == board::kCellDonut ? "donuts" : "layers");
        }
    }
    return kinds;
}

struct SeenLevel {
    std::string name;
    Json::Value tileMap;
    std::set<std::string> kinds;
};

// Both maps must be valid arrays of 9 rows by 8 codes, as there is no test here. Each comparison
// adds 0 or 1.
int cellsThatDiffer(const Json::Value& a, const Json::Value& b) {
    int differ = 0;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) differ += a[r][c].asInt() != b[r][c].asInt();
    return differ;
}

// Follows the levels in the order they are played and reports every stretch of more than
// kMaxRunOfBlocker of them that ask for the same blocker. Plain candies are no blocker.
class BlockerRuns {
public:
    // Keeps a separate run for each blocker, so a level asking for layers and keys lengthens two
    // runs and ends those for donuts and cakes. Levels have to be added in playing order. A run is
    // reported when it ends, so its line names the first level but comes out with a later one.
    void add(const std::string& name, const std::set<std::string>& kinds, std::vector<std::string>& out) {
        for (const char* blocker : kBlockers) {
            Run& run = runs_[blocker];
            if (kinds.count(blocker)) {
                if (run.length++ == 0) run.first = name;
                run.last = name;
            } else {
                close(blocker, run, out);
            }
        }
    }
    // A level that could not be read breaks every run: its problems are reported already.
    void gap(std::vector<std::string>& out) { add("", {}, out); }
    // Without this last step a run that reaches the final level would never be closed, and so
    // never reported.
    void finish(std::vector<std::string>& out) { gap(out); }

private:
    struct Run {
        std::string first, last;
        int length = 0;
    };
    // Exactly kMaxRunOfBlocker levels pass and one more is reported: 10 are allowed, 11 are not.
    static void close(const char* blocker, Run& run, std::vector<std::string>& out) {
        if (run.length > kMaxRunOfBlocker)
            out.push_back(run.first + ": " + std::to_string(run.length) + " levels in a row, to " + run.last +
                          ", ask for " + blocker + "; at most " + std::to_string(kMaxRunOfBlocker) +
                          " may, so give some of them other goals");
        // Reset in both cases, or the next run would go on counting from this one's length.
        run = Run{};
    }
    std::map<std::string, Run> runs_;
};

std::vector<std::string> checkLevelSet(const std::string& configDir) {
    std::vector<std::string> out;
    std::map<std::string, std::string> seen;        // board and goals -> the first level with them
    std::map<std::string, std::string> seenBoards;  // board -> the first level on it
    std::vector<SeenLevel> earlier;
    BlockerRuns runs;
    std::set<std::string> expected;
    // Worlds are numbered from 1 without gaps: the first one with no stages ends the loop, and
    // later ones are not looked at.
    for (int world = 1; getWorldStageCount(world) > 0; ++world) {
        for (int level = 1; level <= getWorldStageCount(world); ++level) {
            std::string file = "stage" + std::to_string(world) + "_" + std::to_string(level) + ".txt";
            expected.insert(file);
            std::string name = "config/" + file;
            std::string text;
            if (!readFile(configDir + "/" + file, text)) {
                out.push_back(name + ": missing");
                runs.gap(out);
                continue;
            }
            std::vector<std::string> problems = checkLevelText(name, text);
            out.insert(out.end(), problems.begin(), problems.end());
            // A level with problems takes no part in the comparisons, since goalKinds and
            // cellsThatDiffer read its JSON without testing types.
            if (!problems.empty()) {
                runs.gap(out);
                continue;
            }
            Json::Value root;
            std::string errors;
            // checkLevelText returns only its lines, so the text is parsed again. The same text
            // has just parsed without error, which is why the result is not tested.
            parseJson(text, root, errors);
            Json::StreamWriterBuilder writer;
            writer["indentation"] = "";
            const std::string board = Json::writeString(writer, root["tileMap"]);
            // emplace leaves an existing entry alone: second is then false and first leads to the
            // earliest level with the same text, which the message names.
            auto inserted = seen.emplace(board + Json::writeString(writer, root["target"]), name);
            auto boardInserted = seenBoards.emplace(board, name);
            SeenLevel here{name, root["tileMap"], goalKinds(root["target"])};
            runs.add(name, here.kinds, out);
            // Goes from the strictest match to the loosest and reports just the first kind that
            // applies. A third copy of a level is therefore reported against the first copy, not
            // the second.
            if (!inserted.second) {
                out.push_back(name + ": the same board and goals as " + inserted.first->second);
            } else if (!boardInserted.second) {
                // Other goals do not make a board new: the player has seen this one before.
                out.push_back(name + ": the same board as " + boardInserted.first->second +
                              "; give it a board of its own");
            } else {
                // Goes through all earlier levels, so one level can get several lines. Six
                // differing cells still count as nearly the same, seven do not.
                for (const SeenLevel& other : earlier) {
                    if (other.kinds != here.kinds) continue;
                    const int differ = cellsThatDiffer(other.tileMap, here.tileMap);
                    if (differ <= kMaxNearCells)
                        out.push_back(name + ": nearly the same board as " + other.name + " (" +
                                      std::to_string(differ) + " of 72 cells differ) with the same kinds of goal");
                }
            }
            earlier.push_back(std::move(here));
        }
    }
    runs.finish(out);
    if (DIR* dir = opendir(configDir.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string file = entry->d_name;
            // rfind with position 0 tests for a prefix. Other names in the folder are ignored,
            // while a "stage1_1.txt.tmp" left behind by generateLevels is reported.
            if (file.rfind("stage", 0) == 0 && !expected.count(file))
                out.push_back("config/" + file + ": not a level of the game; no world has this level");
        }
        closedir(dir);
    } else {
        out.push_back(configDir + ": cannot open the level folder");
    }
    return out;
}

}  // namespace levellab
