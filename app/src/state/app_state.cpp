/*
 * Gives callers their own copies of the shared settings and texts, read under shared locks so that
 * readers do not block one another. Settings and texts have separate locks, and no accessor here
 * holds both at once. The larger accessors gather everything they need into one record.
 */
#include "app/src/state/app_state.h"

#include "mv-core/src/config/normalize.h"

namespace mirvane_lib::state {

mv_core::config::Config AppState::config_snapshot() const {
    std::shared_lock lock(config_lock);
    // The returned copy is complete before the lock is released, because locals are destroyed only
    // after the return value is built.
    return config.clone();
}

std::string AppState::t(std::string_view key) const {
    std::shared_lock lock(locale_lock);
    return locale.t(key);
}

std::filesystem::path AppState::output_folder() const {
    {
        std::shared_lock lock(config_lock);
        if (config.output.save_dir) {
            // As stored; a UTF-8 text becomes a path only through char8_t.
            const std::string& text = *config.output.save_dir;
            return std::filesystem::path(std::u8string(text.begin(), text.end()));
        }
    }
    // Reached only when no folder is configured. The block above has released the settings lock by
    // now; this path is fixed at setup and needs none.
    return default_save_dir;
}

mv_core::pin::PinLabels AppState::pin_texts() const {
    // One lock spans all the lookups, so a language change cannot mix two languages in one set.
    // The lookups go to the locale directly: calling t() here would lock the same mutex twice on
    // one thread, which is undefined behaviour.
    std::shared_lock lock(locale_lock);
    mv_core::pin::PinLabels labels;
    labels.copy = locale.t("pin.copy");
    labels.actual_size = locale.t("pin.actualSize");
    labels.opacity = locale.t("pin.opacity");
    labels.lock = locale.t("pin.lock");
    labels.click_through = locale.t("pin.clickThrough");
    labels.close = locale.t("pin.close");
    labels.close_all = locale.t("pin.closeAll");
    return labels;
}

mv_core::capture_service::ServiceSettings AppState::service_settings() const {
    // The settings lock is let go before the locale lock is taken.
    const mv_core::config::Config settings = config_snapshot();

    mv_core::capture_service::ServiceSettings record;
    std::shared_lock lock(locale_lock);
    auto& overlay = record.overlay;
    overlay.hint = locale.t("overlay.hint");
    overlay.hint_confirm = locale.t("overlay.hintConfirm");
    overlay.color_copied = locale.t("overlay.colorCopied");
    overlay.font = locale.code() == "ko" ? "Malgun Gothic" : "Segoe UI";
    // Emptied first, so that the list holds just the sizes parsed from the settings, whatever the
    // record starts with.
    overlay.fixed_sizes.clear();
    for (const auto& size : mv_core::config::parse_fixed_sizes(settings.capture.fixed_sizes)) {
        overlay.fixed_sizes.push_back({size.width, size.height});
    }
    overlay.hint_fixed = locale.t("overlay.hintFixed");
    overlay.show_magnifier = settings.capture.show_magnifier;
    overlay.show_crosshair = settings.capture.show_crosshair;
    overlay.detect_windows = settings.capture.detect_windows;
    overlay.confirm_region = settings.capture.confirm_region;
    overlay.fixed_mode = false;
    record.countdown_label = locale.t("countdown.label");
    record.scroll_label = locale.t("scroll.label");
    record.scroll_hint = locale.t("scroll.hint");
    record.ocr_hint = locale.t("ocr.hint");
    record.gif_hint = locale.t("gif.hint");
    record.gif_label = locale.t("gif.label");
    record.gif_stop = gif_stop;
    record.last_region = settings.state.last_region;
    record.gif_fps = settings.capture.gif_fps;
    record.gif_max_secs = settings.capture.gif_max_secs;
    record.include_cursor = settings.capture.include_cursor;
    return record;
}

}  // namespace mirvane_lib::state
