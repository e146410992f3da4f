// A page host with fixture commands, for the browser tests. It prints one
// JSON line {"port", "origin"} and then follows JSON lines on its input:
//   {"op":"open","label","address"}      -> {"launch": url}
//   {"op":"emit","event","payload","target"?}
//   {"op":"close","label"}
//   {"op":"view","label","address"}       (through the viewer's channel)
//   {"op":"bounds","label","x","y","width","height"} / {"op":"hide"|"show","label"}
//   {"op":"shell-calls"} / {"op":"closed-requests"} -> what was recorded
//   {"op":"window","call":"show_main"|"open_editor"|"show_preview"|"close_preview",
//    "route"?,"query"?}  -> {"calls"}: the page-window operations on frames
//                           that are only the viewer's pages
//   {"op":"quit"}
// Fixture commands: echo (args back), main_echo (the same, on the main
// thread), sleep {ms} (on the pool), raw (size and x-mv- headers of the
// body), fail ("error.save"), count and get_count (a counter that forged
// requests must leave alone). Every other name is the program's own
// command over fixture services: one recent capture (/capture/1.png),
// library row 12 with its image and thumbnail in a temporary library, and
// row 13 whose stored path points outside the library.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <random>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/src/app/feature_commands.h"
#include "app/src/commands/registry.h"
#include "app/src/page_windows/operations.h"
#include "app/src/settings/apply.h"
#include "app/src/settings/commands.h"
#include "app/src/shell/host/assets.h"
#include "app/src/shell/host/driver_view.h"
#include "app/src/shell/host/host.h"
#include "app/src/state/app_state.h"
#include "app/tests/shell/recording_shell.h"

namespace mirvane_lib::shell::host::fixture {
// Shares its name with the host's own page_assets(). The fixture namespace keeps the two lists
// apart, and main merges them by path.
std::span<const PageAsset> page_assets();
}

namespace {

using namespace mirvane_lib::shell::host;
using Json = mv_core::json::Tree;
using OrderedJson = mv_core::json::OrderedTree;

// A 2x2 opaque red PNG.
const unsigned char kPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
    0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0xfd,
    0xd4, 0x9a, 0x73, 0x00, 0x00, 0x00, 0x12, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8,
    0xcf, 0xc0, 0x00, 0x44, 0x0c, 0x0c, 0xff, 0x19, 0x00, 0x19, 0xf6, 0x03, 0xfd, 0xb5, 0x0d,
    0x43, 0x7b, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// The program's main thread, as far as the host can tell.
class MainLoop {
public:
    // Once stop() was called the task is dropped and the answer is false, so the poster knows it
    // will not run. A task accepted before that still runs, because run() empties the queue before
    // it returns.
    bool post(std::function<void()> task) {
        std::lock_guard lock(mutex_);
        if (stopping_) return false;
        queue_.push_back(std::move(task));
        wake_.notify_one();
        return true;
    }
    // Blocks its caller until stop(), taking tasks in the order they were posted. With two tasks
    // queued when stop() is called, both still run before it returns.
    void run() {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
                // The wait ends only on stopping or on a filled queue, so an empty queue here
                // means stopping with nothing left to do.
                if (queue_.empty()) return;
                task = std::move(queue_.front());
                queue_.pop_front();
            }
            // The lock is already released here, so a task may itself call post() or stop()
            // without blocking on the mutex, which is not recursive.
            task();
        }
    }
    void stop() {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        wake_.notify_all();
    }
    std::thread::id id() const { return id_; }
    // Takes no lock: main sets the id before it starts the host or the input thread, and it does
    // not change afterwards.
    void set_id(std::thread::id id) { id_ = id; }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::thread::id id_;
};

// Guards the two arrays below. The shell and close-request callbacks append to them while the
// input thread copies them out.
std::mutex g_record_mutex;
OrderedJson g_shell_calls = OrderedJson::array();
OrderedJson g_close_requests = OrderedJson::array();
std::atomic<int> g_count{0};  // what "count" changed; forged calls must leave it

