# Sourced by the scripts that run Wine: when no X display is set, starts a
# private Xvfb, exports its DISPLAY and leaves its process id in xvfb_pid
# (empty when a display was already set). The caller ends it.
xvfb_pid=
if [ -z "${DISPLAY:-}" ]; then
    display_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.05; done
    export DISPLAY=":$(head -n1 "$display_file")"
    rm -f "$display_file"
fi
