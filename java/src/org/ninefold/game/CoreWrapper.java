package org.ninefold.game;

/**
 * Game services as the native code reaches them: sign-in state, sign-in, score submission and
 * the leaderboard screen. This is the desktop stand-in used with {@code ninefold --jvm}; it has no
 * game-services account, so it logs each request on one line of standard error, and a sign-in
 * request signs the player in at once (so that a later leaderboard button press opens the
 * leaderboard, as it would after a real sign-in). The Android app ships the real class.
 */
public final class CoreWrapper {
    private static volatile boolean signedIn = false;

    private CoreWrapper() {}

    /** True exactly when the player is signed in; answers at once. */
    public static boolean isSignedIn() {
        System.err.println("[CoreWrapper] isSignedIn -> " + signedIn);
        return signedIn;
    }

    /** Starts the sign-in flow and returns at once; the outcome is not reported back. */
    public static void gameServicesSignIn() {
        System.err.println("[CoreWrapper] gameServicesSignIn");
        signedIn = true;
    }

    /** Hands a score to the leaderboard with that id; returns at once. */
    public static void submitScore(String leaderboardId, int score) {
        System.err.println("[CoreWrapper] submitScore " + leaderboardId + " " + score);
    }

    /** Opens the leaderboard screen for that id over the game. */
    public static void showLeaderboard(String leaderboardId) {
        System.err.println("[CoreWrapper] showLeaderboard " + leaderboardId);
    }
}
