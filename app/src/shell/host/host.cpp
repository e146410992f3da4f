#include "app/src/shell/host/host.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "app/src/shell/host/driver_inbox.h"
#include "app/src/shell/host/events.h"
#include "app/src/shell/host/http.h"
#include "app/src/shell/host/listen_socket.h"
#include "app/src/shell/host/loopback_server.h"
#include "app/src/shell/host/secret.h"
#include "app/src/shell/host/task_pool.h"
#include "mv-core/src/log/facade.h"
#include "mv-core/src/text/ascii.h"

namespace mirvane_lib::shell::host {

namespace {

using Clock = std::chrono::steady_clock;
using Json = mv_core::json::Tree;
using OrderedJson = mv_core::json::OrderedTree;

constexpr std::string_view kLogTarget = "mirvane_lib::shell";
constexpr std::string_view kRunCookie = "mv_run";
constexpr std::string_view kWindowCookiePrefix = "mv_w_";
constexpr std::string_view kDriverLabel = "driver";

// The windows that the shell's own operations are granted to, and those
// operations.
constexpr std::string_view kGrantedLabels[] = {"main", "editor", "preview"};
constexpr std::string_view kShellOperations[] = {
    "dialog.open",           "dialog.save",    "dialog.confirm",       "window.startDragging",
    "window.toggleMaximize", "window.destroy", "window.setDragRegions"};

// Which window label a document belongs to.
std::string_view document_label(std::string_view asset_path) {
    if (asset_path == "/editor.html") return "editor";
    if (asset_path == "/preview.html") return "preview";
    return "main";
}

bool contains(std::span<const std::string_view> list, std::string_view item) {
    for (std::string_view entry : list) {
        if (entry == item) return true;
    }
    return false;
}

// ---- request checks --------------------------------------------------------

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

std::string_view media_type(std::string_view content_type) {
    content_type = content_type.substr(0, content_type.find(';'));
    while (!content_type.empty() && content_type.back() == ' ') content_type.remove_suffix(1);
    return content_type;
}

// A path piece that is "." or ".." with a dot written as "%2e".
bool has_escaped_dot_piece(std::string_view path) {
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        std::string piece = mv_core::to_lower_ascii(path.substr(0, slash));
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (piece.find("%2e") == std::string::npos) continue;
        for (std::size_t at; (at = piece.find("%2e")) != std::string::npos;)
            piece.replace(at, 3, ".");
        if (piece == "." || piece == "..") return true;
    }
    return false;
}

// Splits "/ipc/main/get_bootstrap" into its two names after the prefix.
bool split_two(std::string_view rest, std::string& first, std::string& second) {
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos || slash == 0 || slash + 1 >= rest.size()) return false;
    if (rest.find('/', slash + 1) != std::string_view::npos) return false;
    first = std::string(rest.substr(0, slash));
    second = std::string(rest.substr(slash + 1));
    return true;
}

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

std::string answer_text(const CommandAnswer& answer) {
    OrderedJson out;
    if (answer) {
        out["ok"] = true;
        out["value"] = answer.value();
    } else {
        out["ok"] = false;
        out["error"] = answer.error();
    }
    return out.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

void answer_driver(httplib::Response& res, const DriverInbox::Answer& answer) {
    res.status = answer.status;
    if (!answer.text.empty()) res.set_content(answer.text, "text/plain");
}

std::string not_found_text(std::string_view command) {
    return "command " + std::string(command) + " not found";
}

}  // namespace

// ---- the host ---------------------------------------------------------------

struct PageHost::State {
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

