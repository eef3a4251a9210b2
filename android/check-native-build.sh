#!/usr/bin/env bash
# Builds the app's native part (android/app/jni/CMakeLists.txt) for this Linux desktop
# instead of a phone: the same CMake file, the same library sources and options, the
# same link flags (16 KB pages), the same engine and game sources with AndroidMain.cpp,
# only with the desktop's compiler in place of the NDK's. It shows the native build is
# complete (every library builds from its sources, libgame.so links with nothing left
# undefined) where no NDK can be had, and that every library it makes is aligned for
# 16 KB pages (each LOAD segment of each .so, read with readelf -lW).
#
#   android/check-native-build.sh [--no-run] [SOURCES_FOLDER]
#
# --no-run leaves out running libgame.so's main function under Xvfb (CI's run). The
# library sources are those the port uses: SDL2 2.32.4 and SDL2_image 2.8.8 (the newest in
# Debian's sources: trixie's), SDL2_mixer 2.6.2 (bookworm's: Debian's 2.8 source drops the
# bundled mp3 decoder that 2.8 reads mp3 with, 2.6 reads it with dr_mp3), jsoncpp 1.9.5 and
# pugixml 1.13 (bookworm's). SOURCES_FOLDER holds them; when they are missing they are fetched there
# with apt-get source from Debian's archive, at exactly those versions (the default folder
# is android/.native-sources, kept out of git).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
run=1
if [ "${1:-}" = "--no-run" ]; then run=0; shift; fi
sources="${1:-$root/android/.native-sources}"
build="$root/android/.native-check"
jobs="$(nproc 2>/dev/null || echo 2)"
mkdir -p "$sources"
sources="$(cd "$sources" && pwd)"

# Debian's source package, its version, and the folder its source unpacks to.
declare -A version=(
  [libsdl2]=2.32.4+dfsg-1 [libsdl2-image]=2.8.8+dfsg-1+deb13u1 [libsdl2-mixer]=2.6.2+dfsg-2
  [libjsoncpp]=1.9.5-4 [pugixml]=1.13-0.2)
declare -A folder=(
  [libsdl2]=SDL2-2.32.4 [libsdl2-image]=SDL2_image-2.8.8 [libsdl2-mixer]=SDL2_mixer-2.6.2
  [libjsoncpp]=jsoncpp-1.9.5 [pugixml]=pugixml-1.13)
missing=()
for package in "${!folder[@]}"; do
  [ -f "$sources/${folder[$package]}/CMakeLists.txt" ] || missing+=("$package")
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "== fetching the sources of: ${missing[*]}"
  # A source list of our own, so the machine's lists stay as they are.
  lists="$sources/.apt"
  mkdir -p "$lists/lists/partial"
  printf '%s\n' "deb-src http://deb.debian.org/debian bookworm main" \
                "deb-src http://deb.debian.org/debian trixie main" > "$lists/sources.list"
  apt_options=(-o Dir::Etc::SourceList="$lists/sources.list" -o Dir::Etc::SourceParts=/dev/null
               -o Dir::State::Lists="$lists/lists" -o Debug::NoLocking=1)
  apt-get "${apt_options[@]}" update -q
  (cd "$sources" && for package in "${missing[@]}"; do
     apt-get "${apt_options[@]}" source --download-only "$package=${version[$package]}"
   done
   for package in "${missing[@]}"; do
     upstream="${version[$package]%-*}"
     for archive in "${package}_${upstream}".orig.tar.*; do tar xf "$archive"; done
     [ -f "${folder[$package]}/CMakeLists.txt" ] || { echo "$package did not unpack to ${folder[$package]}"; exit 1; }
   done)
fi
s() { echo "$sources/${folder[$1]}"; }

echo "== configure (desktop compiler, the app's native CMake file)"
cmake -S "$root/android/app/jni" -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DSDL2_SOURCE_DIR="$(s libsdl2)" -DSDL2_IMAGE_SOURCE_DIR="$(s libsdl2-image)" \
  -DSDL2_MIXER_SOURCE_DIR="$(s libsdl2-mixer)" -DJSONCPP_SOURCE_DIR="$(s libjsoncpp)" \
  -DPUGIXML_SOURCE_DIR="$(s pugixml)" >/dev/null
