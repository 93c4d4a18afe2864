package org.ninefold.fake;

/** Methods that misbehave or report back, for the edges of the native call bridge. */
public final class Oddities {
    /** Text with two-byte, three-byte and supplementary (surrogate pair) characters. */
    public static final String TEXT = "Gr\u00fc\u00dfe \u20ac \uD83D\uDE00";

    static volatile String lastKept = null;
    static volatile int counted = 0;

    private Oddities() {}

    static void reset() {
        lastKept = null;
        counted = 0;
    }

    public static String nullText() {
        return null;
    }

    public static String text() {
        return TEXT;
    }

    public static void keep(String value) {
        lastKept = value;
    }

    public static String lastKept() {
        return lastKept;
    }

    public static void count(String ignored) {
        counted++;
    }

    public static void countWithNumber(String ignored, int number) {
        counted++;
    }

    public static void countPlain() {
        counted++;
    }

    public static boolean countBool() {
        counted++;
        return true;
    }

    public static String countString() {
        counted++;
        return "counted";
    }

    public static int counted() {
        return counted;
    }

    public static void fail(String message) {
        throw new IllegalStateException(message);
    }

    public static void failPlain() {
        throw new IllegalStateException("failPlain");
    }

    public static void failWithNumber(String message, int number) {
        throw new IllegalStateException(message + number);
    }

    public static boolean failBool() {
        throw new IllegalStateException("failBool");
    }

    public static String failString() {
        throw new IllegalStateException("failString");
    }

    /** Live threads with that name (native threads attached to the VM included). */
    public static int threadsNamed(String name) {
        int count = 0;
        for (Thread thread : Thread.getAllStackTraces().keySet()) {
            if (thread.getName().equals(name)) count++;
        }
        return count;
    }
}
