/*
 * Answers text commands about the running match board with single JSON lines, and lets a script
 * change one piece. Handlers look up the current play screen on every call and keep no board state
 * between calls, so without a screen they reply with an error. Arguments are checked before
 * anything is touched, which leaves the game unchanged by a refused command. Registration passes
 * the handlers to the automation interface, while the two report builders can also be called
 * directly.
 */
#include "BoardCommands.h"

#include <cstdio>
#include <string>
#include <vector>

#include "Automation.h"
#include "BoardConstants.h"
#include "Candy.h"
#include "MapGrid.h"
#include "PlayGameLayer.h"
#include "engine/Engine.h"

using namespace board;

namespace {

const double kQuietLimit = 60.0;        // virtual seconds
const double kFrame = 1.0 / 30.0;       // seconds

// Three places at most, with trailing zeros dropped: 12.5 stays 12.5, not 12.500.
std::string number(double value) { return automation::formatNumber(value, 3); }

// Writes nested arrays with row 0 first, so the bottom row of the board leads the output. A comma
// goes before each item except the first, giving the form [[1,2],[3,4]].
std::string matrix(const int values[kRows][kColumns]) {
    std::string out = "[";
    for (int r = 0; r < kRows; ++r) {
        out += r ? ",[" : "[";
        for (int c = 0; c < kColumns; ++c) out += (c ? "," : "") + std::to_string(values[r][c]);
        out += "]";
    }
    return out + "]";
}

std::string noScreen() { return automation::error("no play screen"); }

// Both bounds are inclusive. On false, `problem` holds the message and the two outputs must not be
// used, since the row may have been read before the column failed.
bool readCell(const std::vector<std::string>& args, size_t first, long long& row, long long& column,
              std::string& problem) {
    if (args.size() < first + 2) {
        problem = "expected a row and a column";
        return false;
    }
    if (!automation::parseInt(args[first], 0, kRows - 1, row) ||
        !automation::parseInt(args[first + 1], 0, kColumns - 1, column)) {
        problem = "row must be 0-8 and column 0-7";
        return false;
    }
    return true;
}

std::string cellCommand(const std::vector<std::string>& args) {
    PlayGameLayer* screen = PlayGameLayer::current();
    if (!screen) return noScreen();
    long long row = 0, column = 0;
    std::string problem;
    // The count is tested first, so a wrong number of words leaves `problem` empty and the usage
    // text is the reply; a bad number gives readCell's message instead.
    if (args.size() != 2 || !readCell(args, 0, row, column, problem)) {
        return automation::error(problem.empty() ? "usage: cell R C" : problem);
    }
    // Column drives x and row drives y. Row 2, column 3 lands three and a half cells across and
    // two and a half up, in the board node's own space; the next steps turn that into world and
    // then frame coordinates.
    const engine::Vec2 centre(column * kCellSize + kCellSize / 2, row * kCellSize + kCellSize / 2);
    const engine::Vec2 world = screen->getBoardNode()->convertToWorldSpace(centre);
    engine::View* view = engine::Director::getInstance()->getView();
    if (!view) return automation::error("no view");
    const engine::Vec2 pixel = view->designToFrame(world);
    return "{\"ok\":true,\"x\":" + number(pixel.x) + ",\"y\":" + number(pixel.y) + "}";
}

std::string quietCommand(const std::vector<std::string>& args) {
    if (!args.empty()) return automation::error("usage: quiet");
    if (!PlayGameLayer::current()) return noScreen();
    auto* director = engine::Director::getInstance();
    // At least one frame, so touches queued just before are handled first.
    double waited = 0.0;
    do {
        automation::advance(kFrame);
        waited += kFrame;
        // Fetched again after each frame, because the frame just run may have ended or replaced
        // the screen. Reaching the limit also ends the loop, and the reply has the same form in
        // every case.
        PlayGameLayer* screen = PlayGameLayer::current();
        if (!screen || screen->getIsGameOver() || screen->isSettled()) break;
    } while (waited < kQuietLimit);
    return "{\"ok\":true,\"time\":" + number(director->getTotalTime()) + "}";
}

std::string putCommand(const std::vector<std::string>& args) {
    PlayGameLayer* screen = PlayGameLayer::current();
    if (!screen) return noScreen();
    long long row = 0, column = 0, type = 0;
    std::string problem;
    if (args.size() != 3 || !readCell(args, 0, row, column, problem)) {
        return automation::error(problem.empty() ? "usage: put R C TYPE" : problem);
    }
    // The range alone is not enough: 7 and 8 lie between the smallest candy and the largest cake
    // but are neither, so the second test refuses them.
    if (!automation::parseInt(args[2], kCandyMin, kCakeMax, type) ||
        !(isOrdinaryCandy(int(type)) || isCake(int(type)))) {
        return automation::error("type must be a candy 1-6 or a cake 9-11");
    }
    Candy* piece = screen->candyAt(int(row), int(column));
    if (isMarker(piece->getCandyType())) {
        return automation::error("the cell holds a hole marker or a donut filler");
    }
    if (piece->isKey() && isCake(int(type))) return automation::error("a piece with a key cannot be a cake");
    screen->putPiece(int(row), int(column), int(type));
    return automation::ok();
}

}  // namespace

