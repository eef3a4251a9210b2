package org.candygame;

/**
 * The game's safe area from what the system reports: each edge's inset is the larger of the
 * system bars' (status bar, navigation or gesture bar) and the display cutout's (a notch, a
 * punch hole) on that edge. No Android class, so it builds and is checked on a desktop JDK.
 */
public final class SafeArea {
    /** Edges in the order the game takes them: top, right, bottom, left (pixels). */
    public static final int TOP = 0;
    public static final int RIGHT = 1;
    public static final int BOTTOM = 2;
    public static final int LEFT = 3;

    private SafeArea() {
    }

    /**
     * The safe area's insets: per edge the larger of `bars` and `cutout` (each four edges,
     * top, right, bottom, left; a null array or a negative edge counts as 0).
     */
    public static int[] combine(int[] bars, int[] cutout) {
        int[] safe = new int[4];
        for (int edge = 0; edge < 4; ++edge) {
            safe[edge] = Math.max(edgeOf(bars, edge), edgeOf(cutout, edge));
        }
        return safe;
    }

    private static int edgeOf(int[] insets, int edge) {
        if (insets == null || insets.length <= edge) {
            return 0;
        }
        return Math.max(0, insets[edge]);
    }
}
