#!/usr/bin/env bash
# Sets up the machine, builds the native and the Windows trees, and runs
# every test: native ones directly, Windows ones under Wine.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
root=$(pwd)
jobs=${JOBS:-$(nproc)}

scripts/setup.sh || exit 1

prefixes=()
native_deps=
for recipe in scripts/deps/*.sh; do
    [ -e "$recipe" ] || continue
    name=$(basename "$recipe" .sh)
    prefix=$(scripts/build-deps.sh "$name") || exit 1
    prefixes+=("$prefix")
    # The native tree takes Debian's libraries, and from the recipes only the
    # page host's header-only HTTP server.
    [ "$name" = cpp-httplib ] && native_deps=$prefix
done
deps=$(IFS=';'; echo "${prefixes[*]}")

build_tree() {  # name, extra cmake arguments...
    local name=$1; shift
    cmake -S . -B "build/$name" -G Ninja "$@" >"build/$name.configure.log" 2>&1 ||
        { cat "build/$name.configure.log"; return 1; }
    cmake --build "build/$name" -j "$jobs" >"build/$name.build.log" 2>&1 ||
        { grep -E -A5 'error|FAILED' "build/$name.build.log" | head -n 80; return 1; }
}

# The tracked C++ sources must be as clang-format 14 leaves them (the
# repository's .clang-format); a source that is not fails the run.
format_check() {
    local files
    mapfile -t files < <(git ls-files -- mv-core mv-history mv-media mv-ocr app bench fuzz test-support |
        grep -E '\.(c|cc|cpp|h|hpp)$')
    [ ${#files[@]} -eq 0 ] && return 0
    clang-format-14 --dry-run --Werror "${files[@]}" 2>&1 | head -n 40
    return "${PIPESTATUS[0]}"
}
# The pages' JavaScript and style sheets, and the Node.js tools and tests
# beside them, must be as Prettier leaves them (ui/.prettierrc.json); the
# same command with --write instead of --check formats them. The cache in
# build/ skips the files unchanged since the last run.
prettier_check() {
    local files
    mapfile -t files < <(git ls-files -- ui/assets ui/tests ui/tools ui/styles scripts/viewer 'scripts/*.mjs' \
        'bench/*.mjs' app/tests/desktop | grep -E '\.(js|mjs|css)$')
    [ ${#files[@]} -eq 0 ] && return 0
    mkdir -p build
    ui/node_modules/.bin/prettier --config ui/.prettierrc.json --ignore-path ui/.prettierignore \
        --cache --cache-location build/prettier.cache --check --log-level warn "${files[@]}" 2>&1 | head -n 40
    return "${PIPESTATUS[0]}"
}
# The tracked shell scripts must pass shellcheck; a deliberate case carries a
# directive with its reason.
shell_check() {
    local files
    mapfile -t files < <(git ls-files -- '*.sh' .ci/run)
    [ ${#files[@]} -eq 0 ] && return 0
    shellcheck --format=gcc "${files[@]}" 2>&1 | head -n 40
    return "${PIPESTATUS[0]}"
}
echo "== format check"
format_check; format_status=$?
prettier_check; prettier_status=$?
shell_check; shell_status=$?

mkdir -p build
echo "== native build"
build_tree native -DMV_DEPS_PREFIXES="${native_deps:-}" || exit 1
echo "== win64 build"
build_tree win64 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw64.cmake" -DMV_DEPS_PREFIXES="$deps" || exit 1

run_ctest() {  # name
    echo "== $1 tests"
    (cd "build/$1" && ctest -j "$jobs" --output-on-failure --timeout 900) 2>&1 | tee "build/$1.test.log"
}
rm -rf build/win64/test-results
run_ctest native; native_status=$?

# The real Mirvane.exe under Wine driven as a user drives it (app/tests/desktop),
# beside the Windows unit tests and the page tests (scripts/desktop-tests.sh).
rm -rf build/desktop
scripts/desktop-tests.sh run build/desktop &
desktop_pid=$!

run_ctest win64; win_status=$?

# The pages' tests: node's test runner over ui/tests (the pure modules, the
# pages on the fake host and, in ui/tests/e2e, the pages on the real host).
echo "== page tests"
(cd ui && node --test --test-reporter=tap tests) >build/ui.test.log 2>&1; ui_status=$?
if [ "$ui_status" -ne 0 ]; then
    grep -E -A30 '^ *not ok' build/ui.test.log | head -n 200
fi
grep -E '^# (tests|pass|fail|cancelled) ' build/ui.test.log

echo "== desktop tests"
wait "$desktop_pid"; desktop_status=$?
cat build/desktop/*.log >build/desktop.test.log
if [ "$desktop_status" -ne 0 ]; then
    grep -E -A30 '^ *not ok' build/desktop.test.log | head -n 200
fi
read -r df dt <<<"$(scripts/desktop-tests.sh count build/desktop)"
echo "desktop: $(( dt - df )) of $dt passed"

# Every fuzz target's seed corpus, replayed under the sanitizers (one case a target).
echo "== fuzz corpus replay"
JOBS=$jobs scripts/fuzz.sh replay 2>&1 | tee build/fuzz.replay.log; fuzz_status=${PIPESTATUS[0]}

# So does each page test file with a failed case: the page cases beside the
# Windows unit tests and the desktop suite share the machine with them. The
# count of cases stays the first run's, and its failures are those of the
# second run (every failed case was in a file that ran again). A failure
# that names no test file is not run again and stays.
again=()
if [ "$ui_status" -ne 0 ] && failed_files=$(scripts/failed-test-files.sh build/ui.test.log); then
    mapfile -t again <<<"$failed_files"
fi
if [ ${#again[@]} -gt 0 ] && [ -n "${again[0]}" ]; then
    echo "== page tests again, alone: ${again[*]##*/}"
    (cd ui && node --test --test-reporter=tap "${again[@]}") >build/ui.rerun.log 2>&1; ui_status=$?
    if [ "$ui_status" -ne 0 ]; then
        grep -E -A30 '^ *not ok' build/ui.rerun.log | head -n 200
    fi
    grep -E '^# (tests|pass|fail|cancelled) ' build/ui.rerun.log
    ui_rerun_failed=$(scripts/tap-cases.sh build/ui.rerun.log | cut -d' ' -f1)
    [ "$ui_status" -ne 0 ] && [ "${ui_rerun_failed:-0}" -eq 0 ] && ui_rerun_failed=1
