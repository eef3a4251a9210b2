package org.candygame;

import android.graphics.Insets;
import android.os.Build;
import android.os.Bundle;
import android.view.DisplayCutout;
import android.view.KeyEvent;
import android.view.View;
import android.view.WindowInsets;
import android.view.WindowManager;
import android.window.OnBackInvokedCallback;
import android.window.OnBackInvokedDispatcher;

import org.libsdl.app.SDLActivity;

/**
 * The app's one activity: SDL's activity, which makes the window and its drawing surface,
 * feeds touches and keys to the game and runs the game's main function (libgame.so's
 * SDL_main) on a thread of its own. On top of it: the back gesture and key go to the game,
 * and the window is drawn edge to edge with the system bars' and the cutout's insets handed
 * to the game as its safe area.
 */
public class GameActivity extends SDLActivity {

    /** Sends the game its back key: each screen decides what back does. */
    private OnBackInvokedCallback backCallback;

    /** Loaded in this order; the last one holds the game's main function. */
    @Override
    protected String[] getLibraries() {
        return new String[] {"c++_shared", "SDL2", "SDL2_image", "SDL2_mixer", "game"};
    }

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        super.onCreate(savedInstanceState);
        drawEdgeToEdge();
        // From API 33 (and only so from API 36) the back gesture and key reach an app that
        // asks for them (android:enableOnBackInvokedCallback): the game hears its back key,
        // as from Escape on the desktop, and leaves from the main menu itself.
        if (Build.VERSION.SDK_INT >= 33) {
            backCallback = new OnBackInvokedCallback() {
                @Override
                public void onBackInvoked() {
                    SDLActivity.onNativeKeyDown(KeyEvent.KEYCODE_BACK);
                    SDLActivity.onNativeKeyUp(KeyEvent.KEYCODE_BACK);
                }
            };
            getOnBackInvokedDispatcher().registerOnBackInvokedCallback(
                    OnBackInvokedDispatcher.PRIORITY_DEFAULT, backCallback);
        }
    }

    @Override
    protected void onDestroy() {
        if (Build.VERSION.SDK_INT >= 33 && backCallback != null) {
            getOnBackInvokedDispatcher().unregisterOnBackInvokedCallback(backCallback);
            backCallback = null;
        }
        super.onDestroy();
    }

    /**
     * Below API 33 the back key comes as a key press, which SDL has already handed to the
     * game; the system's own handling would close the activity.
     */
    @Override
    public void onBackPressed() {
    }

    /**
     * The game draws under the system bars and into the cutout's corners (edge to edge is
     * the only way from API 35); what they cover comes back as the safe area.
     */
    private void drawEdgeToEdge() {
        if (Build.VERSION.SDK_INT >= 28) {
            WindowManager.LayoutParams attributes = getWindow().getAttributes();
            attributes.layoutInDisplayCutoutMode = Build.VERSION.SDK_INT >= 30
                    ? WindowManager.LayoutParams.LAYOUT_IN_DISPLAY_CUTOUT_MODE_ALWAYS
                    : WindowManager.LayoutParams.LAYOUT_IN_DISPLAY_CUTOUT_MODE_SHORT_EDGES;
            getWindow().setAttributes(attributes);
        }
        if (Build.VERSION.SDK_INT >= 30) {
            getWindow().setDecorFitsSystemWindows(false);
        }
        View decor = getWindow().getDecorView();
        decor.setOnApplyWindowInsetsListener(new View.OnApplyWindowInsetsListener() {
            @Override
            public WindowInsets onApplyWindowInsets(View view, WindowInsets insets) {
                int[] safe = SafeArea.combine(barInsets(insets), cutoutInsets(insets));
                nativeSafeAreaChanged(safe[SafeArea.TOP], safe[SafeArea.RIGHT], safe[SafeArea.BOTTOM],
                        safe[SafeArea.LEFT]);
                return view.onApplyWindowInsets(insets);
            }
        });
        decor.requestApplyInsets();
    }

    private static int[] barInsets(WindowInsets insets) {
        if (Build.VERSION.SDK_INT >= 30) {
            Insets bars = insets.getInsets(WindowInsets.Type.systemBars());
            return new int[] {bars.top, bars.right, bars.bottom, bars.left};
        }
        return new int[] {insets.getSystemWindowInsetTop(), insets.getSystemWindowInsetRight(),
                insets.getSystemWindowInsetBottom(), insets.getSystemWindowInsetLeft()};
    }

    private static int[] cutoutInsets(WindowInsets insets) {
        if (Build.VERSION.SDK_INT >= 30) {
            Insets cutout = insets.getInsets(WindowInsets.Type.displayCutout());
            return new int[] {cutout.top, cutout.right, cutout.bottom, cutout.left};
        }
        if (Build.VERSION.SDK_INT >= 28) {
            DisplayCutout cutout = insets.getDisplayCutout();
            if (cutout != null) {
                return new int[] {cutout.getSafeInsetTop(), cutout.getSafeInsetRight(),
                        cutout.getSafeInsetBottom(), cutout.getSafeInsetLeft()};
            }
        }
        return null;
    }

    /**
     * The safe area's insets in the window's pixels, from the UI thread; libgame.so
     * (AndroidMain.cpp) hands them to the game's thread, which lays the screens out inside.
     */
    private static native void nativeSafeAreaChanged(int top, int right, int bottom, int left);
}
