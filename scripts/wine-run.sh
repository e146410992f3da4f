#!/usr/bin/env bash
# Runs a Windows executable under Wine, inside Wine's virtual desktop, and
# passes its exit code through.
#   scripts/wine-run.sh prog.exe [args...]
# Environment:
#   MV_WINEPREFIX   Wine prefix to use (created once, then reused)
#   MV_WINE_TIMEOUT seconds before the run is killed (default 600)
#   DISPLAY         X display; when unset, a private Xvfb is started and ended
#   MV_SCREEN       size of that display and of the desktop (default 1920x1080);
#                   the desktop's size is set when the prefix is made, so give
#                   another size a prefix of its own
set -u

prefix=${MV_WINEPREFIX:-$HOME/.cache/mirvane/wine}
timeout_secs=${MV_WINE_TIMEOUT:-600}
desktop=mirvane
export WINEPREFIX=$prefix WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="

[ $# -ge 1 ] || { echo "usage: $0 prog.exe [args...]" >&2; exit 2; }

xvfb_pid=
focus_pid=
# shellcheck disable=SC2317  # run by the trap below
cleanup() {
    [ -n "$focus_pid" ] && kill "$focus_pid" 2>/dev/null
    if [ -n "$xvfb_pid" ]; then
        # The desktop lives on our private display: end it with the display.
        wineserver -k 2>/dev/null
        kill "$xvfb_pid" 2>/dev/null
    fi
    wait 2>/dev/null
}
trap cleanup EXIT

# shellcheck source=scripts/private-display.sh
. "$(dirname "$(readlink -f "$0")")/private-display.sh"

# One-time prefix set-up; the lock keeps parallel first runs apart. Every
# program of the prefix then opens inside the same virtual desktop.
mkdir -p "$(dirname "$prefix")"
(
    flock 9
    if [ ! -f "$prefix/.mirvane-ready" ]; then
        wine wineboot -i >/dev/null 2>&1
        wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d "$desktop" /f >/dev/null 2>&1
        wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v "$desktop" /d "${MV_SCREEN:-1920x1080}" /f >/dev/null 2>&1
        wineserver -w
        touch "$prefix/.mirvane-ready"
    fi
    # Debian's Wine reads fonts from the prefix's Fonts folder and from
    # fontconfig, never from its own data folder, and wineboot copies none
    # there: without Marlett every caption button shows a letter ("0 1 r").
    # Prefixes made before this line get it on their next run.
    fonts="$prefix/drive_c/windows/Fonts"
    if [ ! -f "$fonts/marlett.ttf" ]; then
        for shipped in "$(dirname "$(readlink -f "$(command -v wine)")")/../share/wine/fonts" \
            /usr/share/wine/fonts; do
            if [ -f "$shipped/marlett.ttf" ]; then
                mkdir -p "$fonts" && cp "$shipped/marlett.ttf" "$fonts/"
                break
            fi
        done
    fi
    # Nor does the prefix link a font for Korean, Japanese or Chinese to the
    # system's message font: the native questions would show their text as
    # boxes. Debian's Nanum and Droid fonts reach Wine through fontconfig.
    # The prefix has no Tahoma, so Wine draws with the first font of its link
    # and takes the fallbacks from that font's own link: a Latin font comes
    # first, as NanumGothic draws each backslash as a won sign. Prefixes that
    # have only the old stamp get both values overwritten.
    if [ ! -f "$prefix/.mirvane-fontlink-latin" ]; then
        links='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink'
        cjk='NanumGothic.ttf,NanumGothic\0DroidSansFallbackFull.ttf,Droid Sans Fallback'
        wine reg add "$links" /v Tahoma /t REG_MULTI_SZ /d "LiberationSans-Regular.ttf,Liberation Sans\0$cjk" \
            /f >/dev/null 2>&1 &&
            wine reg add "$links" /v 'Liberation Sans' /t REG_MULTI_SZ /d "$cjk" /f >/dev/null 2>&1 &&
            wineserver -w && touch "$prefix/.mirvane-fontlink-latin"
    fi
) 9>"$prefix.lock"

# One run at a time per prefix: runs share its desktop, clipboard and hot keys.
exec 8>"$prefix.run.lock"
if ! flock -n 8; then
    echo "wine-run: another run of $prefix is in progress; waiting for it to end" >&2
    flock 8
fi

# Hot keys and low-level hooks see synthesised input only while a Wine
# window holds the X focus: keep the desktop window focused.
(
    while true; do
        for id in $(xdotool search --name "^$desktop - Wine desktop\$" 2>/dev/null); do
            xdotool windowfocus "$id" 2>/dev/null
        done
        sleep 1
    done
) &
focus_pid=$!

timeout --kill-after=10 "$timeout_secs" wine "$@"
status=$?
if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    echo "wine-run: $1 killed after ${timeout_secs}s" >&2
    wineserver -k 2>/dev/null
fi
exit "$status"
