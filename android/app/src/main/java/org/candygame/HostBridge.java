package org.candygame;

import java.util.Collections;
import java.util.HashMap;
import java.util.Map;
import java.util.logging.Logger;

/**
 * The Java end of the game's one-way messages to the app (page views, level events, ads,
 * the rating page, more games, the leaderboard). The game's native code calls
 * {@link #receive} for each message, in the order it sent them, on the game's thread;
 * nothing is answered.
 *
 * <p>No Android class is used here, so this class is built and tested on a desktop JVM
 * as well. The app puts its own {@link Listener} in place to act on the messages; until it
 * does, each one is logged.
 */
public final class HostBridge {

    /** Hears each message. Called on the game's thread: hand slow or UI work elsewhere. */
    public interface Listener {
        /**
         * @param method the message name ("onPageStart", "rate", ...)
         * @param params its text parameters, or null for a message sent without them
         */
        void onMessage(String method, Map<String, String> params);
    }

    private static final Logger LOG = Logger.getLogger("HostBridge");

    /** Logs each message (on Android, java.util.logging reaches the system log). */
    public static final Listener LOGGING_LISTENER = new Listener() {
        @Override
        public void onMessage(String method, Map<String, String> params) {
            LOG.info(params == null ? method : method + " " + params);
        }
    };

    private static volatile Listener listener = LOGGING_LISTENER;

    private HostBridge() {}

    /** Puts `next` in place for the messages to come; null puts the logging listener back. */
    public static void setListener(Listener next) {
        listener = next != null ? next : LOGGING_LISTENER;
    }

    public static Listener getListener() {
        return listener;
    }

    /**
     * Called from native code for each message. A listener that throws loses that one
     * message (it is logged) and hears the next ones.
     */
    static void receive(String method, HashMap<String, String> params) {
        Map<String, String> view = params != null ? Collections.unmodifiableMap(params) : null;
        try {
            listener.onMessage(method, view);
        } catch (RuntimeException e) {
            LOG.warning("listener failed on " + method + ": " + e);
        }
    }
}
