#!/usr/bin/env bash
# The Android project's files against the store's 2026 rules, as far as they can be read
# without the Android tools: API 36, a Gradle plugin that knows it and packs 16 KB pages,
# NDK r28 or later, the 16 KB link flag, predictive back, edge to edge with the insets
# handed over, the game category, and native libraries kept uncompressed. Exit 0 when
# every rule holds; one line per rule broken.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
app="$here/app"
manifest="$app/src/main/AndroidManifest.xml"
activity="$app/src/main/java/org/candygame/GameActivity.java"
broken=0
rule() {   # rule DESCRIPTION COMMAND...
    local what="$1"
    shift
    if ! "$@" >/dev/null 2>&1; then echo "check-store-rules: FAIL: $what" >&2; broken=1; fi
}
number() { sed -n "s/^[[:space:]]*$1[[:space:]]\{1,\}\([0-9]\{1,\}\).*/\1/p" "$2" | head -n 1; }
at_least() { [ -n "$1" ] && [ "$1" -ge "$2" ]; }
# "8.10.1" -> 81001, so versions compare as numbers.
version_number() { awk -F. '{ printf "%d%02d%02d\n", $1, $2, $3 }' <<<"$1"; }

gradle="$app/build.gradle"
rule "compileSdk is 36 or more" at_least "$(number compileSdk "$gradle")" 36
rule "targetSdk is 36 or more" at_least "$(number targetSdk "$gradle")" 36
plugin="$(sed -n "s/.*id 'com.android.application' version '\([0-9.]*\)'.*/\1/p" "$here/build.gradle")"
rule "the Android Gradle plugin is 8.10 or later (it is '$plugin')" at_least "$(version_number "${plugin:-0}")" 81000
ndk="$(sed -n "s/.*ndkVersion '\([0-9]*\)\..*/\1/p" "$gradle")"
rule "the NDK is r28 or later (it is '$ndk')" at_least "${ndk:-0}" 28
rule "native libraries stay uncompressed (useLegacyPackaging false)" grep -q "useLegacyPackaging false" "$gradle"
rule "jni/CMakeLists.txt links for 16 KB pages" grep -q -- "-Wl,-z,max-page-size=16384" "$app/jni/CMakeLists.txt"
rule "the manifest asks for the back callback" grep -q 'android:enableOnBackInvokedCallback="true"' "$manifest"
rule "the manifest names the app a game" grep -q 'android:appCategory="game"' "$manifest"
rule "the activity registers an OnBackInvokedCallback" grep -q "registerOnBackInvokedCallback" "$activity"
rule "the back callback sends the game its back key" grep -q "onNativeKeyDown(KeyEvent.KEYCODE_BACK)" "$activity"
rule "the activity reads the system bars' insets" grep -q "WindowInsets.Type.systemBars()" "$activity"
rule "the activity reads the display cutout's insets" grep -q "WindowInsets.Type.displayCutout()" "$activity"
rule "the activity hands the insets to the game" grep -q "nativeSafeAreaChanged(" "$activity"
rule "libgame.so takes the insets (AndroidMain.cpp)" grep -q "Java_org_candygame_GameActivity_nativeSafeAreaChanged" "$app/jni/AndroidMain.cpp"
[ "$broken" = 0 ] && echo "check-store-rules: OK: API 36, plugin $plugin, NDK r$ndk, 16 KB pages, predictive back, insets, game category"
exit "$broken"
