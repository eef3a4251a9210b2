#!/usr/bin/env bash
# Builds, for WebAssembly, every library the game links, from Debian's own source packages:
# zlib, libpng, libjpeg-turbo, SDL2, SDL2_image (PNG + JPEG), SDL2_mixer (mp3 through the
# dr_mp3 decoder its source ships), jsoncpp and pugixml. Static libraries, headers and CMake/pkg-config
# files go to one prefix under the build tree; a library already built there is reused.
#
#   scripts/build-web-deps.sh [BUILD_DIR]      (default build-web; the cache is BUILD_DIR/deps)
#
# Nothing is fetched but source packages from the Debian archive (web/debian-src.list), so the
# machine's own apt lists are left as they are. JOBS=N limits the parallel jobs (default: every core).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$(cd "$ROOT" && mkdir -p "${1:-build-web}" && cd "${1:-build-web}" && pwd)"
DEPS="$BUILD/deps"
PREFIX="$DEPS/prefix"
SRC="$DEPS/src"
JOBS="${JOBS:-$(nproc)}"
mkdir -p "$PREFIX" "$SRC" "$DEPS/stamps" "$DEPS/apt-lists/partial" "$DEPS/apt-cache/archives/partial"

command -v emcmake >/dev/null || { echo "emcmake not found: run scripts/install-web-deps.sh" >&2; exit 1; }

# Debian's emcc keeps its cache read-only; our own config gives it a writable copy under the build
# tree (the compiler stores its system libraries there on first use). No ports are ever used.
EMCFG="$DEPS/emscripten-config.py"
if [ ! -f "$EMCFG" ]; then
  if [ ! -d "$DEPS/em-cache" ]; then
    cp -r /usr/share/emscripten/cache "$DEPS/em-cache" 2>/dev/null || mkdir -p "$DEPS/em-cache"
  fi
  sed -e '/^FROZEN_CACHE/d' -e '/^CACHE/d' /usr/share/emscripten/.emscripten > "$EMCFG"
  printf '\nCACHE = "%s"\n' "$DEPS/em-cache" >> "$EMCFG"
fi
export EM_CONFIG="$EMCFG"
# The compiler's JavaScript steps need Debian's node modules (acorn), which a node of another origin
# does not look for by itself.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

# The source packages; the versions built are in docs/web.md and in each stamp file.
PACKAGES=(zlib libpng1.6 libjpeg-turbo libsdl2 libsdl2-image libsdl2-mixer libjsoncpp pugixml)
# Lists and caches of our own too, so this runs without root and leaves the machine's apt alone.
APT=(apt-get -q -o Dir::Etc::SourceList="$ROOT/web/debian-src.list" -o Dir::Etc::SourceParts=/dev/null
     -o Dir::State::Lists="$DEPS/apt-lists" -o Dir::Cache="$DEPS/apt-cache" -o APT::Sandbox::User="$(id -un)")

need_fetch=0
for p in "${PACKAGES[@]}"; do ls "$SRC/$p"_*.dsc >/dev/null 2>&1 || need_fetch=1; done
if [ "$need_fetch" = 1 ]; then
  "${APT[@]}" update
  (cd "$SRC" && "${APT[@]}" source --download-only "${PACKAGES[@]}")
fi

# Unpacks a source package (Debian's patches applied) and prints its folder.
unpack() {
  local dsc; dsc="$(ls "$SRC/$1"_*.dsc | head -1)"
  local dir="$SRC/$1-src"
  if [ ! -d "$dir" ]; then
    (cd "$SRC" && dpkg-source --no-check -x "$dsc" "$dir" >/dev/null)
  fi
  echo "$dir"
}

CMAKE_COMMON=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX"
              -DCMAKE_FIND_ROOT_PATH="$PREFIX" -DBUILD_SHARED_LIBS=OFF -DCMAKE_C_FLAGS=-O2
              -DCMAKE_CXX_FLAGS=-O2 -Wno-dev)

