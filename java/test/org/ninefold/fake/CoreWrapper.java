package org.ninefold.fake;

/** Test double of the game-services class: records each call; the sign-in state is set by tests. */
public final class CoreWrapper {
    static volatile boolean signedIn = false;

    private CoreWrapper() {}

    public static void setSignedIn(boolean value) {
        signedIn = value;
    }

    public static boolean isSignedIn() {
        CallLog.add("isSignedIn()");
        return signedIn;
    }

    public static void gameServicesSignIn() {
        CallLog.add("gameServicesSignIn()");
    }

    public static void submitScore(String leaderboardId, int score) {
        CallLog.add("submitScore(" + leaderboardId + ", " + score + ")");
    }

    public static void showLeaderboard(String leaderboardId) {
        CallLog.add("showLeaderboard(" + leaderboardId + ")");
    }
}
