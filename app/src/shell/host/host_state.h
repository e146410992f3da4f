#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "app/src/shell/host/driver_inbox.h"
#include "app/src/shell/host/events.h"
#include "app/src/shell/host/host.h"
#include "app/src/shell/host/http.h"
#include "app/src/shell/host/loopback_server.h"
#include "app/src/shell/host/task_pool.h"

namespace mirvane_lib::shell::host {

// What the page host's parts share. host.cpp starts and stops the server and
// keeps the windows; request_checks.cpp screens every request before it is
// routed; routes.cpp answers the requests that passed. Members are set before
// the server starts; `windows` and `driver_close` are guarded by `mutex`.
struct PageHost::State {
    using Clock = std::chrono::steady_clock;

    static constexpr std::string_view kLogTarget = "mirvane_lib::shell";
    // The viewer channel's own label in `driver_events`.
    static constexpr std::string_view kDriverLabel = "driver";

    struct Window {
        std::string token;
        std::string launch_code;
        std::string address;
        Clock::time_point code_issued;
    };

    PageHostOptions options;
    int port = 0;
    std::string host_header;  // "127.0.0.1:<port>"
    std::string origin;       // "http://127.0.0.1:<port>"
    std::string run_token;
    std::string policy;

    mutable std::mutex mutex;
    std::map<std::string, Window> windows;
    std::function<void(const std::string&)> driver_close;

    EventHub events;
    EventHub driver_events;
    DriverInbox driver_inbox{[this](const std::string& label) { return events.has_label(label); }};
    std::unique_ptr<TaskPool> pool;
    std::atomic<bool> stopping{false};

    std::unique_ptr<ConnectionWatch> watch;
    std::unique_ptr<LoopbackServer> server;
    std::thread listener;

    std::optional<std::string> window_token(const std::string& label) const {
        std::lock_guard lock(mutex);
        auto found = windows.find(label);
        if (found == windows.end()) return std::nullopt;
        return found->second.token;
    }

    // ---- request checks (request_checks.cpp) ----
    // Screens each request before it is routed, and before a 100 Continue.
    void add_checks(httplib::Server& server);
    // Answers with a refusal and closes the connection after it.
    static void refuse(httplib::Response& res, int status, std::string_view reason);
    httplib::Server::HandlerResponse refused(const httplib::Request& req, httplib::Response& res,
                                             int status, std::string_view reason);
    bool same_origin_read(const httplib::Request& req, bool navigation) const;
    bool page_origin_call(const httplib::Request& req) const;
    bool window_cookie_ok(const httplib::Request& req, const std::string& label) const;
    // The pre-routing handler: Unhandled lets the request through to its route.
    httplib::Server::HandlerResponse screen(const httplib::Request& req, httplib::Response& res);
    httplib::Server::HandlerResponse check(const httplib::Request& req, httplib::Response& res);
    httplib::Server::HandlerResponse launch(const httplib::Request& req, httplib::Response& res,
                                            const std::string& label);

    // ---- routes (routes.cpp) ----
    void add_routes(httplib::Server& server);
    CommandAnswer run_guarded(const std::function<CommandAnswer()>& body);
    CommandAnswer run_on(bool main, std::function<CommandAnswer()> body);
    void command(const httplib::Request& req, httplib::Response& res,
                 const httplib::ContentReader& reader, bool shell_operation);
    CommandAnswer shell(CommandCall call);
    void stream(EventHub& hub, const std::string& label, const httplib::Request& req,
                httplib::Response& res);
    void page(const httplib::Request& req, httplib::Response& res);
    std::string with_context(std::string text, std::string_view label) const;
    void image(const httplib::Request& req, httplib::Response& res);
    void driver_closed(const httplib::Request& req, httplib::Response& res);
};

}  // namespace mirvane_lib::shell::host
