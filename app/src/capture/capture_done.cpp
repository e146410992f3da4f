/*
 * Turns a capture's snapshot into JSON for the pages, sent as an event or returned as an answer
 * that is null without a record.
 */
#include "app/src/capture/capture_done.h"

namespace mirvane_lib::capture {

mv_core::Status<> emit_capture_done(const EmitToAllPages& emit, const CaptureResult& result) {
    return emit(kCaptureDoneEvent, result.serialize());
}

mv_core::json::OrderedTree capture_json_or_null(const std::shared_ptr<CaptureRecord>& record) {
    if (!record) return nullptr;
    return record->result().serialize();
}

}  // namespace mirvane_lib::capture
