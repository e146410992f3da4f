#pragma once

#include <string>

#include "mv-core/src/json/tree.h"

namespace mv_core::json {

// One line, no spaces: {"x":1,"y":2}. Invalid UTF-8 in a text becomes U+FFFD.
std::string write_compact(const OrderedTree& value);
// Two-space indentation, a member or element per line, "key": value;
// empty objects and arrays as {} and [].
std::string write_pretty(const OrderedTree& value);

}  // namespace mv_core::json
