// The checks every request passes before it is routed: its Host, its body's
// framing, and by route its method, origin and tokens.
#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/src/shell/host/host_state.h"
#include "app/src/shell/host/route_paths.h"
#include "app/src/shell/host/secret.h"
#include "mv-core/src/log/facade.h"
#include "mv-core/src/text/ascii.h"

namespace mirvane_lib::shell::host {

namespace {

constexpr std::string_view kRunCookie = "mv_run";
constexpr std::string_view kWindowCookiePrefix = "mv_w_";

// The routes are matched by the HTTP library's regular expressions, whose
// matcher recurses once per character of the path: some 5,000 characters
// overflow a connection thread's stack on Windows, and the thread never
// returns. No path of the pages comes near this.
constexpr std::size_t kMaxPathBytes = 2048;

// Every value the Cookie header gives `name` (a page on another port of
// this machine can add cookies of the same name, so each one is tried).
std::vector<std::string_view> cookie_values(std::string_view header, std::string_view name) {
    std::vector<std::string_view> values;
    while (!header.empty()) {
        const std::size_t end = header.find(';');
        std::string_view pair = header.substr(0, end);
        header = end == std::string_view::npos ? std::string_view() : header.substr(end + 1);
        while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
        const std::size_t equals = pair.find('=');
        if (equals == std::string_view::npos || pair.substr(0, equals) != name) continue;
        values.push_back(pair.substr(equals + 1));
    }
    return values;
}

bool has_cookie_secret(const httplib::Request& req, std::string_view name,
                       std::string_view secret) {
    if (req.get_header_value_count("Cookie") > 1) return false;
    const std::string header = req.get_header_value("Cookie");
    bool found = false;
    for (std::string_view value : cookie_values(header, name)) {
        found = same_secret(value, secret) || found;
    }
    return found;
}

// A path piece that is "." or ".." with a dot written as "%2e".
bool has_escaped_dot_piece(std::string_view path) {
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        std::string piece = mv_core::text::to_lower_ascii(path.substr(0, slash));
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (piece.find("%2e") == std::string::npos) continue;
        for (std::size_t at; (at = piece.find("%2e")) != std::string::npos;)
            piece.replace(at, 3, ".");
        if (piece == "." || piece == "..") return true;
    }
    return false;
}

struct Refusal {
    int status;
    std::string_view reason;
};

// Bodies: only on POST, with a length or chunked, and never too big.
std::optional<Refusal> body_refusal(const httplib::Request& req, std::size_t max_body) {
    const bool has_length = req.has_header("Content-Length");
    const bool has_encoding = req.has_header("Transfer-Encoding");
    if (req.method == "POST") {
        if (has_encoding && (req.get_header_value_count("Transfer-Encoding") != 1 ||
                             !mv_core::text::equals_ignoring_case(
                                 req.get_header_value("Transfer-Encoding"), "chunked") ||
                             has_length)) {
            return Refusal{400, "bad transfer encoding"};
        }
        if (!has_encoding && !has_length) return Refusal{411, "length required"};
        if (has_length) {
            const std::string length = req.get_header_value("Content-Length");
            if (req.get_header_value_count("Content-Length") != 1 || length.empty() ||
                length.size() > 19 || length.find_first_not_of("0123456789") != std::string::npos) {
                return Refusal{400, "bad length"};
            }
            if (std::stoull(length) > max_body) return Refusal{413, "body too large"};
        }
    } else if (has_encoding || (has_length && req.get_header_value("Content-Length") != "0")) {
        return Refusal{400, "unexpected body"};
    }
    return std::nullopt;
}

}  // namespace

void PageHost::State::add_checks(httplib::Server& server) {
    server.set_pre_routing_handler(
        [this](const httplib::Request& req, httplib::Response& res) { return screen(req, res); });
    // 100 Continue only for a request that passed the checks; the others get
    // their refusal instead.
    server.set_expect_100_continue_handler(
        [this](const httplib::Request& req, httplib::Response& res) {
            return screen(req, res) == httplib::Server::HandlerResponse::Handled ? res.status : 100;
        });
}

