// The routes of requests that passed the checks: commands and shell
// operations, event streams, the viewer channel, images and the pages.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/src/shell/host/assets.h"
#include "app/src/shell/host/host_state.h"
#include "app/src/shell/host/route_paths.h"
#include "mv-core/src/log/facade.h"
#include "mv-core/src/text/ascii.h"

namespace mirvane_lib::shell::host {

namespace {

using Json = mv_core::json::Tree;
using OrderedJson = mv_core::json::OrderedTree;

// The windows that the shell's own operations are granted to, and those
// operations.
constexpr std::string_view kGrantedLabels[] = {"main", "editor", "preview"};
// A name missing here is refused by shell() even when handle_shell would know it.
constexpr std::string_view kShellOperations[] = {
    "dialog.open",           "dialog.save",    "dialog.confirm",       "window.startDragging",
    "window.toggleMaximize", "window.destroy", "window.setDragRegions"};

bool contains(std::span<const std::string_view> list, std::string_view item) {
    for (std::string_view entry : list) {
        if (entry == item) return true;
    }
    return false;
}

std::string_view media_type(std::string_view content_type) {
    // Without a semicolon find gives npos and substr keeps the whole text. "application/json ;
    // charset=utf-8" is cut to "application/json " and then loses the space.
    content_type = content_type.substr(0, content_type.find(';'));
    while (!content_type.empty() && content_type.back() == ' ') content_type.remove_suffix(1);
    return content_type;
}

// The "ok" field tells success from failure; command() leaves the HTTP status alone for both, so a
// page has to read the body to see that a command failed.
std::string answer_text(const CommandAnswer& answer) {
    OrderedJson out;
    if (answer) {
        out["ok"] = true;
        out["value"] = answer.value();
    } else {
        out["ok"] = false;
        out["error"] = answer.error();
    }
    // The replace handler writes U+FFFD for bytes that are not valid UTF-8. The default one would
    // throw here, outside run_guarded().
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

// The routes, tried in this order: the last one takes every other GET as a
// page.
void PageHost::State::add_routes(httplib::Server& server) {
    // Taking a ContentReader leaves the body unread until command() asks for it, which lets
    // command() apply its own size limit while the pieces arrive.
    server.Post("/ipc/[^/]+/[^/]+",
                [this](const httplib::Request& req, httplib::Response& res,
                       const httplib::ContentReader& reader) { command(req, res, reader, false); });
    server.Post("/shell/[^/]+/[^/]+",
                [this](const httplib::Request& req, httplib::Response& res,
                       const httplib::ContentReader& reader) { command(req, res, reader, true); });
    server.Get("/events/([^/]+)", [this](const httplib::Request& req, httplib::Response& res) {
        stream(events, req.matches[1], req, res);
    });
    // The driver's stream shares the code of the window streams but has its own hub and one fixed
    // label.
    server.Get("/driver/stream", [this](const httplib::Request& req, httplib::Response& res) {
        stream(driver_events, std::string(kDriverLabel), req, res);
    });
    server.Post(
        "/driver/closed/[^/]+",
        [this](const httplib::Request& req, httplib::Response& res) { driver_closed(req, res); });
    server.Post(
        "/driver/frame/([^/]+)", [this](const httplib::Request& req, httplib::Response& res) {
            answer_driver(res, driver_inbox.frame(req.matches[1],
                                                  req.get_header_value("Content-Type"), req.body));
        });
    server.Post("/driver/cursor/([^/]+)",
                [this](const httplib::Request& req, httplib::Response& res) {
                    answer_driver(res, driver_inbox.cursor(req.matches[1], req.body));
                });
    server.Post("/driver/clipboard", [this](const httplib::Request& req, httplib::Response& res) {
        answer_driver(res, driver_inbox.clipboard(req.body));
    });
    server.Get("/mv/.*",
               [this](const httplib::Request& req, httplib::Response& res) { image(req, res); });
    // HEAD requests for pages end up here too, since the library routes them through the GET
    // handlers.
    server.Get(".*",
               [this](const httplib::Request& req, httplib::Response& res) { page(req, res); });
}

// ---- commands ----
CommandAnswer PageHost::State::run_guarded(const std::function<CommandAnswer()>& body) {
    // Exceptions have to stop here: one that got out would skip set_value and escape into the
    // thread that runs the task. The details go to the log, the caller gets a fixed text.
    try {
        return body();
    } catch (const std::exception& error) {
        mv_core::log::log_error(kLogTarget,
                                std::string("page host: command failed: ") + error.what());
    } catch (...) {
        mv_core::log::log_error(kLogTarget, "page host: command failed");
    }
    return std::string("bridge: the command failed");
}

// Runs `body` on the main thread or the task pool and waits for it.
CommandAnswer PageHost::State::run_on(bool main, std::function<CommandAnswer()> body) {
    // The promise is shared because the task may still run after this call has given up at
    // shutdown, and must then have somewhere to put its result. It also keeps the lambda copyable,
    // which a captured promise would not.
    auto promise = std::make_shared<std::promise<CommandAnswer>>();
    auto future = promise->get_future();
    auto task = [this, promise, body = std::move(body)] { promise->set_value(run_guarded(body)); };
    bool queued = false;
    if (main) {
        queued = options.post_to_main && options.post_to_main(task);
        if (!queued) return std::string("bridge: the program is closing");
    } else {
        queued = pool->submit(task);
        if (!queued) return std::string("bridge: too many commands at once");
    }
    // Waiting in slices of 200 ms lets a shutdown be noticed even if the task never gets its turn.
    // Giving up does not cancel the task; its answer is just not read.
    while (future.wait_for(std::chrono::milliseconds(200)) != std::future_status::ready) {
        if (stopping) return std::string("bridge: the program is closing");
    }
    return future.get();
}

// Serves /ipc/ and /shell/ alike: reads the body, builds a CommandCall according to the media
// type, runs it and writes the answer. A body that is too big, unreadable or of another type is
// refused with an HTTP status, while bad arguments and unknown commands are reported in the JSON
// answer.
void PageHost::State::command(const httplib::Request& req, httplib::Response& res,
                              const httplib::ContentReader& reader, bool shell_operation) {
    std::string label;
    std::string name;
    // The result needs no test, as check() has split the same path and refused it unless it gave
    // two names. 7 and 5 are the lengths of "/shell/" and "/ipc/".
    split_two(std::string_view(req.path).substr(shell_operation ? 7 : 5), label, name);

    std::string body;
    bool too_large = false;
    const bool read = reader([&](const char* data, std::size_t length) {
        // A chunked body has no length for body_refusal() to compare, so the limit is applied here
        // as well, before appending: exactly max_body bytes pass, one more ends the read.
        if (body.size() + length > options.max_body) {
            too_large = true;
            return false;
        }
        body.append(data, length);
        return true;
    });
    // This test comes first because stopping the reader also makes `read` false, which would turn
    // the 413 into a 400.
    if (too_large) return refuse(res, 413, "body too large");
    if (!read) return refuse(res, 400, "body not read");
    ConnectionWatch::disarm(current_connection());

    // media_type() returns a view into this string, so it needs a name that lives as long as
    // `type` does.
    const std::string content_type = req.get_header_value("Content-Type");
    const std::string_view type = media_type(content_type);
    CommandCall call;
    call.name = name;
    call.label = label;
    // A shell operation sent as raw bytes falls through to the JSON test, fails that too and gets
    // the 415.
    if (mv_core::text::equals_ignoring_case(type, "application/octet-stream") && !shell_operation) {
        call.raw = true;
        call.body = std::move(body);
        for (const auto& [key, value] : req.headers) {
            const std::string lower = mv_core::text::to_lower_ascii(key);
            // The cookies carry the run and window tokens, which a command has no need to see; the
            // other four are entries the HTTP library adds about the connection.
            if (lower == "cookie" || lower == "remote_addr" || lower == "remote_port" ||
                lower == "local_addr" || lower == "local_port") {
                continue;
            }
            call.headers.emplace_back(lower, value);
        }
    } else if (mv_core::text::equals_ignoring_case(type, "application/json")) {
        std::string problem;
        try {
            call.args = Json::parse(body, [](int depth, Json::parse_event_t, Json&) {
                // The callback only bounds the nesting and keeps every value. Its throw lands in
                // the catch below, like a syntax error.
                if (depth > mv_core::json::kMaxDepth)
                    throw std::runtime_error("recursion limit exceeded");
                return true;
            });
        } catch (const std::exception& error) {
            problem = error.what();
        }
        // Valid JSON such as [1] or 7 is turned down here. An empty body has already failed to
        // parse, so a call without arguments still has to send {}.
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
        const CommandRoute* route =
            options.find_command ? options.find_command(call.name) : nullptr;
        // An unset find_command, an unknown name and a route without a body all get the same
        // answer.
        if (route == nullptr || !route->body) {
            answer = not_found_text(call.name);
        } else {
            // The task holds the route by pointer, so the route must stay alive until the task has
            // ended, even after run_on() has stopped waiting for it.
            answer = run_on(route->runs_on == RunsOn::MainThread,
                            [route, call = std::move(call)] { return route->body(call); });
        }
    }
    res.set_header("Cache-Control", "no-store");
    res.set_content(answer_text(answer), "application/json");
}

CommandAnswer PageHost::State::shell(CommandCall call) {
    const std::string denied =
        "shell operation " + call.name + " is not allowed for window " + call.label;
    // The window and the operation are looked up separately, so each granted window may use every
    // listed operation.
    if (!contains(kGrantedLabels, call.label) || !contains(kShellOperations, call.name))
        return denied;
    if (!options.handle_shell) return "shell operation " + call.name + " is not available";
    // The main thread is the default; only an operation for which shell_runs_on_main answers false
    // goes to the pool.
    const bool main = !options.shell_runs_on_main || options.shell_runs_on_main(call.name);
    ShellCall shell_call{call.name, call.label, std::move(call.args)};
    return run_on(main, [this, shell_call = std::move(shell_call)] {
        return options.handle_shell(shell_call);
    });
}

// ---- event streams ----
void PageHost::State::stream(EventHub& hub, const std::string& label, const httplib::Request& req,
                             httplib::Response& res) {
    std::optional<std::uint64_t> last_seen;
    const std::string last = req.get_header_value("Last-Event-ID");
    // A browser repeats the last id it saw when it reconnects. Nineteen digits reach at most
    // 9999999999999999999, which fits in 64 bits, so stoull cannot throw; any other text is
    // ignored and the stream opens as if no id was sent.
    if (!last.empty() && last.size() <= 19 &&
        last.find_first_not_of("0123456789") == std::string::npos) {
        last_seen = std::stoull(last);
    }
    const auto start = hub.open_stream(label, last_seen);
    if (!start) return refuse(res, 404, "unknown window");
    // A stream stays open indefinitely, so the time limit set in check() must not run on.
    ConnectionWatch::disarm(current_connection());
    // These three outlive this method: the library calls the provider below again and again after
    // it has returned, and they carry the position between calls.
    auto cursor = std::make_shared<std::uint64_t>(*start);
    auto opened = std::make_shared<bool>(false);
    auto quiet = std::make_shared<int>(0);
    res.set_header("Cache-Control", "no-store");
    // Each call sends at most one batch. Returning true asks for another call, done() ends the
    // stream in order, and false gives the connection up. The hub is held by reference and must
    // outlive the stream.
    res.set_chunked_content_provider(
        "text/event-stream",
        [this, &hub, label, cursor, opened, quiet](std::size_t, httplib::DataSink& sink) {
            if (!*opened) {
                *opened = true;
                // Sent at once, so the client gets its first bytes without waiting for an event;
                // it also sets the reconnect delay to 1000 ms.
                const std::string hello = "retry: 1000\n\n";
                return sink.write(hello.data(), hello.size());
            }
            // The wait below is limited to 500 ms so that this test comes round regularly and a
            // shutdown or a closed window ends the stream.
            if (stopping || !hub.label_open(label)) {
                sink.done();
                return true;
            }
            const std::vector<PageEvent> batch =
                hub.wait(label, *cursor, std::chrono::milliseconds(500));
            // Thirty empty waits in a row, up to 500 ms each, make one keep-alive about every 15
            // seconds.
            if (batch.empty()) {
                // A comment now and then finds a client that went away.
                if (++*quiet < 30) return true;
                *quiet = 0;
                // 14 is the text's length, 12 characters and two line breaks, and has to change
                // with it.
                return sink.write(": keep-alive\n\n", 14);
            }
            *quiet = 0;
            for (const PageEvent& event : batch) {
                // The data goes on a single line, so it must hold no line break: a blank line
                // inside would end the event early.
                const std::string text =
                    "id: " + std::to_string(event.id) + "\ndata: " + event.data + "\n\n";
                // The cursor and the hub move on only after a successful write, so an event whose
                // write failed is not counted as delivered.
                if (!sink.write(text.data(), text.size())) return false;
                *cursor = event.id;
                hub.delivered(label, event.id);
            }
            return true;
        });
}

// ---- pages and images ----
void PageHost::State::page(const httplib::Request& req, httplib::Response& res) {
    ConnectionWatch::disarm(current_connection());
    const PageAsset* asset = find_page_asset(options.assets, req.path);
    if (!asset) return refuse(res, 404, "no such page");
    const std::string type(page_content_type(asset->path));
    if (is_document(asset->path)) {
        // Documents are unpacked for each request because the window's element is inserted into
        // their text; the stored compressed copies cannot be sent for them.
        auto text = gunzip(asset->gzip, asset->size);
        if (!text) return refuse(res, 500, "damaged page");
        res.set_content(with_context(*text, document_label(asset->path)), type);
        res.set_header("Content-Security-Policy", policy);
        res.set_header("Cache-Control", "no-store");
        return;
    }
    res.set_header("Cache-Control", "no-cache");
    // One path has up to three forms, and a cache must not hand the Brotli one to a client that
    // asked for another.
    res.set_header("Vary", "Accept-Encoding");
    switch (choose_encoding(req.get_header_value("Accept-Encoding"))) {
        case Encoding::Brotli:
            res.set_header("Content-Encoding", "br");
            res.set_content(reinterpret_cast<const char*>(asset->brotli.data()),
                            asset->brotli.size(), type);
            return;
        case Encoding::Gzip:
            res.set_header("Content-Encoding", "gzip");
            res.set_content(reinterpret_cast<const char*>(asset->gzip.data()), asset->gzip.size(),
                            type);
            return;
        // A client that takes neither encoding gets the gzip copy unpacked.
        case Encoding::Identity:
            if (auto text = gunzip(asset->gzip, asset->size))
                return res.set_content(std::move(*text), type);
            return refuse(res, 500, "damaged page");
    }
}

// The document with the element that tells the page its window and the
// image base, right after <head>.
std::string PageHost::State::with_context(std::string text, std::string_view label) const {
    // The label and origin go in unescaped, inside JSON inside a single-quoted attribute, so
    // neither may contain a quote or a backslash. page() passes one of the three fixed names of
    // document_label().
    const std::string meta = "<meta name=\"mv-shell\" content='{\"label\":\"" + std::string(label) +
                             "\",\"mvBase\":\"" + origin + "/mv/\"}'>";
    // Stays 0 when there is no complete <head> tag, and the element then goes in front of the
    // whole text.
    std::size_t at = 0;
    for (std::size_t i = 0; i + 5 <= text.size(); ++i) {
        // The character after "<head" is tested so that <header> does not match. In
        // "<html><head><title>" the match is at 6, its '>' at 11, and the element goes in at 12.
        if (mv_core::text::equals_ignoring_case(std::string_view(text).substr(i, 5), "<head") &&
            (i + 5 == text.size() || text[i + 5] == '>' || text[i + 5] == ' ')) {
            const std::size_t close = text.find('>', i);
            if (close != std::string::npos) at = close + 1;
            break;
        }
    }
    text.insert(at, meta);
    return text;
}

void PageHost::State::image(const httplib::Request& req, httplib::Response& res) {
    ConnectionWatch::disarm(current_connection());
    ImageAnswer answer;
    if (options.serve_image) {
        try {
            // Dropping 3 characters keeps the slash: "/mv/a.png" is passed on as "/a.png".
            answer = options.serve_image(std::string_view(req.path).substr(3));
        } catch (...) {
            // A throwing serve_image gives the same default answer as an unset one.
            answer = ImageAnswer{};
        }
    }
    res.status = answer.status;
    if (answer.status == 200) {
        if (!answer.cache_control.empty()) res.set_header("Cache-Control", answer.cache_control);
        res.set_content(std::move(answer.body), answer.content_type);
    }
    // same_origin_read() has refused every Origin but our own, so that one value can be sent
    // without comparing again.
    if (req.has_header("Origin")) {
        res.set_header("Access-Control-Allow-Origin", origin);
        res.set_header("Vary", "Origin");
    }
}

void PageHost::State::driver_closed(const httplib::Request& req, httplib::Response& res) {
    const std::string label = req.path.substr(std::string_view("/driver/closed/").size());
    std::function<void(const std::string&)> handler;
    {
        // The handler is copied under the lock and called after it is released, so it may take the
        // same mutex itself without a deadlock.
        std::lock_guard lock(mutex);
        handler = driver_close;
    }
    // An unknown window or an unset handler is passed over, and the driver gets 204 all the same.
    if (handler && events.has_label(label)) handler(label);
    res.status = 204;
}

}  // namespace mirvane_lib::shell::host
