/*
 * Reads the level plan, a text of drawn maps and one-line levels, and derives from it composed
 * boards, counts and a first move limit. loadPlan keeps the raw lines beside the parsed levels,
 * and each level's planLine ties the two together, which writeTunedMoves relies on to change a
 * line in place. Map names in a level are looked up only when composeBoard runs, so a map may be
 * drawn below the levels that use it.
 */
#include "Plan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "BoardConstants.h"
#include "LevelText.h"

namespace levellab {

namespace {

std::string trim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return "";
    size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

// getline gives no field after a final separator, so "a|b|" yields two parts, not three. A level
// line therefore needs text after its last '|' to reach six fields.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(trim(part));
    return parts;
}

std::string where(int line) { return "plan:" + std::to_string(line) + ": "; }

bool parseLevelId(const std::string& text, int& world, int& level) {
    char dash = 0;
    char extra = 0;
    std::istringstream in(text);
    // Spaces around the dash pass, since >> skips them. The last read has to fail, which refuses
    // anything after the level, as in "1-5x".
    return (in >> world >> dash >> level) && dash == '-' && !(in >> extra);
}

bool parseNumber(const std::string& text, int& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0') return false;
    out = int(value);
    return true;
}

// A drawn map: nine rows of eight symbols, the first row the top of the board.
bool boardFromDrawing(const std::vector<std::string>& rows, bool overlay, Board& out,
                      std::string& error) {
    // rows must hold kRows entries, which the caller checks first. A failure can leave out half
    // filled, so loadPlan stores the board only on success.
    for (int i = 0; i < kRows; ++i) {
        const std::string& row = rows[i];
        if (int(row.size()) != kColumns) {
            error = "row " + std::to_string(i + 1) + " has " + std::to_string(row.size()) +
                    " symbols, not 8";
            return false;
        }
        for (int column = 0; column < kColumns; ++column) {
            int code = 0;
            char symbol = row[column];
            // '-' has a meaning in overlays alone; in a plain map it goes on to cellCodeFor and is
            // reported as unknown. composeBoard recognises the -1 by its sign.
            if (overlay && symbol == '-') {
                code = -1;
            } else if (!cellCodeFor(symbol, code)) {
                error = std::string("unknown symbol '") + symbol + "'";
                return false;
            }
            // Turns the drawing upside down: drawn row 0 lands in board row 8, drawn row 8 in
            // board row 0.
            out.cells[kRows - 1 - i][column] = code;
        }
    }
    return true;
}

}  // namespace

bool cellCodeFor(char symbol, int& code) {
    switch (symbol) {
    case '.': code = board::kCellHole; return true;
    case 'o': code = board::kCellPlain; return true;
    case '1': code = board::kCellLayerMin; return true;
    case '2': code = board::kCellLayerMin + 1; return true;
    case '3': code = board::kCellLayerMax; return true;
    case '@': code = board::kCellDonut; return true;
    default: return false;
    }
}

int GoalSpec::iconCount() const {
    // A layers, donuts or keys goal is one icon whatever its amount, while each candy or cake
    // entry is its own: "candy 1x12 3x10 donuts 6" gives 3. donuts at 0 still counts, as it means
    // every donut.
    return int(candies.size() + cakes.size()) + (layers ? 1 : 0) + (donuts >= 0 ? 1 : 0) +
           (keys > 0 ? 1 : 0);
}

std::string levelId(int world, int level) {
    return std::to_string(world) + "-" + std::to_string(level);
}

