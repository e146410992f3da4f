#!/usr/bin/env bash
# "failed total" from the summary of a TAP log of node's test runner: the
# failed and cancelled cases count as failed, and with the passed ones make
# the total. A log without a summary gives "0 0".
set -uo pipefail
awk '
    /^# pass [0-9]+$/ { pass = $3 }
    /^# fail [0-9]+$/ { fail = $3 }
    /^# cancelled [0-9]+$/ { cancelled = $3 }
    END { printf "%d %d\n", fail + cancelled, pass + fail + cancelled }
' "$1"
