/*
 * Reads one JSON record by passing each field's index to a callback, which reads the value itself.
 * The shape that begin() reports picks the road: array elements are matched by position, object
 * members by looking up their key. Both roads use the index in shape.keys as the field number, and
 * both finish by leaving the container that begin() entered.
 */
#include "mv-core/src/json/record.h"

#include <algorithm>

namespace mv_core::json {

namespace {

std::size_t find_key(const RecordShape& shape, std::string_view key) {
    const auto it = std::find(shape.keys.begin(), shape.keys.end(), key);
    // The key count stands for an unknown key, so callers must compare against it before indexing.
    return it == shape.keys.end() ? shape.keys.size()
                                  : static_cast<std::size_t>(it - shape.keys.begin());
}

ReadStatus read_positional(Source& source, const RecordShape& shape, const FieldReader& field) {
    for (std::size_t i = 0; i < shape.keys.size(); ++i) {
        auto more = source.next_element();
        if (!more) return std::move(more).error();
        if (!*more) {
            // Here i is the number of elements read: an array of two for four required fields
            // fails with invalid_length(2, ...).
            if (shape.every_field_required)
                return source.locate(invalid_length(i, shape.length_expected));
            break;
        }
        auto read = field(i, source);
        if (!read) return source.locate(std::move(read).error());
    }
    return source.end_array();
}

ReadStatus read_members(Source& source, const RecordShape& shape, const FieldReader& field) {
    std::vector<bool> seen(shape.keys.size(), false);
    while (true) {
        auto key = source.next_key();
        if (!key) return std::move(key).error();
        if (!*key) break;
        const std::size_t index = find_key(shape, **key);
        // The bounds test comes first because seen has no slot for an unknown key. Unknown keys
        // may therefore repeat.
        if (index < shape.keys.size() && seen[index]) {
            return source.locate(duplicate_field(**key));
        }
        auto colon = source.value_start();
        if (!colon) return colon;
        if (index == shape.keys.size()) {
            auto skipped = source.skip_value();
            if (!skipped) return skipped;
            continue;
        }
        seen[index] = true;
        auto read = field(index, source);
        if (!read) return source.locate(std::move(read).error());
    }
    if (shape.every_field_required) {
        // The search follows declaration order, so with several keys missing the first declared
        // one is named.
        const auto missing = std::find(seen.begin(), seen.end(), false);
        if (missing != seen.end()) {
            return source.locate(
                missing_field(shape.keys[static_cast<std::size_t>(missing - seen.begin())]));
        }
    }
    return source.end_object();
}

}  // namespace

ReadStatus read_record(Source& source, const RecordShape& shape, const FieldReader& field) {
    auto kind = source.begin(shape.expected, true, true);
    if (!kind) return std::move(kind).error();
    auto read = *kind == Shape::Array ? read_positional(source, shape, field)
                                      : read_members(source, shape, field);
    if (!read) return source.locate(std::move(read).error());
    return read;
}

}  // namespace mv_core::json
