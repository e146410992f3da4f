#!/usr/bin/env bash
# The test files of the failed cases in a TAP log of node's test runner, one
# a line, from each failure's `location:`. Exits 1 when a failure names no
# test file (its case could not be run again on its own).
set -uo pipefail
awk '
    /^ *not ok / { failing = 1; failures += 1; next }
    /^ *ok / { failing = 0; next }
    failing && /^ *location: / {
        line = $0
        sub(/^ *location: \047/, "", line)
        sub(/:[0-9]+:[0-9]+\047$/, "", line)
        if (line ~ /\.test\.mjs$/) { files[line] = 1; named += 1 }
        failing = 0
    }
    END {
        for (file in files) print file
        exit (named == failures) ? 0 : 1
    }
' "$1" | sort
exit "${PIPESTATUS[0]}"
