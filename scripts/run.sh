#!/usr/bin/env bash
# Starts Mirvane under Wine, building what is missing first, with its pages
# shown as Chromium windows by the viewer (scripts/viewer/). Runs on the
# user's X display, or in a private Xvfb when there is none. Ctrl+C stops
# it and everything it started.
#   bash scripts/run.sh [Mirvane options, such as --settings]
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${JOBS:-$(nproc)}

scripts/setup.sh || exit 1

# The Windows tree, configured once; the build then only redoes what changed.
if [ ! -f build/win64/build.ninja ]; then
    prefixes=()
    for recipe in scripts/deps/*.sh; do
        prefix=$(scripts/build-deps.sh "$(basename "$recipe" .sh)") || exit 1
        prefixes+=("$prefix")
    done
    deps=$(IFS=';'; echo "${prefixes[*]}")
    mkdir -p build
    echo "run: configuring the Windows build"
    cmake -S . -B build/win64 -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw64.cmake" \
        -DMV_DEPS_PREFIXES="$deps" >build/win64.configure.log 2>&1 ||
        { cat build/win64.configure.log; exit 1; }
fi
echo "run: building Mirvane.exe"
cmake --build build/win64 -j "$jobs" --target Mirvane >build/win64.run-build.log 2>&1 ||
    { grep -E -A5 'error|FAILED' build/win64.run-build.log | head -n 60; exit 1; }
exe=$root/build/win64/app/exe/Mirvane.exe

export MV_WINEPREFIX=${MV_WINEPREFIX:-$HOME/.cache/mirvane/wine-run}
export MV_WINE_TIMEOUT=${MV_WINE_TIMEOUT:-31536000}  # the runner's limit: none to speak of

xvfb_pid=
viewer_pid=
stop() {
    trap - INT TERM EXIT
    [ -n "$viewer_pid" ] && kill -TERM "$viewer_pid" 2>/dev/null && wait "$viewer_pid" 2>/dev/null
    # Whatever is left in the program's own Wine prefix ends with it.
    WINEPREFIX=$MV_WINEPREFIX wineserver -k 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
}
trap 'stop; exit 130' INT TERM
trap stop EXIT

. "$(dirname "$(readlink -f "$0")")/private-display.sh"
[ -n "$xvfb_pid" ] && echo "run: no X display; running on a private Xvfb ($DISPLAY), where nothing is seen"

profile="$MV_WINEPREFIX/drive_c/users/$(id -un)"
cat <<INFO
run: Mirvane is starting under Wine (prefix $MV_WINEPREFIX).
  captures: $profile/Pictures/Screenshots (unless the settings name another folder)
  library:  $profile/AppData/Local/com.korvath.mirvane/library
  settings: $profile/AppData/Roaming/com.korvath.mirvane/config.json
  log:      $profile/AppData/Local/com.korvath.mirvane/logs/mirvane.log
  stop:     Ctrl+C here, or "Exit" in the tray menu
INFO

node scripts/viewer/viewer.mjs -- scripts/wine-run.sh "$exe" "$@" &
viewer_pid=$!
wait "$viewer_pid"
status=$?
viewer_pid=
exit "$status"