void PageHost::State::refuse(httplib::Response& res, int status, std::string_view reason) {
    res.status = status;
    res.set_content(std::string(reason), "text/plain");
    res.set_header("Cache-Control", "no-store");
    res.set_header("Connection", "close");
    if (current_connection()) {
        current_connection()->close_after = true;
        // A refusal is never cut into the ranges the request asked for.
        if (current_connection()->request) current_connection()->request->ranges.clear();
    }
}

httplib::Server::HandlerResponse PageHost::State::refused(const httplib::Request& req,
                                                          httplib::Response& res, int status,
                                                          std::string_view reason) {
    mv_core::log::log_debug(kLogTarget, "page host: refused " + req.method + " " + req.path + " (" +
                                            std::string(reason) + ")");
    refuse(res, status, reason);
    return httplib::Server::HandlerResponse::Handled;
}

// A GET of the pages: the page origin, or a same-origin fetch (image and
// script loads carry no Origin), or for a document also the browser's
// own navigation.
bool PageHost::State::same_origin_read(const httplib::Request& req, bool navigation) const {
    if (req.has_header("Origin")) {
        return req.get_header_value_count("Origin") == 1 &&
               req.get_header_value("Origin") == origin;
    }
    const std::string site = req.get_header_value("Sec-Fetch-Site");
    if (req.get_header_value_count("Sec-Fetch-Site") != 1) return false;
    return site == "same-origin" || (navigation && site == "none");
}

bool PageHost::State::page_origin_call(const httplib::Request& req) const {
    if (req.get_header_value_count("Origin") != 1 || req.get_header_value("Origin") != origin) {
        return false;
    }
    return !req.has_header("Sec-Fetch-Site") ||
           req.get_header_value("Sec-Fetch-Site") == "same-origin";
}

bool PageHost::State::window_cookie_ok(const httplib::Request& req,
                                       const std::string& label) const {
    const auto token = window_token(label);
    const bool run_ok = has_cookie_secret(req, kRunCookie, run_token);
    const bool window_ok =
        token && has_cookie_secret(req, std::string(kWindowCookiePrefix) + label, *token);
    return run_ok && window_ok;
}

// The checks, once per request: before a 100 Continue, and so not again
// when the request is routed after it.
httplib::Server::HandlerResponse PageHost::State::screen(const httplib::Request& req,
                                                         httplib::Response& res) {
    if (current_connection() && current_connection()->passed)
        return httplib::Server::HandlerResponse::Unhandled;
    const auto verdict = check(req, res);
    if (verdict == httplib::Server::HandlerResponse::Unhandled && current_connection())
        current_connection()->passed = true;
    return verdict;
}

