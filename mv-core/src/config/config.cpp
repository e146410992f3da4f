/*
 * Reads and writes the settings document through one table per section. Each table entry ties a
 * JSON key to a struct member and to a pair of functions, and the section class runs the whole
 * table in either direction. Reading starts from a record of defaults and overwrites the members
 * found; writing walks the table from top to bottom. The document itself is such a section, whose
 * entries call the deserialize and serialize of the nested structs, so control passes down from
 * Config to each part and back.
 */
#include "mv-core/src/config/config.h"

#include <functional>
#include <utility>

#include "mv-core/src/json/record.h"
#include "mv-core/src/json/text_reader.h"

namespace mv_core::config {

namespace {

// Positions must match the enumerators of ClipboardMode, since the code casts between the two both
// ways: "both" at index 2 is ClipboardMode::Both. The table below has the same tie to
// ConflictPolicy.
const std::vector<std::string_view> kClipboardModes = {"image", "file", "both", "none"};
const std::vector<std::string_view> kConflictPolicies = {"increment", "timestamp"};

// One member of a settings section: its key in the file, how to read it
// into its place and how to write it. A section's table drives both the
// reader and the writer, so the two cannot drift apart.
template <typename T>
struct Field {
    // A view, not a copy, so the key's characters must outlive the section; the tables here pass
    // string literals.
    std::string_view key;
    std::function<json::ReadStatus(json::Source&, T&)> read;
    std::function<json::OrderedTree(const T&)> write;
};

// Builds an entry from a member pointer, a reader that yields the member's value and a writer that
// turns the value into a tree.
template <typename T, typename M, typename Read, typename Write>
Field<T> field(std::string_view key, M T::*member, Read read, Write write) {
    // The lambdas capture by value because they are stored in the entry and run long after this
    // call has returned.
    return {key,
            [member, read](json::Source& source, T& record) -> json::ReadStatus {
                // The value is read into a local first, so a failed read leaves the member as it
                // was.
                auto value = read(source);
                if (!value) return std::move(value).error();
                record.*member = std::move(*value);
                return {};
            },
            [member, write](const T& record) { return json::OrderedTree(write(record.*member)); }};
}

// A member written as its own JSON value (a flag, a text, a number).
template <typename T, typename M, typename Read>
Field<T> field(std::string_view key, M T::*member, Read read) {
    // Forwards to the four-argument overload with a writer that builds the tree straight from the
    // value. Types without a direct JSON form, such as the enums, need a writer of their own.
    return field(key, member, read, [](const M& value) { return json::OrderedTree(value); });
}

// Pairs a table of entries with the record shape made from its keys. The table's order is part of
// the format: it sets the order of the written members and the meaning of positions when a section
// is read from an array, so a new entry in the middle shifts those after it.
template <typename T>
class Section {
public:
    // The shape takes its keys from the stored table, not from the parameter, which has been moved
    // from by then. This works because fields_ is declared before shape_ and so is initialised
    // first.
    Section(std::string_view name, std::vector<Field<T>> fields)
        : fields_(std::move(fields)), shape_(name, keys_of(fields_)) {}

    // Reads the section over `record`, which holds the defaults.
    json::Read<T> read(json::Source& source, T record = T{}) const {
        // The index handed to the callback is a position in the shape's key list, and keys_of
        // built that list in table order, so it selects the matching entry directly.
        auto read = json::read_record(source, shape_, [&](std::size_t i, json::Source& s) {
            return fields_[i].read(s, record);
        });
        // On an error the partly filled record is dropped and only the error goes back, so callers
        // do not see half a section.
        if (!read) return std::move(read).error();
        return record;
    }

    // The members in the table's order, which is the file's.
    json::OrderedTree write(const T& record) const {
        json::OrderedTree out = json::OrderedTree::object();
        // Each entry is written even when its value equals the default, so a later change of a
        // default does not alter settings already saved.
        for (const Field<T>& f : fields_) out[std::string(f.key)] = f.write(record);
        return out;
    }

private:
    // Static, because it runs in the initialiser list while the section is still being built.
    static std::vector<std::string_view> keys_of(const std::vector<Field<T>>& fields) {
        std::vector<std::string_view> keys;
        for (const Field<T>& f : fields) keys.push_back(f.key);
        return keys;
    }

