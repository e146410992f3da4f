/*
 * Converts interface identifiers between text and fields, and derives those of instantiated
 * generic interfaces by hashing. A signature is assembled from formatted identifiers and class
 * names, then hashed behind a fixed namespace, and the first 16 bytes of the digest become the
 * identifier. Since the hash covers the exact text, a change of letter case, brace or separator in
 * the signature gives a different identifier that Windows would not recognize.
 */
#include "mv-ocr/src/winrt/guid.h"

#include <openssl/evp.h>

#include <cstdio>
#include <new>

namespace mv_ocr::winrt {
namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The namespace of Windows Runtime parameterised interface identifiers.
constexpr std::uint8_t kNamespace[16] = {0x11, 0xf4, 0x7a, 0xd5, 0x7b, 0x73, 0x42, 0xc0,
                                         0xab, 0xae, 0x87, 0x8b, 0x1e, 0x16, 0xad, 0xee};

}  // namespace

std::optional<Guid> parse_guid(std::string_view text) {
    // 32 digits and 4 hyphens. With the length settled first, the reads of text[at] and text[at +
    // 1] below stay inside the text.
    if (text.size() != 36) return std::nullopt;
    std::uint8_t bytes[16];
    std::size_t at = 0;
    for (std::size_t i = 0; i < 16; ++i) {
        // A hyphen is due before bytes 4, 6, 8 and 10, when the position has reached 8, 13, 18 or
        // 23.
        if (at == 8 || at == 13 || at == 18 || at == 23) {
            if (text[at] != '-') return std::nullopt;
            ++at;
        }
        const int high = hex_value(text[at]);
        const int low = hex_value(text[at + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
        at += 2;
    }
    Guid guid;
    // The text is read with the most significant byte first, whatever the machine's byte order:
    // "bbe1fa4c" gives 0xbbe1fa4c.
    guid.data1 = std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 |
                 std::uint32_t(bytes[2]) << 8 | bytes[3];
    guid.data2 = static_cast<std::uint16_t>(bytes[4] << 8 | bytes[5]);
    guid.data3 = static_cast<std::uint16_t>(bytes[6] << 8 | bytes[7]);
    for (int i = 0; i < 8; ++i) guid.data4[i] = bytes[8 + i];
    return guid;
}

std::string format_guid(const Guid& g) {
    // The text takes 36 characters and a terminator, so 40 is enough.
    char text[40];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                  unsigned(g.data1), unsigned(g.data2), unsigned(g.data3), g.data4[0], g.data4[1],
                  g.data4[2], g.data4[3], g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
    return text;
}

std::array<std::uint8_t, 20> sha1(std::string_view bytes) {
    std::array<std::uint8_t, 20> digest{};
    unsigned int size = 0;
    // Only a failed allocation inside libcrypto can make this fail.
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_sha1(), nullptr) != 1 ||
        size != digest.size()) {
        throw std::bad_alloc();
    }
    return digest;
}

Guid iid_from_signature(std::string_view signature) {
    // The namespace goes in as raw bytes, ahead of the signature; the explicit length keeps a zero
    // byte from ending it.
    std::string data(reinterpret_cast<const char*>(kNamespace), sizeof kNamespace);
    data.append(signature);
    auto hash = sha1(data);
    // The upper four bits are replaced and the lower four kept: 0x3C becomes 0x5C. In the next
    // step the top two bits are replaced, so 0xFF becomes 0xBF.
    hash[6] = static_cast<std::uint8_t>((hash[6] & 0x0F) | 0x50);  // version 5
    hash[8] = static_cast<std::uint8_t>((hash[8] & 0x3F) | 0x80);  // RFC 4122 variant
    Guid guid;
    guid.data1 = std::uint32_t(hash[0]) << 24 | std::uint32_t(hash[1]) << 16 |
                 std::uint32_t(hash[2]) << 8 | hash[3];
    guid.data2 = static_cast<std::uint16_t>(hash[4] << 8 | hash[5]);
    guid.data3 = static_cast<std::uint16_t>(hash[6] << 8 | hash[7]);
    // Bytes 16 to 19 of the 20-byte digest are dropped.
    for (int i = 0; i < 8; ++i) guid.data4[i] = hash[8 + i];
    return guid;
}

// The braces are added here because format_guid leaves them out. The argument is itself a complete
// signature, such as one from runtime_class_signature.
std::string pinterface_signature(const Guid& generic, std::string_view argument) {
    std::string out = "pinterface({" + format_guid(generic) + "};";
    out.append(argument);
    out += ')';
    return out;
}

std::string runtime_class_signature(std::string_view class_name, const Guid& default_interface) {
    std::string out = "rc(";
    out.append(class_name);
    out += ";{" + format_guid(default_interface) + "})";
    return out;
}

}  // namespace mv_ocr::winrt
