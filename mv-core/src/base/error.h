#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "mv-core/src/base/io_error.h"
#include "mv-core/src/base/result.h"

namespace mv_core {

// The variants of Error, in their fixed order (the tags 0 to 12).
enum class ErrorKind : std::uint8_t {
    InvalidImage,
    EmptySelection,
    TooLarge,
    Encode,
    Decode,
    Capture,
    WindowGone,
    Clipboard,
    Save,
    InvalidHotkey,
    Config,
    Io,
    Other,
};

// The one failure type of the core library. Its display() texts are fixed:
// they reach log lines and the hot-key status shown to the user.
class Error {
public:
    static Error invalid_image(std::string text) {
        return {ErrorKind::InvalidImage, std::move(text)};
    }
    static Error empty_selection() { return {ErrorKind::EmptySelection, {}}; }
    static Error too_large(std::uint32_t width, std::uint32_t height);
    static Error encode(std::string text) { return {ErrorKind::Encode, std::move(text)}; }
    static Error decode(std::string text) { return {ErrorKind::Decode, std::move(text)}; }
    static Error capture(std::string text) { return {ErrorKind::Capture, std::move(text)}; }
    static Error window_gone() { return {ErrorKind::WindowGone, {}}; }
    static Error clipboard(std::string text) { return {ErrorKind::Clipboard, std::move(text)}; }
    static Error save(std::string text) { return {ErrorKind::Save, std::move(text)}; }
    static Error invalid_hotkey(std::string text) {
        return {ErrorKind::InvalidHotkey, std::move(text)};
    }
    static Error config(std::string text) { return {ErrorKind::Config, std::move(text)}; }
    static Error io(IoError error);
    static Error other(std::string text) { return {ErrorKind::Other, std::move(text)}; }

    Error(IoError error);  // NOLINT(google-explicit-constructor): I/O failures convert as they are

    ErrorKind kind() const noexcept { return kind_; }
    // The payload text of a text variant; empty for the others.
    const std::string& text() const noexcept { return text_; }
    std::uint32_t width() const noexcept { return width_; }
    std::uint32_t height() const noexcept { return height_; }

    // "image too large: 9000x20000", "io error: Access is denied. (os error 5)" ...
    std::string display() const;
    // TooLarge(9000, 20000), Capture("no frames recorded"), EmptySelection ...
    std::string debug() const;
    // The wrapped I/O error of Io; none for every other variant.
    const IoError* cause() const noexcept { return io_ ? &*io_ : nullptr; }

    friend bool operator==(const Error&, const Error&) = default;

private:
    Error(ErrorKind kind, std::string text) : kind_(kind), text_(std::move(text)) {}

    ErrorKind kind_;
    std::string text_;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    std::optional<IoError> io_;
};

const char* error_kind_name(ErrorKind kind);

inline std::ostream& operator<<(std::ostream& out, const Error& error) {
    return out << error.display();
}

}  // namespace mv_core
