// Writes the game's manual page to standard output: `game_manpage PROGRAM DOCS_PAGE`.
// The build runs it, so the page is made from the same option list as --help.
#include <cstdio>

#include "CommandLine.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: game_manpage PROGRAM DOCS_PAGE\n");
        return 2;
    }
    const std::string page = manPageText(argv[1], argv[2]);
    if (std::fputs(page.c_str(), stdout) == EOF || std::fflush(stdout) != 0) return 1;
    return 0;
}