    // ---- refusals ----
    static void refuse(httplib::Response& res, int status, std::string_view reason) {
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
    httplib::Server::HandlerResponse refused(const httplib::Request& req, httplib::Response& res,
                                             int status, std::string_view reason) {
        mv_core::logging::log_debug(kLogTarget, "page host: refused " + req.method + " " +
                                                    req.path + " (" + std::string(reason) + ")");
        refuse(res, status, reason);
        return httplib::Server::HandlerResponse::Handled;
    }

    // A GET of the pages: the page origin, or a same-origin fetch (image and
    // script loads carry no Origin), or for a document also the browser's
    // own navigation.
    bool same_origin_read(const httplib::Request& req, bool navigation) const {
        if (req.has_header("Origin")) {
            return req.get_header_value_count("Origin") == 1 &&
                   req.get_header_value("Origin") == origin;
        }
        const std::string site = req.get_header_value("Sec-Fetch-Site");
        if (req.get_header_value_count("Sec-Fetch-Site") != 1) return false;
        return site == "same-origin" || (navigation && site == "none");
    }
    bool page_origin_call(const httplib::Request& req) const {
        if (req.get_header_value_count("Origin") != 1 || req.get_header_value("Origin") != origin) {
            return false;
        }
        return !req.has_header("Sec-Fetch-Site") ||
               req.get_header_value("Sec-Fetch-Site") == "same-origin";
    }
    bool window_cookie_ok(const httplib::Request& req, const std::string& label) const {
        const auto token = window_token(label);
        const bool run_ok = has_cookie_secret(req, kRunCookie, run_token);
        const bool window_ok =
            token && has_cookie_secret(req, std::string(kWindowCookiePrefix) + label, *token);
        return run_ok && window_ok;
    }

    // The checks, once per request: before a 100 Continue, and so not again
    // when the request is routed after it.
    httplib::Server::HandlerResponse screen(const httplib::Request& req, httplib::Response& res) {
        if (current_connection() && current_connection()->passed)
            return httplib::Server::HandlerResponse::Unhandled;
        const auto verdict = check(req, res);
        if (verdict == httplib::Server::HandlerResponse::Unhandled && current_connection())
            current_connection()->passed = true;
        return verdict;
    }

    httplib::Server::HandlerResponse check(const httplib::Request& req, httplib::Response& res) {
        ConnectionWatch::arm(current_connection(), options.body_seconds);
        res.set_header("Referrer-Policy", "no-referrer");
        res.set_header("X-Content-Type-Options", "nosniff");
        if (stopping) return refused(req, res, 503, "stopping");

        // DNS rebinding: a foreign name that resolves here still says so.
        if (req.get_header_value_count("Host") != 1 ||
            req.get_header_value("Host") != host_header) {
            return refused(req, res, 403, "foreign host");
        }

        // Bodies: only on POST, with a length or chunked, and never too big.
        const bool has_length = req.has_header("Content-Length");
        const bool has_encoding = req.has_header("Transfer-Encoding");
        if (req.method == "POST") {
            if (has_encoding && (req.get_header_value_count("Transfer-Encoding") != 1 ||
                                 !mv_core::equals_ignoring_case(
                                     req.get_header_value("Transfer-Encoding"), "chunked") ||
                                 has_length)) {
                return refused(req, res, 400, "bad transfer encoding");
            }
            if (!has_encoding && !has_length) return refused(req, res, 411, "length required");
            if (has_length) {
                const std::string length = req.get_header_value("Content-Length");
                if (req.get_header_value_count("Content-Length") != 1 || length.empty() ||
                    length.size() > 19 ||
                    length.find_first_not_of("0123456789") != std::string::npos) {
                    return refused(req, res, 400, "bad length");
                }
                if (std::stoull(length) > options.max_body)
                    return refused(req, res, 413, "body too large");
            }
        } else if (has_encoding || (has_length && req.get_header_value("Content-Length") != "0")) {
            return refused(req, res, 400, "unexpected body");
        }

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
            if (!has_cookie_secret(req, kRunCookie, run_token))
                return refused(req, res, 403, "token");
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
    httplib::Server::HandlerResponse launch(const httplib::Request& req, httplib::Response& res,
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

    // ---- commands ----
    CommandAnswer run_guarded(const std::function<CommandAnswer()>& body) {
        try {
            return body();
        } catch (const std::exception& error) {
            mv_core::logging::log_error(kLogTarget,
                                        std::string("page host: command failed: ") + error.what());
        } catch (...) {
            mv_core::logging::log_error(kLogTarget, "page host: command failed");
        }
        return std::string("bridge: the command failed");
    }

    // Runs `body` on the main thread or the task pool and waits for it.
    CommandAnswer run_on(bool main, std::function<CommandAnswer()> body) {
        auto promise = std::make_shared<std::promise<CommandAnswer>>();
        auto future = promise->get_future();
        auto task = [this, promise, body = std::move(body)] {
            promise->set_value(run_guarded(body));
        };
        bool queued = false;
        if (main) {
            queued = options.post_to_main && options.post_to_main(task);
            if (!queued) return std::string("bridge: the program is closing");
        } else {
            queued = pool->submit(task);
            if (!queued) return std::string("bridge: too many commands at once");
        }
        while (future.wait_for(std::chrono::milliseconds(200)) != std::future_status::ready) {
            if (stopping) return std::string("bridge: the program is closing");
        }
        return future.get();
    }

    void command(const httplib::Request& req, httplib::Response& res,
                 const httplib::ContentReader& reader, bool shell_operation) {
        std::string label;
        std::string name;
        split_two(std::string_view(req.path).substr(shell_operation ? 7 : 5), label, name);

        std::string body;
        bool too_large = false;
        const bool read = reader([&](const char* data, std::size_t length) {
            if (body.size() + length > options.max_body) {
                too_large = true;
                return false;
            }
            body.append(data, length);
            return true;
        });
        if (too_large) return refuse(res, 413, "body too large");
        if (!read) return refuse(res, 400, "body not read");
        ConnectionWatch::disarm(current_connection());

        const std::string content_type = req.get_header_value("Content-Type");
        const std::string_view type = media_type(content_type);
        CommandCall call;
        call.name = name;
        call.label = label;
        if (mv_core::equals_ignoring_case(type, "application/octet-stream") && !shell_operation) {
            call.raw = true;
            call.body = std::move(body);
            for (const auto& [key, value] : req.headers) {
                const std::string lower = mv_core::to_lower_ascii(key);
                if (lower == "cookie" || lower == "remote_addr" || lower == "remote_port" ||
                    lower == "local_addr" || lower == "local_port") {
                    continue;
                }
                call.headers.emplace_back(lower, value);
            }
        } else if (mv_core::equals_ignoring_case(type, "application/json")) {
            std::string problem;
            try {
                call.args = Json::parse(body, [](int depth, Json::parse_event_t, Json&) {
                    if (depth > mv_core::json::kMaxDepth)
                        throw std::runtime_error("recursion limit exceeded");
                    return true;
                });
            } catch (const std::exception& error) {
                problem = error.what();
            }
            if (problem.empty() && !call.args.is_object())
                problem = "the arguments are not a JSON object";
            if (!problem.empty()) {
                res.set_header("Cache-Control", "no-store");
                res.set_content(
                    answer_text(std::string("invalid args for command `" + name + "`: " + problem)),
                    "application/json");
                return;
            }
        } else {
            return refuse(res, 415, "unsupported body");
        }

        CommandAnswer answer = std::string();
        if (shell_operation) {
            answer = shell(std::move(call));
        } else {
            const bool main = options.runs_on_main && options.runs_on_main(call.name);
            answer = run_on(main, [this, call = std::move(call)]() -> CommandAnswer {
                if (!options.handle_command) return not_found_text(call.name);
                std::optional<CommandAnswer> handled = options.handle_command(call);
                if (!handled) return not_found_text(call.name);
                return std::move(*handled);
            });
        }
        res.set_header("Cache-Control", "no-store");
        res.set_content(answer_text(answer), "application/json");
    }

    CommandAnswer shell(CommandCall call) {
        const std::string denied =
            "shell operation " + call.name + " is not allowed for window " + call.label;
        if (!contains(kGrantedLabels, call.label) || !contains(kShellOperations, call.name))
            return denied;
        if (!options.handle_shell) return "shell operation " + call.name + " is not available";
        ShellCall shell_call{call.name, call.label, std::move(call.args)};
        return run_on(true, [this, shell_call = std::move(shell_call)] {
            return options.handle_shell(shell_call);
        });
    }

    // ---- event streams ----
    void stream(EventHub& hub, const std::string& label, const httplib::Request& req,
                httplib::Response& res) {
        std::optional<std::uint64_t> last_seen;
        const std::string last = req.get_header_value("Last-Event-ID");
        if (!last.empty() && last.size() <= 19 &&
            last.find_first_not_of("0123456789") == std::string::npos) {
            last_seen = std::stoull(last);
        }
        const auto start = hub.open_stream(label, last_seen);
        if (!start) return refuse(res, 404, "unknown window");
        ConnectionWatch::disarm(current_connection());
        auto cursor = std::make_shared<std::uint64_t>(*start);
        auto opened = std::make_shared<bool>(false);
        auto quiet = std::make_shared<int>(0);
        res.set_header("Cache-Control", "no-store");
        res.set_chunked_content_provider(
            "text/event-stream",
            [this, &hub, label, cursor, opened, quiet](std::size_t, httplib::DataSink& sink) {
                if (!*opened) {
                    *opened = true;
                    const std::string hello = "retry: 1000\n\n";
                    return sink.write(hello.data(), hello.size());
                }
                if (stopping || !hub.label_open(label)) {
                    sink.done();
                    return true;
                }
                const std::vector<PageEvent> batch =
                    hub.wait(label, *cursor, std::chrono::milliseconds(500));
                if (batch.empty()) {
                    // A comment now and then finds a client that went away.
                    if (++*quiet < 30) return true;
                    *quiet = 0;
                    return sink.write(": keep-alive\n\n", 14);
                }
                *quiet = 0;
                for (const PageEvent& event : batch) {
                    const std::string text =
                        "id: " + std::to_string(event.id) + "\ndata: " + event.data + "\n\n";
                    if (!sink.write(text.data(), text.size())) return false;
                    *cursor = event.id;
                    hub.delivered(label, event.id);
                }
                return true;
            });
    }

    // ---- pages and images ----
    void page(const httplib::Request& req, httplib::Response& res) {
        ConnectionWatch::disarm(current_connection());
        const PageAsset* asset = find_page_asset(options.assets, req.path);
        if (!asset) return refuse(res, 404, "no such page");
        const std::string type(page_content_type(asset->path));
        if (is_document(asset->path)) {
            auto text = gunzip(asset->gzip, asset->size);
            if (!text) return refuse(res, 500, "damaged page");
            res.set_content(with_context(*text, document_label(asset->path)), type);
            res.set_header("Content-Security-Policy", policy);
            res.set_header("Cache-Control", "no-store");
            return;
        }
        res.set_header("Cache-Control", "no-cache");
        res.set_header("Vary", "Accept-Encoding");
        switch (choose_encoding(req.get_header_value("Accept-Encoding"))) {
            case Encoding::Brotli:
                res.set_header("Content-Encoding", "br");
                res.set_content(reinterpret_cast<const char*>(asset->brotli.data()),
                                asset->brotli.size(), type);
                return;
            case Encoding::Gzip:
                res.set_header("Content-Encoding", "gzip");
                res.set_content(reinterpret_cast<const char*>(asset->gzip.data()),
                                asset->gzip.size(), type);
                return;
            case Encoding::Identity:
                if (auto text = gunzip(asset->gzip, asset->size))
                    return res.set_content(std::move(*text), type);
                return refuse(res, 500, "damaged page");
        }
    }

    // The document with the element that tells the page its window and the
    // image base, right after <head>.
    std::string with_context(std::string text, std::string_view label) const {
        const std::string meta = "<meta name=\"mv-shell\" content='{\"label\":\"" +
                                 std::string(label) + "\",\"mvBase\":\"" + origin + "/mv/\"}'>";
        std::size_t at = 0;
        for (std::size_t i = 0; i + 5 <= text.size(); ++i) {
            if (mv_core::equals_ignoring_case(std::string_view(text).substr(i, 5), "<head") &&
                (i + 5 == text.size() || text[i + 5] == '>' || text[i + 5] == ' ')) {
                const std::size_t close = text.find('>', i);
                if (close != std::string::npos) at = close + 1;
                break;
            }
        }
        text.insert(at, meta);
        return text;
    }

    void image(const httplib::Request& req, httplib::Response& res) {
        ConnectionWatch::disarm(current_connection());
        ImageAnswer answer;
        if (options.serve_image) {
            try {
                answer = options.serve_image(std::string_view(req.path).substr(3));
            } catch (...) {
                answer = ImageAnswer{};
            }
        }
        res.status = answer.status;
        if (answer.status == 200) {
            if (!answer.cache_control.empty())
                res.set_header("Cache-Control", answer.cache_control);
            res.set_content(std::move(answer.body), answer.content_type);
        }
        if (req.has_header("Origin")) {
            res.set_header("Access-Control-Allow-Origin", origin);
            res.set_header("Vary", "Origin");
        }
    }

    void driver_closed(const httplib::Request& req, httplib::Response& res) {
        const std::string label = req.path.substr(std::string_view("/driver/closed/").size());
        std::function<void(const std::string&)> handler;
        {
            std::lock_guard lock(mutex);
            handler = driver_close;
        }
        if (handler && events.has_label(label)) handler(label);
        res.status = 204;
    }
};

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
    state->driver_events.add_label(std::string(kDriverLabel));
    state->watch = std::make_unique<ConnectionWatch>();
    LoopbackServer::Settings settings;
    settings.limits = {opts.max_header_bytes, HeaderLimits{}.max_line, opts.max_headers};
    settings.max_connections = opts.max_connections;
    settings.max_waiting = opts.max_waiting;
    settings.header_seconds = opts.header_seconds;
    settings.idle_seconds = opts.idle_seconds;
    state->server = std::make_unique<LoopbackServer>(*state->watch, settings);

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
    server.set_pre_routing_handler(
        [s](const httplib::Request& req, httplib::Response& res) { return s->screen(req, res); });
    // 100 Continue only for a request that passed the checks; the others get
    // their refusal instead.
    server.set_expect_100_continue_handler([s](const httplib::Request& req,
                                               httplib::Response& res) {
        return s->screen(req, res) == httplib::Server::HandlerResponse::Handled ? res.status : 100;
    });
    server.Post("/ipc/[^/]+/[^/]+",
                [s](const httplib::Request& req, httplib::Response& res,
                    const httplib::ContentReader& reader) { s->command(req, res, reader, false); });
    server.Post("/shell/[^/]+/[^/]+",
                [s](const httplib::Request& req, httplib::Response& res,
                    const httplib::ContentReader& reader) { s->command(req, res, reader, true); });
    server.Get("/events/([^/]+)", [s](const httplib::Request& req, httplib::Response& res) {
        s->stream(s->events, req.matches[1], req, res);
    });
    server.Get("/driver/stream", [s](const httplib::Request& req, httplib::Response& res) {
        s->stream(s->driver_events, std::string(kDriverLabel), req, res);
    });
    server.Post("/driver/closed/[^/]+", [s](const httplib::Request& req, httplib::Response& res) {
        s->driver_closed(req, res);
    });
    server.Post("/driver/frame/([^/]+)", [s](const httplib::Request& req, httplib::Response& res) {
        answer_driver(res, s->driver_inbox.frame(req.matches[1],
                                                 req.get_header_value("Content-Type"), req.body));
    });
    server.Post("/driver/cursor/([^/]+)", [s](const httplib::Request& req, httplib::Response& res) {
        answer_driver(res, s->driver_inbox.cursor(req.matches[1], req.body));
    });
    server.Post("/driver/clipboard", [s](const httplib::Request& req, httplib::Response& res) {
        answer_driver(res, s->driver_inbox.clipboard(req.body));
    });
    server.Get("/mv/.*",
               [s](const httplib::Request& req, httplib::Response& res) { s->image(req, res); });
    server.Get(".*",
               [s](const httplib::Request& req, httplib::Response& res) { s->page(req, res); });
    // Every error answer, the routes' own and those httplib makes itself (a
    // malformed request, ranges it cannot parse), gets the same headers and
    // is never cut into the ranges its request asked for: httplib applies
    // them to any answer whose error handler says Handled, and to a routed
    // one in any case, so a routed request loses its ranges here.
    server.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
            if (current_connection() && current_connection()->request)
                current_connection()->request->ranges.clear();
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
    state->port = port;
    state->host_header = "127.0.0.1:" + std::to_string(port);
    state->origin = "http://" + state->host_header;
    std::string script_sources;
    for (std::string_view digest : opts.script_digests) {
        if (!digest.empty()) script_sources += " " + std::string(digest);
    }
    const std::string& o = state->origin;
    state->policy =
        "default-src 'self'; img-src 'self' data: blob: " + o + "/mv/" +
        "; style-src 'self' 'unsafe-inline'; script-src 'self'" + script_sources +
        "; connect-src 'self' " + o + "/ipc/ " + o + "/shell/ " + o + "/events/ " + o +
        "/mv/; font-src 'self' data:; frame-ancestors 'none'; base-uri 'none'; form-action 'none'";
    state->listener = std::thread([s] {
        if (!s->server->listen_after_bind() && !s->stopping) {
            mv_core::logging::log_error(kLogTarget, "page host: the server stopped");
        }
    });
    // stop() does nothing to a server that is not running yet, so the host
    // is handed out only once it is.
    for (int i = 0; i < 5000 && !state->server->is_running(); ++i) {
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
    std::string path = address;
    while (!path.empty() && path.front() == '/') path.erase(0, 1);
    if (!is_safe_address(path)) return std::nullopt;
    auto token = new_secret();
    auto code = new_secret();
    if (!token || !code) return std::nullopt;
    {
        std::lock_guard lock(state_->mutex);
        state_->windows[label] = State::Window{std::move(*token), *code, path, Clock::now()};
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
    std::string data = message.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
    if (target) {
        state_->events.push(*target, std::move(data));
    } else {
        state_->events.push_all(data);
    }
}

void PageHost::send_to_driver(const mv_core::json::OrderedTree& message) {
    state_->driver_events.push(std::string(kDriverLabel),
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
    if (!state_ || state_->stopping.exchange(true)) return;
    state_->events.shutdown();
    state_->driver_events.shutdown();
    state_->server->stop();
    if (state_->listener.joinable()) state_->listener.join();
    state_->server->stop_connections();
    state_->pool.reset();
}

}  // namespace mirvane_lib::shell::host
