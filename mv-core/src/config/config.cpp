#include "mv-core/src/config/config.h"

#include <functional>
#include <utility>

#include "mv-core/src/json/record.h"
#include "mv-core/src/json/text_reader.h"

namespace mv_core::config {

namespace {

const std::vector<std::string_view> kClipboardModes = {"image", "file", "both", "none"};
const std::vector<std::string_view> kConflictPolicies = {"increment", "timestamp"};

// Reads one field of a section into its place in `T`.
template <typename T>
using FieldReader = std::function<json::ReadStatus(json::Source&, T&)>;

template <typename T, typename M, typename Read>
FieldReader<T> field(M T::*member, Read read) {
    return [member, read](json::Source& source, T& record) -> json::ReadStatus {
        auto value = read(source);
        if (!value) return std::move(value).error();
        record.*member = std::move(*value);
        return {};
    };
}

template <typename T>
struct Section {
    json::RecordShape shape;
    std::vector<FieldReader<T>> fields;  // in the order of shape.keys
};

// Reads a section over its defaults.
template <typename T>
json::Read<T> read_section(json::Source& source, const Section<T>& section, T record = T{}) {
    auto read = json::read_record(source, section.shape, [&](std::size_t i, json::Source& s) {
        return section.fields[i](s, record);
    });
    if (!read) return std::move(read).error();
    return record;
}

json::Read<bool> boolean(json::Source& s) { return s.read_bool(); }
json::Read<std::string> text(json::Source& s) { return s.read_string(); }

json::OrderedTree optional_text(const std::optional<std::string>& value) {
    return value ? json::OrderedTree(*value) : json::OrderedTree(nullptr);
}

json::OrderedTree text_list(const std::vector<std::string>& items) {
    json::OrderedTree out = json::OrderedTree::array();
    for (const auto& item : items) out.push_back(item);
    return out;
}

}  // namespace

std::string_view clipboard_mode_name(ClipboardMode mode) {
    return kClipboardModes[static_cast<std::size_t>(mode)];
}

std::string_view conflict_policy_name(ConflictPolicy policy) {
    return kConflictPolicies[static_cast<std::size_t>(policy)];
}

json::Read<ClipboardMode> read_clipboard_mode(json::Source& source) {
    auto index = source.read_unit_variant(kClipboardModes);
    if (!index) return std::move(index).error();
    return static_cast<ClipboardMode>(*index);
}

json::Read<ConflictPolicy> read_conflict_policy(json::Source& source) {
    auto index = source.read_unit_variant(kConflictPolicies);
    if (!index) return std::move(index).error();
    return static_cast<ConflictPolicy>(*index);
}

json::Read<General> General::deserialize(json::Source& source) {
    static const Section<General> kSection{
        {"struct General",
         {"language", "theme", "launchAtStartup", "showInTaskbar", "alwaysOnTop", "closeToTray",
          "trayClick"}},
        {field(&General::language, text), field(&General::theme, text),
         field(&General::launch_at_startup, boolean), field(&General::show_in_taskbar, boolean),
         field(&General::always_on_top, boolean), field(&General::close_to_tray, boolean),
         field(&General::tray_click, text)}};
    return read_section(source, kSection, General::defaults());
}

json::OrderedTree General::serialize() const {
    json::OrderedTree out = json::OrderedTree::object();
    out["language"] = language;
    out["theme"] = theme;
    out["launchAtStartup"] = launch_at_startup;
    out["showInTaskbar"] = show_in_taskbar;
    out["alwaysOnTop"] = always_on_top;
    out["closeToTray"] = close_to_tray;
    out["trayClick"] = tray_click;
    return out;
}

json::Read<CaptureOptions> CaptureOptions::deserialize(json::Source& source) {
    using C = CaptureOptions;
    static const Section<C> kSection{
        {"struct CaptureOptions",
         {"includeCursor", "showMagnifier", "showCrosshair", "detectWindows", "confirmRegion",
          "showPreview", "previewSeconds", "delaySeconds", "fixedSizes", "openEditor", "gifFps",
          "gifMaxSecs", "ocrLanguage", "ocrKeepLines"}},
        {field(&C::include_cursor, boolean), field(&C::show_magnifier, boolean),
         field(&C::show_crosshair, boolean), field(&C::detect_windows, boolean),
         field(&C::confirm_region, boolean), field(&C::show_preview, boolean),
         field(&C::preview_seconds, json::read_u32), field(&C::delay_seconds, json::read_u32),
         field(&C::fixed_sizes, json::read_string_list), field(&C::open_editor, boolean),
         field(&C::gif_fps, json::read_u32), field(&C::gif_max_secs, json::read_u32),
         field(&C::ocr_language, text), field(&C::ocr_keep_lines, boolean)}};
    return read_section(source, kSection, CaptureOptions::defaults());
}

json::OrderedTree CaptureOptions::serialize() const {
    json::OrderedTree out = json::OrderedTree::object();
    out["includeCursor"] = include_cursor;
    out["showMagnifier"] = show_magnifier;
    out["showCrosshair"] = show_crosshair;
    out["detectWindows"] = detect_windows;
    out["confirmRegion"] = confirm_region;
    out["showPreview"] = show_preview;
    out["previewSeconds"] = preview_seconds;
    out["delaySeconds"] = delay_seconds;
    out["fixedSizes"] = text_list(fixed_sizes);
    out["openEditor"] = open_editor;
    out["gifFps"] = gif_fps;
    out["gifMaxSecs"] = gif_max_secs;
    out["ocrLanguage"] = ocr_language;
    out["ocrKeepLines"] = ocr_keep_lines;
    return out;
}

json::Read<Hotkeys> Hotkeys::deserialize(json::Source& source) {
    using H = Hotkeys;
    const auto key = json::read_optional_string;
    static const Section<H> kSection{
        {"struct Hotkeys",
         {"region", "activeWindow", "fullscreen", "allMonitors", "lastRegion", "scrolling", "text",
          "steps", "gif"}},
        {field(&H::region, key), field(&H::active_window, key), field(&H::fullscreen, key),
         field(&H::all_monitors, key), field(&H::last_region, key), field(&H::scrolling, key),
         field(&H::text, key), field(&H::steps, key), field(&H::gif, key)}};
    return read_section(source, kSection, Hotkeys::defaults());
}

HotkeyTexts Hotkeys::texts() const {
    return {region, active_window, fullscreen, all_monitors, last_region, scrolling, text, steps, gif};
}

json::OrderedTree Hotkeys::serialize() const {
    json::OrderedTree out = json::OrderedTree::object();
    out["region"] = optional_text(region);
    out["activeWindow"] = optional_text(active_window);
    out["fullscreen"] = optional_text(fullscreen);
    out["allMonitors"] = optional_text(all_monitors);
    out["lastRegion"] = optional_text(last_region);
    out["scrolling"] = optional_text(scrolling);
    out["text"] = optional_text(text);
    out["steps"] = optional_text(steps);
    out["gif"] = optional_text(gif);
    return out;
}

json::Read<Output> Output::deserialize(json::Source& source) {
    using O = Output;
    static const Section<O> kSection{
        {"struct Output",
         {"autoSave", "saveDir", "clipboard", "filePattern", "conflict", "copyPathAfterSave"}},
        {field(&O::auto_save, boolean), field(&O::save_dir, json::read_optional_string),
         field(&O::clipboard, read_clipboard_mode), field(&O::file_pattern, text),
         field(&O::conflict, read_conflict_policy), field(&O::copy_path_after_save, boolean)}};
    return read_section(source, kSection);
}

json::OrderedTree Output::serialize() const {
    json::OrderedTree out = json::OrderedTree::object();
    out["autoSave"] = auto_save;
    out["saveDir"] = optional_text(save_dir);
    out["clipboard"] = clipboard_mode_name(clipboard);
    out["filePattern"] = file_pattern;
    out["conflict"] = conflict_policy_name(conflict);
    out["copyPathAfterSave"] = copy_path_after_save;
    return out;
}

json::Read<HistoryOptions> HistoryOptions::deserialize(json::Source& source) {
    static const Section<HistoryOptions> kSection{
        {"struct HistoryOptions", {"enabled", "keep"}},
        {field(&HistoryOptions::enabled, boolean), field(&HistoryOptions::keep, json::read_u32)}};
    return read_section(source, kSection);
}

json::OrderedTree HistoryOptions::serialize() const {
    json::OrderedTree out = json::OrderedTree::object();
    out["enabled"] = enabled;
    out["keep"] = keep;
    return out;
}

json::Read<PrivacyOptions> PrivacyOptions::deserialize(json::Source& source) {
    using P = PrivacyOptions;
    static const Section<P> kSection{
        {"struct PrivacyOptions",
         {"autoRedactInEditor", "storeWindowTitles", "storeText", "excludedApps"}},
        {field(&P::auto_redact_in_editor, boolean), field(&P::store_window_titles, boolean),
         field(&P::store_text, boolean), field(&P::excluded_apps, json::read_string_list)}};
    return read_section(source, kSection);
}

json::OrderedTree PrivacyOptions::serialize() const {
    json::OrderedTree out = json::OrderedTree::object();
    out["autoRedactInEditor"] = auto_redact_in_editor;
    out["storeWindowTitles"] = store_window_titles;
    out["storeText"] = store_text;
    out["excludedApps"] = text_list(excluded_apps);
    return out;
}

json::Read<Onboarding> Onboarding::deserialize(json::Source& source) {
    using B = Onboarding;
    static const Section<B> kSection{
        {"struct Onboarding", {"captured", "pinned", "openedHistory", "dismissed"}},
        {field(&B::captured, boolean), field(&B::pinned, boolean),
         field(&B::opened_history, boolean), field(&B::dismissed, boolean)}};
    return read_section(source, kSection);
}

json::OrderedTree Onboarding::serialize() const {
    json::OrderedTree out = json::OrderedTree::object();
    out["captured"] = captured;
    out["pinned"] = pinned;
    out["openedHistory"] = opened_history;
    out["dismissed"] = dismissed;
    return out;
}

json::Read<State> State::deserialize(json::Source& source) {
    static const Section<State> kSection{
        {"struct State", {"lastRegion", "firstRunDone", "onboarding"}},
        {field(&State::last_region, read_optional_rect), field(&State::first_run_done, boolean),
         field(&State::onboarding, Onboarding::deserialize)}};
    return read_section(source, kSection);
}

json::OrderedTree State::serialize() const {
    json::OrderedTree out = json::OrderedTree::object();
    out["lastRegion"] = rect_to_json(last_region);
    out["firstRunDone"] = first_run_done;
    out["onboarding"] = onboarding.serialize();
    return out;
}

json::Read<Config> Config::deserialize(std::string_view text) {
    return json::read_document<Config>(text, [](json::Source& s) { return deserialize(s); });
}

json::Read<Config> Config::deserialize(json::Source& source) {
    using C = Config;
    static const Section<C> kSection{
        {"struct Config",
         {"version", "general", "capture", "hotkeys", "output", "history", "privacy", "workflows",
          "state"}},
        {field(&C::version, json::read_u32), field(&C::general, General::deserialize),
         field(&C::capture, CaptureOptions::deserialize), field(&C::hotkeys, Hotkeys::deserialize),
         field(&C::output, Output::deserialize), field(&C::history, HistoryOptions::deserialize),
         field(&C::privacy, PrivacyOptions::deserialize), field(&C::workflows, read_workflows),
         field(&C::state, State::deserialize)}};
    return read_section(source, kSection, Config::defaults());
}

json::OrderedTree Config::serialize() const {
    json::OrderedTree out = json::OrderedTree::object();
    out["version"] = version;
    out["general"] = general.serialize();
    out["capture"] = capture.serialize();
    out["hotkeys"] = hotkeys.serialize();
    out["output"] = output.serialize();
    out["history"] = history.serialize();
    out["privacy"] = privacy.serialize();
    out["workflows"] = serialize_workflows(workflows);
    out["state"] = state.serialize();
    return out;
}

}  // namespace mv_core::config
