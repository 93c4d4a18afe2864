package org.ninefold.game;

/**
 * Analytics events as the native code sends them: a name, no parameters. The desktop stand-in
 * logs each event on one line of standard error; the Android app ships the real class, which
 * feeds its analytics service.
 */
public final class AnalyticsManager {
    private AnalyticsManager() {}

    /** Records one event without parameters; returns at once. */
    public static void logEvent(String eventName) {
        System.err.println("[AnalyticsManager] logEvent " + eventName);
    }
}
