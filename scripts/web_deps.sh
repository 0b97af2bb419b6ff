#!/usr/bin/env bash
# Builds the libraries of the WebAssembly build from Debian's source packages, of the same
# versions as the desktop build's, into a cache outside the repository:
#   SDL2, SDL2_image (PNG through its own stb decoder), FreeType, SDL2_ttf, SDL2_mixer (Ogg
#   Vorbis through its own stb decoder), fmt, nlohmann-json.
# Nothing is fetched but Debian's sources (a private deb-src list for the archive this machine
# already uses; the system's apt configuration is left alone) and emscripten's ports are never
# used. Prints TILETRIO_WEB_PREFIX=... (the libraries) and EM_CONFIG=... (emscripten's
# configuration with the writable cache) for the caller to eval.
# Usage: scripts/web_deps.sh   (TILETRIO_WEB_CACHE overrides ~/.cache/tiletrio-web)
set -euo pipefail
cache="${TILETRIO_WEB_CACHE:-${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/tiletrio-web}"
jobs="${TILETRIO_JOBS:-$(( $(nproc) < 8 ? $(nproc) : 8 ))}"
mkdir -p "$cache"
# One build at a time in a cache: the browser test and scripts/web.sh may meet.
exec 9>"$cache/.lock"
flock 9

log() { echo "web-deps: $*" >&2; }

# --- emscripten, with a configuration whose cache is writable ----------------------------
# Debian's emscripten freezes its system cache; ours is a copy of it that emcc may add to.
emver="$(cat /usr/share/emscripten/emscripten-version.txt | tr -d '"\n')"
emcache="$cache/emcache-$emver"
if [ ! -f "$emcache/.copied" ]; then
  log "copying emscripten's system cache to $emcache"
  rm -rf "$emcache"
  cp -a /usr/share/emscripten/cache "$emcache"
  rm -f "$emcache/cache.lock"
  touch "$emcache/.copied"
fi
export EM_CONFIG="$cache/emscripten-$emver.config"
sed -e '/^FROZEN_CACHE/d' -e '/^CACHE *=/d' /usr/share/emscripten/.emscripten > "$EM_CONFIG.tmp"
printf "\nFROZEN_CACHE = False\nCACHE = '%s'\n" "$emcache" >> "$EM_CONFIG.tmp"
mv "$EM_CONFIG.tmp" "$EM_CONFIG"
export EMCC_SKIP_SANITY_CHECK=1
# Debian's emcc with Debian's python: no version manager's shim in front of every call.
[ -x /usr/bin/python3 ] && export EMSDK_PYTHON=/usr/bin/python3
# emcc's JavaScript tools use Debian's node modules (node-acorn), which a node from elsewhere
# does not look for by itself.
[ -d /usr/share/nodejs ] && export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

# --- the source packages, at the desktop build's versions -------------------------------
declare -A binaries=(
  [sdl2]=libsdl2-dev [image]=libsdl2-image-dev [ttf]=libsdl2-ttf-dev [mixer]=libsdl2-mixer-dev
  [freetype]=libfreetype-dev [fmt]=libfmt-dev [json]=nlohmann-json3-dev
)
order=(sdl2 freetype image ttf mixer fmt json)
declare -A srcpkg srcver
# The key: emscripten's version, every source version, and the build steps below (the part of
# this script from "--- building" on), so a change of flags builds anew and a comment does not.
key="em$emver-$(sed -n '/^# --- building/,$p' "$0" | sha256sum | cut -c1-12)"
for lib in "${order[@]}"; do
  read -r p v < <(dpkg-query -W -f='${source:Package} ${source:Version}\n' "${binaries[$lib]}")
  srcpkg[$lib]="$p"
  srcver[$lib]="$v"
  key="$key-$p=$v"
done
keyhash="$(printf '%s' "$key" | sha256sum | cut -c1-16)"
prefix="$cache/prefix-$keyhash"
report() { printf 'TILETRIO_WEB_PREFIX=%q\nEM_CONFIG=%q\n' "$prefix" "$EM_CONFIG"; }
if [ -f "$prefix/.complete" ]; then
  log "libraries cached in $prefix"
  report
  exit 0
fi

src="$cache/src"
mkdir -p "$src"
aptdir="$cache/apt"
need_fetch=0
for lib in "${order[@]}"; do
  [ -f "$src/${srcpkg[$lib]}_${srcver[$lib]}.stamp" ] || need_fetch=1
done
if ((need_fetch)); then
  # A deb-src entry for each Debian archive the machine installs from, in a list of our own.
  mkdir -p "$aptdir/lists/partial" "$aptdir/cache/archives/partial"
  python3 - "$aptdir/sources.list" <<'PY'
import glob, re, sys
out = set()
def add(uri, suite, comps):
    if re.search(r"/debian(-security)?/?$", uri):
        out.add(f"deb-src {uri} {suite} {' '.join(comps)}")
