#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Builds the libraries the browser build links (SDL2, SDL2_image, SDL2_mixer,
# freetype, SDL2_ttf, SQLite) for wasm from Debian's own source packages, into
# a cache folder outside the clone keyed by their versions and the compiler's:
# a second run with the same versions only prints the folder.
#
# Usage: build-deps.sh            builds when needed, prints the prefix
# Environment: TARVIK_WEB_CACHE (default ~/.cache/tarvik-web), JOBS.
#
# Why by hand: emscripten's own ports download their sources and fail offline,
# and SDL's CMake configure under emscripten takes minutes; SDL ships a
# configuration header for emscripten, so its source list compiles as is.
# The system's APT sources are left alone: the deb-src lines live in a private
# APT configuration inside the cache.
set -euo pipefail

cache="${TARVIK_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tarvik-web}"
jobs="${JOBS:-$(nproc 2>/dev/null || echo 2)}"
say() { echo "web-deps: $*" >&2; }

packages=(libsdl2 libsdl2-image libsdl2-mixer freetype libsdl2-ttf sqlite3)

# --- a private APT with deb-src lines -------------------------------------
apt_dir="$cache/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial"
if [ ! -f "$apt_dir/sources.list" ]; then
  key=/usr/share/keyrings/debian-archive-keyring.gpg
  {
    echo "deb-src [signed-by=$key] http://deb.debian.org/debian bookworm main"
    echo "deb-src [signed-by=$key] http://deb.debian.org/debian bookworm-updates main"
    echo "deb-src [signed-by=$key] http://deb.debian.org/debian-security bookworm-security main"
  } > "$apt_dir/sources.list"
fi
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/none"
          -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir" -o "Dir::Cache::archives=$apt_dir/archives"
          -o Debug::NoLocking=1 -o APT::Sandbox::User="$(id -un)")
# Fresh lists once a day; a machine without the network keeps the old ones.
if [ -z "$(find "$apt_dir/lists" -maxdepth 1 -name '*Sources*' -mmin -1440 2>/dev/null | head -1)" ]; then
  apt-get "${apt_opts[@]}" update -qq >&2 || say "apt-get update failed; using the lists there are"
fi

version_of() {
  apt-cache "${apt_opts[@]}" showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -1
}
declare -A version
stamp=""
for p in "${packages[@]}"; do
  version[$p]="$(version_of "$p")"
  [ -n "${version[$p]}" ] || { say "no source package $p in the lists"; exit 1; }
  stamp+="$p=${version[$p]}"$'\n'
done
stamp+="emcc=$(emcc --version 2>/dev/null | head -1)"$'\n'
stamp+="script=$(sha256sum < "$0" | cut -c1-16)"$'\n'
key="$(printf '%s' "$stamp" | sha256sum | cut -c1-12)"
prefix="$cache/deps-$key"
if [ -f "$prefix/.done" ]; then touch "$prefix"; echo "$prefix"; exit 0; fi

say "building the web libraries into $prefix (once per set of versions)"
start=$(date +%s)
work="$cache/work-$key"
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix/include/SDL2" "$prefix/lib/pkgconfig"
cd "$work"
for p in "${packages[@]}"; do
  apt-get "${apt_opts[@]}" source --download-only -qq "$p=${version[$p]}" >&2
