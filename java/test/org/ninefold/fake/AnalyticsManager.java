package org.ninefold.fake;

/** Test double of the analytics class: records each event. */
public final class AnalyticsManager {
    private AnalyticsManager() {}

    public static void logEvent(String eventName) {
        CallLog.add("logEvent(" + eventName + ")");
    }
}