httplib::Server::HandlerResponse PageHost::State::check(const httplib::Request& req,
                                                        httplib::Response& res) {
    ConnectionWatch::arm(current_connection(), options.body_seconds);
    res.set_header("Referrer-Policy", "no-referrer");
    res.set_header("X-Content-Type-Options", "nosniff");
    if (stopping) return refused(req, res, 503, "stopping");
    if (req.path.size() > kMaxPathBytes) return refused(req, res, 414, "path too long");

    // DNS rebinding: a foreign name that resolves here still says so.
    if (req.get_header_value_count("Host") != 1 || req.get_header_value("Host") != host_header) {
        return refused(req, res, 403, "foreign host");
    }

    if (const auto refusal = body_refusal(req, options.max_body))
        return refused(req, res, refusal->status, refusal->reason);

    const std::string& path = req.path;
    // The path is routed as sent; a dot piece in escapes, which a browser
    // would have resolved, is refused rather than taken for a name.
    if (has_escaped_dot_piece(path)) return refused(req, res, 400, "escaped dot piece");
    auto starts = [&](std::string_view prefix) {
        return path.compare(0, prefix.size(), prefix) == 0;
    };
    std::string first;
    std::string second;

    if (starts("/launch/")) {
        if (req.method != "GET") return refused(req, res, 405, "method");
        return launch(req, res, path.substr(8));
    }
    if (starts("/driver/")) {
        if (options.driver_token.empty()) return refused(req, res, 404, "no driver");
        if (req.has_header("Origin") || req.has_header("Sec-Fetch-Site")) {
            return refused(req, res, 403, "driver from a page");
        }
        const std::string auth = req.get_header_value("Authorization");
        if (req.get_header_value_count("Authorization") != 1 ||
            auth.compare(0, 7, "Bearer ") != 0 ||
            !same_secret(std::string_view(auth).substr(7), options.driver_token)) {
            return refused(req, res, 403, "driver token");
        }
        return httplib::Server::HandlerResponse::Unhandled;
    }
    if (starts("/ipc/") || starts("/shell/")) {
        if (req.method != "POST") return refused(req, res, 405, "method");
        if (!page_origin_call(req)) return refused(req, res, 403, "foreign origin");
        if (!split_two(std::string_view(path).substr(starts("/ipc/") ? 5 : 7), first, second)) {
            return refused(req, res, 404, "no such route");
        }
        if (!events.has_label(first)) return refused(req, res, 404, "unknown window");
        if (!window_cookie_ok(req, first)) return refused(req, res, 403, "token");
        return httplib::Server::HandlerResponse::Unhandled;
    }
    if (starts("/events/")) {
        if (req.method != "GET") return refused(req, res, 405, "method");
        if (!same_origin_read(req, false)) return refused(req, res, 403, "foreign origin");
        const std::string label = path.substr(8);
        if (!events.has_label(label)) return refused(req, res, 404, "unknown window");
        if (!window_cookie_ok(req, label)) return refused(req, res, 403, "token");
        return httplib::Server::HandlerResponse::Unhandled;
    }
    if (req.method != "GET" && req.method != "HEAD") {
        res.set_header("Allow", "GET, HEAD");
        return refused(req, res, 405, "method");
    }
    if (starts("/mv/")) {
        if (!same_origin_read(req, false)) return refused(req, res, 403, "foreign origin");
        if (!has_cookie_secret(req, kRunCookie, run_token)) return refused(req, res, 403, "token");
        return httplib::Server::HandlerResponse::Unhandled;
    }
    // The pages themselves.
    const PageAsset* asset = find_page_asset(options.assets, path);
    const bool document = asset && is_document(asset->path);
    if (!same_origin_read(req, document)) return refused(req, res, 403, "foreign origin");
    if (document ? !window_cookie_ok(req, std::string(document_label(asset->path)))
                 : !has_cookie_secret(req, kRunCookie, run_token)) {
        return refused(req, res, 403, "token");
    }
    return httplib::Server::HandlerResponse::Unhandled;
}

// GET /launch/<label>?code=…: swaps the one-time code for the cookies and
// sends the browser on to the window's document.
httplib::Server::HandlerResponse PageHost::State::launch(const httplib::Request& req,
                                                         httplib::Response& res,
                                                         const std::string& label) {
    if (req.has_header("Sec-Fetch-Site") && req.get_header_value("Sec-Fetch-Site") != "none") {
        return refused(req, res, 403, "launch from a page");
    }
    if (req.get_param_value_count("code") != 1) return refused(req, res, 403, "launch code");
    const std::string code = req.get_param_value("code");
    std::string token;
    std::string address;
    {
        std::lock_guard lock(mutex);
        auto found = windows.find(label);
        if (found == windows.end()) return refused(req, res, 404, "unknown window");
        State::Window& window = found->second;
        const bool fresh =
            Clock::now() - window.code_issued < std::chrono::seconds(options.launch_seconds);
        if (!fresh || !same_secret(code, window.launch_code)) {
            return refused(req, res, 403, "launch code");
        }
        window.launch_code.clear();
        token = window.token;
        address = window.address;
    }
    const std::string attributes = "; Path=/; HttpOnly; SameSite=Strict";
    res.status = 303;
    res.set_header("Set-Cookie", std::string(kRunCookie) + "=" + run_token + attributes);
    res.set_header("Set-Cookie",
                   std::string(kWindowCookiePrefix) + label + "=" + token + attributes);
    res.set_header("Location", "/" + address);
    res.set_header("Cache-Control", "no-store");
    if (current_connection()) current_connection()->passed = true;
    return httplib::Server::HandlerResponse::Handled;
}

}  // namespace mirvane_lib::shell::host
