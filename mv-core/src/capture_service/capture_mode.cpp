/*
 * Converts a capture mode to and from JSON as a tag with optional content. Writing yields one
 * object form; reading accepts an object, an array or a bare name, chosen by what stands first in
 * the source. The object path pulls members one at a time and branches on whether tag or content
 * comes first; both orders end in the same content reader and the same check for repeats. One name
 * table serves both directions, and a position in it is the variant's value.
 */
#include "mv-core/src/capture_service/capture_mode.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace mv_core::capture_service {

namespace {

using Variant = CaptureMode::Variant;

// Must equal the number of Variant enumerators, as a table entry is picked by the enumerator's
// value.
constexpr std::size_t kVariantCount = 11;

struct Names {
    std::string_view json;
    std::string_view debug;
};

// Position is the key: entry 3 is Monitor because Variant::Monitor has the value 3, so a new
// variant goes in the same place here and in the enum. A list shorter than the count would still
// compile and leave empty names at its end.
constexpr std::array<Names, kVariantCount> kNames = {{
    {"region", "Region"},
    {"activeWindow", "ActiveWindow"},
    {"fullscreen", "Fullscreen"},
    {"monitor", "Monitor"},
    {"allMonitors", "AllMonitors"},
    {"lastRegion", "LastRegion"},
    {"fixedSize", "FixedSize"},
    {"scrolling", "Scrolling"},
    {"scrollingHorizontal", "ScrollingHorizontal"},
    {"text", "Text"},
    {"gif", "Gif"},
}};

constexpr std::string_view kExpected = "adjacently tagged enum CaptureMode";
constexpr std::string_view kTag = "kind";
constexpr std::string_view kContent = "index";

// Built on the first call and then shared. It keeps the table's order, which lets an index found
// in it be cast to Variant.
const std::vector<std::string_view>& json_names() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> out;
        for (const Names& n : kNames) out.push_back(n.json);
        return out;
    }();
    return names;
}

// The variant must be one of the enumerators: a cast value of 11 or more would index past the
// table.
const Names& names_of(Variant variant) { return kNames[static_cast<std::size_t>(variant)]; }

// The content beside the tag: the index of Monitor, null for the others.
json::Read<CaptureMode> read_content(Variant variant, json::Source& source) {
    // The number is taken as read, with no check here against the monitors that exist.
    if (variant == Variant::Monitor) {
        auto index = json::read_u64(source);
        if (!index) return std::move(index).error();
        return CaptureMode::monitor(*index);
    }
    // Three outcomes: a failure, true for a null, and false when something else stands there,
    // which falls through to the refusal below.
    auto is_null = source.take_null();
    if (!is_null) return std::move(is_null).error();
    if (*is_null) return CaptureMode(variant);
    const std::string expected =
        "unit variant CaptureMode::" + std::string(names_of(variant).debug);
    // Accepting neither shape makes the source describe what stands there.
    auto refused = source.begin(expected, false, false);
    return std::move(refused).error();
}

// A tag with no content member beside it.
json::Read<CaptureMode> without_content(Variant variant) {
    // A missing index is refused rather than read as 0, which CaptureMode(variant) would give.
    if (variant == Variant::Monitor) return json::missing_field(kContent);
    return CaptureMode(variant);
}

// Call with the tag's key read but its value not yet started.
json::Read<Variant> read_tag(json::Source& source) {
    if (auto colon = source.value_start(); !colon) return std::move(colon).error();
    auto index = source.read_unit_variant(json_names());
    if (!index) return std::move(index).error();
    return static_cast<Variant>(*index);
}

// End means that no further key came; closing the object is left to end_object().
enum class Member { Tag, Content, End };

// The next member that is the tag or the content, stopping before its value
// (so a repeat is reported at its key); other members are skipped.
json::Read<Member> next_relevant(json::Source& source) {
    while (true) {
        auto key = source.next_key();
        if (!key) return std::move(key).error();
        // An empty optional inside a successful read marks the end of the members; the test above
        // catches failures.
        if (!*key) return Member::End;
        if (**key == kTag) return Member::Tag;
        if (**key == kContent) return Member::Content;
        if (auto colon = source.value_start(); !colon) return std::move(colon).error();
        if (auto skipped = source.skip_value(); !skipped) return std::move(skipped).error();
    }
}

// After both members were read, only other members may follow.
json::ReadStatus no_repeat(json::Source& source) {
    auto member = next_relevant(source);
    if (!member) return std::move(member).error();
    if (*member == Member::Tag) return json::duplicate_field(kTag);
    if (*member == Member::Content) return json::duplicate_field(kContent);
    return source.end_object();
}

