package org.candygame;

import org.libsdl.app.SDLActivity;

/**
 * The app's one activity: SDL's activity, which makes the window and its drawing surface,
 * feeds touches and keys to the game and runs the game's main function (libgame.so's
 * SDL_main) on a thread of its own.
 */
public class GameActivity extends SDLActivity {

    /** Loaded in this order; the last one holds the game's main function. */
    @Override
    protected String[] getLibraries() {
        return new String[] {"c++_shared", "SDL2", "SDL2_image", "SDL2_mixer", "game"};
    }

    /**
     * The back key belongs to the game: SDL has already handed it over as a key press, and
     * each screen decides what it does (the main menu stays open). The system's own
     * handling would close the activity.
     */
    @Override
    public void onBackPressed() {
    }
}