bool parseGoals(const std::string& text, GoalSpec& out, std::string& error) {
    out = GoalSpec();
    std::istringstream in(text);
    std::string word;
    std::string kind;
    // A keyword stays in force for the words after it. In "candy 1x12 3x10 donuts 6" both amounts
    // go to candies, then donuts starts at 0 and the 6 replaces that. "keys" without a number
    // leaves keys at 0 and so makes no goal.
    while (in >> word) {
        if (word == "candy" || word == "cake") {
            kind = word;
            continue;
        }
        if (word == "layers") {
            out.layers = true;
            kind = word;
            continue;
        }
        if (word == "donuts") {
            out.donuts = 0;
            kind = word;
            continue;
        }
        if (word == "keys") {
            kind = word;
            continue;
        }
        int number = 0;
        size_t times = word.find('x');
        if (times != std::string::npos && (kind == "candy" || kind == "cake")) {
            CandyAmount amount;
            if (!parseNumber(word.substr(0, times), amount.type) ||
                !parseNumber(word.substr(times + 1), amount.collects)) {
                error = "goal amount '" + word + "' is not TYPExCOUNT";
                return false;
            }
            bool cake = amount.type >= 9 && amount.type <= 11;
            bool candy = amount.type >= 1 && amount.type <= 6;
            if ((kind == "candy" && !candy) || (kind == "cake" && !cake)) {
                error = "'" + word + "' is not a " + kind + " type";
                return false;
            }
            (kind == "candy" ? out.candies : out.cakes).push_back(amount);
        } else if (parseNumber(word, number) && kind == "donuts") {
            out.donuts = number;
        } else if (parseNumber(word, number) && kind == "keys") {
            out.keys = number;
        } else {
            error = "goal word '" + word + "' is not understood";
            return false;
        }
    }
    if (out.iconCount() == 0) {
        error = "the level has no goal";
        return false;
    }
    return true;
}

bool loadPlan(const std::string& path, Plan& plan, std::vector<std::string>& errors) {
    std::ifstream in(path);
    if (!in) {
        errors.push_back("plan: cannot read " + path);
        return false;
    }
    plan = Plan();
    std::string line;
    while (std::getline(in, line)) plan.lines.push_back(line);

    // The caller's list may already hold errors, so only problems added from here on make the
    // result false. A bad entry is skipped and reading goes on, which lets one run report several
    // problems.
    size_t before = errors.size();
    for (size_t i = 0; i < plan.lines.size(); ++i) {
        int lineNumber = int(i) + 1;
        std::string text = trim(plan.lines[i]);
        if (text.empty() || text[0] == '#') continue;
        if (text.rfind("map ", 0) == 0 || text.rfind("overlay ", 0) == 0) {
            bool overlay = text.rfind("overlay ", 0) == 0;
            std::string name = trim(text.substr(text.find(' ')));
            std::vector<std::string> rows;
            // Takes the next nine lines whatever they hold, blank lines and '#' lines included,
            // and moves i past them so that they are not read as levels.
            while (int(rows.size()) < kRows && i + 1 < plan.lines.size()) {
                rows.push_back(trim(plan.lines[++i]));
            }
            Board board;
            std::string error;
            if (int(rows.size()) < kRows) {
                errors.push_back(where(lineNumber) + "map " + name + " has fewer than 9 rows");
            } else if (!boardFromDrawing(rows, overlay, board, error)) {
                errors.push_back(where(lineNumber) + "map " + name + ": " + error);
            } else if (plan.maps.count(name)) {
                errors.push_back(where(lineNumber) + "map " + name + " is drawn twice");
            } else {
                plan.maps[name] = board;
            }
            continue;
        }
        std::vector<std::string> fields = split(text, '|');
        PlannedLevel planned;
        planned.planLine = lineNumber;
        if (fields.size() != 6 || !parseLevelId(fields[0], planned.world, planned.level)) {
            errors.push_back(where(lineNumber) +
                             "a level line is 'W-L | map | goals | moves | target % | teaches'");
            continue;
        }
        planned.mapExpression = fields[1];
        planned.goalText = fields[2];
        std::string error;
        if (!parseGoals(fields[2], planned.goals, error)) {
            errors.push_back(where(lineNumber) + error);
            continue;
        }
        // A typed 0 is refused because 0 stands for "auto" in planned.moves.
        if (fields[3] != "auto" && (!parseNumber(fields[3], planned.moves) || planned.moves <= 0)) {
            errors.push_back(where(lineNumber) + "moves '" + fields[3] + "' is not 'auto' or a count");
            continue;
        }
        std::string target = fields[4];
        // The sign is optional and the trim below allows a space before it: "60", "60%" and "60 %"
        // all give 60.
        if (!target.empty() && target.back() == '%') target.pop_back();
        if (!parseNumber(trim(target), planned.targetPercent) || planned.targetPercent < 1 ||
            planned.targetPercent > 100) {
            errors.push_back(where(lineNumber) + "target '" + fields[4] + "' is not a percentage");
            continue;
        }
        planned.teaches = fields[5];
        plan.levels.push_back(planned);
    }
    return errors.size() == before;
}