try:
    for line in open("/etc/apt/sources.list"):
        m = re.match(r"\s*deb\s+(\[[^\]]*\]\s+)?(\S+)\s+(\S+)\s+(.*)", line)
        if m: add(m.group(2), m.group(3), m.group(4).split())
except FileNotFoundError:
    pass
for path in glob.glob("/etc/apt/sources.list.d/*.list"):
    for line in open(path):
        m = re.match(r"\s*deb\s+(\[[^\]]*\]\s+)?(\S+)\s+(\S+)\s+(.*)", line)
        if m: add(m.group(2), m.group(3), m.group(4).split())
for path in glob.glob("/etc/apt/sources.list.d/*.sources"):
    for stanza in open(path).read().split("\n\n"):
        fields = {}
        for line in stanza.splitlines():
            if line.startswith("#") or ":" not in line: continue
            k, v = line.split(":", 1)
            fields[k.strip().lower()] = v.split()
        if "deb" not in fields.get("types", []) or fields.get("enabled", ["yes"])[0] == "no": continue
        for uri in fields.get("uris", []):
            for suite in fields.get("suites", []):
                add(uri, suite, fields.get("components", ["main"]))
if not out:
    sys.exit("no Debian archive found in /etc/apt/sources.list*")
open(sys.argv[1], "w").write("\n".join(sorted(out)) + "\n")
PY
  aptopts=(-o "Dir::Etc::SourceList=$aptdir/sources.list" -o "Dir::Etc::SourceParts=-"
           -o "Dir::State::Lists=$aptdir/lists" -o "Dir::Cache=$aptdir/cache" -o "APT::Sandbox::User=$(id -un)")
  log "reading Debian's source index ($(tr '\n' ';' < "$aptdir/sources.list"))"
  apt-get "${aptopts[@]}" update -qq >&2
  for lib in "${order[@]}"; do
    p="${srcpkg[$lib]}" v="${srcver[$lib]}"
    [ -f "$src/${p}_${v}.stamp" ] && continue
    log "fetching source $p $v"
    rm -rf "$src/$p-$v"
    mkdir -p "$src/$p-$v.dl"
    (cd "$src/$p-$v.dl" && apt-get "${aptopts[@]}" source -qq --download-only "$p=$v" >&2 &&
       dpkg-source --no-check -x ./*.dsc "$src/$p-$v" >/dev/null)
    rm -rf "$src/$p-$v.dl"
    # dpkg-source leaves the original tarballs beside the tree; the tree is all we need.
    rm -f "$src/${p}_"*.tar.* "$src/${p}_"*.dsc
    touch "$src/${p}_${v}.stamp"
  done
fi

# --- building ----------------------------------------------------------------------------
# Libraries built by an older version of this script or for other versions go.
rm -rf "$cache"/prefix-* "$cache"/build-*
mkdir -p "$prefix"
build="$cache/build-$keyhash"
common=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix"
        -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF -Wno-dev)
cm() {  # cm NAME SOURCE_DIR cmake-args...
  local name="$1" dir="$2"
  shift 2
  log "building $name"
  emcmake cmake -S "$dir" -B "$build/$name" -G "Unix Makefiles" "${common[@]}" "$@" > "$build/$name.log" 2>&1 &&
    cmake --build "$build/$name" -j "$jobs" >> "$build/$name.log" 2>&1 &&
    cmake --install "$build/$name" >> "$build/$name.log" 2>&1 ||
    { log "building $name failed; the last lines of $build/$name.log:"; tail -30 "$build/$name.log" >&2; exit 1; }
}
mkdir -p "$build"
s() { echo "$src/${srcpkg[$1]}-${srcver[$1]}"; }
cm sdl2 "$(s sdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON
cm freetype "$(s freetype)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
cm image "$(s image)" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_BACKEND_STB=ON \
  -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF \
  -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF \
  -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF \
  -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF
# SDL2_image 2.6.3's package file asks for libpng even when its own stb decoder reads PNG.
sed -i 's/if(SDL2IMAGE_PNG AND NOT SDL2IMAGE_VENDORED/if(SDL2IMAGE_PNG AND NOT SDL2IMAGE_BACKEND_STB AND NOT SDL2IMAGE_VENDORED/' \
  "$prefix/lib/cmake/SDL2_image/SDL2_imageConfig.cmake"
cm ttf "$(s ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_HARFBUZZ=OFF
cm mixer "$(s mixer)" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VORBIS=STB \
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF \
  -DSDL2MIXER_WAVE=ON -DSDL2MIXER_CMD=OFF
cm fmt "$(s fmt)" -DFMT_DOC=OFF -DFMT_TEST=OFF -DFMT_INSTALL=ON
cm json "$(s json)" -DJSON_BuildTests=OFF -DJSON_Install=ON
rm -rf "$build"
touch "$prefix/.complete"
log "libraries built into $prefix"
report
