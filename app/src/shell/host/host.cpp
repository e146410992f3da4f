#include "app/src/shell/host/host.h"

#include <chrono>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>

#include "app/src/shell/host/host_state.h"
#include "app/src/shell/host/http.h"
#include "app/src/shell/host/listen_socket.h"
#include "app/src/shell/host/loopback_server.h"
#include "app/src/shell/host/secret.h"
#include "app/src/shell/host/task_pool.h"
#include "mv-core/src/log/facade.h"

namespace mirvane_lib::shell::host {

namespace {

using OrderedJson = mv_core::json::OrderedTree;

// Rejects an address that is empty, holds "//" or a backslash, or has a byte below 0x21 (space and
// control characters) or DEL. The unsigned cast lets UTF-8 bytes from 0x80 up pass where char is
// signed. "index.html#general" passes, "a//b" does not.
bool is_safe_address(std::string_view address) {
    if (address.empty() || address.find("//") != std::string_view::npos ||
        address.find('\\') != std::string_view::npos) {
        return false;
    }
    for (char c : address) {
        if (static_cast<unsigned char>(c) < 0x21 || c == 0x7F) return false;
    }
    return true;
}

// The Content-Security-Policy of the documents served from `o`.
std::string page_policy(const std::string& o, std::span<const std::string_view> script_digests) {
    std::string script_sources;
    for (std::string_view digest : script_digests) {
        // A digest goes in as given, so it must already carry the quotes that the policy's syntax
        // wants around a hash; an empty one adds nothing.
        if (!digest.empty()) script_sources += " " + std::string(digest);
    }
    return "default-src 'self'; img-src 'self' data: blob: " + o + "/mv/" +
           "; style-src 'self' 'unsafe-inline'; script-src 'self'" + script_sources +
           "; connect-src 'self' " + o + "/ipc/ " + o + "/shell/ " + o + "/events/ " + o +
           "/mv/; font-src 'self' data:; frame-ancestors 'none'; base-uri 'none'; "
           "form-action 'none'";
}

}  // namespace

PageHost::PageHost(std::unique_ptr<State> state) : state_(std::move(state)) {}

PageHost::~PageHost() { stop(); }

mv_core::Result<std::unique_ptr<PageHost>, std::string> PageHost::start(PageHostOptions options) {
    auto state = std::make_unique<State>();
    auto run_token = new_secret();
    if (!run_token) return std::string("page host: the system's random source failed");
    state->run_token = std::move(*run_token);
    state->options = std::move(options);
    const PageHostOptions& opts = state->options;
    state->pool = std::make_unique<TaskPool>(opts.task_threads, opts.task_queue);
    state->driver_events.add_label(std::string(State::kDriverLabel));
    // The server keeps a reference to this watch. State declares `watch` before `server`, so the
    // server is destroyed first.
    state->watch = std::make_unique<ConnectionWatch>();
    LoopbackServer::Settings settings;
    settings.limits = {opts.max_header_bytes, HeaderLimits{}.max_line, opts.max_headers};
    settings.max_connections = opts.max_connections;
    settings.max_waiting = opts.max_waiting;
    settings.header_seconds = opts.header_seconds;
    settings.idle_seconds = opts.idle_seconds;
    state->server = std::make_unique<LoopbackServer>(*state->watch, settings);

    // The listener thread keeps this plain pointer. It stays valid when `state` moves into the
    // PageHost below, since only the unique_ptr moves and the State stays where it is.
    State* s = state.get();
    httplib::Server& server = *state->server;
    server.new_task_queue = [] { return new GateQueue(); };
    server.set_socket_options(set_exclusive_options);
    server.set_tcp_nodelay(true);
    server.set_read_timeout(5, 0);
    server.set_write_timeout(5, 0);
    server.set_keep_alive_timeout(opts.idle_seconds);
    server.set_keep_alive_max_count(100);
    server.set_payload_max_length(opts.max_body);
    s->add_checks(server);
    s->add_routes(server);
    // Every error answer, the routes' own and those httplib makes itself (a
    // malformed request, ranges it cannot parse), gets the same headers and
    // is never cut into the ranges its request asked for: httplib applies
    // them to any answer whose error handler says Handled, and to a routed
    // one in any case, so a routed request loses its ranges here.
    server.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
            // The handler gets a const Request, so the ranges are cleared through the connection's
            // own pointer. That pointer is null when parsing fails before serve_requests() has set
            // it.
            if (current_connection() && current_connection()->request)
                current_connection()->request->ranges.clear();
            // set_header() adds to a multimap, so without the test a header that a route has
            // already set would be sent twice.
            if (!res.has_header("X-Content-Type-Options"))
                res.set_header("X-Content-Type-Options", "nosniff");
            if (!res.has_header("Referrer-Policy"))
                res.set_header("Referrer-Policy", "no-referrer");
            return httplib::Server::HandlerResponse::Unhandled;
        }));

    const int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) return std::string("page host: cannot listen on 127.0.0.1");
    if (!binds_exclusively(state->server->listening_socket())) {
        state->server->close_listening_socket();
        return std::string("page host: cannot hold 127.0.0.1:") + std::to_string(port) + " alone";
    }
    // The port is known only after binding, so what derives from it is set here, before the
    // listener thread starts; the getters below can then read it without the lock.
    state->port = port;
    state->host_header = "127.0.0.1:" + std::to_string(port);
    state->origin = "http://" + state->host_header;
    state->policy = page_policy(state->origin, opts.script_digests);
    state->listener = std::thread([s] {
        if (!s->server->listen_after_bind() && !s->stopping) {
            mv_core::log::log_error(State::kLogTarget, "page host: the server stopped");
        }
    });
    // stop() does nothing to a server that is not running yet, so the host
    // is handed out only once it is.
    for (int i = 0; i < 5000 && !state->server->is_running(); ++i) {
        // The loop gives up after 5000 sleeps of 1 ms, so a listener that fails at once cannot
        // hold start() for good.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::unique_ptr<PageHost>(new PageHost(std::move(state)));
}