// Entered with the tag's value still pending. Since the variant is known before the content is
// reached, the content is read straight from the source, without buffering.
json::Read<CaptureMode> read_tag_first(json::Source& source) {
    auto variant = read_tag(source);
    if (!variant) return std::move(variant).error();
    auto member = next_relevant(source);
    if (!member) return std::move(member).error();
    if (*member == Member::Tag) return json::duplicate_field(kTag);
    if (*member == Member::End) {
        auto mode = without_content(*variant);
        // A missing index is therefore reported before the end of the object is checked.
        if (!mode) return mode;
        if (auto end = source.end_object(); !end) return std::move(end).error();
        return mode;
    }
    if (auto colon = source.value_start(); !colon) return std::move(colon).error();
    auto mode = read_content(*variant, source);
    if (!mode) return mode;
    if (auto rest = no_repeat(source); !rest) return std::move(rest).error();
    return mode;
}

// The content came first: it is kept aside until the tag says how to read it.
json::Read<CaptureMode> read_content_first(json::Source& source) {
    if (auto colon = source.value_start(); !colon) return std::move(colon).error();
    auto content = source.buffer_value();
    if (!content) return std::move(content).error();
    auto member = next_relevant(source);
    if (!member) return std::move(member).error();
    if (*member == Member::Content) return json::duplicate_field(kContent);
    if (*member == Member::End) return json::missing_field(kTag);
    auto variant = read_tag(source);
    if (!variant) return std::move(variant).error();
    // Read from the buffered value, as the live source already stands past the tag:
    // {"index":1,"kind":"monitor"} gives monitor 1.
    auto mode = read_content(*variant, **content);
    if (!mode) return mode;
    if (auto rest = no_repeat(source); !rest) return std::move(rest).error();
    return mode;
}

// Only the first relevant member is looked at here; the reader chosen by it consumes the rest of
// the object. With neither member, as in {}, the tag is what gets reported missing.
json::Read<CaptureMode> read_object(json::Source& source) {
    auto member = next_relevant(source);
    if (!member) return std::move(member).error();
    switch (*member) {
        case Member::Tag:
            return read_tag_first(source);
        case Member::Content:
            return read_content_first(source);
        case Member::End:
            break;
    }
    return json::missing_field(kTag);
}

// The second element is required even for variants without data: ["region", null] is read, while
// ["region"] fails with length 1.
json::Read<CaptureMode> read_array(json::Source& source) {
    auto more = source.next_element();
    if (!more) return std::move(more).error();
    if (!*more) return json::invalid_length(0, kExpected);
    auto name = source.read_string("variant identifier");
    if (!name) return std::move(name).error();
    auto variant = capture_mode_variant(*name);
    if (!variant) return std::move(variant).error();
    more = source.next_element();
    if (!more) return std::move(more).error();
    if (!*more) return json::invalid_length(1, kExpected);
    auto mode = read_content(*variant, source);
    if (!mode) return mode;
    if (auto end = source.end_array(); !end) return std::move(end).error();
    return mode;
}

// The plain name ("region"), as the pages may send it; Monitor needs its
// index and so has no plain form.
json::Read<CaptureMode> read_bare_name(json::Source& source) {
    auto name = source.read_string(kExpected);
    if (!name) return std::move(name).error();
    auto variant = capture_mode_variant(*name);
    if (!variant) return std::move(variant).error();
    return without_content(*variant);
}

}  // namespace

// Leaves the index out for the other variants rather than writing null; reading accepts both.
json::OrderedTree CaptureMode::serialize() const {
    json::OrderedTree out = json::OrderedTree::object();
    out[std::string(kTag)] = names_of(variant_).json;
    if (variant_ == Variant::Monitor) out[std::string(kContent)] = index_;
    return out;
}

json::Read<CaptureMode> CaptureMode::deserialize_arg(json::Source& source) {
    // Strings are handled first because begin() below is asked to accept only objects and arrays.
    if (source.next_is_string()) {
        auto mode = read_bare_name(source);
        if (!mode) return source.locate(std::move(mode).error());
        return mode;
    }
    auto shape = source.begin(kExpected, true, true);
    if (!shape) return std::move(shape).error();
    auto mode = *shape == json::Shape::Object ? read_object(source) : read_array(source);
    // The readers return their errors without calling locate(); it is applied once, here and in
    // the bare-name branch.
    if (!mode) return source.locate(std::move(mode).error());
    return mode;
}

std::string_view capture_mode_json_name(CaptureMode::Variant variant) {
    return names_of(variant).json;
}

json::Read<CaptureMode::Variant> capture_mode_variant(std::string_view name) {
    const auto& names = json_names();
    const auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end()) return json::unknown_variant(name, names);
    // The offset is the enumerator's value: "gif" is found at 10 and becomes Variant::Gif.
    return static_cast<Variant>(it - names.begin());
}

std::string debug_text(const CaptureMode& mode) {
    std::string out(names_of(mode.variant()).debug);
    // The index is shown even when it is 0, so a default-indexed monitor reads Monitor(0).
    if (mode.variant() == Variant::Monitor) out += "(" + std::to_string(mode.index()) + ")";
    return out;
}

}  // namespace mv_core::capture_service
