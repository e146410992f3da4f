/*
 * Packs a program start into a flat byte message, unpacks such a message, and filters an argument
 * list down to known options. Encoder and decoder must agree on the field order: tag, folder,
 * count, arguments. Decoding moves a reader over the bytes and gives up at the first field that
 * does not fit. It does not filter the options, so a caller that wants that must run the filter on
 * the decoded arguments.
 */
#include "app/src/shell/forwarded_start.h"

#include <string_view>

#include "mv-core/src/text/utf8.h"

namespace mirvane_lib::shell {
namespace {

constexpr std::string_view kTag = "MVFS";
constexpr std::size_t kMaxModeName = 32;

// Shifting makes the byte order independent of the machine: 258 is written as 2, 1, 0, 0.
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

// The length counts bytes, not characters.
void put_text(std::vector<std::uint8_t>& out, const std::string& text) {
    put_u32(out, static_cast<std::uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

// Reads the fields in order from bytes it does not own, which must outlive it. The position never
// passes the end, so the subtractions that give the remaining size cannot wrap.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::optional<std::uint32_t> u32() {
        if (bytes_.size() - at_ < 4) return std::nullopt;
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value |= std::uint32_t{bytes_[at_ + i]} << (8 * i);
        at_ += 4;
        return value;
    }

    std::optional<std::string> text() {
        const auto length = u32();
        // Compares the length with what remains instead of adding it to the position, a sum that
        // could wrap where size_t has 32 bits.
        if (!length || bytes_.size() - at_ < *length) return std::nullopt;
        std::string out(reinterpret_cast<const char*>(bytes_.data() + at_), *length);
        at_ += *length;
        if (!well_formed(out)) return std::nullopt;
        return out;
    }

    bool at_end() const { return at_ == bytes_.size(); }

private:
    // Walks the text one character at a time. U+FFFD passes when its own three bytes are really
    // there, and fails when it stands in for a broken sequence.
    static bool well_formed(std::string_view text) {
        while (!text.empty()) {
            const mv_core::text::Utf8Char c = mv_core::text::front_char(text);
            // A NUL is valid UTF-8, so it needs this test of its own.
            if (c.code == 0) return false;
            // front_char reads a broken sequence as one U+FFFD byte.
            if (c.code == 0xFFFD && text.substr(0, 3) != "\xEF\xBF\xBD") return false;
            text.remove_prefix(c.length);
        }
        return true;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

// Accepts 1 to 32 ASCII letters, digits and hyphens. A word such as "--tray" passes too, so the
// caller must rule out known options first.
bool may_name_mode(std::string_view word) {
    if (word.empty() || word.size() > kMaxModeName) return false;
    for (const char c : word) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && !(c >= '0' && c <= '9') && c != '-') return false;
    }
    return true;
}

bool is_flag(std::string_view word) {
    return word == "--tray" || word == "--minimized" || word == "--settings";
}

bool is_capture_word(std::string_view word) { return word == "capture" || word == "--capture"; }

}  // namespace

std::optional<std::vector<std::uint8_t>> encode_forwarded_start(const ForwardedStart& start) {
    // These are the decoder's limits as well, so a message returned here is not refused for its
    // size or count.
    if (start.args.size() > kMaxForwardedArgs) return std::nullopt;
    std::vector<std::uint8_t> out(kTag.begin(), kTag.end());
    put_text(out, start.working_folder);
    put_u32(out, static_cast<std::uint32_t>(start.args.size()));
    for (const std::string& arg : start.args) {
        put_text(out, arg);
        // Tested within the loop too, so that an oversized start stops growing the buffer early.
        if (out.size() > kMaxForwardedBytes) return std::nullopt;
    }
    if (out.size() > kMaxForwardedBytes) return std::nullopt;
    return out;
}

std::optional<ForwardedStart> decode_forwarded_start(std::span<const std::uint8_t> bytes) {
    // The lower bound must hold before the tag is viewed, since that view reads four bytes.
    if (bytes.size() > kMaxForwardedBytes || bytes.size() < kTag.size()) return std::nullopt;
    if (std::string_view(reinterpret_cast<const char*>(bytes.data()), kTag.size()) != kTag) {
        return std::nullopt;
    }
    Reader reader(bytes.subspan(kTag.size()));
    ForwardedStart start;
    auto folder = reader.text();
    if (!folder) return std::nullopt;
    start.working_folder = std::move(*folder);
    const auto count = reader.u32();
    // The count is checked before the loop relies on it.
    if (!count || *count > kMaxForwardedArgs) return std::nullopt;
    for (std::uint32_t i = 0; i < *count; ++i) {
        auto arg = reader.text();
        if (!arg) return std::nullopt;
        start.args.push_back(std::move(*arg));
    }
    if (!reader.at_end()) return std::nullopt;
    return start;
}

std::vector<std::string> keep_known_options(const std::vector<std::string>& args) {
    std::vector<std::string> kept;
    if (args.empty()) return kept;
    // The first entry is the program path and is kept without a check.
    kept.push_back(args.front());
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (is_flag(word)) {
            kept.push_back(word);
        } else if (is_capture_word(word)) {
            kept.push_back(word);
            // A following option stays an option; a following junk word
            // would be ignored by the reader anyway.
            const bool next_is_option =
                i + 1 < args.size() && (is_flag(args[i + 1]) || is_capture_word(args[i + 1]));
            if (i + 1 < args.size() && !next_is_option && may_name_mode(args[i + 1])) {
                // The increment steps over the mode word so that the loop does not judge it again.
                // In {"app.exe", "capture", "region", "--tray"} all four stay; without "region",
                // "--tray" is left for the next turn.
                kept.push_back(args[++i]);
            }
        } else if (word.starts_with("--capture=") && may_name_mode(word.substr(10))) {
            // The prefix has 10 characters, so the name starts at index 10; a bare "--capture="
            // has an empty name and is dropped.
            kept.push_back(word);
        }
    }
    return kept;
}

}  // namespace mirvane_lib::shell
