# shellcheck shell=bash
# Sourced by the scripts that run Wine: when no X display is set, starts a
# private Xvfb, exports its DISPLAY and leaves its process id in xvfb_pid
# (empty when a display was already set). The caller ends it. MV_SCREEN sets
# its size (default 1920x1080).
# shellcheck disable=SC2034  # read by the sourcing script
xvfb_pid=
if [ -z "${DISPLAY:-}" ]; then
    display_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 "${MV_SCREEN:-1920x1080}x24" -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.05; done
    DISPLAY=":$(head -n1 "$display_file")"
    export DISPLAY
    rm -f "$display_file"
fi