done
for f in ./*.orig.tar.*; do
  case "$f" in *-ft2demos*|*-ft2docs*|*-www*|*.asc) continue ;; esac
  tar xf "$f"
done
src_of() { find "$work" -maxdepth 1 -type d -name "$1" | head -1; }

# Compiles the given C files in parallel into objects under $1, then archives
# them as $prefix/lib/$2. The rest of the arguments up to "--" are flags.
compile_lib() {
  local out="$1" lib="$2"; shift 2
  local flags=()
  while [ "$1" != "--" ]; do flags+=("$1"); shift; done
  shift
  mkdir -p "$out"
  printf '%s\n' "$@" | xargs -P "$jobs" -I{} sh -c \
    'f="$1"; shift; o="$0/$(echo "$f" | tr / _).o"; emcc -c "$f" -o "$o" "$@" || exit 255' \
    "$out" {} "${flags[@]}"
  emar rcs "$prefix/lib/$lib" "$out"/*.o
}
# For size: the whole download counts, and none of these is where a frame
# spends its time (the game draws in its own code).
common=(-Os -w -DNDEBUG)

# --- SDL2: its emscripten configuration header, its own source tree ---------
sdl="$(src_of 'SDL2-*')"
# The game presents through the window surface: no GL and no renderer, so
# neither SDL's GL code nor emscripten's WebGL library comes along. Lean and
# mean: none of SDL's specialised blitters, RLE or YUV; the one blit the game
# asks for, a picture of 3 or 4 bytes a pixel turned into ARGB8888 (images
# and text as loaded), goes through SDL's general blitter (the same pixels;
# web/test/exact.test.cjs compares the canvas with native screenshots).
# No joystick either (the browser host reads no gamepad), and SDL's own
# character conversion in place of the C library's iconv and its tables.
sed -i -e '/#define SDL_VIDEO_RENDER_OGL_ES2/d' -e '/#define SDL_VIDEO_OPENGL_ES2/d' -e '/#define SDL_VIDEO_OPENGL_EGL/d' \
  -e '/#define HAVE_ICONV/d' -e 's/^#define SDL_JOYSTICK_EMSCRIPTEN 1/#define SDL_JOYSTICK_DISABLED 1/' \
  "$sdl/include/SDL_config_emscripten.h"
( cd "$sdl/src"
  dirs=". atomic audio audio/emscripten audio/disk audio/dummy cpuinfo dynapi events file filesystem/emscripten
        haptic haptic/dummy joystick joystick/emscripten libm loadso/dlopen locale locale/emscripten misc
        misc/emscripten power power/emscripten render render/software render/opengles2 sensor sensor/dummy
        stdlib thread thread/generic timer timer/unix video video/emscripten video/yuv2rgb"
  files=()
  for d in $dirs; do for f in "$d"/*.c; do files+=("$sdl/src/${f#./}"); done; done
  compile_lib "$work/o/sdl2" libSDL2.a "${common[@]}" -DSDL_RENDER_DISABLED=1 -DSDL_LEAN_AND_MEAN=1 -I"$sdl/include" -I"$sdl/src/video/khronos" -- "${files[@]}" )
cp "$sdl"/include/*.h "$prefix/include/SDL2/"

# --- SDL2_image: PNG through stb_image only ---------------------------------
img="$(src_of 'SDL2_image-*')"
# Every loader's file: without its LOAD_ switch each gives only the "not
# built in" answers that IMG.c links against.
compile_lib "$work/o/img" libSDL2_image.a "${common[@]}" -I"$prefix/include/SDL2" -DLOAD_PNG -DUSE_STBIMAGE -- \
  "$img"/IMG*.c
cp "$img/SDL_image.h" "$prefix/include/SDL2/"

# --- SDL2_mixer: WAV, FLAC and MP3 through its bundled decoders ------------
# FLAC because the site carries the clips in it (tools/web/pack-res.sh): the
# same samples as the WAV files, in two thirds of the bytes.
mix="$(src_of 'SDL2_mixer-*')"
compile_lib "$work/o/mix" libSDL2_mixer.a "${common[@]}" -I"$prefix/include/SDL2" -I"$mix/include" -I"$mix/src" \
  -I"$mix/src/codecs" -DMUSIC_WAV -DMUSIC_MP3_DRMP3 -DMUSIC_FLAC_DRFLAC -- \
  "$mix"/src/*.c "$mix/src/codecs/load_aiff.c" "$mix/src/codecs/load_voc.c" "$mix/src/codecs/mp3utils.c" \
  "$mix/src/codecs/music_wav.c" "$mix/src/codecs/music_drmp3.c" "$mix/src/codecs/music_drflac.c"
cp "$mix/include/SDL_mixer.h" "$prefix/include/SDL2/"

# --- freetype: TrueType outlines and the smooth rasteriser, no compression --
ft="$(src_of 'freetype-*')"
ftcfg="$work/ftcfg/freetype/config"
mkdir -p "$ftcfg"
# The web build reads one plain TrueType file: no zlib, bzip2, PNG, Brotli,
# SVG glyphs or HarfBuzz behind it, and only the modules that such a face needs.
sed -e 's@^#define \(FT_CONFIG_OPTION_\(USE_LZW\|USE_ZLIB\|USE_BZIP2\|USE_PNG\|USE_HARFBUZZ\|USE_BROTLI\|SVG\)\)$@/* web: \1 */@' \
  "$ft/include/freetype/config/ftoption.h" > "$ftcfg/ftoption.h"
printf 'FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )\nFT_USE_MODULE( FT_Module_Class, sfnt_module_class )\nFT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )\nFT_USE_MODULE( FT_Module_Class, psnames_module_class )\n' \
  > "$ftcfg/ftmodule.h"
