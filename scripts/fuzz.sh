#!/usr/bin/env bash
# The fuzz targets of fuzz/, built by clang with libFuzzer and address and
# undefined-behaviour checks in build/fuzz.
#   scripts/fuzz.sh replay             run every seed corpus once (CI)
#   scripts/fuzz.sh run [SECONDS] [TARGET...]
#                                      fuzz each target for SECONDS (300)
# A run keeps what it finds in build/fuzz/found/<target> (the seeds in the
# repository are only read) and a failing input in build/fuzz/crashes/;
# replay one with build/fuzz/fuzz/<target> <file>.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
jobs=${JOBS:-$(nproc)}
targets=(settings_text bridge_settings json_reader capture_mode workflows hotkey file_name
         locale_table png_decode png_round_trip png_decode_paths)

build() {
    local cxx cc
    cxx=$(command -v clang++-16 || command -v clang++) || { echo "fuzz: clang++ not found"; return 1; }
    cc=$(command -v clang-16 || command -v clang)
    mkdir -p build
    CC=$cc CXX=$cxx cmake -S . -B build/fuzz -G Ninja -DMV_FUZZ=ON >build/fuzz.configure.log 2>&1 ||
        { cat build/fuzz.configure.log; return 1; }
    cmake --build build/fuzz -j "$jobs" --target fuzz-targets >build/fuzz.build.log 2>&1 ||
        { grep -E -A5 'error|FAILED' build/fuzz.build.log | head -n 60; return 1; }
}

# Sanitizer reports end the run; leaks are reported too.
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Decoding and parsing stay far below this; a bomb or a huge allocation does not.
limits=(-rss_limit_mb=1024 -malloc_limit_mb=256 -timeout=10)

replay() {
    local passed=0 failed=0 target
    for target in "${targets[@]}"; do
        if build/fuzz/fuzz/"$target" "${limits[@]}" -runs=0 "fuzz/corpus/$target" \
            >"build/fuzz/$target.replay.log" 2>&1; then
            passed=$((passed + 1))
        else
            failed=$((failed + 1))
            echo "-- $target"
            tail -n 30 "build/fuzz/$target.replay.log"
        fi
    done
    echo "fuzz replay: $passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}

run() {
    local seconds=${1:-300}
    [ $# -gt 0 ] && shift
    local chosen=("$@") status=0 target
    [ ${#chosen[@]} -gt 0 ] || chosen=("${targets[@]}")
    mkdir -p build/fuzz/crashes
    for target in "${chosen[@]}"; do
        mkdir -p "build/fuzz/found/$target"
        echo "== $target, $seconds s"
        build/fuzz/fuzz/"$target" "${limits[@]}" -max_total_time="$seconds" -print_final_stats=1 \
            -artifact_prefix="build/fuzz/crashes/$target-" \
            "build/fuzz/found/$target" "fuzz/corpus/$target" >"build/fuzz/$target.run.log" 2>&1 ||
            status=1
        grep -E 'stat::number_of_executed_units|ERROR|SUMMARY|check failed|Test unit written' \
            "build/fuzz/$target.run.log"
    done
    return "$status"
}

case "${1:-}" in
    replay) build && replay ;;
    run) shift; build && run "$@" ;;
    *) echo "usage: scripts/fuzz.sh replay | run [SECONDS] [TARGET...]" >&2; exit 2 ;;
esac