// The echo body keeps a reference to the main loop, so the loop has to outlive the services.
void add_fixture_commands(mirvane_lib::commands::Services& services, const MainLoop& main) {
    namespace commands = mirvane_lib::commands;
    // One body serves both echo commands, and "main" tells which thread really ran it. The args
    // pass through text to become an ordered tree.
    const auto echo = [&main](const CommandCall& call) {
        OrderedJson value;
        value["label"] = call.label;
        value["args"] = OrderedJson::parse(call.args.dump());
        value["main"] = std::this_thread::get_id() == main.id();
        return CommandAnswer(value);
    };
    commands::add(services, {"echo", commands::kTaskPool}, echo);
    commands::add(services, {"main_echo", commands::kMainThread}, echo);
    // Answers with the time it slept, in milliseconds; a call without "ms" does not sleep and
    // answers 0.
    commands::add(services, {"sleep", commands::kTaskPool}, [](const CommandCall& call) {
        const int ms = call.args.value("ms", 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return CommandAnswer(OrderedJson(ms));
    });
    commands::add(services, {"raw", commands::kTaskPool}, [](const CommandCall& call) {
        OrderedJson value;
        value["raw"] = call.raw;
        value["size"] = call.body.size();
        OrderedJson headers = OrderedJson::object();
        // rfind at position 0 is a prefix test. The comparison is case-sensitive, so only
        // lower-case names starting with x-mv- pass, along with a cookie header, which lets a test
        // see whether one came with the request.
        for (const auto& [key, text] : call.headers) {
            if (key.rfind("x-mv-", 0) == 0 || key == "cookie") headers[key] = text;
        }
        value["headers"] = headers;
        return CommandAnswer(value);
    });
    commands::add(services, {"fail", commands::kTaskPool},
                  [](const CommandCall&) { return CommandAnswer(std::string("error.save")); });
    // Answers with the value after the increment, so the first call gives 1. The counter is atomic
    // because pool commands may overlap, and each call still gets its own number.
    commands::add(services, {"count", commands::kTaskPool},
                  [](const CommandCall&) { return CommandAnswer(OrderedJson(++g_count)); });
    commands::add(services, {"get_count", commands::kTaskPool},
                  [](const CommandCall&) { return CommandAnswer(OrderedJson(g_count.load())); });
}

// The length is passed explicitly because the image contains zero bytes. Read as a C string it
// would end after the first eight.
std::string fixture_png() { return std::string(reinterpret_cast<const char*>(kPng), sizeof kPng); }

// A library folder of its own for one run, removed at the end.
class FixtureLibrary {
public:
    // The folders come first, since an ofstream does not create missing ones. The random numbers
    // in the name keep runs that overlap out of each other's files. The last file lies beside the
    // library folder, not in it, and is what row 13 points at.
    FixtureLibrary() {
        std::random_device random;
        root_ = std::filesystem::temp_directory_path() /
                ("mv-host-fixture-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(library() / "items");
        std::ofstream(library() / "items" / "12.png", std::ios::binary) << fixture_png();
        std::ofstream(library() / "items" / "12_thumb.png", std::ios::binary) << fixture_png();
        std::ofstream(root_ / "secret.png", std::ios::binary) << fixture_png();
    }
    // The error_code overload reports a failed removal instead of throwing, which would end the
    // program from inside a destructor.
    ~FixtureLibrary() {
        std::error_code error;
        std::filesystem::remove_all(root_, error);
    }
    // A copy would remove the same folder a second time, or while the other object still uses it.
    FixtureLibrary(const FixtureLibrary&) = delete;
    FixtureLibrary& operator=(const FixtureLibrary&) = delete;

    std::filesystem::path root() const { return root_; }
    std::filesystem::path library() const { return root_ / "library"; }

private:
    std::filesystem::path root_;
};

// Every path lies under the run's temporary folder. Only library/items exists at the start; the
// screenshots folder, the settings file and the logs folder do not.
mirvane_lib::commands::Services fixture_services(const FixtureLibrary& fixture) {
    mirvane_lib::commands::Services services;
    services.library_dir = fixture.library();
    services.default_save_dir = fixture.root() / "Screenshots";
    services.config_path = fixture.root() / "config.json";
    services.log_dir = fixture.root() / "logs";
    services.os_version = [] { return std::string("10.0.19045"); };
    services.monitors = [] {
        mv_core::screen::MonitorInfo monitor;
        monitor.device = "\\\\.\\DISPLAY1";
        monitor.rect = {0, 0, 1920, 1080};
        // The work area is 40 pixels shorter than the screen, 1040 against 1080, so code that
        // mixes up the two rectangles gives a different result.
        monitor.work = {0, 0, 1920, 1040};
        monitor.primary = true;
        return std::vector{monitor};
    };
    services.capture_png = [](std::uint64_t id) -> std::optional<std::string> {
        if (id == 1) return fixture_png();
        return std::nullopt;
    };
    // The closure below keeps its own copy of the path, so it does not depend on the fixture
    // reference of this function.
    const std::filesystem::path library = fixture.library();
    services.history_file =
        [library](std::int64_t id, std::string_view name) -> std::optional<std::filesystem::path> {
        // Any name other than thumb.png gives the full image.
        if (id == 12) return library / "items" / (name == "thumb.png" ? "12_thumb.png" : "12.png");
        // The two steps up lead from library/items to the run's root, where secret.png really
        // exists. A request for row 13 that gets no image therefore cannot be explained by a
        // missing file.
        if (id == 13) return library / "items" / ".." / ".." / "secret.png";
        return std::nullopt;
    };
    return services;
}

// The settings commands over a program state of the fixture's own, whose
// settings file lies in the fixture's folder.
void add_fixture_settings(mirvane_lib::commands::Services& services,
                          mirvane_lib::state::AppState& state) {
    // Reads the path from the services, so fixture_services() must have filled them first. The
    // closures below refer to the state, which therefore has to live as long as the services.
    state.config_path = services.config_path;
    state.locale = mv_core::locale::Locale::load("en");
    services.config_snapshot = [&state] { return state.config_snapshot(); };
    services.locale_code = [&state] {
        // Shared, so readers do not hold each other up, while a writer that takes the lock
        // exclusively cannot change the locale during the read.
        std::shared_lock lock(state.locale_lock);
        return state.locale.code();
    };
    mirvane_lib::settings::SettingsCommandHooks hooks;
    hooks.apply = [&state](mv_core::config::Config settings) {
        return mirvane_lib::settings::apply_settings(state, std::move(settings), {});
    };
    mirvane_lib::settings::add_settings_commands(services, std::move(hooks));
}

// The program's other commands, on their own threads, answer that they are
// not part of this server.
void add_unbuilt_commands(mirvane_lib::commands::Services& services,
                          mirvane_lib::state::AppState& state) {
    // A scratch registry that only supplies names and threads. The bodies registered in it are
    // dropped with it.
    mirvane_lib::commands::Services every;
    mirvane_lib::app::add_feature_commands(every, state, {});
    for (const auto& [name, command] : every.commands) {
        // A name that already has a working command keeps it, so this has to run after the
        // settings and service commands were added.
        if (services.commands.count(name) == 0) {
            mirvane_lib::commands::add(services, {name, command.runs_on}, nullptr);
        }
    }
}

// Frames that are nothing but their pages: what the page-window operations
// create or destroy opens or closes a page in the viewer.
class ViewShell : public mirvane_lib::shell::test::RecordingShell {
public:
    // Keeps a reference only, so the view must outlive this shell.
    explicit ViewShell(mirvane_lib::shell::PageView& view) : view_(view) {}
    mv_core::Result<mirvane_lib::shell::FrameShow> show_or_create(
        const mirvane_lib::shell::FrameOptions& options,
        std::function<void()> when_existing) override {
        auto shown = RecordingShell::show_or_create(options, std::move(when_existing));
        // A frame that already existed has its page open, so only a newly created one opens a
        // page. A failed call opens nothing and its error is passed on.
        if (shown && *shown == mirvane_lib::shell::FrameShow::Created) {
            view_.open(options.label, options.address);
        }
        return shown;
    }
    mv_core::Status<> destroy(const std::string& label) override {
        auto done = RecordingShell::destroy(label);
        // The page stays open when the recorded frame could not be destroyed, so the viewer and
        // the recording agree.
        if (done) view_.close(label);
        return done;
    }

private:
    mirvane_lib::shell::PageView& view_;
};

// Runs directly on the input thread. An unknown call performs no operation, and the reply then
// holds an empty record.
void window_operation(const Json& command, ViewShell& shell, PageHost& host, OrderedJson& reply) {
    namespace page_windows = mirvane_lib::page_windows;
    const page_windows::Pages pages{
        host.origin(),
        [&host](std::string_view event, const OrderedJson& payload,
                std::optional<std::string> label) { host.emit(event, payload, std::move(label)); }};
    const std::string call = command.value("call", "");
    const std::string query = command.value("query", "");
    // Clears what earlier commands recorded, so the reply lists the operations of this command
    // alone.
    shell.calls.clear();
    if (call == "show_main") {
        // A route that is missing or not a string stays unset, which differs from an empty route.
        std::optional<std::string> route;
        if (command.contains("route") && command["route"].is_string()) {
            route = command["route"].get<std::string>();
        }
        page_windows::show_main_window(shell, pages, {}, route);
    } else if (call == "open_editor") {
        page_windows::open_editor(shell, pages, query, "Mirvane Editor",
                                  mirvane_lib::shell::Theme::System);
    } else if (call == "show_preview") {
        page_windows::show_preview(shell, pages, {}, query, std::nullopt);
    } else if (call == "close_preview") {
        page_windows::close_preview(shell);
    }
    reply["calls"] = shell.calls;
}

}  // namespace

// The greeting goes out only after the host has started, so a test that has read it can connect to
// the port. From then on the input thread turns lines into calls on the host and the viewer, while
// this thread runs the posted tasks until "quit" or the end of the input stops the loop.
int main() {
    MainLoop main_loop;
    main_loop.set_id(std::this_thread::get_id());

    // The fixture's documents stand in for missing ones, or for all of them
    // with MV_PAGE_HOST_FIXTURE_PAGES=1.
    const bool fixture_first = std::getenv("MV_PAGE_HOST_FIXTURE_PAGES") != nullptr;
    // The first asset with a path wins. If both lists have /a, the fixture's copy is served when
    // the variable is set, whatever its value, and the program's copy otherwise. A path found in
    // one list alone is served either way. With the variable set, the last loop finds every
    // fixture path taken and adds nothing.
    std::vector<PageAsset> site;
    for (const PageAsset& asset : fixture::page_assets()) {
        if (fixture_first) site.push_back(asset);
    }
    for (const PageAsset& asset : page_assets()) {
        bool present = false;
        for (const PageAsset& taken : site) present = present || taken.path == asset.path;
        if (!present) site.push_back(asset);
    }
    for (const PageAsset& asset : fixture::page_assets()) {
        bool present = false;
        for (const PageAsset& taken : site) present = present || taken.path == asset.path;
        if (!present) site.push_back(asset);
    }

    PageHostOptions options;
    options.post_to_main = [&](std::function<void()> task) {
        return main_loop.post(std::move(task));
    };
    // The folder and the state are declared before the services and the host, so they are
    // destroyed after the closures that refer to them.
    const FixtureLibrary library;
    mirvane_lib::state::AppState settings_state;
    auto services = fixture_services(library);
    add_fixture_settings(services, settings_state);
    mirvane_lib::app::add_service_commands(services);
    add_unbuilt_commands(services, settings_state);
    add_fixture_commands(services, main_loop);
    const mirvane_lib::commands::Services& routed = services;
    // The host gets a pointer to these services and no copy, so they must stay alive until it has
    // stopped.
    mirvane_lib::app::route_host(options, [&routed] { return &routed; });
    // Records the call and answers at once with a fixed value, so no dialog opens and no test
    // waits for a person. Confirmations are accepted, both file dialogs pick the same path, and
    // any other operation answers null.
    options.handle_shell = [](const ShellCall& call) -> CommandAnswer {
        {
            std::lock_guard lock(g_record_mutex);
            OrderedJson entry;
            entry["label"] = call.label;
            entry["operation"] = call.operation;
            entry["args"] = OrderedJson::parse(call.args.dump());
            g_shell_calls.push_back(entry);
        }
        if (call.operation == "dialog.confirm") return OrderedJson(true);
        if (call.operation == "dialog.open" || call.operation == "dialog.save") {
            return OrderedJson("C:\\Users\\me\\Pictures\\picked.png");
        }
        return OrderedJson(nullptr);
    };
    options.assets = site;
    options.script_digests = page_script_digests();
    if (const char* token = std::getenv("MV_PAGE_HOST_DRIVER_TOKEN")) options.driver_token = token;
    if (const char* cap = std::getenv("MV_PAGE_HOST_MAX_CONNECTIONS")) {
        options.max_connections = std::strtoul(cap, nullptr, 10);
    }
    if (const char* seconds = std::getenv("MV_PAGE_HOST_HEADER_SECONDS")) {
        // One variable shortens both time limits. Text that is not a number reads as 0 here, as it
        // does for the connection cap above.
        options.header_seconds = std::atoi(seconds);
        options.idle_seconds = std::atoi(seconds);
    }

    auto started = PageHost::start(std::move(options));
    // The reason goes to the error stream and nothing to the output, so a reader waiting for the
    // greeting sees the output end instead.
    if (!started) {
        std::cerr << started.error() << "\n";
        return 1;
    }
    // The result owns the host, so this reference and the viewer built on it are valid until main
    // returns.
    PageHost& host = **started;
    DriverPageView view(host);
    ViewShell window_shell(view);
    // Only notes the label and leaves the page open; "closed-requests" reads the list back.
    view.set_close_request_handler([](const std::string& label) {
        std::lock_guard lock(g_record_mutex);
        g_close_requests.push_back(label);
    });

    // std::endl flushes, without which a reader on a pipe could wait for a line still in the
    // buffer. No lock is needed: this thread writes only the greeting, before the input thread
    // exists, and every later line comes from that thread.
    auto say = [](const OrderedJson& value) { std::cout << value.dump() << std::endl; };
    OrderedJson hello;
    hello["port"] = host.port();
    hello["origin"] = host.origin();
    say(hello);

    std::thread input([&] {
        std::string line;
        while (std::getline(std::cin, line)) {
            if (line.empty()) continue;
            // The last argument turns parse exceptions off. Broken JSON then gives a value that is
            // not an object, and the next line skips it without a reply.
            Json command = Json::parse(line, nullptr, false);
            if (!command.is_object()) continue;
            const std::string op = command.value("op", "");
            const std::string label = command.value("label", "");
            OrderedJson reply;
            reply["op"] = op;
            // Leaves without a reply, the same way as the end of the input. Any other command
            // object, even with an unknown op, is answered with one line.
            if (op == "quit") break;
            if (op == "open") {
                const auto url = host.open_window(label, command.value("address", ""));
                reply["launch"] = url ? OrderedJson(*url) : OrderedJson(nullptr);
            } else if (op == "close") {
                host.close_window(label);
            } else if (op == "emit") {
                std::optional<std::string> target;
                if (command.contains("target") && command["target"].is_string()) {
                    target = command["target"].get<std::string>();
                }
                // Indexing a missing "payload" creates a null, so an event without one is sent
                // with a null payload.
                host.emit(command.value("event", ""), OrderedJson::parse(command["payload"].dump()),
                          target);
            } else if (op == "view") {
                view.open(label, command.value("address", ""));
            } else if (op == "bounds") {
                view.set_bounds(label, {command.value("x", 0), command.value("y", 0),
                                        command.value("width", 0), command.value("height", 0)});
            } else if (op == "show" || op == "hide") {
                view.set_visibility(label, op == "show" ? mirvane_lib::shell::Visibility::Shown
                                                        : mirvane_lib::shell::Visibility::Hidden);
            } else if (op == "unview") {
                view.close(label);
            } else if (op == "window") {
                window_operation(command, window_shell, host, reply);
            } else if (op == "shell-calls" || op == "closed-requests") {
                // The list is copied under the lock and not cleared, so each answer holds
                // everything recorded since the start.
                std::lock_guard lock(g_record_mutex);
                reply["value"] = op == "shell-calls" ? g_shell_calls : g_close_requests;
            }
            say(reply);
        }
        // Without this, run() on the main thread would wait forever after the input has ended.
        main_loop.stop();
    });
    main_loop.run();
    // After the join no command can reach the host any more, so stopping it next does not race
    // with one. A task the host posts from here on is refused, because the loop has already
    // stopped.
    input.join();
    host.stop();
    return 0;
}