echo "== build libgame.so and the three SDL libraries"
cmake --build "$build" -j"$jobs" --target game >/dev/null

libs="$build/lib"
lib="$libs/libgame.so"
[ -f "$lib" ] || { echo "no libgame.so"; exit 1; }
# Every symbol it needs must come from a library it names: link a program against it
# with undefined symbols forbidden.
echo 'int main(){return 0;}' > "$build/probe.c"
cc "$build/probe.c" -o "$build/probe" -L"$libs" -lgame -Wl,--no-undefined -Wl,-rpath-link,"$libs"
readelf -d "$lib" > "$build/dynamic.txt"
nm -D --defined-only "$lib" > "$build/defined.txt"
nm -D --undefined-only "$lib" > "$build/undefined.txt"
echo "== libgame.so needs:"
awk '/NEEDED/ {print "   " $5}' "$build/dynamic.txt"
for wanted in SDL2 SDL2_image SDL2_mixer; do
  grep -q "NEEDED.*lib${wanted}[-.]" "$build/dynamic.txt" || { echo "libgame.so does not link lib${wanted}"; exit 1; }
done
# The entry SDL's activity calls (SDL_main on a phone, where SDL_main.h renames main).
for symbol in main _Z15gameStartupHookv _Z23connectHostBridgeToJavaP7JavaVM_PKc \
              Java_org_candygame_GameActivity_nativeSafeAreaChanged; do
  grep -q " T ${symbol}\$" "$build/defined.txt" || { echo "libgame.so lacks ${symbol}"; exit 1; }
done
if grep -q -i "json\|pugi" "$build/undefined.txt"; then
  echo "jsoncpp or pugixml is not inside libgame.so"; exit 1
fi
echo "== the native build is complete: $(du -h "$lib" | cut -f1) libgame.so"

# 16 KB pages: every LOAD segment of every library aligned to 16 KB or more, or a phone
# with 16 KB pages cannot load it (and the store refuses the app).
bash "$root/android/check-page-alignment.sh" "$libs"/*.so

if [ "$run" = 0 ]; then exit 0; fi

# Run it as SDL's activity would: load libgame.so, find its main function and call it, in
# the assets folder (on a phone names are relative to the APK's assets). Under Xvfb when
# there is no display; it must still be running, with nothing missing, after a few seconds.
if command -v xvfb-run >/dev/null 2>&1 || [ -n "${DISPLAY:-}" ]; then
  cat > "$build/launch.c" <<'LAUNCH'
#include <dlfcn.h>
#include <stdio.h>
int main(int argc, char** argv) {
    void* lib = dlopen(argv[1], RTLD_NOW | RTLD_GLOBAL);
    if (!lib) { fprintf(stderr, "dlopen: %s\n", dlerror()); return 2; }
    int (*entry)(int, char**) = (int (*)(int, char**))dlsym(lib, "main");
    if (!entry) { fprintf(stderr, "libgame.so has no main\n"); return 3; }
    char* args[] = {"game", 0};
    return entry(1, args);
}
LAUNCH
  cc "$build/launch.c" -o "$build/launch" -ldl
  cat > "$build/run.sh" <<RUN
#!/usr/bin/env bash
cd "$root/Resources"
LD_LIBRARY_PATH="$libs" SDL_AUDIODRIVER=dummy "$build/launch" "$lib" 2>"$build/run.log" &
pid=\$!
sleep 6
kill -0 \$pid 2>/dev/null || { echo "libgame.so stopped early"; exit 1; }
if command -v import >/dev/null 2>&1; then import -window root "$build/running.png"; fi
kill \$pid; wait \$pid 2>/dev/null
exit 0
RUN
  chmod +x "$build/run.sh"
  echo "== run libgame.so's main function in the assets folder"
  if [ -n "${DISPLAY:-}" ]; then "$build/run.sh"; else xvfb-run -a -s "-screen 0 720x1280x24" "$build/run.sh"; fi
  if grep -E "not found|cannot|could not" "$build/run.log"; then echo "assets went missing (above)"; exit 1; fi
  echo "== it ran; its picture: $build/running.png"
fi
