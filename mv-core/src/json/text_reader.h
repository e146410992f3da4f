#pragma once

#include <string_view>
#include <vector>

#include "mv-core/src/json/source.h"
#include "mv-core/src/json/tree.h"

namespace mv_core::json {

// Reads typed values straight from JSON text, reporting where it stopped:
// after the value for a wrong value, at the offending character for a
// syntax error. Lines count from 1; a column counts the bytes of its line
// up to that point.
class TextReader final : public Source {
public:
    explicit TextReader(std::string_view text) : TextReader(text, true) {}

    // Only white space may follow the value read.
    ReadStatus finish();
    // Any one value as a tree (keys sorted; a repeated key keeps its last value).
    Read<Tree> read_tree();

    Read<bool> read_bool() override;
    Read<std::string> read_string(std::string_view expected = "a string") override;
    Read<Number> read_number(std::string_view expected) override;
    Read<bool> take_null() override;
    bool next_is_string() override;
    ReadStatus read_unit() override;
    ReadStatus skip_value() override;
    Read<Shape> begin(std::string_view expected, bool accept_object, bool accept_array) override;
    Read<std::optional<std::string>> next_key() override;
    ReadStatus value_start() override;
    ReadStatus end_object() override;
    Read<bool> next_element() override;
    ReadStatus end_array() override;
    Read<std::size_t> read_unit_variant(const std::vector<std::string_view>& names) override;
    Read<std::unique_ptr<Source>> buffer_value() override;
    ReadError locate(ReadError error) const override;

    // `positions`: whether errors name a line and column (not for a value
    // buffered out of a larger document, whose positions would be wrong).
    TextReader(std::string_view text, bool positions) : text_(text), positions_(positions) {}

private:
    // The next character after white space, not taken; 0 at the end.
    bool peek_past_space(char& next);
    bool at_end() const { return index_ >= text_.size(); }
    char peek() const { return text_[index_]; }
    ReadError error_at(std::string message, std::size_t index) const;
    ReadError error(std::string message) const;       // at the last character taken
    ReadError peek_error(std::string message) const;  // at the next character
    ReadError peek_invalid_type(std::string_view expected);
    ReadStatus enter();
    ReadStatus parse_ident(std::string_view rest);
    Read<std::string> parse_string_body();
    ReadStatus parse_escape(std::string& out);
    Read<unsigned> parse_hex4();
    Read<Number> parse_number_body(bool positive);
    ReadStatus parse_value(Tree* out);

    std::string_view text_;
    std::size_t index_ = 0;
    int depth_ = 0;
    bool positions_;
    std::vector<bool> first_;  // per open object or array: no member read yet
};

// Reads a whole document with `read`, then requires its end.
template <typename T, typename F>
Read<T> read_document(std::string_view text, F&& read) {
    TextReader reader(text);
    Read<T> value = read(reader);
    if (!value) return value;
    auto end = reader.finish();
    if (!end) return std::move(end).error();
    return value;
}

// Parses a whole document into a tree.
Read<Tree> parse_tree(std::string_view text);

}  // namespace mv_core::json
