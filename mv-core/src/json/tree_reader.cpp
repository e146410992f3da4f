/*
 * Serves values out of an already parsed nlohmann tree through the pull interface of Source.
 * Values pass through one slot, pending_: the constructor, next_key and next_element fill it, and
 * take() empties it for the read that follows. begin pushes a frame with the container and the
 * position in it; next_key or next_element advances that frame, and end_object or end_array pops
 * it, so begin and end calls must pair up. The tree is held by pointer and must outlive the
 * reader.
 */
#include "mv-core/src/json/tree_reader.h"

#include <algorithm>
#include <memory>

namespace mv_core::json {

std::string describe_tree(const Tree& value) {
    switch (value.type()) {
        case Tree::value_t::null:
            return std::string(kDescribeNull);
        case Tree::value_t::boolean:
            return describe_bool(value.get<bool>());
        case Tree::value_t::number_unsigned:
            return describe_unsigned(value.get<std::uint64_t>());
        // A tree built from a C++ int holds 5 as number_integer, while parsed text holds it as
        // number_unsigned; sending values from zero up to describe_unsigned words both alike.
        case Tree::value_t::number_integer: {
            const auto v = value.get<std::int64_t>();
            return v < 0 ? describe_signed(v) : describe_unsigned(static_cast<std::uint64_t>(v));
        }
        case Tree::value_t::number_float:
            return describe_float(value.get<double>());
        case Tree::value_t::string:
            return describe_string(value.get_ref<const std::string&>());
        case Tree::value_t::array:
            return std::string(kDescribeSeq);
        case Tree::value_t::object:
            return std::string(kDescribeMap);
        default:
            return "bytes";
    }
}

// Clears the slot before returning, so a second read without next_key or next_element in between
// sees null, not the same value again. The static null gives the returned reference something that
// outlives the call.
const Tree& TreeReader::take() {
    const Tree* node = pending_;
    pending_ = nullptr;
    static const Tree kNull;
    return node ? *node : kNull;
}

Read<bool> TreeReader::read_bool() {
    const Tree& node = take();
    if (!node.is_boolean()) return invalid_type(describe_tree(node), "a boolean");
    return node.get<bool>();
}

Read<std::string> TreeReader::read_string(std::string_view expected) {
    const Tree& node = take();
    if (!node.is_string()) return invalid_type(describe_tree(node), expected);
    return node.get<std::string>();
}

Read<Number> TreeReader::read_number(std::string_view expected) {
    const Tree& node = take();
    Number n;
    switch (node.type()) {
        case Tree::value_t::number_unsigned:
            n.u = node.get<std::uint64_t>();
            return n;
        // A stored 7 goes to n.u and leaves the kind as Number starts out, just like the unsigned
        // case; only negative integers become Signed.
        case Tree::value_t::number_integer: {
            const auto v = node.get<std::int64_t>();
            if (v >= 0) {
                n.u = static_cast<std::uint64_t>(v);
            } else {
                n.kind = Number::Kind::Signed;
                n.i = v;
            }
            return n;
        }
        case Tree::value_t::number_float:
            n.kind = Number::Kind::Float;
            n.f = node.get<double>();
            return n;
        default:
            return invalid_type(describe_tree(node), expected);
    }
}

// Consumes the value only when it is null. Otherwise pending_ stays set, so the caller can go on
// to read the real value; an empty slot counts as null.
Read<bool> TreeReader::take_null() {
    if (pending_ && !pending_->is_null()) return false;
    take();
    return true;
}

ReadStatus TreeReader::read_unit() {
    const Tree& node = take();
    if (!node.is_null()) return invalid_type(describe_tree(node), "unit");
    return {};
}

ReadStatus TreeReader::skip_value() {
    take();
    return {};
}

// The value is taken even when its type is refused, so a caller cannot retry it with other flags.
Read<Shape> TreeReader::begin(std::string_view expected, bool accept_object, bool accept_array) {
    const Tree& node = take();
    if (node.is_object() && accept_object) {
        frames_.push_back({&node, node.cbegin()});
        return Shape::Object;
    }
    if (node.is_array() && accept_array) {
        frames_.push_back({&node, node.cbegin()});
        return Shape::Array;
    }
    return invalid_type(describe_tree(node), expected);
}

// Needs an object frame on top. The value goes into pending_ and the iterator moves on at once, so
// a value the caller leaves unread is dropped by the next key.
Read<std::optional<std::string>> TreeReader::next_key() {
    Frame& frame = frames_.back();
    if (frame.next == frame.node->cend()) return std::optional<std::string>();
    std::string key = frame.next.key();
    pending_ = &*frame.next;
    ++frame.next;
    return std::optional<std::string>(std::move(key));
}

ReadStatus TreeReader::end_object() {
    frames_.pop_back();
    return {};
}

Read<bool> TreeReader::next_element() {
    Frame& frame = frames_.back();
    if (frame.index >= frame.node->size()) return false;
    pending_ = &(*frame.node)[frame.index++];
    return true;
}

// Copies the frame, since pop_back would leave a reference dangling. Elements left over are an
// error: of three elements with two read, index 2 is below size 3, and the message reports length
// 3.
ReadStatus TreeReader::end_array() {
    const Frame frame = frames_.back();
    frames_.pop_back();
    if (frame.index < frame.node->size()) {
        return invalid_length(frame.node->size(), "fewer elements in array");
    }
    return {};
}

// Accepts a plain name or an object whose one key is the name and whose value is null. With names
// a and b, both "b" and {"b":null} give 1. An unknown name is reported before a value that is not
// null.
Read<std::size_t> TreeReader::read_unit_variant(const std::vector<std::string_view>& names) {
    const Tree& node = take();
    const auto lookup = [&](const std::string& name) -> Read<std::size_t> {
        const auto it = std::find(names.begin(), names.end(), name);
        if (it == names.end()) return unknown_variant(name, names);
        return static_cast<std::size_t>(it - names.begin());
    };
    if (node.is_string()) return lookup(node.get<std::string>());
    if (!node.is_object()) return invalid_type(describe_tree(node), "string or map");
    if (node.size() != 1) return invalid_value(kDescribeMap, "map with a single key");
    auto index = lookup(node.begin().key());
    if (!index) return index;
    if (!node.begin()->is_null()) return invalid_type(describe_tree(*node.begin()), "unit");
    return index;
}

// Copies nothing: the new reader points at the same node, so it too depends on the tree staying
// alive, while this reader can move on.
Read<std::unique_ptr<Source>> TreeReader::buffer_value() {
    const Tree& node = take();
    return std::unique_ptr<Source>(std::make_unique<TreeReader>(node));
}

}  // namespace mv_core::json