    // Must stay ahead of shape_, whose initialiser reads it.
    std::vector<Field<T>> fields_;
    json::RecordShape shape_;
};

// Wraps the source's member function in a free function, the form in which the tables pass their
// readers.
json::Read<bool> boolean(json::Source& s) { return s.read_bool(); }
json::Read<std::string> text(json::Source& s) { return s.read_string(); }

// An empty value is written as null instead of being left out. A missing member keeps its default
// on reading, so omitting a cleared region hot key would bring "PrintScreen" back.
json::OrderedTree optional_text(const std::optional<std::string>& value) {
    return value ? json::OrderedTree(*value) : json::OrderedTree(nullptr);
}

// Starts from an explicit array, so an empty list is written as [] and not as null.
json::OrderedTree text_list(const std::vector<std::string>& items) {
    json::OrderedTree out = json::OrderedTree::array();
    for (const auto& item : items) out.push_back(item);
    return out;
}

}  // namespace

std::string_view clipboard_mode_name(ClipboardMode mode) {
    // The mode must be one of the named enumerators; the index is not checked against the table.
    return kClipboardModes[static_cast<std::size_t>(mode)];
}

std::string_view conflict_policy_name(ConflictPolicy policy) {
    return kConflictPolicies[static_cast<std::size_t>(policy)];
}

json::Read<ClipboardMode> read_clipboard_mode(json::Source& source) {
    // Yields the position of the matching name, which the cast below turns into the enumerator:
    // "file" gives 1, hence ClipboardMode::File.
    auto index = source.read_unit_variant(kClipboardModes);
    if (!index) return std::move(index).error();
    return static_cast<ClipboardMode>(*index);
}

json::Read<ConflictPolicy> read_conflict_policy(json::Source& source) {
    auto index = source.read_unit_variant(kConflictPolicies);
    if (!index) return std::move(index).error();
    return static_cast<ConflictPolicy>(*index);
}

namespace {

const Section<General>& general_section() {
    using G = General;
    // Built on the first call and then reused; the language makes this initialisation safe when
    // several threads arrive at once. The other section functions work the same way.
    static const Section<G> kSection{
        "struct General",
        {field("language", &G::language, text), field("theme", &G::theme, text),
         field("launchAtStartup", &G::launch_at_startup, boolean),
         field("showInTaskbar", &G::show_in_taskbar, boolean),
         field("alwaysOnTop", &G::always_on_top, boolean),
         field("closeToTray", &G::close_to_tray, boolean),
         field("trayClick", &G::tray_click, text)}};
    return kSection;
}

const Section<CaptureOptions>& capture_section() {
    using C = CaptureOptions;
    static const Section<C> kSection{
        "struct CaptureOptions",
        {field("includeCursor", &C::include_cursor, boolean),
         field("showMagnifier", &C::show_magnifier, boolean),
         field("showCrosshair", &C::show_crosshair, boolean),
         field("detectWindows", &C::detect_windows, boolean),
         field("confirmRegion", &C::confirm_region, boolean),
         field("showPreview", &C::show_preview, boolean),
         field("previewSeconds", &C::preview_seconds, json::read_u32),
         field("delaySeconds", &C::delay_seconds, json::read_u32),
         field("fixedSizes", &C::fixed_sizes, json::read_string_list, text_list),
         field("openEditor", &C::open_editor, boolean),
         field("gifFps", &C::gif_fps, json::read_u32),
         field("gifMaxSecs", &C::gif_max_secs, json::read_u32),
         field("ocrLanguage", &C::ocr_language, text),
         field("ocrKeepLines", &C::ocr_keep_lines, boolean)}};
    return kSection;
}

const Section<Hotkeys>& hotkeys_section() {
    using H = Hotkeys;
    // The nine entries differ only in key and member, so this helper fixes their shared form: a
    // text or null.
    const auto key = [](std::string_view name, std::optional<std::string> H::*member) {
        return field(name, member, json::read_optional_string, optional_text);
    };
    static const Section<H> kSection{
        "struct Hotkeys",
        {key("region", &H::region), key("activeWindow", &H::active_window),
         key("fullscreen", &H::fullscreen), key("allMonitors", &H::all_monitors),
         key("lastRegion", &H::last_region), key("scrolling", &H::scrolling), key("text", &H::text),
         key("steps", &H::steps), key("gif", &H::gif)}};
    return kSection;
}

const Section<Output>& output_section() {
    using O = Output;
    // The two enums are stored by name rather than number, so each passes its own reader together
    // with a lambda that looks up the name.
    static const Section<O> kSection{
        "struct Output",
        {field("autoSave", &O::auto_save, boolean),
         field("saveDir", &O::save_dir, json::read_optional_string, optional_text),
         field("clipboard", &O::clipboard, read_clipboard_mode,
               [](ClipboardMode mode) { return json::OrderedTree(clipboard_mode_name(mode)); }),
         field("filePattern", &O::file_pattern, text),
         field(
             "conflict", &O::conflict, read_conflict_policy,
             [](ConflictPolicy policy) { return json::OrderedTree(conflict_policy_name(policy)); }),
         field("copyPathAfterSave", &O::copy_path_after_save, boolean)}};
    return kSection;
}

const Section<HistoryOptions>& history_section() {
    using H = HistoryOptions;
    static const Section<H> kSection{
        "struct HistoryOptions",
        {field("enabled", &H::enabled, boolean), field("keep", &H::keep, json::read_u32)}};
    return kSection;
}

const Section<PrivacyOptions>& privacy_section() {
    using P = PrivacyOptions;
    static const Section<P> kSection{
        "struct PrivacyOptions",
        {field("autoRedactInEditor", &P::auto_redact_in_editor, boolean),
         field("storeWindowTitles", &P::store_window_titles, boolean),
         field("storeText", &P::store_text, boolean),
         field("excludedApps", &P::excluded_apps, json::read_string_list, text_list)}};
    return kSection;
}

const Section<Onboarding>& onboarding_section() {
    using B = Onboarding;
    static const Section<B> kSection{
        "struct Onboarding",
        {field("captured", &B::captured, boolean), field("pinned", &B::pinned, boolean),
         field("openedHistory", &B::opened_history, boolean),
         field("dismissed", &B::dismissed, boolean)}};
    return kSection;
}

// The onboarding entry hands over to that struct's own functions, which makes it an object nested
// inside the state.
const Section<State>& state_section() {
    static const Section<State> kSection{
        "struct State",
        {field("lastRegion", &State::last_region, read_optional_rect,
               [](const std::optional<Rect>& rect) { return rect_to_json(rect); }),
         field("firstRunDone", &State::first_run_done, boolean),
         field("onboarding", &State::onboarding, Onboarding::deserialize,
               [](const Onboarding& onboarding) { return onboarding.serialize(); })}};
    return kSection;
}

// A member that is a section of its own.
template <typename T, typename S>
Field<T> section_field(std::string_view key, S T::*member) {
    // Since S reads itself, members missing inside a nested section take the defaults of S,
    // whatever the enclosing record held.
    return field(
        key, member, [](json::Source& s) { return S::deserialize(s); },
        [](const S& section) { return section.serialize(); });
}

// The top-level table. If a whole section such as "capture" is missing, its entry does not run and
// the section keeps the value from Config::defaults().
const Section<Config>& config_section() {
    using C = Config;
    static const Section<C> kSection{
        "struct Config",
        {field("version", &C::version, json::read_u32), section_field("general", &C::general),
         section_field("capture", &C::capture), section_field("hotkeys", &C::hotkeys),
         section_field("output", &C::output), section_field("history", &C::history),
         section_field("privacy", &C::privacy),
         field("workflows", &C::workflows, read_workflows, serialize_workflows),
         section_field("state", &C::state)}};
    return kSection;
}

}  // namespace

json::Read<General> General::deserialize(json::Source& source) {
    // The defaults passed here are the record that the read then overwrites. Sections that pass
    // none start from a value-initialised struct, which applies the member initialisers in the
    // header.
    return general_section().read(source, General::defaults());
}
json::OrderedTree General::serialize() const { return general_section().write(*this); }

json::Read<CaptureOptions> CaptureOptions::deserialize(json::Source& source) {
    return capture_section().read(source, CaptureOptions::defaults());
}
json::OrderedTree CaptureOptions::serialize() const { return capture_section().write(*this); }

json::Read<Hotkeys> Hotkeys::deserialize(json::Source& source) {
    return hotkeys_section().read(source, Hotkeys::defaults());
}
json::OrderedTree Hotkeys::serialize() const { return hotkeys_section().write(*this); }

hotkey::HotkeyTexts Hotkeys::texts() const {
    // Filled by position, and all nine have the same type, so the compiler would not notice two
    // swapped entries; a swap would bind a key to the wrong action.
    return {region,    active_window, fullscreen, all_monitors, last_region,
            scrolling, text,          steps,      gif};
}

json::Read<Output> Output::deserialize(json::Source& source) {
    return output_section().read(source);
}
json::OrderedTree Output::serialize() const { return output_section().write(*this); }

json::Read<HistoryOptions> HistoryOptions::deserialize(json::Source& source) {
    return history_section().read(source);
}
json::OrderedTree HistoryOptions::serialize() const { return history_section().write(*this); }

json::Read<PrivacyOptions> PrivacyOptions::deserialize(json::Source& source) {
    return privacy_section().read(source);
}
json::OrderedTree PrivacyOptions::serialize() const { return privacy_section().write(*this); }

json::Read<Onboarding> Onboarding::deserialize(json::Source& source) {
    return onboarding_section().read(source);
}
json::OrderedTree Onboarding::serialize() const { return onboarding_section().write(*this); }

json::Read<State> State::deserialize(json::Source& source) { return state_section().read(source); }
json::OrderedTree State::serialize() const { return state_section().write(*this); }

json::Read<Config> Config::deserialize(std::string_view text) {
    // The inner call receives a source, so it picks the overload below and does not recurse into
    // this one.
    return json::read_document<Config>(text, [](json::Source& s) { return deserialize(s); });
}

json::Read<Config> Config::deserialize(json::Source& source) {
    // Both ways in, text and parsed tree, end here and so follow the same rules. Values are taken
    // as read; bringing them into their allowed sets is left to normalize.
    return config_section().read(source, Config::defaults());
}
json::OrderedTree Config::serialize() const { return config_section().write(*this); }

}  // namespace mv_core::config