// Paints the maps from left to right, a later overlay covering an earlier one. Once an overlay has
// punched a hole, the ones after it cannot fill it again. On failure out may be partly painted.
bool composeBoard(const Plan& plan, const std::string& expression, Board& out, std::string& error) {
    std::vector<std::string> names = split(expression, '+');
    for (size_t i = 0; i < names.size(); ++i) {
        auto found = plan.maps.find(names[i]);
        if (found == plan.maps.end()) {
            error = "map '" + names[i] + "' is not drawn in the plan";
            return false;
        }
        const Board& layer = found->second;
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                int code = layer.cells[row][column];
                if (i == 0) {
                    // The first map has to give every cell a code, because a -1 would have nothing
                    // beneath it to keep.
                    if (code < 0) {
                        error = "map '" + names[i] + "' is an overlay and cannot come first";
                        return false;
                    }
                    out.cells[row][column] = code;
                } else if (code >= 0) {
                    // An overlay paints cells; it may punch a hole but never adds a cell
                    // where the shape has none, so shapes keep their outline.
                    if (out.cells[row][column] != 0 || code == 0) out.cells[row][column] = code;
                }
            }
        }
    }
    return true;
}

int countLayers(const Board& board) { return layersOnBoard(board.cells); }

int countDonuts(const Board& board) {
    int donuts = 0;
    for (auto& row : board.cells)
        for (int code : row) donuts += code == board::kCellDonut;
    return donuts;
}

int countCells(const Board& board) {
    int cells = 0;
    for (auto& row : board.cells)
        for (int code : row) cells += code != board::kCellHole;
    return cells;
}

// Needs the composed board, since layers and "every donut" are counted on it. Example: candy 1x26
// and keys 2 with target 70 make 10 + 6 = 16 work, 12 after the 0.75 for two icons, 14.4 after the
// slack of 1.2, and 18.4 with the added 4, so 18 moves.
int estimateMoves(const PlannedLevel& planned, const Board& board) {
    // Rough yields per move of a careful player; the bot's runs replace this guess.
    double work = 0;
    for (const CandyAmount& amount : planned.goals.candies) work += amount.collects / 2.6;
    for (const CandyAmount& amount : planned.goals.cakes) work += amount.collects * 7.0;
    if (planned.goals.layers) work += countLayers(board) / 1.7;
    if (planned.goals.donuts >= 0) {
        int donuts = planned.goals.donuts > 0 ? planned.goals.donuts : countDonuts(board);
        work += donuts / 1.1;
    }
    work += planned.goals.keys * 3.0;
    // Goals are worked on together, so several goals cost less than their sum.
    double moves = work * (planned.goals.iconCount() > 1 ? 0.75 : 1.0);
    // A target of 50 changes nothing, 1 scales by 0.51 and 100 by 1.5: a higher intended win rate
    // gives more moves.
    double slack = 1.0 + (planned.targetPercent - 50) / 100.0;
    return std::max(8, int(std::lround(moves * slack + 4)));
}

bool writeTunedMoves(const std::string& path, Plan& plan, const std::map<std::string, int>& moves) {
    for (PlannedLevel& planned : plan.levels) {
        auto found = moves.find(levelId(planned.world, planned.level));
        if (found == moves.end()) continue;
        planned.moves = found->second;
        // planLine counts from 1. loadPlan accepted this line with six fields, so fields[3] exists
        // as long as plan.lines keeps its order. Rejoining trims every field, so extra column
        // spacing in a changed line is lost.
        std::string& line = plan.lines[planned.planLine - 1];
        std::vector<std::string> fields = split(line, '|');
        fields[3] = std::to_string(found->second);
        std::string rebuilt;
        for (size_t i = 0; i < fields.size(); ++i) rebuilt += (i ? " | " : "") + fields[i];
        line = rebuilt;
    }
    // The text goes to a neighbouring file first and rename then swaps it in, so a failed write
    // leaves the old plan as it was. The inner block closes the stream before the rename.
    std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary);
        for (const std::string& line : plan.lines) out << line << "\n";
        if (!out.flush()) return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace levellab