namespace boardcommands {

std::string boardJson() {
    PlayGameLayer* screen = PlayGameLayer::current();
    if (!screen) return noScreen();
    int candies[kRows][kColumns];
    TileMap cells;
    screen->candyTypes(candies);
    screen->cellTypes(cells);
    std::string keys = "[";
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            // Keys are listed as [row,column] pairs, row by row. The text starts as "[", so a
            // length above 1 means a pair is already there and a comma is due: [[0,2],[3,1]].
            if (!screen->candyAt(r, c)->isKey()) continue;
            keys += (keys.size() > 1 ? ",[" : "[") + std::to_string(r) + "," + std::to_string(c) + "]";
        }
    }
    keys += "]";
    // Stays the bare JSON null, not a quoted word, when no piece is selected.
    std::string selected = "null";
    if (Candy* s = screen->getSelectedCandy()) {
        selected = "[" + std::to_string(s->getRow()) + "," + std::to_string(s->getColumn()) + "]";
    }
    return "{\"ok\":true,\"candies\":" + matrix(candies) + ",\"cells\":" + matrix(cells) +
           ",\"keys\":" + keys + ",\"selected\":" + selected + "}";
}

std::string stateJson() {
    PlayGameLayer* screen = PlayGameLayer::current();
    if (!screen) return noScreen();
    std::string goals = "[";
    // Puts the comma before every goal but the first, so the three loops below can each be empty
    // without leaving a stray one.
    auto add = [&goals](const std::string& goal) { goals += (goals.size() > 1 ? "," : "") + goal; };
    for (const auto& icon : screen->getCandyTargets()) {
        add("{\"kind\":\"candy\",\"type\":" + std::to_string(icon->getCandyType()) +
            ",\"left\":" + std::to_string(icon->getCollectCount()) + "}");
    }
    for (const auto& icon : screen->getMapTargets()) {
        add("{\"kind\":\"map\",\"type\":" + std::to_string(icon->getType()) +
            ",\"left\":" + std::to_string(icon->getCollectCount()) + "}");
    }
    // Key goals carry no type, only the count left.
    for (const auto& icon : screen->getKeyTargets()) {
        add("{\"kind\":\"key\",\"left\":" + std::to_string(icon->getCollectCount()) + "}");
    }
    goals += "]";
    return "{\"ok\":true,\"world\":" + std::to_string(screen->getWorld()) +
           ",\"level\":" + std::to_string(screen->getLevel()) +
           ",\"moves\":" + std::to_string(screen->getMoves()) +
           ",\"score\":" + std::to_string(screen->getScore()) +
           ",\"gameOver\":" + (screen->getIsGameOver() ? "true" : "false") + ",\"goals\":" + goals + "}";
}

}  // namespace boardcommands

// The report builders take no arguments, so the wrappers refuse extra words for them; the other
// handlers check their own. Registering again simply replaces the commands, and no play screen
// needs to exist yet.
void registerBoardCommands() {
    automation::registerCommand("board", [](const std::vector<std::string>& args) {
        return args.empty() ? boardcommands::boardJson() : automation::error("usage: board");
    });
    automation::registerCommand("state", [](const std::vector<std::string>& args) {
        return args.empty() ? boardcommands::stateJson() : automation::error("usage: state");
    });
    automation::registerCommand("cell", cellCommand);
    automation::registerCommand("quiet", quietCommand);
    automation::registerCommand("put", putCommand);
}
