#pragma once

#include <vector>

#include "mv-core/src/json/source.h"
#include "mv-core/src/json/tree.h"

namespace mv_core::json {

// Reads typed values from a parsed tree, such as the arguments of a bridge
// command. Object members come in sorted key order, so the first fault met
// is the one of the smallest key. Errors carry no position.
class TreeReader final : public Source {
public:
    explicit TreeReader(const Tree& root) : pending_(&root) {}

    Read<bool> read_bool() override;
    Read<std::string> read_string(std::string_view expected = "a string") override;
    Read<Number> read_number(std::string_view expected) override;
    Read<bool> take_null() override;
    bool next_is_string() override { return pending_ && pending_->is_string(); }
    ReadStatus read_unit() override;
    ReadStatus skip_value() override;
    Read<Shape> begin(std::string_view expected, bool accept_object, bool accept_array) override;
    Read<std::optional<std::string>> next_key() override;
    ReadStatus value_start() override { return {}; }
    ReadStatus end_object() override;
    Read<bool> next_element() override;
    ReadStatus end_array() override;
    Read<std::size_t> read_unit_variant(const std::vector<std::string_view>& names) override;
    Read<std::unique_ptr<Source>> buffer_value() override;
    ReadError locate(ReadError error) const override { return error; }

private:
    struct Frame {
        const Tree* node;
        Tree::const_iterator next;  // objects
        std::size_t index = 0;      // arrays
    };
    const Tree& take();

    const Tree* pending_;
    std::vector<Frame> frames_;
};

// How a message names a tree value that was not what a reader wanted.
std::string describe_tree(const Tree& value);

}  // namespace mv_core::json
