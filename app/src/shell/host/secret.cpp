/*
 * Makes random secrets as hex text and compares presented values with them.
 */
#include "app/src/shell/host/secret.h"

#include <array>

namespace mirvane_lib::shell::host {

std::optional<std::string> new_secret() {
    std::array<std::uint8_t, kSecretBytes> bytes{};
    if (!fill_random(bytes)) return std::nullopt;
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        text.push_back(kDigits[b >> 4]);
        text.push_back(kDigits[b & 0xF]);
    }
    bytes.fill(0);
    return text;
}

bool same_secret(std::string_view presented, std::string_view secret) noexcept {
    // An empty secret matches nothing, not even an empty presented value.
    if (secret.empty() || presented.size() != secret.size()) return false;
    // Differences pile up by OR with no early exit; volatile keeps the compiler from adding one.
    volatile unsigned char diff = 0;
    for (std::size_t i = 0; i < secret.size(); ++i) {
        diff = diff | static_cast<unsigned char>(presented[i] ^ secret[i]);
    }
    return diff == 0;
}

}  // namespace mirvane_lib::shell::host