fi

# A desktop file with a failed case runs once more, alone on the machine that
# is quiet by now: the desktop cases wait on a real screen, and beside the
# other suites a busy machine can outlast their waits. The first run's
# failures are printed above and kept in build/desktop/NAME.first.log; the
# file's cases count by the second run, and a case that fails alone fails.
if [ "$desktop_status" -ne 0 ]; then
    echo "== desktop tests again, alone"
    scripts/desktop-tests.sh again build/desktop; desktop_status=$?
    for first in build/desktop/*.first.log; do
        name=$(basename "$first" .first.log)
        read -r af at <<<"$(scripts/tap-cases.sh "build/desktop/$name.log")"
        echo "$name: $(grep -c '^not ok' "$first") failed beside the other suites;" \
            "alone: $(( at - af )) passed, $af failed"
    done
    if [ "$desktop_status" -ne 0 ]; then
        for log in build/desktop/*.log; do
            case $log in *.first.log) continue ;; esac
            grep -E -A30 '^ *not ok' "$log"
        done | head -n 200
    fi
    read -r df dt <<<"$(scripts/desktop-tests.sh count build/desktop)"
fi

# The sources' sizes, checked last: no product file over 500 lines and no
# function over 100.
python3 scripts/check-sizes.py; size_status=$?

count() {  # log: failed and total of ctest's summary line
    sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\1 \2/p' "$1" | tail -n1
}
read -r nf nt <<<"$(count build/native.test.log)"
read -r wf wt <<<"$(count build/win64.test.log)"
# Cases inside the Windows test binaries, from their XML reports.
read -r cf ct <<<"$(scripts/wine-cases.py build/win64/test-results build/win64.test.log 2>/dev/null || echo 0 0)"
read -r uf ut <<<"$(scripts/tap-cases.sh build/ui.test.log)"
[ -n "${ui_rerun_failed:-}" ] && uf=$ui_rerun_failed
read -r zp zf <<<"$(sed -n 's/^fuzz replay: \([0-9]*\) passed, \([0-9]*\) failed$/\1 \2/p' build/fuzz.replay.log)"
[ -n "${zp:-}" ] || { zp=0; zf=1; }  # no summary: the fuzz build failed
format_failed=$(( (format_status == 0 ? 0 : 1) + (prettier_status == 0 ? 0 : 1) + (shell_status == 0 ? 0 : 1) +
    (${size_status:-0} == 0 ? 0 : 1) ))
# A desktop run that failed without a failing case (no summary) counts as one.
[ "$desktop_status" -ne 0 ] && [ "${df:-0}" -eq 0 ] && { df=1; dt=$(( ${dt:-0} + 1 )); }
failed=$(( ${nf:-0} + ${cf:-0} + ${uf:-0} + ${df:-0} + zf + format_failed ))
passed=$(( ${nt:-0} - ${nf:-0} + ${ct:-0} - ${cf:-0} + ${ut:-0} - ${uf:-0} + ${dt:-0} - ${df:-0} + zp ))
echo
echo "native: $(( ${nt:-0} - ${nf:-0} )) of ${nt:-0} tests passed"
echo "win64 under Wine: $(( ${ct:-0} - ${cf:-0} )) of ${ct:-0} cases passed ($(( ${wt:-0} - ${wf:-0} )) of ${wt:-0} binaries)"
echo "pages: $(( ${ut:-0} - ${uf:-0} )) of ${ut:-0} tests passed"
echo "desktop: $(( ${dt:-0} - ${df:-0} )) of ${dt:-0} tests passed"
echo "fuzz corpora: $zp of $(( zp + zf )) targets replayed cleanly"
echo "format check: C++ $([ "$format_status" -eq 0 ] && echo passed || echo failed)," \
    "JavaScript and CSS $([ "$prettier_status" -eq 0 ] && echo passed || echo failed)," \
    "shell scripts $([ "$shell_status" -eq 0 ] && echo passed || echo failed)"
[ -n "$size_status" ] && echo "size check: $([ "$size_status" -eq 0 ] && echo passed || echo failed)"
echo "tests: $passed passed, $failed failed"
[ "$format_status" -eq 0 ] && [ "$prettier_status" -eq 0 ] && [ "$shell_status" -eq 0 ] && [ "${size_status:-0}" -eq 0 ] &&
    [ "$native_status" -eq 0 ] && [ "$win_status" -eq 0 ] &&
    [ "$ui_status" -eq 0 ] && [ "$desktop_status" -eq 0 ] && [ "$fuzz_status" -eq 0 ] &&
    [ "${nt:-0}" -gt 0 ] && [ "${wt:-0}" -gt 0 ] && [ "${ut:-0}" -gt 0 ] && [ "${dt:-0}" -gt 0 ] && [ "$failed" -eq 0 ]
