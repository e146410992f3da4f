/*
 * Turns one page input into the JSON object that describes it. std::visit picks the EventJson
 * overload for the alternative the variant holds, so an alternative without an overload does not
 * compile. Each object starts with "type", which tells the reader what other fields to expect, and
 * the small name functions turn enum values into the strings used there.
 */
#include "app/src/shell/host/input_message.h"

namespace mirvane_lib::shell::host {
namespace {

using OrderedJson = mv_core::json::OrderedTree;

// A value without a case leaves the switch and yields "move", so the field is filled in any case;
// the two functions below do the same with "none" and "cancel".
const char* mouse_action_name(MouseAction action) {
    switch (action) {
        case MouseAction::Move:
            return "move";
        case MouseAction::Down:
            return "down";
        case MouseAction::Up:
            return "up";
        case MouseAction::Leave:
            return "leave";
    }
    return "move";
}

const char* button_name(PageMouseButton button) {
    switch (button) {
        case PageMouseButton::None:
            return "none";
        case PageMouseButton::Left:
            return "left";
        case PageMouseButton::Middle:
            return "middle";
        case PageMouseButton::Right:
            return "right";
    }
    return "none";
}

const char* ime_action_name(ImeAction action) {
    switch (action) {
        case ImeAction::Compose:
            return "compose";
        case ImeAction::Commit:
            return "commit";
        case ImeAction::Cancel:
            return "cancel";
    }
    return "cancel";
}

struct EventJson {
    OrderedJson operator()(const MouseInput& m) const {
        OrderedJson e;
        e["type"] = "mouse";
        e["action"] = mouse_action_name(m.action);
        e["x"] = m.x;
        e["y"] = m.y;
        e["button"] = button_name(m.button);
        e["buttons"] = m.buttons;
        e["clickCount"] = m.click_count;
        e["modifiers"] = m.modifiers;
        return e;
    }
    OrderedJson operator()(const WheelInput& w) const {
        OrderedJson e;
        e["type"] = "wheel";
        e["x"] = w.x;
        e["y"] = w.y;
        e["deltaX"] = w.delta_x;
        e["deltaY"] = w.delta_y;
        e["modifiers"] = w.modifiers;
        return e;
    }
    OrderedJson operator()(const KeyInput& k) const {
        OrderedJson e;
        e["type"] = "key";
        // Anything other than Down is reported as "up".
        e["action"] = k.action == KeyAction::Down ? "down" : "up";
        e["key"] = k.key;
        e["code"] = k.code;
        e["keyCode"] = k.key_code;
        e["modifiers"] = k.modifiers;
        e["repeat"] = k.repeat;
        e["location"] = k.location;
        return e;
    }
    OrderedJson operator()(const CharInput& c) const {
        OrderedJson e;
        e["type"] = "char";
        e["text"] = c.text;
        e["modifiers"] = c.modifiers;
        return e;
    }
    OrderedJson operator()(const ImeInput& i) const {
        OrderedJson e;
        e["type"] = "ime";
        e["action"] = ime_action_name(i.action);
        // A cancel carries no text, a commit carries text only, and a composition adds its
        // selection. Composing "ab" with selection 0 to 2 gives
        // {"type":"ime","action":"compose","text":"ab","selectionStart":0,"selectionEnd":2}.
        if (i.action == ImeAction::Cancel) return e;
        e["text"] = i.text;
        if (i.action == ImeAction::Compose) {
            e["selectionStart"] = i.selection_start;
            e["selectionEnd"] = i.selection_end;
        }
        return e;
    }
    OrderedJson operator()(const PasteInput& p) const {
        OrderedJson e;
        e["type"] = "paste";
        e["text"] = p.text;
        return e;
    }
    OrderedJson operator()(const ClipboardInput& c) const {
        OrderedJson e;
        // The action itself becomes the type, "copy" or "cut", and no text goes along; a paste is
        // the input that brings its text.
        e["type"] = c.action == ClipboardAction::Copy ? "copy" : "cut";
        return e;
    }
    OrderedJson operator()(const FocusInput& f) const {
        OrderedJson e;
        e["type"] = "focus";
        e["focused"] = f.focused;
        return e;
    }
};

}  // namespace

OrderedJson input_event_json(const PageInput& input) { return std::visit(EventJson{}, input); }

}  // namespace mirvane_lib::shell::host
