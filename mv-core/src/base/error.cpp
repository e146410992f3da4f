/*
 * Builds the variants that carry more than a text and renders each error in two forms: display()
 * as a sentence for people, debug() as the variant name with its payload in parentheses. Both
 * switch on the kind, which decides which of the payload fields are meaningful. An I/O failure is
 * kept whole and asked for its own text, so its code and kind survive the wrapping.
 */
#include "mv-core/src/base/error.h"

#include "mv-core/src/base/debug_text.h"

namespace mv_core {

// The text stays empty; both renderings build their output from the two numbers.
Error Error::too_large(std::uint32_t width, std::uint32_t height) {
    Error e(ErrorKind::TooLarge, {});
    e.width_ = width;
    e.height_ = height;
    return e;
}

Error Error::io(IoError error) { return Error(std::move(error)); }

// Sets the kind and the wrapped error together. display() and debug() dereference io_ for the Io
// kind without testing it, so an Error of that kind must be made through here.
Error::Error(IoError error) : kind_(ErrorKind::Io), io_(std::move(error)) {}

const char* error_kind_name(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::InvalidImage:
            return "InvalidImage";
        case ErrorKind::EmptySelection:
            return "EmptySelection";
        case ErrorKind::TooLarge:
            return "TooLarge";
        case ErrorKind::Encode:
            return "Encode";
        case ErrorKind::Decode:
            return "Decode";
        case ErrorKind::Capture:
            return "Capture";
        case ErrorKind::WindowGone:
            return "WindowGone";
        case ErrorKind::Clipboard:
            return "Clipboard";
        case ErrorKind::Save:
            return "Save";
        case ErrorKind::InvalidHotkey:
            return "InvalidHotkey";
        case ErrorKind::Config:
            return "Config";
        case ErrorKind::Io:
            return "Io";
        case ErrorKind::Other:
            return "Other";
    }
    // Reached only by a value outside the enumerators. Leaving out a default label lets the
    // compiler warn when a new kind has no name.
    return "Other";
}

std::string Error::display() const {
    switch (kind_) {
        case ErrorKind::InvalidImage:
            return "invalid image: " + text_;
        case ErrorKind::EmptySelection:
            return "selection is empty or outside the screen";
        case ErrorKind::TooLarge:
            return "image too large: " + std::to_string(width_) + "x" + std::to_string(height_);
        case ErrorKind::Encode:
            return "png encode failed: " + text_;
        case ErrorKind::Decode:
            return "png decode failed: " + text_;
        case ErrorKind::Capture:
            return "screen capture failed: " + text_;
        case ErrorKind::WindowGone:
            return "the target window closed before it could be captured";
        case ErrorKind::Clipboard:
            return "clipboard is busy or unavailable: " + text_;
        case ErrorKind::Save:
            return "could not save file: " + text_;
        case ErrorKind::InvalidHotkey:
            return "invalid hotkey: " + text_;
        case ErrorKind::Config:
            return "config error: " + text_;
        case ErrorKind::Io:
            return "io error: " + io_->display();
        case ErrorKind::Other:
            return text_;
    }
    return text_;
}

std::string Error::debug() const {
    const std::string name = error_kind_name(kind_);
    // Kinds without a payload print the bare name, and text kinds share the default, as in
    // Save("disk \"D\""). A new kind that carries no text needs its own case, or it prints as its
    // name followed by ("").
    switch (kind_) {
        case ErrorKind::EmptySelection:
        case ErrorKind::WindowGone:
            return name;
        case ErrorKind::TooLarge:
            return name + "(" + std::to_string(width_) + ", " + std::to_string(height_) + ")";
        case ErrorKind::Io:
            return name + "(" + io_->debug() + ")";
        default:
            return name + "(" + debug_quoted(text_) + ")";
    }
}

}  // namespace mv_core
