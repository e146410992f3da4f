/*
 * Converts workflows, their conditions and their steps between JSON and typed values, and gives
 * steps a debug text and equality. Reading draws on a json::Source: Workflow::deserialize hands
 * the conditions to Conditions and the step list to read_list, which calls Step::deserialize for
 * each element, and the first error ends the whole read. A step may arrive as an object or an
 * array but is written as an object. StepKind, the two name tables and the alternatives of
 * Step::value must share one order, because a kind's number indexes them all.
 */
#include "mv-core/src/config/workflow.h"

#include <memory>
#include <optional>
#include <utility>

#include "mv-core/src/base/debug_text.h"
#include "mv-core/src/json/record.h"

namespace mv_core::config {

// The position is the meaning: "resize" stands at 1, so step_variant casts 1 to a StepKind and
// Step::serialize writes this name for variant index 1. An entry inserted in only one of the
// ordered lists would silently rename the kinds after it.
const std::vector<std::string_view> kStepKindNames = {
    "redact", "resize",    "ocr",      "tag",      "favorite", "collection",
    "save",   "copyImage", "copyPath", "copyText", "pin",
};

namespace {

constexpr std::string_view kStepExpected = "internally tagged enum Step";
const std::string_view kDebugNames[] = {"Redact",   "Resize",     "Ocr",  "Tag",
                                        "Favorite", "Collection", "Save", "CopyImage",
                                        "CopyPath", "CopyText",   "Pin"};

// The one member that a kind with a payload carries.
struct Payload {
    std::string_view member;           // "max"
    std::string_view length_expected;  // "struct variant Step::Resize with 1 element"
};

// Both step readers use this to choose between unit_step and read_payload. A new kind with a
// payload needs a case here, or it falls to the default and unit_step builds a Pin from it.
std::optional<Payload> payload_of(StepKind kind) {
    switch (kind) {
        case StepKind::Resize:
            return Payload{"max", "struct variant Step::Resize with 1 element"};
        case StepKind::Tag:
            return Payload{"tag", "struct variant Step::Tag with 1 element"};
        case StepKind::Collection:
            return Payload{"name", "struct variant Step::Collection with 1 element"};
        case StepKind::Save:
            return Payload{"folder", "struct variant Step::Save with 1 element"};
        default:
            return std::nullopt;
    }
}

json::Read<StepKind> read_kind(json::Source& source) {
    auto name = source.read_string("variant identifier");
    if (!name) return std::move(name).error();
    // step_variant works on the name alone and has no source, so its error goes through locate
    // here.
    auto kind = step_variant(*name);
    if (!kind) return source.locate(std::move(kind).error());
    return kind;
}

// The default stands for Pin, but would also turn a kind with a payload into one. Callers
// therefore come here only when payload_of gave nothing.
Step unit_step(StepKind kind) {
    switch (kind) {
        case StepKind::Redact:
            return {Step::Redact{}};
        case StepKind::Ocr:
            return {Step::Ocr{}};
        case StepKind::Favorite:
            return {Step::Favorite{}};
        case StepKind::CopyImage:
            return {Step::CopyImage{}};
        case StepKind::CopyPath:
            return {Step::CopyPath{}};
        case StepKind::CopyText:
            return {Step::CopyText{}};
        default:
            return {Step::Pin{}};
    }
}

// Reads the payload value of a kind that has one.
json::Read<Step> read_payload(StepKind kind, json::Source& source) {
    // Resize alone carries a number; the other payloads are strings and share the read below,
    // where the default stands for Save. The kind must be one for which payload_of gives a
    // payload.
    if (kind == StepKind::Resize) {
        auto max = json::read_u32(source);
        if (!max) return std::move(max).error();
        return Step{Step::Resize{*max}};
    }
    auto text = source.read_string();
    if (!text) return std::move(text).error();
    switch (kind) {
        case StepKind::Tag:
            return Step{Step::Tag{std::move(*text)}};
        case StepKind::Collection:
            return Step{Step::Collection{std::move(*text)}};
        default:
            return Step{Step::Save{std::move(*text)}};
    }
}

using Held = std::unique_ptr<json::Source>;

// The object form. The kind may come after the payload, so every other
// member is kept aside until the object has ended.
json::Read<Step> read_step_object(json::Source& source) {
    std::optional<StepKind> kind;
    std::vector<std::pair<std::string, Held>> members;
    while (true) {
        auto key = source.next_key();
        if (!key) return std::move(key).error();
        if (!*key) break;
        // A second "kind" is refused before its value is read, even if it repeats the same name.
        if (**key == "kind" && kind) return source.locate(json::duplicate_field("kind"));
        // Needed between a key and its value, for the kind and for buffered members alike.
        if (auto colon = source.value_start(); !colon) return std::move(colon).error();
        if (**key == "kind") {
            auto read = read_kind(source);
            if (!read) return std::move(read).error();
            kind = *read;
            continue;
        }
        // Until the kind is known, nobody can tell which type this value should have or whether it
        // matters, so it is buffered unparsed.
        auto held = source.buffer_value();
        if (!held) return std::move(held).error();
        members.emplace_back(std::move(**key), std::move(*held));
    }
    if (!kind) return source.locate(json::missing_field("kind"));
    if (auto end = source.end_object(); !end) return std::move(end).error();

    const auto payload = payload_of(*kind);
    // For kinds without a payload the buffered members are dropped unread, whatever they contain.
    if (!payload) return unit_step(*kind);
    std::optional<Step> step;
    for (auto& [key, value] : members) {
        // Members the kind does not use are passed over, not refused:
        // {"name":"x","kind":"tag","tag":"y"} gives a Tag of "y". Only the payload member itself
        // must not occur twice.
        if (key != payload->member) continue;
        if (step) return source.locate(json::duplicate_field(payload->member));
        auto read = read_payload(*kind, *value);
        // The value was read from its own buffered source, so the error is located against the
        // outer source, which by now stands after the object.
        if (!read) return source.locate(std::move(read).error());
        step = std::move(*read);
    }
    if (!step) return source.locate(json::missing_field(payload->member));
    return std::move(*step);
}

// The array form: the kind name, then the payload value if the kind has one.
json::Read<Step> read_step_array(json::Source& source) {
    auto first = source.next_element();
    if (!first) return std::move(first).error();
    // An empty array has no kind, and reports the same error as an object without one.
    if (!*first) return source.locate(json::missing_field("kind"));
    auto kind = read_kind(source);
    if (!kind) return std::move(kind).error();
    // All remaining elements are collected before any is judged, so that the length errors below
    // can give their real number.
    std::vector<Held> rest;
    while (true) {
        auto more = source.next_element();
        if (!more) return std::move(more).error();
        if (!*more) break;
        auto held = source.buffer_value();
        if (!held) return std::move(held).error();
        rest.push_back(std::move(*held));
    }
    if (auto end = source.end_array(); !end) return std::move(end).error();

    const auto payload = payload_of(*kind);
    if (!payload) {
        // Stricter than the object form, which ignores extras: ["pin", 1] fails with a length of
        // 1. Here the kind name itself is not counted.
        if (!rest.empty())
            return source.locate(json::invalid_length(rest.size(), "0 elements in sequence"));
        return unit_step(*kind);
    }
    if (rest.empty()) return source.locate(json::invalid_length(0, payload->length_expected));
    auto step = read_payload(*kind, *rest.front());
    if (!step) return source.locate(std::move(step).error());
    // Tested after the payload has been read, so ["resize", "x", 2] reports the bad value and not
    // the surplus element.
    if (rest.size() > 1)
        return source.locate(json::invalid_length(rest.size(), "1 element in sequence"));
    return step;
}

template <typename T, typename F>
json::Read<std::vector<T>> read_list(json::Source& source, F&& read_item) {
    auto shape = source.begin("a sequence", false, true);
    if (!shape) return std::move(shape).error();
    std::vector<T> items;
    while (true) {
        auto more = source.next_element();
        if (!more) return std::move(more).error();
        if (!*more) break;
        auto item = read_item(source);
        // One bad item fails the whole list; the items read before it are discarded.
        if (!item) return source.locate(std::move(item).error());
        items.push_back(std::move(*item));
    }
    if (auto end = source.end_array(); !end) return std::move(end).error();
    return items;
}

// Reduces a typed read to the plain status that a record's member callback returns. On an error
// the field keeps the value it had.
template <typename T>
json::ReadStatus read_into(json::Read<T> read, T& field) {
    if (!read) return std::move(read).error();
    field = std::move(*read);
    return {};
}

json::OrderedTree string_array(const std::vector<std::string>& items) {
    json::OrderedTree out = json::OrderedTree::array();
    for (const auto& item : items) out.push_back(item);
    return out;
}

}  // namespace

// The match is exact, including case: "copyImage" is found, "copyimage" is an unknown variant. The
// index found becomes the StepKind.
json::Read<StepKind> step_variant(std::string_view name) {
    for (std::size_t i = 0; i < kStepKindNames.size(); ++i) {
        if (kStepKindNames[i] == name) return static_cast<StepKind>(i);
    }
    return json::unknown_variant(name, kStepKindNames);
}

json::Read<Step> Step::deserialize(json::Source& source) {
    auto shape = source.begin(kStepExpected, true, true);
    if (!shape) return std::move(shape).error();
    return *shape == json::Shape::Object ? read_step_object(source) : read_step_array(source);
}

json::OrderedTree Step::serialize() const {
    json::OrderedTree out = json::OrderedTree::object();
    out["kind"] = kStepKindNames[value.index()];
    // A variant holds one alternative, so at most one of these tests succeeds and at most one
    // member follows the kind, as in {"kind":"resize","max":1200}. The member names must agree
    // with payload_of, or a written step could not be read back.
    if (const auto* resize = std::get_if<Resize>(&value)) out["max"] = resize->max;
    if (const auto* tag = std::get_if<Tag>(&value)) out["tag"] = tag->tag;
    if (const auto* collection = std::get_if<Collection>(&value)) out["name"] = collection->name;
    if (const auto* save = std::get_if<Save>(&value)) out["folder"] = save->folder;
    return out;
}

// A payload is shown in braces, as in "Resize { max: 1200 }"; a kind without one gives its bare
// name, such as "Pin". Strings go through debug_quoted.
std::string Step::debug_text() const {
    std::string text(kDebugNames[value.index()]);
    if (const auto* resize = std::get_if<Resize>(&value)) {
        text += " { max: " + std::to_string(resize->max) + " }";
    } else if (const auto* tag = std::get_if<Tag>(&value)) {
        text += " { tag: " + debug_quoted(tag->tag) + " }";
    } else if (const auto* collection = std::get_if<Collection>(&value)) {
        text += " { name: " + debug_quoted(collection->name) + " }";
    } else if (const auto* save = std::get_if<Save>(&value)) {
        text += " { folder: " + debug_quoted(save->folder) + " }";
    }
    return text;
}

bool operator==(const Step& a, const Step& b) {
    // Equal indexes are what allow std::get on b below: it would throw if b held another
    // alternative than a.
    if (a.value.index() != b.value.index()) return false;
    if (const auto* resize = std::get_if<Step::Resize>(&a.value)) {
        return resize->max == std::get<Step::Resize>(b.value).max;
    }
    if (const auto* tag = std::get_if<Step::Tag>(&a.value))
        return tag->tag == std::get<Step::Tag>(b.value).tag;
    if (const auto* collection = std::get_if<Step::Collection>(&a.value)) {
        return collection->name == std::get<Step::Collection>(b.value).name;
    }
    if (const auto* save = std::get_if<Step::Save>(&a.value)) {
        return save->folder == std::get<Step::Save>(b.value).folder;
    }
    // Two steps of the same kind without a payload have nothing left to differ in.
    return true;
}

json::Read<Conditions> Conditions::deserialize(json::Source& source) {
    // The callback receives a name's position in this list, so the list and the switch cases must
    // change together. The default takes the last position, "sources".
    static const json::RecordShape kShape{"struct Conditions",
                                          {"app", "titleContains", "textContains", "sources"}};
    Conditions when;
    auto read =
        json::read_record(source, kShape, [&](std::size_t i, json::Source& s) -> json::ReadStatus {
            switch (i) {
                case 0:
                    return read_into(s.read_string(), when.app);
                case 1:
                    return read_into(s.read_string(), when.title_contains);
                case 2:
                    return read_into(s.read_string(), when.text_contains);
                default:
                    return read_into(json::read_string_list(s), when.sources);
            }
        });
    if (!read) return std::move(read).error();
    return when;
}

json::OrderedTree Conditions::serialize() const {
    json::OrderedTree out = json::OrderedTree::object();
    // The keys repeat the spellings in the kShape of Conditions::deserialize; a name changed on
    // one side only would break reading back what was written. All four are written, even when
    // empty.
    out["app"] = app;
    out["titleContains"] = title_contains;
    out["textContains"] = text_contains;
    out["sources"] = string_array(sources);
    return out;
}

json::Read<Workflow> Workflow::deserialize(json::Source& source) {
    // As in Conditions::deserialize, the positions drive the switch: "when" is 3 and hands the
    // source on to Conditions, and the default is "steps", read element by element.
    static const json::RecordShape kShape{"struct Workflow",
                                          {"id", "name", "enabled", "when", "steps"}};
    Workflow rule;
    auto read =
        json::read_record(source, kShape, [&](std::size_t i, json::Source& s) -> json::ReadStatus {
            switch (i) {
                case 0:
                    return read_into(s.read_string(), rule.id);
                case 1:
                    return read_into(s.read_string(), rule.name);
                case 2:
                    return read_into(s.read_bool(), rule.enabled);
                case 3:
                    return read_into(Conditions::deserialize(s), rule.when);
                default:
                    return read_into(read_list<Step>(s, Step::deserialize), rule.steps);
            }
        });
    if (!read) return std::move(read).error();
    return rule;
}

json::OrderedTree Workflow::serialize() const {
    json::OrderedTree out = json::OrderedTree::object();
    out["id"] = id;
    out["name"] = name;
    out["enabled"] = enabled;
    // Conditions and steps build their own trees, which are nested here under the names that
    // Workflow::deserialize reads.
    out["when"] = when.serialize();
    json::OrderedTree list = json::OrderedTree::array();
    for (const auto& step : steps) list.push_back(step.serialize());
    out["steps"] = std::move(list);
    return out;
}

// One invalid workflow fails the entire read, since read_list returns no partial result.
json::Read<std::vector<Workflow>> read_workflows(json::Source& source) {
    return read_list<Workflow>(source, Workflow::deserialize);
}

json::OrderedTree serialize_workflows(const std::vector<Workflow>& workflows) {
    // Starting from an explicit array makes an empty list come out as an empty array.
    json::OrderedTree out = json::OrderedTree::array();
    for (const auto& rule : workflows) out.push_back(rule.serialize());
    return out;
}

json::OrderedTree serialize_workflows_field(const std::vector<Workflow>& workflows) {
    return serialize_workflows(workflows);
}

}  // namespace mv_core::config
