package org.ninefold.game;

/**
 * The app's activity as far as the native code calls it: the store page. On Android the real
 * activity opens the app's own listing in the platform's store on its UI thread; this desktop
 * stand-in has no store to open and logs the request on one line of standard error.
 */
public final class AppActivity {
    private AppActivity() {}

    /** Opens the app's own page in the app store; returns at once. */
    public static void openStore() {
        System.err.println("[AppActivity] openStore");
    }
}
