/*
 * Pins the exact JSON text built for mouse, wheel, key, character, composition, paste, clipboard
 * and focus input. One table pairs an input with its whole expected string, and one loop dumps and
 * compares them. Because text is compared, not parsed values, a changed field order or number
 * format fails a row too.
 */
#include "app/src/shell/host/input_message.h"

#include <gtest/gtest.h>

namespace mirvane_lib::shell::host {
namespace {

std::string dumped(const PageInput& input) { return input_event_json(input).dump(); }

TEST(InputMessage, WritesEachInputAsTheViewerReadsIt) {
    // Filled in by name because the row would otherwise be a run of bare values. The expected text
    // shows 0x41 as decimal 65 and Shift as 8.
    KeyInput key;
    key.action = KeyAction::Up;
    key.key = "A";
    key.code = "KeyA";
    key.key_code = 0x41;
    key.modifiers = kModifierShift;
    key.repeat = false;
    key.location = 0;
    // The drag row holds buttons 5, which is left (1) plus middle (4), while its button is "none"
    // because a move presses nothing new.
    const struct {
        const char* what;
        PageInput input;
        // Fields that mean nothing for an action are left out: a commit has no selection, a cancel
        // has no text either. Wheel deltas are written as floating point, so 100 becomes 100.0,
        // while x and y stay integers.
        const char* json;
    } cases[] = {
        {"a double click",
         MouseInput{MouseAction::Down, 10, -3, PageMouseButton::Left, kButtonsLeft, 2,
                    kModifierCtrl},
         R"({"type":"mouse","action":"down","x":10,"y":-3,"button":"left","buttons":1,)"
         R"("clickCount":2,"modifiers":2})"},
        {"a right release", MouseInput{MouseAction::Up, 1, 2, PageMouseButton::Right, 0, 1, 0},
         R"({"type":"mouse","action":"up","x":1,"y":2,"button":"right","buttons":0,)"
         R"("clickCount":1,"modifiers":0})"},
        {"a drag", MouseInput{MouseAction::Move, 5, 6, PageMouseButton::None, 5, 0, 0},
         R"({"type":"mouse","action":"move","x":5,"y":6,"button":"none","buttons":5,)"
         R"("clickCount":0,"modifiers":0})"},
        {"leaving", MouseInput{MouseAction::Leave, -1, -1, PageMouseButton::None, 0, 0, 0},
         R"({"type":"mouse","action":"leave","x":-1,"y":-1,"button":"none","buttons":0,)"
         R"("clickCount":0,"modifiers":0})"},
        {"the middle button", MouseInput{MouseAction::Down, 0, 0, PageMouseButton::Middle, 4, 1, 0},
         R"({"type":"mouse","action":"down","x":0,"y":0,"button":"middle","buttons":4,)"
         R"("clickCount":1,"modifiers":0})"},
        {"a wheel notch down", WheelInput{3, 4, 0, 100, 0},
         R"({"type":"wheel","x":3,"y":4,"deltaX":0.0,"deltaY":100.0,"modifiers":0})"},
        {"a key", key,
         R"({"type":"key","action":"up","key":"A","code":"KeyA","keyCode":65,"modifiers":8,)"
         R"("repeat":false,"location":0})"},
        {"a character", CharInput{"\U0001F600", 0},
         "{\"type\":\"char\",\"text\":\"\U0001F600\",\"modifiers\":0}"},
        {"a composition", ImeInput{ImeAction::Compose, "ni", 2, 2},
         R"({"type":"ime","action":"compose","text":"ni","selectionStart":2,"selectionEnd":2})"},
        {"a commit", ImeInput{ImeAction::Commit, "\u4f60", 0, 0},
         "{\"type\":\"ime\",\"action\":\"commit\",\"text\":\"\u4f60\"}"},
        {"a cancel", ImeInput{ImeAction::Cancel, "", 0, 0}, R"({"type":"ime","action":"cancel"})"},
        {"a paste", PasteInput{"line\r\n\"two\""}, R"({"type":"paste","text":"line\r\n\"two\""})"},
        {"a copy", ClipboardInput{ClipboardAction::Copy}, R"({"type":"copy"})"},
        {"a cut", ClipboardInput{ClipboardAction::Cut}, R"({"type":"cut"})"},
        {"focus", FocusInput{true}, R"({"type":"focus","focused":true})"},
        {"blur", FocusInput{false}, R"({"type":"focus","focused":false})"},
    };
    for (const auto& c : cases) {
        // EXPECT_EQ lets the loop go on after a mismatch, so the trace tells which row failed.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(dumped(c.input), c.json);
    }
}

}  // namespace
}  // namespace mirvane_lib::shell::host
