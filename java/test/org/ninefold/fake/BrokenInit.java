package org.ninefold.fake;

/** A class whose static initialiser throws, so even looking up its methods fails. */
public final class BrokenInit {
    static final int VALUE = compute();

    private BrokenInit() {}

    private static int compute() {
        throw new IllegalStateException("BrokenInit");
    }

    public static void touch() {}
}
