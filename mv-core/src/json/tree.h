#pragma once

#include <nlohmann/json.hpp>

namespace mv_core::json {

// A parsed JSON value whose object keys are kept sorted (byte order), as
// the command bridge hands values to its readers.
using Tree = nlohmann::json;
// A value under construction whose members keep the order of insertion;
// every writer builds one of these.
using OrderedTree = nlohmann::ordered_json;

// Deeper nesting is a malformed document, never a deep recursion.
inline constexpr int kMaxDepth = 128;

}  // namespace mv_core::json