compile_lib "$work/o/ft" libfreetype.a "${common[@]}" -DFT2_BUILD_LIBRARY -I"$work/ftcfg" -I"$ft/include" -- \
  "$ft"/src/base/{ftsystem,ftinit,ftdebug,ftbase,ftbbox,ftbitmap,ftglyph,ftmm,ftstroke,ftsynth}.c \
  "$ft/src/truetype/truetype.c" "$ft/src/sfnt/sfnt.c" "$ft/src/smooth/smooth.c" "$ft/src/psnames/psnames.c"
mkdir -p "$prefix/include/freetype2"
cp -r "$ft/include/ft2build.h" "$ft/include/freetype" "$prefix/include/freetype2/"
cp "$ftcfg/ftoption.h" "$ftcfg/ftmodule.h" "$prefix/include/freetype2/freetype/config/"

# --- SDL2_ttf: no HarfBuzz ---------------------------------------------------
ttf="$(src_of 'SDL2_ttf-*')"
compile_lib "$work/o/ttf" libSDL2_ttf.a "${common[@]}" -I"$prefix/include/SDL2" -I"$prefix/include/freetype2" \
  -DTTF_USE_HARFBUZZ=0 -- "$ttf/SDL_ttf.c"
cp "$ttf/SDL_ttf.h" "$prefix/include/SDL2/"

# --- SQLite: the amalgamation made by its own tools, then one file ----------
sq="$(src_of 'sqlite3-*')"
( mkdir -p "$work/sqlite-gen" && cd "$work/sqlite-gen" &&
  "$sq/configure" --disable-tcl >/dev/null 2>&1 && make -s sqlite3.c >/dev/null 2>&1 ) \
  || { say "could not make SQLite's amalgamation (needs tclsh and a native cc)"; exit 1; }
# Only the options that SQLite's one-file source takes as it is; the store
# needs none of what they leave out.
compile_lib "$work/o/sq" libsqlite3.a "${common[@]}" -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=0 \
  -DSQLITE_DEFAULT_MEMSTATUS=0 -DSQLITE_OMIT_DEPRECATED -DSQLITE_OMIT_JSON -DSQLITE_OMIT_SHARED_CACHE \
  -DSQLITE_OMIT_PROGRESS_CALLBACK -DSQLITE_OMIT_UTF16 -DSQLITE_OMIT_DECLTYPE -DSQLITE_OMIT_TRACE \
  -DSQLITE_OMIT_COMPLETE -DSQLITE_OMIT_GET_TABLE -DSQLITE_OMIT_AUTHORIZATION -DSQLITE_DQS=0 \
  -- "$work/sqlite-gen/sqlite3.c"
cp "$work/sqlite-gen/sqlite3.h" "$prefix/include/"

# --- pkg-config files: the project's own CMake finds these, not the system's
pc() {
  local name="$1" libs="$2" cflags="$3" ver="$4"
  printf 'prefix=%s\nlibdir=${prefix}/lib\nincludedir=${prefix}/include\n\nName: %s\nDescription: %s for the web build\nVersion: %s\nLibs: -L${libdir} %s\nCflags: %s\n' \
    "$prefix" "$name" "$name" "$ver" "$libs" "$cflags" > "$prefix/lib/pkgconfig/$name.pc"
}
upstream() { echo "${version[$1]}" | sed -e 's/[+~-].*//'; }
pc sdl2 "-lSDL2" "-I\${includedir}/SDL2 -D_REENTRANT" "$(upstream libsdl2)"
pc SDL2_image "-lSDL2_image" "-I\${includedir}/SDL2" "$(upstream libsdl2-image)"
pc SDL2_mixer "-lSDL2_mixer" "-I\${includedir}/SDL2" "$(upstream libsdl2-mixer)"
pc SDL2_ttf "-lSDL2_ttf -lfreetype" "-I\${includedir}/SDL2 -I\${includedir}/freetype2" "$(upstream libsdl2-ttf)"
pc sqlite3 "-lsqlite3" "-I\${includedir}" "$(upstream sqlite3)"

printf '%s' "$stamp" > "$prefix/versions.txt"
touch "$prefix/.done"
cd "$cache"
rm -rf "$work"
# Sets no build has used for a week are of no more use (branches built side
# by side may each want their own, so a newer one is not reason enough).
find "$cache" -maxdepth 1 -name 'deps-*' ! -name "deps-$key" -mtime +7 -exec rm -rf {} +
say "done in $(( $(date +%s) - start )) s"
echo "$prefix"