int PageHost::port() const { return state_->port; }
std::string PageHost::origin() const { return state_->origin; }
std::string PageHost::content_security_policy() const { return state_->policy; }

std::optional<std::string> PageHost::open_window(const std::string& label,
                                                 const std::string& address) {
    if (label.empty() ||
        label.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-_") != std::string::npos) {
        return std::nullopt;
    }
    // Leading slashes go before the check, so "/index.html#general" is kept as
    // "index.html#general", while a "//" further in still fails.
    std::string path = address;
    while (!path.empty() && path.front() == '/') path.erase(0, 1);
    if (!is_safe_address(path)) return std::nullopt;
    auto token = new_secret();
    auto code = new_secret();
    if (!token || !code) return std::nullopt;
    {
        std::lock_guard lock(state_->mutex);
        // An existing label gets its whole entry replaced, so window_token() returns the new token
        // from here on. The code is copied, not moved, because the returned address still needs
        // it.
        state_->windows[label] = State::Window{std::move(*token), *code, path, State::Clock::now()};
    }
    state_->events.add_label(label);
    return state_->origin + "/launch/" + label + "?code=" + *code;
}

void PageHost::close_window(const std::string& label) {
    {
        std::lock_guard lock(state_->mutex);
        state_->windows.erase(label);
    }
    state_->events.remove_label(label);
}

bool PageHost::has_window(const std::string& label) const {
    return state_->window_token(label).has_value();
}

void PageHost::emit(std::string_view event, const mv_core::json::OrderedTree& payload,
                    std::optional<std::string> target) {
    OrderedJson message;
    message["event"] = std::string(event);
    message["payload"] = payload;
    // Compact output (-1) with UTF-8 left unescaped; `replace` turns invalid UTF-8 into U+FFFD,
    // where the default handler would throw. An event "saved" with payload {"id":1} becomes
    // {"event":"saved","payload":{"id":1}}.
    std::string data = message.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
    if (target) {
        state_->events.push(*target, std::move(data));
    } else {
        state_->events.push_all(data);
    }
}

void PageHost::send_to_driver(const mv_core::json::OrderedTree& message) {
    state_->driver_events.push(std::string(State::kDriverLabel),
                               message.dump(-1, ' ', false, OrderedJson::error_handler_t::replace));
}

void PageHost::set_driver_close_handler(std::function<void(const std::string& label)> handler) {
    std::lock_guard lock(state_->mutex);
    state_->driver_close = std::move(handler);
}

void PageHost::set_driver_surface_handlers(PageSurfaceHandlers handlers) {
    state_->driver_inbox.set_handlers(std::move(handlers));
}

void PageHost::stop() {
    // The exchange lets only the first call through, so an explicit stop() followed by the
    // destructor is fine. The flag also keeps the listener from logging a wanted end as a failure.
    if (!state_ || state_->stopping.exchange(true)) return;
    state_->events.shutdown();
    state_->driver_events.shutdown();
    state_->server->stop();
    // The listener is joined before stop_connections(), which needs a server that has stopped. The
    // task pool goes last, because connection threads may hand it work until they are joined.
    if (state_->listener.joinable()) state_->listener.join();
    state_->server->stop_connections();
    state_->pool.reset();
}

}  // namespace mirvane_lib::shell::host
