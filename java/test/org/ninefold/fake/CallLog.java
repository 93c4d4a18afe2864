package org.ninefold.fake;

import java.util.ArrayList;
import java.util.List;

/** The calls the test doubles received, in order, each as "method(arg, arg)". */
public final class CallLog {
    private static final List<String> calls = new ArrayList<>();

    private CallLog() {}

    static synchronized void add(String call) {
        calls.add(call);
    }

    public static synchronized void reset() {
        calls.clear();
        CoreWrapper.signedIn = false;
        Oddities.reset();
    }

    /** Every call so far, one per line. */
    public static synchronized String joined() {
        return String.join("\n", calls);
    }
}
