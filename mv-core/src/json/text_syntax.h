#pragma once

// What the JSON text reader's parts share: its error messages, worded as
// callers and stored logs already know them, and its character classes.
namespace mv_core::json {

inline constexpr const char* kEofValue = "EOF while parsing a value";
inline constexpr const char* kEofString = "EOF while parsing a string";
inline constexpr const char* kEofList = "EOF while parsing a list";
inline constexpr const char* kEofObject = "EOF while parsing an object";
inline constexpr const char* kInvalidNumber = "invalid number";
inline constexpr const char* kInvalidEscape = "invalid escape";
inline constexpr const char* kTrailingComma = "trailing comma";
inline constexpr const char* kTrailingCharacters = "trailing characters";

inline bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace mv_core::json
