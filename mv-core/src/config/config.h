#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mv-core/src/base/error.h"
#include "mv-core/src/config/workflow.h"
#include "mv-core/src/geometry/geometry.h"
#include "mv-core/src/hotkey/binding.h"
#include "mv-core/src/json/source.h"
#include "mv-core/src/json/tree.h"
#include "mv-core/src/naming/conflict_policy.h"

// The settings document and its sections: fields, defaults and JSON form.
// Each section reads from an object (members in any order, unknown ones
// skipped, a member twice refused, a missing one keeping its default) or
// from an array of its fields in declaration order, and writes every field
// in declaration order. Readers work on any json::Source, so the settings
// file and the command bridge share them.
namespace mv_core::config {

struct General {
    std::string language = "system";  // "system" or a locale code
    std::string theme = "system";     // "system", "light", "dark"
    bool launch_at_startup = false;
    bool show_in_taskbar = true;
    bool always_on_top = false;
    bool close_to_tray = true;
    std::string tray_click = "open";  // "open" or "region"

    static General defaults() { return {}; }
    static json::Read<General> deserialize(json::Source& source);
    json::OrderedTree serialize() const;
    friend bool operator==(const General&, const General&) = default;
};

struct CaptureOptions {
    bool include_cursor = false;
    bool show_magnifier = true;
    bool show_crosshair = true;
    bool detect_windows = true;
    bool confirm_region = false;
    bool show_preview = true;
    std::uint32_t preview_seconds = 6;
    std::uint32_t delay_seconds = 3;
    std::vector<std::string> fixed_sizes = {"800x600", "1280x720", "1920x1080", "300x250"};
    bool open_editor = false;
    std::uint32_t gif_fps = 15;
    std::uint32_t gif_max_secs = 30;
    std::string ocr_language;  // empty: the interface language
    bool ocr_keep_lines = true;

    static CaptureOptions defaults() { return {}; }
    static json::Read<CaptureOptions> deserialize(json::Source& source);
    json::OrderedTree serialize() const;
    friend bool operator==(const CaptureOptions&, const CaptureOptions&) = default;
};

// The nine hot-key texts in action order; none means no hot key.
struct Hotkeys {
    std::optional<std::string> region = "PrintScreen";
    std::optional<std::string> active_window = "Alt+PrintScreen";
    std::optional<std::string> fullscreen = "Ctrl+PrintScreen";
    std::optional<std::string> all_monitors = "Ctrl+Shift+PrintScreen";
    std::optional<std::string> last_region = "Shift+PrintScreen";
    std::optional<std::string> scrolling = "Ctrl+Alt+PrintScreen";
    std::optional<std::string> text = "Shift+Win+T";
    std::optional<std::string> steps = "Alt+Shift+PrintScreen";
    std::optional<std::string> gif = "Ctrl+Alt+Shift+PrintScreen";

    static Hotkeys defaults() { return {}; }
    // The nine texts in action order.
    hotkey::HotkeyTexts texts() const;
    // Exactly nine bindings in action order (see hotkey_bindings).
    std::vector<hotkey::HotkeyBinding> bindings() const { return hotkey::hotkey_bindings(texts()); }
    static json::Read<Hotkeys> deserialize(json::Source& source);
    json::OrderedTree serialize() const;
    friend bool operator==(const Hotkeys&, const Hotkeys&) = default;
};

enum class ClipboardMode : std::uint8_t { Image, File, Both, None };
using naming::ConflictPolicy;

// "image", "file", "both", "none"; "increment", "timestamp".
std::string_view clipboard_mode_name(ClipboardMode mode);
std::string_view conflict_policy_name(ConflictPolicy policy);
// The name as a string, or an object whose one member is the name with null.
json::Read<ClipboardMode> read_clipboard_mode(json::Source& source);
json::Read<ConflictPolicy> read_conflict_policy(json::Source& source);

struct Output {
    bool auto_save = false;
    std::optional<std::string> save_dir;  // none: the default save folder
    ClipboardMode clipboard = ClipboardMode::Image;
    std::string file_pattern = "Screenshot_{yyyy}{MM}{dd}_{HH}{mm}{ss}";
    ConflictPolicy conflict = ConflictPolicy::Increment;
    bool copy_path_after_save = false;

    static json::Read<Output> deserialize(json::Source& source);
    json::OrderedTree serialize() const;
    friend bool operator==(const Output&, const Output&) = default;
};

struct HistoryOptions {
    bool enabled = true;
    std::uint32_t keep = 500;  // 0: unlimited

    static json::Read<HistoryOptions> deserialize(json::Source& source);
    json::OrderedTree serialize() const;
    friend bool operator==(const HistoryOptions&, const HistoryOptions&) = default;
};

struct PrivacyOptions {
    bool auto_redact_in_editor = false;
    bool store_window_titles = true;
    bool store_text = true;
    std::vector<std::string> excluded_apps;

    static json::Read<PrivacyOptions> deserialize(json::Source& source);
    json::OrderedTree serialize() const;
    // Whether `app` is listed in excluded_apps, in the comparison form of
    // application names.
    bool is_excluded(std::string_view app) const;
    friend bool operator==(const PrivacyOptions&, const PrivacyOptions&) = default;
};

// Getting-started steps; each is only ever set to true.
struct Onboarding {
    bool captured = false;
    bool pinned = false;
    bool opened_history = false;
    bool dismissed = false;

    static json::Read<Onboarding> deserialize(json::Source& source);
    json::OrderedTree serialize() const;
    friend bool operator==(const Onboarding&, const Onboarding&) = default;
};

struct State {
    std::optional<Rect> last_region;
    bool first_run_done = false;
    Onboarding onboarding;

    static json::Read<State> deserialize(json::Source& source);
    json::OrderedTree serialize() const;
    friend bool operator==(const State&, const State&) = default;
};

// The settings document.
struct Config {
    std::uint32_t version = 1;
    General general;
    CaptureOptions capture;
    Hotkeys hotkeys;
    Output output;
    HistoryOptions history;
    PrivacyOptions privacy;
    std::vector<Workflow> workflows;
    State state;

    static Config defaults() { return {}; }
    // A deep copy; nothing is shared between copies.
    Config clone() const { return *this; }

    // The settings file at `path`; never fails. A missing file gives the
    // defaults; an unreadable one the defaults too, and it is kept aside
    // before a later save replaces it; a damaged one is moved aside to the
    // next free "json.corrupt-N" name.
    static Config load(const std::filesystem::path& path);
    // Writes `config` pretty-printed to "json.tmp" beside `path`, flushes it
    // to disk and renames it over `path`. Saves serialise on one lock.
    static Status<Error> save(const std::filesystem::path& path, const Config& config);

    // Every value brought into its allowed set; never fails.
    static Config normalize(Config config);

    // A whole document: one value, then only white space. Errors carry
    // the line and column where reading stopped.
    static json::Read<Config> deserialize(std::string_view text);
    // One value from any source (the command bridge's parsed tree).
    static json::Read<Config> deserialize(json::Source& source);
    json::OrderedTree serialize() const;
    friend bool operator==(const Config&, const Config&) = default;
};

}  // namespace mv_core::config