# build NAME PACKAGE [cmake options...]: configures, builds and installs once.
build() {
  local name="$1" pkg="$2"; shift 2
  local stamp="$DEPS/stamps/$name"
  if [ -f "$stamp" ]; then echo "== $name: cached"; return; fi
  local dir; dir="$(unpack "$pkg")"
  echo "== $name: building from $(basename "$(ls "$SRC/$pkg"_*.dsc | head -1)" .dsc)"
  local t0=$SECONDS
  rm -rf "$DEPS/build-$name"
  emcmake cmake -S "$dir" -B "$DEPS/build-$name" "${CMAKE_COMMON[@]}" "$@" > "$DEPS/build-$name.log" 2>&1 \
    || { tail -40 "$DEPS/build-$name.log"; exit 1; }
  cmake --build "$DEPS/build-$name" -j"$JOBS" >> "$DEPS/build-$name.log" 2>&1 \
    || { tail -40 "$DEPS/build-$name.log"; exit 1; }
  cmake --install "$DEPS/build-$name" >> "$DEPS/build-$name.log" 2>&1 \
    || { tail -40 "$DEPS/build-$name.log"; exit 1; }
  echo "$(ls "$SRC/$pkg"_*.dsc | head -1 | xargs basename)" > "$stamp"
  echo "   $name: $((SECONDS - t0)) s"
}

# zlib's CMake file wants Windows resources Debian's source drops: its few files are compiled directly.
if [ ! -f "$DEPS/stamps/zlib" ]; then
  dir="$(unpack zlib)"
  echo "== zlib: building from $(basename "$(ls "$SRC"/zlib_*.dsc)" .dsc)"
  rm -rf "$DEPS/build-zlib" && mkdir -p "$DEPS/build-zlib" "$PREFIX/lib" "$PREFIX/include"
  for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees \
           trees uncompr zutil; do
    echo "emcc -O2 -DHAVE_UNISTD_H -c $dir/$c.c -o $DEPS/build-zlib/$c.o"
  done | xargs -P "$JOBS" -I{} sh -c {}
  emar rcs "$PREFIX/lib/libz.a" "$DEPS/build-zlib"/*.o
  cp "$dir/zlib.h" "$dir/zconf.h" "$PREFIX/include/"
  basename "$(ls "$SRC"/zlib_*.dsc)" > "$DEPS/stamps/zlib"
fi
build libpng libpng1.6 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DZLIB_LIBRARY="$PREFIX/lib/libz.a" -DZLIB_INCLUDE_DIR="$PREFIX/include"
# Its type-size probe misreads under the wasm toolchain; wasm32 sizes are known.
build libjpeg libjpeg-turbo -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF \
  -DCMAKE_SYSTEM_PROCESSOR=wasm32 -DSIZE_T=4 -DHAVE_SIZE_T=TRUE -DUNSIGNED_LONG=4 -DHAVE_UNSIGNED_LONG=TRUE
build sdl2 libsdl2 -DSDL_STATIC=ON -DSDL_SHARED=OFF -DSDL_PTHREADS=OFF -DSDL_TEST=OFF
build sdl2_image libsdl2-image -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
  -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF \
  -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XV=OFF -DSDL2IMAGE_XPM=OFF \
  -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF \
  -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_BMP=ON \
  -DZLIB_LIBRARY="$PREFIX/lib/libz.a" -DZLIB_INCLUDE_DIR="$PREFIX/include"
build sdl2_mixer libsdl2-mixer -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_OPUS=OFF \
  -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON \
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_SNDFILE=OFF -DSDL2MIXER_WAVPACK=OFF
build jsoncpp libjsoncpp -DJSONCPP_WITH_TESTS=OFF -DJSONCPP_WITH_POST_BUILD_UNITTEST=OFF \
  -DBUILD_STATIC_LIBS=ON -DBUILD_OBJECT_LIBS=OFF -DJSONCPP_WITH_PKGCONFIG_SUPPORT=ON
build pugixml pugixml -DPUGIXML_BUILD_TESTS=OFF

echo "wasm libraries in $PREFIX/lib:"
ls "$PREFIX/lib"/*.a
