#!/usr/bin/env bash
# The desktop suite (app/tests/desktop): the built Mirvane.exe under Wine,
# driven as a user drives it. Each test file is its own node test run, one
# after another, each on a private X display, in one fresh Wine prefix that
# is removed afterwards. Every file leaves NAME.log (TAP) and NAME.status
# (the run's exit code) in LOGDIR.
#
#   desktop-tests.sh run LOGDIR     every file
#   desktop-tests.sh again LOGDIR   each file whose status shows a failure,
#                                   once more; its first log is kept as
#                                   NAME.first.log
#   desktop-tests.sh count LOGDIR   "failed total" over the files' cases; a
#                                   failed file without a failed case (it
#                                   died) counts as one failed case
#
# run and again exit 0 only when every file they ran passed.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
mode=${1:-} dir=${2:-}
[ -n "$dir" ] || { sed -n '2,16p' "$0" >&2; exit 2; }
mkdir -p "$dir"

run_files() {  # test files...
    local prefix status=0 file name
    prefix=$(mktemp -d)
    for file in "$@"; do
        name=$(basename "$file" .test.mjs)
        MV_DESKTOP_WINEPREFIX="$prefix/wine" node --test --test-reporter=tap "$file" >"$dir/$name.log" 2>&1
        echo $? >"$dir/$name.status"
        [ "$(cat "$dir/$name.status")" -eq 0 ] || status=1
    done
    WINEPREFIX="$prefix/wine" wineserver -k 2>/dev/null
    rm -rf "$prefix"
    return $status
}

failed_files() {
    local status
    for status in "$dir"/*.status; do
        [ -e "$status" ] || continue
        [ "$(cat "$status")" -eq 0 ] || echo "app/tests/desktop/$(basename "$status" .status).test.mjs"
    done
}

count() {
    local failed=0 total=0 status fail cases
    for status in "$dir"/*.status; do
        [ -e "$status" ] || continue
        read -r fail cases <<<"$(scripts/tap-cases.sh "${status%.status}.log")"
        if [ "$(cat "$status")" -ne 0 ] && [ "$fail" -eq 0 ]; then fail=1; cases=$(( cases + 1 )); fi
        failed=$(( failed + fail ))
        total=$(( total + cases ))
    done
    echo "$failed $total"
}

case $mode in
    run)
        run_files app/tests/desktop/*.test.mjs
        ;;
    again)
        mapfile -t files < <(failed_files)
        [ ${#files[@]} -gt 0 ] || exit 0
        for file in "${files[@]}"; do
            name=$(basename "$file" .test.mjs)
            mv "$dir/$name.log" "$dir/$name.first.log"
        done
        run_files "${files[@]}"
        ;;
    count)
        count
        ;;
    *)
        sed -n '2,16p' "$0" >&2
        exit 2
        ;;
esac
