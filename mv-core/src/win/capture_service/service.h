#pragma once

// The capture service: one thread, "mv-capture", that owns the global hot
// keys and runs every capture, one at a time. Other threads talk to it
// through a ServiceHandle.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "mv-core/src/base/result.h"
#include "mv-core/src/capture_service/hotkey_ids.h"
#include "mv-core/src/capture_service/records.h"
#include "mv-core/src/hotkey/binding.h"
#include "mv-core/src/win/capture_service/vocabulary.h"
#include "mv-core/src/win/threads/message_thread.h"

namespace mv_core::win::capture_service {

// The wake-up posted to the service thread after a request was queued.
inline constexpr std::uint32_t kWakeMessage = 0x8001;  // WM_APP + 1

using ServiceThread = threads::MessageThread<ServiceRequest>;

// The application's handle to the running service. Any thread may use it;
// dropping it stops the service.
class ServiceHandle {
public:
    ServiceHandle(std::shared_ptr<SharedSettings> settings, std::unique_ptr<ServiceThread> thread)
        : settings_(std::move(settings)), thread_(std::move(thread)) {}
    // The moved-from handle no longer stops the service.
    ServiceHandle(ServiceHandle&& other) noexcept = default;
    ServiceHandle& operator=(ServiceHandle&&) = delete;
    ~ServiceHandle() { stop(); }

    // Queues the request and wakes the thread; dropped once it has ended.
    void send(ServiceRequest request);
    // The reports of the bindings, in their order; empty when the service
    // does not answer within 5 seconds or has ended.
    std::vector<HotkeyReport> register_hotkeys(std::vector<hotkey::HotkeyBinding> bindings);
    // Ends a GIF recording, asks the thread to end and joins it; requests
    // still queued are answered with an error. Once; later calls do nothing.
    void stop();

    // The record the captures copy; replace it under its mutex.
    const std::shared_ptr<SharedSettings>& settings() const { return settings_; }
    std::uint32_t thread_id() const { return thread_ ? thread_->thread_id() : 0; }

private:
    std::shared_ptr<SharedSettings> settings_;
    std::unique_ptr<ServiceThread> thread_;  // last
};

// Starts the thread; its GIF recordings run through `record_gif`.
Result<ServiceHandle> start(ServiceSettings settings, GifRecorder record_gif,
                            EventCallback callback);

using mv_core::capture_service::find_duplicate_hotkeys;

}  // namespace mv_core::win::capture_service
