/*
 * Builds the pages' view of a capture in two stages: CaptureRecord::result copies the record into
 * a snapshot, and serialize turns that snapshot into an ordered object. The record's lock is taken
 * only inside changes(), so serialising never holds it. Absent optional values become null instead
 * of missing keys.
 */
#include "app/src/capture/capture_result.h"

#include "app/src/capture/view_values.h"

namespace mirvane_lib::capture {
namespace {

// Tests for presence, not for value: monitor index 0 is written as 0, and only an empty optional
// becomes null.
template <typename T>
mv_core::json::OrderedTree optional_json(const std::optional<T>& value) {
    if (!value) return nullptr;
    return *value;
}

mv_core::json::OrderedTree perf_json(const CapturePerf& perf) {
    mv_core::json::OrderedTree out = mv_core::json::OrderedTree::object();
    out["grabMs"] = float_json(perf.grab_ms);
    out["overlayMs"] = float_json(perf.overlay_ms);
    out["toOverlayMs"] = float_json(perf.to_overlay_ms);
    out["selectMs"] = float_json(perf.select_ms);
    out["cropMs"] = float_json(perf.crop_ms);
    out["totalMs"] = float_json(perf.total_ms);
    return out;
}

}  // namespace

mv_core::json::OrderedTree capture_source_json(const CaptureSource& source) {
    mv_core::json::OrderedTree out = mv_core::json::OrderedTree::object();
    // Region and AllMonitors have no details to add. A new kind needs its own case, or its object
    // goes out without "kind".
    switch (source.kind) {
        case CaptureSource::Kind::Region:
            out["kind"] = "region";
            break;
        case CaptureSource::Kind::Window:
            out["kind"] = "window";
            out["title"] = source.window.title;
            out["process"] = source.window.process;
            out["class"] = source.window.class_name;
            break;
        case CaptureSource::Kind::Monitor:
            out["kind"] = "monitor";
            out["index"] = source.monitor;
            break;
        case CaptureSource::Kind::AllMonitors:
            out["kind"] = "allMonitors";
            break;
    }
    return out;
}

mv_core::json::OrderedTree CaptureResult::serialize() const {
    mv_core::json::OrderedTree out = mv_core::json::OrderedTree::object();
    out["id"] = id;
    out["width"] = width;
    out["height"] = height;
    out["rect"] = mv_core::rect_to_json(rect);
    out["source"] = capture_source_json(source);
    out["mode"] = mode.serialize();
    out["monitor"] = optional_json(monitor);
    out["perf"] = perf_json(perf);
    out["encodeMs"] = float_json(encode_ms);
    out["bytes"] = bytes;
    out["savedPath"] = optional_text_json(saved_path);
    out["savedName"] = optional_text_json(saved_name);
    out["copied"] = copied;
    out["notice"] = optional_text_json(notice);
    out["time"] = time;
    out["historyId"] = optional_json(history_id);
    out["duplicateOf"] = optional_json(duplicate_of);
    return out;
}

// Defined here because capture_record.h only forward-declares CaptureResult.
CaptureResult CaptureRecord::result() const {
    CaptureResult view;
    CaptureRecordChanges now = changes();  // one copy: the path's text and name agree
    // Moves the path out of the local copy, not out of the record; now.saved_path is not to be
    // read after this.
    SavedPathView saved = saved_path_view(std::move(now.saved_path));
    view.saved_path = std::move(saved.path);
    view.saved_name = std::move(saved.name);
    // This flag lies outside the mutex, so it can be newer than the fields copied above: a copy
    // that finishes in between shows as copied beside the earlier notice.
    view.copied = copied.load();
    view.notice = std::move(now.notice);
    view.history_id = now.history_id;
    view.duplicate_of = now.duplicate_of;
    // From here on the values come from fields fixed before the record was shared, so they need no
    // lock.
    view.time = local_time_text(time);
    view.id = id;
    view.width = width;
    view.height = height;
    view.rect = rect;
    view.source = source;
    view.mode = mode;
    view.monitor = monitor;
    view.perf = perf;
    view.encode_ms = encode_ms;
    // Only the size goes into the view; the image itself stays in the record.
    view.bytes = png.size();
    return view;
}

}  // namespace mirvane_lib::capture
