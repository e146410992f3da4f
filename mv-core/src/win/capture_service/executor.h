#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "mv-core/src/base/result.h"
#include "mv-core/src/capture_service/capture_mode.h"
#include "mv-core/src/capture_service/records.h"
#include "mv-core/src/geometry/geometry.h"
#include "mv-core/src/win/capture_service/vocabulary.h"

namespace mv_core::win::capture_service {

// Runs one capture from the countdown to exactly one event handed to
// `callback`. Takes the settings lock only to copy the record and to write
// the last region after a region capture; a GIF recording runs through
// `record_gif`. Capture service thread only.
void run_capture(mv_core::capture_service::CaptureMode mode, Clock::time_point requested_at,
                 std::uint32_t countdown_secs, const std::shared_ptr<SharedSettings>& settings,
                 const GifRecorder& record_gif, const EventCallback& callback) noexcept;

// Grabs `rect` directly into an outcome.
Result<CaptureOutcome> capture_rect(const Rect& rect, mv_core::capture_service::CaptureMode mode,
                                    CaptureSource source, std::optional<std::uint64_t> monitor,
                                    Clock::time_point requested_at, bool include_cursor);

// The stop check of a GIF recording: takes the waiting hot-key presses off
// this thread's queue, and a press of the GIF hot key sets the flag.
class StopRequested {
public:
    explicit StopRequested(std::shared_ptr<std::atomic<bool>> flag) : flag_(std::move(flag)) {}
    bool operator()() const;

private:
    std::shared_ptr<std::atomic<bool>> flag_;
};

inline StopRequested stop_requested(std::shared_ptr<std::atomic<bool>> flag) {
    return StopRequested(std::move(flag));
}

// Removes every WM_HOTKEY waiting in this thread's queue; true when one of
// them was `id`.
bool discard_hotkeys(std::uint64_t id = 0);

// Hands an event to the callback; a fault inside it is dropped.
void deliver(const EventCallback& callback, ServiceEvent event) noexcept;

// A test hook: called with the mode at the start of every capture's work,
// so tests can make the work fail. Null (the default) does nothing.
using CaptureProbe = void (*)(const mv_core::capture_service::CaptureMode& mode);
void set_capture_probe(CaptureProbe probe);

}  // namespace mv_core::win::capture_service
