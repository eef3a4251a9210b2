package org.candygame.test;

import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.TreeMap;
import org.candygame.HostBridge;

/** Keeps every message HostBridge hands on, for the native test to read back. */
public final class RecordingListener implements HostBridge.Listener {
    private static final List<byte[]> rows = new ArrayList<>();
    private static final StringBuilder problems = new StringBuilder();

    /** Each message as rows of UTF-8: the method, then "none" or the entry count, then key, value, ... in key order. */
    @Override
    public void onMessage(String method, Map<String, String> params) {
        rows.add(utf8(method));
        if (params == null) {
            rows.add(utf8("none"));
            return;
        }
        rows.add(utf8(Integer.toString(params.size())));
        for (Map.Entry<?, ?> e : new TreeMap<Object, Object>(params).entrySet()) {
            if (!(e.getKey() instanceof String) || !(e.getValue() instanceof String)) {
                problems.append(method).append(": an entry that is not text; ");
                continue;
            }
            rows.add(utf8((String) e.getKey()));
            rows.add(utf8((String) e.getValue()));
        }
    }

    private static byte[] utf8(String s) {
        return s.getBytes(StandardCharsets.UTF_8);
    }

    /** Puts a recorder in place, forgetting what an earlier one kept. */
    public static void install() {
        rows.clear();
        problems.setLength(0);
        HostBridge.setListener(new RecordingListener());
    }

    /** A listener that throws on every message. */
    public static void installThrowing() {
        HostBridge.setListener(new HostBridge.Listener() {
            @Override
            public void onMessage(String method, Map<String, String> params) {
                throw new IllegalStateException("listener refuses " + method);
            }
        });
    }

    public static byte[][] take() {
        byte[][] out = rows.toArray(new byte[0][]);
        rows.clear();
        return out;
    }

    public static String problems() {
        return problems.toString();
    }
}
