#!/usr/bin/env bash
# Starts Mirvane under Wine, building what is missing first, with its pages
# shown as Chromium windows by the viewer (scripts/viewer/). Runs on the
# user's X display, or in a private Xvfb when there is none; that display is
# then offered over VNC on the loopback address. Ctrl+C stops it and
# everything it started.
#   bash scripts/run.sh [Mirvane options, such as --settings]
# Environment:
#   JOBS            parallel build jobs (default: every core)
#   MV_WINEPREFIX   Wine prefix (default ~/.cache/mirvane/wine-run)
#   MV_VNC          0: no VNC server on the private display
#   MV_RUN_COMMAND  for tests: a command run in place of building and
#                   starting the program
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
root=$(pwd)
jobs=${JOBS:-$(nproc)}

export MV_WINEPREFIX=${MV_WINEPREFIX:-$HOME/.cache/mirvane/wine-run}
export MV_WINE_TIMEOUT=${MV_WINE_TIMEOUT:-31536000}  # the runner's limit: none to speak of

# One run per prefix. A second one leaves the first alone: it neither waits
# for it nor, on Ctrl+C, ends the prefix's Wine processes under it. The lock
# is held on descriptor 9, which nothing started below inherits, so a
# lingering wineserver does not keep it.
mkdir -p "$(dirname "$MV_WINEPREFIX")"
exec 9>"$MV_WINEPREFIX.session.lock"
if ! flock -n 9; then
    echo "run: Mirvane already runs under Wine (prefix $MV_WINEPREFIX)." >&2
    echo "run: use that one, or stop it first (Ctrl+C in its terminal, or \"Exit\" in its tray menu)." >&2
    exit 1
fi

if [ -z "${MV_RUN_COMMAND:-}" ]; then
    scripts/setup.sh 9>&- || exit 1

    # The Windows tree, configured once; the build then only redoes what changed.
    if [ ! -f build/win64/build.ninja ]; then
        prefixes=()
        for recipe in scripts/deps/*.sh; do
            prefix=$(scripts/build-deps.sh "$(basename "$recipe" .sh)" 9>&-) || exit 1
            prefixes+=("$prefix")
        done
        deps=$(IFS=';'; echo "${prefixes[*]}")
        mkdir -p build
        echo "run: configuring the Windows build"
        cmake -S . -B build/win64 -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw64.cmake" \
            -DMV_DEPS_PREFIXES="$deps" >build/win64.configure.log 2>&1 9>&- ||
            { cat build/win64.configure.log; exit 1; }
    fi
    echo "run: building Mirvane.exe with $jobs jobs (JOBS=n sets another number)"
    cmake --build build/win64 -j "$jobs" --target Mirvane >build/win64.run-build.log 2>&1 9>&- ||
        { grep -E -A5 'error|FAILED' build/win64.run-build.log | head -n 60; exit 1; }
fi
exe=$root/build/win64/app/exe/Mirvane.exe

xvfb_pid=
vnc_pid=
viewer_pid=
# shellcheck disable=SC2317  # run by the traps below
stop() {
    trap - INT TERM EXIT
    [ -n "$viewer_pid" ] && kill -TERM "$viewer_pid" 2>/dev/null && wait "$viewer_pid" 2>/dev/null
    # Whatever is left in the program's own Wine prefix ends with it.
    WINEPREFIX=$MV_WINEPREFIX wineserver -k 2>/dev/null
    [ -n "$vnc_pid" ] && kill "$vnc_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
}
trap 'stop; exit 130' INT TERM
trap stop EXIT

# shellcheck source=scripts/private-display.sh
. "$(dirname "$(readlink -f "$0")")/private-display.sh" 9>&-
# shellcheck source=scripts/private-vnc.sh
. "$(dirname "$(readlink -f "$0")")/private-vnc.sh"

profile="$MV_WINEPREFIX/drive_c/users/$(id -un)"
settings="$profile/AppData/Roaming/com.korvath.mirvane/config.json"
default_folder="$profile/Pictures/Screenshots"
# "true FOLDER" or "false": whether the settings turn saving on, and where to.
read -r auto_save save_dir < <(node -e '
    let output = {};
    try { output = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8")).output || {}; } catch {}
    console.log(output.autoSave === true ? "true " + (output.saveDir || "") : "false");
' "$settings" 2>/dev/null || echo false)
if [ "$auto_save" = true ]; then
    captures="${save_dir:-$default_folder}"
else
    captures="not saved as files: saving is off (the default). To save each capture,
            turn on \"Save automatically\" under Settings › Output; files then go to
            $default_folder"
fi

cat <<INFO
run: Mirvane is starting under Wine (prefix $MV_WINEPREFIX).
  captures: $captures
  library:  $profile/AppData/Local/com.korvath.mirvane/library
  settings: $settings
  log:      $profile/AppData/Local/com.korvath.mirvane/logs/mirvane.log
  stop:     Ctrl+C here, or "Exit" in the tray menu
INFO

if [ -n "${MV_RUN_COMMAND:-}" ]; then
    bash -c "$MV_RUN_COMMAND" run-command "$@" 9>&- &
else
    node scripts/viewer/viewer.mjs -- scripts/wine-run.sh "$exe" "$@" 9>&- &
fi
viewer_pid=$!
wait "$viewer_pid"
status=$?
viewer_pid=
exit "$status"
