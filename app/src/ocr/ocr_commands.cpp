/*
 * Binds the text commands to the recognition functions and writes their results as JSON trees. A
 * command body reads its arguments first and returns at the first bad one, then calls
 * history_text, capture_text or the action opener, and passes an error on as the answer. Both
 * recognising commands share result_answer, so a page gets the same shape for a capture and a
 * library row. The language and recognition commands run on the task pool, while opening an action
 * runs on the main thread.
 */
#include "app/src/ocr/ocr_commands.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/src/capture/recent_captures.h"
#include "app/src/commands/args.h"
#include "app/src/commands/services.h"
#include "app/src/ocr/capture_text.h"
#include "app/src/ocr/history_text.h"
#include "app/src/ocr/recognition.h"
#include "mv-core/src/json/source.h"
#include "mv-core/src/json/tree.h"
#include "mv-ocr/src/actions/open_action.h"
#include "mv-ocr/src/recognition/ocr_result.h"

namespace mirvane_lib::ocr {
namespace {

using mv_core::json::OrderedTree;
using shell::host::CommandAnswer;
using shell::host::CommandCall;

// A tree whose numbers are 32-bit floats, written in the float's own digits.
using FloatTree = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool,
                                       std::int64_t, std::uint64_t, float>;

// The float as the double nearest to the digits its float-typed writing
// picks, so the answer prints those digits; null when not finite. Where two
// shortest forms are equally near (1.00390625), that writing takes the upper
// one (1.0039063) and capture::float_json the even one (1.0039062): the text
// answers have always had the upper one.
OrderedTree float_number(float value) {
    if (!std::isfinite(value)) return nullptr;
    // Widening the float directly would expose its rounding: 0.1f becomes 0.10000000149011612 as a
    // double. Its float writing is "0.1", and reading that back gives the double that prints as
    // 0.1.
    const std::string digits = FloatTree(value).dump();
    // Starts from the plain widening, because from_chars leaves its target untouched when it
    // cannot parse the digits.
    double widened = value;
    std::from_chars(digits.data(), digits.data() + digits.size(), widened);
    return widened;
}

// Box values go through float_number one by one; assigning the floats directly would print the
// extra digits of the widened value.
OrderedTree word_answer(const mv_ocr::engine::OcrWord& word) {
    OrderedTree out = OrderedTree::object();
    out["text"] = word.text;
    out["x"] = float_number(word.x);
    out["y"] = float_number(word.y);
    out["w"] = float_number(word.w);
    out["h"] = float_number(word.h);
    return out;
}

OrderedTree line_answer(const mv_ocr::engine::OcrLine& line) {
    OrderedTree words = OrderedTree::array();
    for (const auto& word : line.words) words.push_back(word_answer(word));
    OrderedTree out = OrderedTree::object();
    out["text"] = line.text;
    out["words"] = std::move(words);
    return out;
}

// Keys and values as mv_ocr::recognition::to_json writes them. Texts keep
// their bytes here; the answer's writing turns invalid UTF-8 into U+FFFD.
CommandAnswer result_answer(const OcrResult& result) {
    // The lists are created as arrays explicitly, so a result without lines or actions, such as
    // one built from stored text, still answers empty lists.
    OrderedTree lines = OrderedTree::array();
    for (const auto& line : result.lines) lines.push_back(line_answer(line));
    OrderedTree actions = OrderedTree::array();
    for (const auto& action : result.actions) {
        OrderedTree item = OrderedTree::object();
        item["kind"] = action.kind;
        item["text"] = action.text;
        item["value"] = action.value;
        actions.push_back(std::move(item));
    }
    OrderedTree out = OrderedTree::object();
    out["text"] = result.text;
    out["lines"] = std::move(lines);
    out["language"] = result.language;
    out["ms"] = float_number(result.ms);
    out["actions"] = std::move(actions);
    out["cached"] = result.cached;
    return out;
}

// Reports what the recognizer in use offers beside the tag that recognition would ask for now. The
// two are read independently, so the preferred tag need not be among the available ones.
CommandAnswer ocr_languages(state::AppState& state) {
    OrderedTree answer = OrderedTree::object();
    answer["available"] = backend(state).available_languages();
    answer["preferred"] = preferred_language(state);
    return answer;
}

// With `force` set, a text already stored is passed over and the image is recognised again. Both
// arguments are checked before the library is touched.
CommandAnswer ocr_history(state::AppState& state, const CommandCall& call) {
    auto id = commands::i64_arg(call, "id");
    if (!id) return std::move(id).error();
    auto force = commands::optional_flag(call, "force");
    if (!force) return std::move(force).error();
    auto text = history_text(state, *id, *force);
    if (!text) return std::move(text).error();
    return result_answer(*text);
}

CommandAnswer ocr_capture(state::AppState& state, const CommandCall& call) {
    auto id = commands::u64_arg(call, "id");
    if (!id) return std::move(id).error();
    // The shared pointer keeps the record alive through the recognition, even if the list of
    // recent captures lets go of it meanwhile.
    std::shared_ptr<capture::CaptureRecord> record = capture::find_capture(state, *id);
    if (!record) return std::string("error.unknown");
    // The null image makes capture_text decode the record's own PNG, which it does only when no
    // result is cached.
    auto text = capture_text(state, *record, nullptr);
    // Lets go of the capture before the answer is built. The text stays valid because the result
    // has its own shared ownership, apart from the record.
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
            auto kind = commands::text_arg(call, "kind");
            if (!kind) return std::move(kind).error();
            auto value = commands::text_arg(call, "value");
            if (!value) return std::move(value).error();
            // The opener gets its way of launching as a callback. The callback borrows the copy of
            // shell_execute held by this command body, and a launch error is turned into display
            // text because the opener expects a string.
            auto opened = mv_ocr::actions::open_text_action(
                kind->value, value->value,
                [&shell_execute](std::string_view target) -> mv_core::Status<std::string> {
                    auto done = shell_execute("open", target);
                    if (!done) return done.error().display();
                    return {};
                });
            if (!opened) return std::move(opened).error();
            // Success has nothing to report, so the answer is an empty tree.
            return OrderedTree();
        });
}

}  // namespace mirvane_lib::ocr
