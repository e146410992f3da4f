#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "mv-core/src/json/source.h"

namespace mv_core::json {

// How a record reads: from an object (members in any order, unknown keys
// skipped, a key given twice refused) or from an array of its fields in
// declaration order.
struct RecordShape {
    // A record with a default: fields not given keep their values.
    RecordShape(std::string_view expected_name, std::vector<std::string_view> field_keys)
        : expected(expected_name), keys(std::move(field_keys)) {}
    // A record without a default: a missing key fails, and a short array
    // fails with `length_name` ("struct Rect with 4 elements").
    static RecordShape all_required(std::string_view expected_name,
                                    std::vector<std::string_view> field_keys,
                                    std::string_view length_name) {
        RecordShape shape(expected_name, std::move(field_keys));
        shape.every_field_required = true;
        shape.length_expected = length_name;
        return shape;
    }

    std::string_view expected;           // "struct General"
    std::vector<std::string_view> keys;  // in declaration order
    bool every_field_required = false;
    std::string_view length_expected;
};

// Reads field `index` of the record from the source.
using FieldReader = std::function<ReadStatus(std::size_t index, Source& source)>;

// Reads one record value. Fields not given keep whatever the caller's
// record already holds, so start from the record's default.
ReadStatus read_record(Source& source, const RecordShape& shape, const FieldReader& field);

}  // namespace mv_core::json
