#include "app/src/ocr/ocr_commands.h"

#include <cstdint>
#include <string>
#include <utility>

#include "app/src/capture/recent_captures.h"
#include "app/src/commands/args.h"
#include "app/src/commands/services.h"
#include "app/src/ocr/capture_text.h"
#include "app/src/ocr/history_text.h"
#include "app/src/ocr/recognition.h"
#include "mv-core/src/json/source.h"
#include "mv-ocr/src/actions/open_action.h"

namespace mirvane_lib::ocr {
namespace {

using mv_core::json::OrderedTree;
using shell::host::CommandAnswer;
using shell::host::CommandCall;

CommandAnswer result_answer(const OcrResult& result) {
    return OrderedTree::parse(mv_ocr::recognition::to_json(result));
}

CommandAnswer ocr_languages(state::AppState& state) {
    OrderedTree answer = OrderedTree::object();
    answer["available"] = backend(state).available_languages();
    answer["preferred"] = preferred_language(state);
    return answer;
}

CommandAnswer ocr_history(state::AppState& state, const CommandCall& call) {
    auto id = i64_arg(call, "id");
    if (!id) return std::move(id).error();
    auto force = optional_flag(call, "force");
    if (!force) return std::move(force).error();
    auto text = history_text(state, *id, *force);
    if (!text) return std::move(text).error();
    return result_answer(*text);
}

CommandAnswer ocr_capture(state::AppState& state, const CommandCall& call) {
    auto id = u64_arg(call, "id");
    if (!id) return std::move(id).error();
    std::shared_ptr<capture::CaptureRecord> record = capture::find_capture(state, *id);
    if (!record) return std::string("error.unknown");
    auto text = capture_text(state, *record, nullptr);
    record.reset();
    if (!text) return std::move(text).error();
    return result_answer(**text);
}

}  // namespace

void add_ocr_commands(commands::Services& services, state::AppState& state) {
    commands::add(services, {"ocr_languages", commands::kTaskPool},
                  [&state](const CommandCall&) { return ocr_languages(state); });
    commands::add(services, {"ocr_history", commands::kTaskPool},
                  [&state](const CommandCall& call) { return ocr_history(state, call); });
    commands::add(services, {"ocr_capture", commands::kTaskPool},
                  [&state](const CommandCall& call) { return ocr_capture(state, call); });
    commands::add(
        services, {"open_text_action", commands::kMainThread},
        [shell_execute = services.shell_execute](const CommandCall& call) -> CommandAnswer {
            auto kind = text_arg(call, "kind");
            if (!kind) return std::move(kind).error();
            auto value = text_arg(call, "value");
            if (!value) return std::move(value).error();
            auto opened = mv_ocr::actions::open_text_action(
                kind->value, value->value,
                [&shell_execute](std::string_view target) -> mv_core::Status<std::string> {
                    auto done = shell_execute("open", target);
                    if (!done) return done.error().display();
                    return {};
                });
            if (!opened) return std::move(opened).error();
            return OrderedTree();
        });
}

}  // namespace mirvane_lib::ocr
