/*
 * Walks JSON text with a single index, looking at the next character after white space to decide
 * what to read. Containers are read in steps: begin() opens one, next_key() with value_start() or
 * next_element() moves through it, and end_object() or end_array() closes it. Opening raises
 * depth_ and pushes onto first_, and closing undoes both, so the calls must pair up. The tree,
 * skipping and buffering reads all run through parse_value(), which uses the same steps
 * recursively. Errors carry a line and column worked out from the index when they are made.
 */
#include "mv-core/src/json/text_reader.h"

#include <algorithm>
#include <memory>
#include <string>

#include "mv-core/src/json/text_syntax.h"
#include "mv-core/src/json/utf8_check.h"

namespace mv_core::json {

// Moves the index over the white space even when it answers false. On false, next is left unset
// and must not be used.
bool TextReader::peek_past_space(char& next) {
    while (!at_end() && is_space(peek())) ++index_;
    if (at_end()) return false;
    next = peek();
    return true;
}

ReadError TextReader::error_at(std::string message, std::size_t index) const {
    ReadError e{std::move(message)};
    if (!positions_) return e;
    const std::string_view before = text_.substr(0, index);
    const std::size_t line_start =
        before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
    e.line =
        1 + static_cast<std::size_t>(std::count(before.begin(), before.begin() + line_start, '\n'));
    e.column = index - line_start;
    return e;
}

ReadError TextReader::error(std::string message) const {
    return error_at(std::move(message), index_);
}

ReadError TextReader::peek_error(std::string message) const {
    // Adding one counts the untaken character, so the column is that character's own. At the end
    // of the text there is none to count, hence the clamp.
    return error_at(std::move(message), std::min(text_.size(), index_ + 1));
}

ReadError TextReader::locate(ReadError e) const {
    // A position already set is kept, so callers at several levels may each call this and the
    // innermost place wins. A reader without positions hands the error back bare, for an outer
    // reader to place.
    if (e.has_position() || !positions_) return e;
    return error_at(std::move(e.message), index_);
}

ReadStatus TextReader::finish() {
    char next;
    if (peek_past_space(next)) return peek_error(kTrailingCharacters);
    return {};
}

// Describes the value that stands where `expected` should, taking it when
// it is a scalar, as the invalid-type message needs its text.
ReadError TextReader::peek_invalid_type(std::string_view expected) {
    char next;
    if (!peek_past_space(next)) return peek_error(kEofValue);
    switch (next) {
        case 'n': {
            ++index_;
            // A misspelt word fails with its own syntax error rather than as a wrong type. The
            // same holds for the other scalars below.
            if (auto ok = parse_ident("ull"); !ok) return std::move(ok).error();
            return locate(invalid_type(kDescribeNull, expected));
        }
        case 't':
        case 'f': {
            ++index_;
            if (auto ok = parse_ident(next == 't' ? "rue" : "alse"); !ok)
                return std::move(ok).error();
            return locate(invalid_type(describe_bool(next == 't'), expected));
        }
        case '"': {
            ++index_;
            auto text = parse_string_body();
            if (!text) return std::move(text).error();
            return locate(invalid_type(describe_string(*text), expected));
        }
        case '[':
            // Arrays and objects are not read through; the index stays at the opening bracket, and
            // the error is placed there.
            return locate(invalid_type(kDescribeSeq, expected));
        case '{':
            return locate(invalid_type(kDescribeMap, expected));
        default:
            break;
    }
    if (next == '-' || is_digit(next)) {
        const bool positive = next != '-';
        // parse_number_body() expects the sign to be taken already and steps back over it by
        // itself.
        if (!positive) ++index_;
        auto number = parse_number_body(positive);
        if (!number) return std::move(number).error();
        return locate(invalid_type(number->describe(), expected));
    }
    return peek_error("expected value");
}

ReadStatus TextReader::enter() {
    // Called before the bracket is taken, so the error points at the bracket that went too deep.
    // This limit also bounds the recursion of parse_value().
    if (++depth_ > kMaxDepth) return peek_error("recursion limit exceeded");
    return {};
}

Read<bool> TextReader::read_bool() {
    char next;
    if (!peek_past_space(next)) return peek_error(kEofValue);
    if (next != 't' && next != 'f') return peek_invalid_type("a boolean");
    ++index_;
    if (auto ok = parse_ident(next == 't' ? "rue" : "alse"); !ok) return std::move(ok).error();
    return next == 't';
}

Read<std::string> TextReader::read_string(std::string_view expected) {
    char next;
    if (!peek_past_space(next)) return peek_error(kEofValue);
    if (next != '"') return peek_invalid_type(expected);
    ++index_;
    return parse_string_body();
}

Read<Number> TextReader::read_number(std::string_view expected) {
    char next;
    if (!peek_past_space(next)) return peek_error(kEofValue);
    if (next != '-' && !is_digit(next)) return peek_invalid_type(expected);
    if (next == '-') ++index_;
    // next still holds the character seen before the index moved, so it tells the sign even after
    // the minus is taken.
    return parse_number_body(next != '-');
}

Read<bool> TextReader::take_null() {
    char next;
    // The end of the text also answers false, which leaves the following read to report it. Once
    // an n is seen the word must be null, so "nope" is an error and not a false.
    if (!peek_past_space(next) || next != 'n') return false;
    ++index_;
    if (auto ok = parse_ident("ull"); !ok) return std::move(ok).error();
    return true;
}

bool TextReader::next_is_string() {
    char next;
    return peek_past_space(next) && next == '"';
}

ReadStatus TextReader::read_unit() {
    char next;
    if (!peek_past_space(next)) return peek_error(kEofValue);
    if (next != 'n') return peek_invalid_type("unit");
    ++index_;
    return parse_ident("ull");
}

// Skipping parses in full without building anything, so an unknown member must still be well
// formed: a bad escape or a number out of range inside it fails the whole read.
ReadStatus TextReader::skip_value() { return parse_value(nullptr); }

Read<Tree> TextReader::read_tree() {
    Tree tree;
    if (auto ok = parse_value(&tree); !ok) return std::move(ok).error();
    return tree;
}

// Reads one value of any kind into out, or only checks and passes it when out is null. The null is
// handed down to nested values, so no tree is filled at any level. On failure out may be partly
// filled, and read_tree() then drops it.
ReadStatus TextReader::parse_value(Tree* out) {
    char next;
    if (!peek_past_space(next)) return peek_error(kEofValue);
    if (next == '[' || next == '{') {
        // The bracket has been seen and both shapes are accepted, so the empty expected name
        // cannot reach a message.
        auto shape = begin("", true, true);
        if (!shape) return std::move(shape).error();
        if (out) *out = *shape == Shape::Array ? Tree::array() : Tree::object();
        if (*shape == Shape::Array) {
            while (true) {
                auto more = next_element();
                if (!more) return std::move(more).error();
                if (!*more) break;
                Tree element;
                if (auto ok = parse_value(out ? &element : nullptr); !ok) return ok;
                if (out) out->push_back(std::move(element));
            }
            return end_array();
        }
        while (true) {
            auto key = next_key();
            if (!key) return std::move(key).error();
            if (!*key) break;
            if (auto ok = value_start(); !ok) return ok;
            Tree member;
            if (auto ok = parse_value(out ? &member : nullptr); !ok) return ok;
            // The assignment replaces what an earlier member of the same key stored, unlike
            // read_record(), which refuses a repeated known key.
            if (out) (*out)[**key] = std::move(member);
        }
        return end_object();
    }
    if (next == 'n') {
        ++index_;
        if (out) *out = nullptr;
        return parse_ident("ull");
    }
    if (next == 't' || next == 'f') {
        auto value = read_bool();
        if (!value) return std::move(value).error();
        if (out) *out = *value;
        return {};
    }
    if (next == '"') {
        auto text = read_string();
        if (!text) return std::move(text).error();
        if (out) *out = std::move(*text);
        return {};
    }
    if (next == '-' || is_digit(next)) {
        auto number = read_number("");
        if (!number) return std::move(number).error();
        if (out) {
            switch (number->kind) {
                case Number::Kind::Unsigned:
                    *out = number->u;
                    break;
                case Number::Kind::Signed:
                    *out = number->i;
                    break;
                case Number::Kind::Float:
                    *out = number->f;
                    break;
            }
        }
        return {};
    }
    return peek_error("expected value");
}

Read<Shape> TextReader::begin(std::string_view expected, bool accept_object, bool accept_array) {
    char next;
    if (!peek_past_space(next)) return peek_error(kEofValue);
    // A bracket of the shape the caller does not accept counts as a wrong type, the same as a
    // scalar would.
    const bool object = next == '{' && accept_object;
    const bool array = next == '[' && accept_array;
    if (!object && !array) return peek_invalid_type(expected);
    if (auto ok = enter(); !ok) return std::move(ok).error();
    ++index_;
    // The new entry tells next_key() or next_element() that no comma may come before the first
    // member. It is popped when the container is closed.
    first_.push_back(true);
    return object ? Shape::Object : Shape::Array;
}

Read<std::optional<std::string>> TextReader::next_key() {
    char next;
    if (!peek_past_space(next)) return peek_error(kEofObject);
    // The brace is left for end_object(), which takes it and restores depth_ and first_.
    if (next == '}') return std::optional<std::string>();
    // A comma is taken only after an earlier member. In {,"a":1} it stays where it is and fails
    // below as a key that is not a string.
    if (next == ',' && !first_.back()) {
        ++index_;
        if (!peek_past_space(next)) return peek_error(kEofValue);
    } else if (first_.back()) {
        first_.back() = false;
    } else {
        return peek_error("expected `,` or `}`");
    }
    // Reached with a brace only after a comma, as in {"a":1,}, since a brace without one has
    // already answered none.
    if (next == '}') return peek_error(kTrailingComma);
    if (next != '"') return peek_error("key must be a string");
    ++index_;
    auto key = parse_string_body();
    if (!key) return std::move(key).error();
    return std::optional<std::string>(std::move(*key));
}

ReadStatus TextReader::value_start() {
    char next;
    if (!peek_past_space(next)) return peek_error(kEofObject);
    if (next != ':') return peek_error("expected `:`");
    ++index_;
    return {};
}

ReadStatus TextReader::end_object() {
    char next;
    if (!peek_past_space(next)) return peek_error(kEofObject);
    if (next == ',') return peek_error(kTrailingComma);
    if (next != '}') return peek_error(kTrailingCharacters);
    ++index_;
    --depth_;
    first_.pop_back();
    return {};
}

Read<bool> TextReader::next_element() {
    char next;
    if (!peek_past_space(next)) return peek_error(kEofList);
    if (next == ']') return false;
    // Works as in next_key(), except that a comma before the first element is left in place: [,1]
    // answers true here and the element's own read then fails on the comma.
    if (next == ',' && !first_.back()) {
        ++index_;
        if (!peek_past_space(next)) return peek_error(kEofValue);
    } else if (first_.back()) {
        first_.back() = false;
    } else {
        return peek_error("expected `,` or `]`");
    }
    if (next == ']') return peek_error(kTrailingComma);
    return true;
}

ReadStatus TextReader::end_array() {
    char next;
    if (!peek_past_space(next)) return peek_error(kEofList);
    if (next == ',') {
        // Looks past the comma to tell [1,2,] from [1,2,3] when two elements were wanted: the
        // first is a trailing comma, the second has elements left over.
        ++index_;
        char after;
        if (peek_past_space(after) && after == ']') return peek_error(kTrailingComma);
        return peek_error(kTrailingCharacters);
    }
    if (next != ']') return peek_error(kTrailingCharacters);
    ++index_;
    --depth_;
    first_.pop_back();
    return {};
}

// With the names a and b, both "b" and {"b":null} answer 1. The object form is read by hand here
// without begin(), so it counts towards the depth but leaves first_ untouched.
Read<std::size_t> TextReader::read_unit_variant(const std::vector<std::string_view>& names) {
    const auto lookup = [&](const std::string& name) -> Read<std::size_t> {
        const auto it = std::find(names.begin(), names.end(), name);
        if (it == names.end()) return locate(unknown_variant(name, names));
        return static_cast<std::size_t>(it - names.begin());
    };
    char next;
    if (!peek_past_space(next)) return peek_error(kEofValue);
    if (next == '"') {
        ++index_;
        auto name = parse_string_body();
        if (!name) return std::move(name).error();
        return lookup(*name);
    }
    if (next != '{') return peek_error("expected value");
    if (auto ok = enter(); !ok) return std::move(ok).error();
    ++index_;
    if (!peek_past_space(next)) return peek_error(kEofValue);
    if (next != '"') return peek_invalid_type("variant identifier");
    ++index_;
    auto name = parse_string_body();
    if (!name) return std::move(name).error();
    auto index = lookup(*name);
    // An unknown name is refused before its value is looked at.
    if (!index) return index;
    if (auto ok = value_start(); !ok) return std::move(ok).error();
    if (auto ok = read_unit(); !ok) return std::move(ok).error();
    // Undoes enter(), since end_object() is not called on this road. A second member then fails
    // below, as only the closing brace may follow the null.
    --depth_;
    if (!peek_past_space(next)) return error(kEofObject);
    if (next != '}') return error("expected value");
    ++index_;
    return index;
}

Read<std::unique_ptr<Source>> TextReader::buffer_value() {
    char next;
    // Skips the white space first so that start falls on the value's first character. The answer
    // is not needed, as skip_value() reports the end of the text itself.
    peek_past_space(next);
    const std::size_t start = index_;
    // Passing over the value checks its syntax and leaves the index just after it, which marks
    // where the slice ends.
    if (auto ok = skip_value(); !ok) return std::move(ok).error();
    // The new reader views the same text rather than owning a copy, so the text must outlive it.
    // It starts with a depth of 0, and its errors can be placed by this reader's locate().
    return std::unique_ptr<Source>(
        std::make_unique<TextReader>(text_.substr(start, index_ - start), false));
}

Read<Tree> parse_tree(std::string_view text) {
    return read_document<Tree>(text, [](TextReader& reader) { return reader.read_tree(); });
}

}  // namespace mv_core::json
