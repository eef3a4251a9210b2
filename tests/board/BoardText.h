#pragma once
// Boards written as text for the tests: nine strings of eight characters, the top row
// (row 8) first, as a level file and the screen show them.
//   candies: '1'-'6' candies, 'd' donut filler, '.' hole marker, 'A' 'B' 'C' cakes 9-11,
//            ' ' (in overlays) keeps the background piece
//   marks:   '-' none, 'o' clear, 'r' row blast, 'c' column blast, 'x' crossing,
//            'k' same-kind blast, '@' cake collected
//   cells:   '0'-'5' cell types
#include <string>
#include <vector>

#include "BoardConstants.h"

namespace boardtext {

using Rows = std::vector<std::string>;

inline int candyFromChar(char ch) {
    switch (ch) {
    case 'd': return board::kDonutFiller;
    case '.': return board::kHoleMarker;
    case 'A': return 9;
    case 'B': return 10;
    case 'C': return 11;
    default: return ch - '0';
    }
}

inline char charFromCandy(int type) {
    switch (type) {
    case board::kDonutFiller: return 'd';
    case board::kHoleMarker: return '.';
    case 9: return 'A';
    case 10: return 'B';
    case 11: return 'C';
    default: return char('0' + type);
    }
}

inline char charFromMark(int code) {
    static const char kChars[] = "-orcxk@";
    return code >= 100 && code <= 106 ? kChars[code - 100] : '?';
}

inline int markFromChar(char ch) {
    static const char kChars[] = "-orcxk@";
    for (int i = 0; kChars[i]; ++i)
        if (kChars[i] == ch) return 100 + i;
    return 0;
}

// Nine rows of marks, top row first.
inline void marksFrom(const Rows& rows, int marks[board::kRows][board::kColumns]) {
    for (int i = 0; i < board::kRows; ++i) {
        for (int c = 0; c < board::kColumns; ++c) marks[board::kRows - 1 - i][c] = markFromChar(rows[i][c]);
    }
}

inline Rows formatCells(const int cells[board::kRows][board::kColumns]) {
    Rows rows;
    for (int r = board::kRows - 1; r >= 0; --r) {
        std::string line;
        for (int c = 0; c < board::kColumns; ++c) line += char('0' + cells[r][c]);
        rows.push_back(line);
    }
    return rows;
}

// A board with no two equal candies within two steps along any row or column, so it has
// no line and no move: the quiet background the cases draw on.
inline void noMoveBackground(int types[board::kRows][board::kColumns]) {
    for (int r = 0; r < board::kRows; ++r)
        for (int c = 0; c < board::kColumns; ++c) types[r][c] = (c + 2 * r) % 6 + 1;
}

inline void fill(int types[board::kRows][board::kColumns], int value) {
    for (int r = 0; r < board::kRows; ++r)
        for (int c = 0; c < board::kColumns; ++c) types[r][c] = value;
}

// Writes the drawn pieces over `types`; a blank keeps what is there. Fewer than nine rows
// are the top rows.
inline void overlay(const Rows& rows, int types[board::kRows][board::kColumns]) {
    for (size_t i = 0; i < rows.size() && i < size_t(board::kRows); ++i) {
        const int r = board::kRows - 1 - int(i);
        for (size_t c = 0; c < rows[i].size() && c < size_t(board::kColumns); ++c) {
            if (rows[i][c] != ' ') types[r][c] = candyFromChar(rows[i][c]);
        }
    }
}

inline void cellsFrom(const Rows& rows, int cells[board::kRows][board::kColumns]) {
    for (int i = 0; i < board::kRows; ++i) {
        for (int c = 0; c < board::kColumns; ++c) cells[board::kRows - 1 - i][c] = rows[i][c] - '0';
    }
}

inline Rows formatMarks(const int marks[board::kRows][board::kColumns]) {
    Rows rows;
    for (int r = board::kRows - 1; r >= 0; --r) {
        std::string line;
        for (int c = 0; c < board::kColumns; ++c) line += charFromMark(marks[r][c]);
        rows.push_back(line);
    }
    return rows;
}

inline Rows formatCandies(const int types[board::kRows][board::kColumns]) {
    Rows rows;
    for (int r = board::kRows - 1; r >= 0; --r) {
        std::string line;
        for (int c = 0; c < board::kColumns; ++c) line += charFromCandy(types[r][c]);
        rows.push_back(line);
    }
    return rows;
}

}  // namespace boardtext
