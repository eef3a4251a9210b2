#pragma once
// Where the desktop game keeps its stored settings, and the one move of the folder that
// earlier builds used ($XDG_DATA_HOME/CandyStudio/CandyGame) to the folder named after
// the game ($XDG_DATA_HOME/sugar-swap). Runs at start-up, before the store is opened.
#include <string>

struct SaveFolders {
    std::string current;   // with a trailing '/'; "" when there is no home to put it in
    std::string old;
};

// From $XDG_DATA_HOME, or else $HOME/.local/share, as SDL's own preference folder does.
SaveFolders defaultSaveFolders();

enum class SaveMove {
    RENAME_OR_COPY,   // one atomic rename; a copy only where the two are on different disks
    COPY,             // always the copy (tests use it to reach the copy's steps)
};

enum class SaveMoveResult {
    NOTHING_TO_MOVE,  // no old folder
    MOVED,            // the old folder is now the current one
    KEPT_BOTH,        // both have saves: the current one is used, the old one left untouched
    FAILED,           // could not move (one log line); the old folder is left untouched
};

// Moves `oldFolder` to `currentFolder` once. The move is a single rename; across disks it
// copies into a hidden folder beside the new one, flushes it, renames it into place and
// only then removes the old folder, so a kill at any moment leaves every save in one
// folder or the other, and the next start finishes the job.
SaveMoveResult moveOldSaveFolder(const std::string& oldFolder, const std::string& currentFolder,
                                 SaveMove how = SaveMove::RENAME_OR_COPY);
