/*
 * Joins the configured hot-key texts with the reported statuses and turns the result into JSON.
 * The list is built by walking the fixed set of actions, not the reports, so an action without a
 * report still gets its entry. Writing the list then converts each entry's status through the same
 * function that callers can use for a single status.
 */
#include "app/src/hotkeys/status_list.h"

#include "mv-core/src/text/white_space.h"

namespace mirvane_lib::hotkeys {

namespace {

using mv_core::hotkey::HotkeyStatus;

// These strings are part of the JSON the pages receive, so renaming one changes what they must
// match.
const char* state_name(HotkeyStatus::Kind kind) {
    switch (kind) {
        case HotkeyStatus::Kind::Registered:
            return "registered";
        case HotkeyStatus::Kind::Disabled:
            return "disabled";
        case HotkeyStatus::Kind::InUse:
            return "inUse";
        case HotkeyStatus::Kind::Invalid:
            return "invalid";
        case HotkeyStatus::Kind::Failed:
            return "failed";
    }
    // Reached only by a value outside the named kinds. With no default label in the switch, a
    // compiler can warn when a new kind is left out.
    return "disabled";
}

// Decides which kinds carry a "detail" member; for the others the key is left out, not set to
// null.
bool has_detail(HotkeyStatus::Kind kind) {
    return kind == HotkeyStatus::Kind::Invalid || kind == HotkeyStatus::Kind::Failed;
}

}  // namespace

std::vector<HotkeyStatusEntry> hotkey_status_list(const mv_core::hotkey::HotkeyTexts& texts,
                                                  const HotkeyStatuses& statuses) {
    std::vector<HotkeyStatusEntry> entries;
    entries.reserve(mv_core::hotkey::kHotkeyActionCount);
    for (mv_core::hotkey::HotkeyAction action : mv_core::hotkey::kHotkeyActions) {
        // One index serves both arrays, so texts and statuses must both be laid out by
        // hotkey_action_index.
        const std::size_t i = mv_core::hotkey::hotkey_action_index(action);
        HotkeyStatusEntry entry{action, std::nullopt,
                                statuses[i].value_or(HotkeyStatus::disabled())};
        if (texts[i]) {
            const std::string_view trimmed = mv_core::text::trim_unicode_space(*texts[i]);
            // Copied into a string of its own because the trimmed view points into the caller's
            // text. Blank text leaves the binding unset.
            if (!trimmed.empty()) entry.binding = std::string(trimmed);
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

mv_core::json::OrderedTree hotkey_status_to_json(const HotkeyStatus& status) {
    mv_core::json::OrderedTree out = mv_core::json::OrderedTree::object();
    out["state"] = state_name(status.kind());
    if (has_detail(status.kind())) out["detail"] = status.text();
    return out;
}

void serialize_hotkey_statuses_field(mv_core::json::OrderedTree& object,
                                     const std::vector<HotkeyStatusEntry>& entries) {
    mv_core::json::OrderedTree list = mv_core::json::OrderedTree::array();
    for (const HotkeyStatusEntry& entry : entries) {
        mv_core::json::OrderedTree item = mv_core::json::OrderedTree::object();
        item["action"] = mv_core::hotkey::hotkey_action_json_name(entry.action);
        // Unlike "detail", a missing binding is written as null, so each item has the same three
        // keys.
        item["binding"] = entry.binding ? mv_core::json::OrderedTree(*entry.binding)
                                        : mv_core::json::OrderedTree(nullptr);
        item["status"] = hotkey_status_to_json(entry.status);
        list.push_back(std::move(item));
    }
    object["hotkeys"] = std::move(list);
}

void debug_hotkey_status(std::string& sink, const HotkeyStatus& status) {
    sink += mv_core::hotkey::debug_text(status);
}

}  // namespace mirvane_lib::hotkeys
