#pragma once

// The capture service: one thread, "mv-capture", that owns the global hot
// keys and runs every capture, one at a time. Other threads talk to it
// through a ServiceHandle.

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <utility>
#include <vector>

#include "mv-core/src/hotkey/binding.h"
#include "mv-core/src/base/result.h"
#include "mv-core/src/hotkey/ids.h"
#include "mv-core/src/service/records.h"

namespace mv_core::win::service {

using namespace mv_core::service;  // the records are the service's vocabulary

// The wake-up posted to the service thread after a request was queued.
inline constexpr std::uint32_t kWakeMessage = 0x8001;  // WM_APP + 1

// The request queue: any number of senders, the service thread receives.
// Once closed (the thread has ended) requests are dropped.
class RequestQueue {
public:
    // False when the queue is closed and the request was dropped.
    bool push(ServiceRequest request);
    std::optional<ServiceRequest> pop();
    // Drops every waiting request (their replies break) and refuses more.
    void close();

private:
    std::mutex mutex_;
    std::deque<ServiceRequest> requests_;
    bool closed_ = false;
};

// The application's handle to the running service. Any thread may use it;
// dropping it stops the service.
class ServiceHandle {
public:
    ServiceHandle(std::shared_ptr<RequestQueue> requests, std::shared_ptr<SharedSettings> settings,
                  std::thread thread, std::uint32_t thread_id);
    // The moved-from handle no longer stops the service.
    ServiceHandle(ServiceHandle&& other) noexcept
        : requests_(std::move(other.requests_)),
          settings_(std::move(other.settings_)),
          thread_id_(other.thread_id_),
          thread_(std::exchange(other.thread_, std::nullopt)) {}
    ServiceHandle& operator=(ServiceHandle&&) = delete;
    ~ServiceHandle() { stop(); }

    // Queues the request and wakes the thread; dropped once it has ended.
    void send(ServiceRequest request);
    // The reports of the bindings, in their order; empty when the service
    // does not answer within 5 seconds or has ended.
    std::vector<HotkeyReport> register_hotkeys(std::vector<HotkeyBinding> bindings);
    // Ends a GIF recording, asks the thread to end and joins it. Once.
    void stop();

    // The record the captures copy; replace it under its mutex.
    const std::shared_ptr<SharedSettings>& settings() const { return settings_; }
    std::uint32_t thread_id() const { return thread_id_; }

private:
    std::shared_ptr<RequestQueue> requests_;
    std::shared_ptr<SharedSettings> settings_;
    std::uint32_t thread_id_;
    std::optional<std::thread> thread_;  // last: taken and joined by stop
};

Result<ServiceHandle> start(ServiceSettings settings, EventCallback callback);

using mv_core::service::find_duplicate_hotkeys;

}  // namespace mv_core::win::service
