#pragma once

#include <string>

namespace test_support::win {

// Real X input for Windows tests under Wine: runs xdotool on the host. The
// Wine desktop sits at X position 0,0, so coordinates are screen pixels.
// Returns once xdotool has finished (false when it could not be started or
// did not finish within 10 seconds).
bool xdotool(const std::string& arguments);

// Returns once Windows sees the cursor there (false after 2 s without).
bool move_mouse(int x, int y);
// "Print", "ctrl+c", "Escape", "shift+Left" …
bool press_key(const std::string& keys);
// Holds `key` down for about `ms` milliseconds, for code that samples the
// key state rather than reading key messages.
bool hold_key(const std::string& key, int ms);
// Presses the left button at (x0, y0), moves to (x1, y1) and releases it.
bool drag(int x0, int y0, int x1, int y1);

// Dispatches this thread's messages for about `ms` milliseconds.
void pump_messages_for(int ms);

}  // namespace test_support::win
