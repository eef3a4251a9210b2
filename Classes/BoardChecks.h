#pragma once
// Checks the tests, the bot and the tools run on a play screen; the game itself never
// needs them.
#include <string>

#include "BoardConstants.h"
#include "engine/Engine.h"

class Candy;
class MapGrid;

// No step is pending on `screen` (a delayed turn-loop step) and no node under `boardNode`
// runs an action except the endless ones (selection pulse, hint wiggle).
bool screenSettled(const engine::Node* screen, const engine::Node* boardNode);

// The board's invariants after a clearing pass: every cell holds a piece standing at its
// own row and column, no mark is left, holes hold hole markers and donut cells donut
// fillers, at most one key and one cake. Returns "" or what is wrong.
std::string boardFaults(const engine::Node* boardNode, Candy* const candies[board::kRows][board::kColumns],
                        MapGrid* const grids[board::kRows][board::kColumns]);
