/*
 * Turns a GIF record into the object the pages receive, in two steps. The first copies the
 * record's values into a plain view, and the second writes that view out as JSON without going
 * back to the record.
 */
#include "app/src/gif/gif_result.h"

#include "app/src/capture/view_values.h"

namespace mirvane_lib::gif {

using mirvane_lib::capture::optional_text_json;

mv_core::json::OrderedTree GifResult::serialize() const {
    mv_core::json::OrderedTree out = mv_core::json::OrderedTree::object();
    out["id"] = id;
    out["width"] = width;
    out["height"] = height;
    out["frames"] = frames;
    out["durationMs"] = duration_ms;
    out["bytes"] = bytes;
    // A key with no text is still written, so the pages find the same set of keys each time.
    out["savedPath"] = optional_text_json(saved_path);
    out["savedName"] = optional_text_json(saved_name);
    out["copied"] = copied;
    out["notice"] = optional_text_json(notice);
    return out;
}

GifResult gif_result(const mirvane_lib::capture::GifRecord& record) {
    GifResult view;
    // Path and name come from one copy of the saved path, so they match even if a save changes the
    // record meanwhile.
    mirvane_lib::capture::SavedPathView saved =
        mirvane_lib::capture::saved_path_view(record.saved_path_copy());
    view.saved_path = std::move(saved.path);
    view.saved_name = std::move(saved.name);
    view.id = record.id;
    view.width = record.width;
    view.height = record.height;
    view.frames = record.frames;
    view.duration_ms = record.duration_ms;
    // Zero while the record has no bytes.
    view.bytes = record.gif_bytes ? record.gif_bytes->size() : 0;
    view.copied = record.copied;
    view.notice = record.notice;
    return view;
}

}  // namespace mirvane_lib::gif
