/*
 * Gathers the start-up data from the service hooks into a plain struct, then turns that struct
 * into JSON in a separate step that asks the services nothing. The parts are read one after
 * another, so they can stem from slightly different moments.
 */
#include "app/src/bootstrap/bootstrap.h"

#include <utility>

#include "app/src/commands/path_text.h"
#include "app/src/settings/config_payload.h"

namespace mirvane_lib::bootstrap {

using mv_core::json::OrderedTree;

Bootstrap bootstrap(const commands::Services& services) {
    Bootstrap payload;
    payload.config = services.config_snapshot();
    const auto reports = services.hotkey_reports();
    // The key texts come from the snapshot just stored, not from a second one, so the hot-key list
    // matches the config sent with it.
    payload.hotkeys = hotkeys::hotkey_status_list(payload.config.hotkeys.texts(), reports);
    payload.lang = services.locale_code();
    payload.monitors = services.monitors();
    payload.snipping_key = services.snipping_key();
    payload.autostart = services.autostart_enabled(services.exe_path);
    payload.last_capture = services.last_capture_result();
    payload.default_save_dir = commands::path_text(services.default_save_dir);
    // Only this hook is tested before use, with the default folder as fallback; the others are
    // called directly and must be set.
    payload.save_dir = commands::path_text(services.output_folder ? services.output_folder()
                                                                  : services.default_save_dir);
    payload.os = services.os_version();
    payload.pins = services.open_pins();
    payload.ocr_engine = services.ocr_engine();
    payload.version = kVersion;
    return payload;
}

OrderedTree to_json(const Bootstrap& payload) {
    OrderedTree out = OrderedTree::object();
    out["version"] = payload.version;
    out["config"] = settings::config_payload(payload.config);
    out["lang"] = payload.lang;
    OrderedTree monitors = OrderedTree::array();
    for (const auto& monitor : payload.monitors)
        monitors.push_back(mv_core::screen::monitor_to_json(monitor));
    out["monitors"] = std::move(monitors);
    hotkeys::serialize_hotkey_statuses_field(out, payload.hotkeys);
    // An unset value still writes its key, which keeps "unknown" apart from false.
    out["snippingKey"] = payload.snipping_key ? OrderedTree(*payload.snipping_key) : OrderedTree();
    out["autostart"] = payload.autostart;
    out["lastCapture"] = payload.last_capture ? *payload.last_capture : OrderedTree();
    out["defaultSaveDir"] = payload.default_save_dir;
    out["saveDir"] = payload.save_dir;
    out["os"] = payload.os;
    out["pins"] = payload.pins;
    out["ocrEngine"] = payload.ocr_engine;
    return out;
}

}  // namespace mirvane_lib::bootstrap
