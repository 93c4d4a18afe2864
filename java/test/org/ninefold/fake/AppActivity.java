package org.ninefold.fake;

/** Test double of the activity: records each store-page request. */
public final class AppActivity {
    private AppActivity() {}

    public static void openStore() {
        CallLog.add("openStore()");
    }
}
