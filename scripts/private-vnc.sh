# shellcheck shell=bash
# Sourced by run.sh after private-display.sh: when the display is a private
# Xvfb (xvfb_pid set), offers it over VNC on the loopback address only, so
# that the program can be seen and used, and says where. Leaves the server's
# process id in vnc_pid (empty when none runs); the caller ends it.
# MV_VNC=0 turns it off.
vnc_pid=
if [ -n "${xvfb_pid:-}" ]; then
    echo "run: no X display; running on a private Xvfb ($DISPLAY)"
    if [ "${MV_VNC:-1}" = 0 ]; then
        echo "run: no VNC server (MV_VNC=0): nothing of the program is seen"
    elif ! command -v x11vnc >/dev/null; then
        echo "run: x11vnc is not installed: nothing of the program is seen"
    else
        vnc_log=$(mktemp)
        # -localhost: only this machine can connect; -forever/-shared: viewers
        # may come and go, several at once.
        x11vnc -display "$DISPLAY" -localhost -autoport "${MV_VNC_PORT:-5900}" \
            -forever -shared -nopw -noxdamage -quiet >"$vnc_log" 2>&1 9>&- &
        vnc_pid=$!
        vnc_port=
        for _ in $(seq 100); do
            vnc_port=$(sed -n 's/^PORT=\([0-9]*\)$/\1/p' "$vnc_log" | head -n1)
            [ -n "$vnc_port" ] && break
            kill -0 "$vnc_pid" 2>/dev/null || break
            sleep 0.1
        done
        if [ -n "$vnc_port" ]; then
            echo "run: to see and use it, point a VNC viewer at 127.0.0.1:$vnc_port (this machine only;"
            echo "     from another one: ssh -L $vnc_port:127.0.0.1:$vnc_port <this machine>, then the same address)"
        else
            echo "run: the VNC server did not start (see below): nothing of the program is seen"
            head -n 20 "$vnc_log"
            kill "$vnc_pid" 2>/dev/null
            vnc_pid=
        fi
        rm -f "$vnc_log"
    fi
fi
