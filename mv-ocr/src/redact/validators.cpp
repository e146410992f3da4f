/*
 * Decides whether text that matched a pattern can be the number it looks like, so that chance runs
 * of digits are dropped. A test reduces the text to its digits or compact characters, then
 * compares a computed check value with the written one or tests plain ranges. Length checks come
 * before any fixed index, because the helpers and substr calls rely on them. The tests share no
 * state, and they report a failure of any kind as false.
 */
#include "mv-ocr/src/redact/validators.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <optional>
#include <string>

#include "mv-core/src/text/ascii.h"

namespace mv_ocr::redact {
namespace {

bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }
bool is_upper(char c) noexcept { return c >= 'A' && c <= 'Z'; }
bool is_ascii_space(char c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string without_spaces(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (!is_ascii_space(c)) out.push_back(c);
    }
    return out;
}

// A whole text of ASCII digits as an unsigned number; none when empty, when
// anything else is in it or when it does not fit.
template <typename T>
std::optional<T> read_unsigned(std::string_view text) {
    if (text.empty()) return std::nullopt;
    for (char c : text) {
        if (!is_digit(c)) return std::nullopt;
    }
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Sum of digits[i] * weights[i] over the weights given.
template <std::size_t N>
unsigned weighted_sum(const std::vector<std::uint8_t>& digits,
                      const std::array<unsigned, N>& weights) {
    // Reads digits[0] to digits[N - 1], so callers check the number of digits first.
    unsigned sum = 0;
    for (std::size_t i = 0; i < N; ++i) sum += digits[i] * weights[i];
    return sum;
}

// The value of a character in the alphanumeric check-digit schemes: a digit
// its value, a letter 10 for A up to 35 for Z, in either case.
std::optional<unsigned> alphanumeric_value(char c) {
    if (is_digit(c)) return static_cast<unsigned>(c - '0');
    if (is_upper(c)) return static_cast<unsigned>(c - 'A' + 10);
    if (c >= 'a' && c <= 'z') return static_cast<unsigned>(c - 'a' + 10);
    return std::nullopt;
}

}  // namespace

std::vector<std::uint8_t> digits_of(std::string_view text) {
    std::vector<std::uint8_t> digits;
    for (char c : text) {
        // Separators and letters simply vanish: "12-3a" gives 1, 2, 3. Callers that care where a
        // letter stood must compare the count.
        if (is_digit(c)) digits.push_back(static_cast<std::uint8_t>(c - '0'));
    }
    return digits;
}

bool valid_cn_resident_id(std::string_view text) {
    if (text.size() < 18) return false;
    // The last character may be an X, so it is kept out of the digits. Fewer than 17 digits means
    // that something else stood among the first 17 characters.
    const std::vector<std::uint8_t> digits = digits_of(text.substr(0, 17));
    if (digits.size() != 17) return false;
    constexpr std::array<unsigned, 17> kWeights = {7, 9, 10, 5,  8, 4, 2, 1, 6,
                                                   3, 7, 9,  10, 5, 8, 4, 2};
    // The remainder picks the check character: a sum of 167 leaves 2, which asks for X. The
    // written one may be in lower case.
    const char expected = "10X98765432"[weighted_sum(digits, kWeights) % 11];
    return mv_core::text::to_upper_ascii(text[17]) == expected;
}

bool valid_tw_national_id(std::string_view text) {
    if (text.size() < 10 || !is_upper(text[0])) return false;
    // The letters' codes: A to H are 10 to 17, I is 34, J to N 18 to 22, O
    // is 35, P to V 23 to 29, W 32, X 30, Y 31, Z 33.
    constexpr std::array<unsigned, 26> kCodes = {10, 11, 12, 13, 14, 15, 16, 17, 34,
                                                 18, 19, 20, 21, 22, 35, 23, 24, 25,
                                                 26, 27, 28, 29, 32, 30, 31, 33};
    const std::vector<std::uint8_t> digits = digits_of(text.substr(1));
    if (digits.size() < 9) return false;
    const unsigned code = kCodes[static_cast<std::size_t>(text[0] - 'A')];
    constexpr std::array<unsigned, 9> kWeights = {8, 7, 6, 5, 4, 3, 2, 1, 1};
    // The letter counts as two digits, weighted 1 and 9. For A123456789 the code 10 adds 1 and the
    // digits add 129; the total of 130 ends in 0, so the number passes.
    const unsigned sum = (code / 10) * 1 + (code % 10) * 9 + weighted_sum(digits, kWeights);
    return sum % 10 == 0;
}

bool valid_fr_nir(std::string_view text) {
    const std::string compact = without_spaces(text);
    if (compact.size() < 13) return false;
    std::string body = compact.substr(0, 13);
    // Corsica's departments 2A and 2B count as 19 and 18.
    for (std::size_t at = body.find("2A"); at != std::string::npos; at = body.find("2A", at))
        body.replace(at, 2, "19");
    for (std::size_t at = body.find("2B"); at != std::string::npos; at = body.find("2B", at))
        body.replace(at, 2, "18");
    // Thirteen digits do not fit in 32 bits. A letter still left in the body makes the read fail.
    const std::optional<std::uint64_t> number = read_unsigned<std::uint64_t>(body);
    // A text of exactly 13 characters leaves an empty key, which read_unsigned turns down.
    const std::optional<std::uint64_t> key =
        read_unsigned<std::uint64_t>(std::string_view(compact).substr(13));
    if (!number || !key) return false;
    // The key runs from 1 to 97: a body that leaves 5 needs 92, and one divisible by 97 needs 97
    // rather than 0.
    return 97 - *number % 97 == *key;
}

bool valid_br_cpf(std::string_view text) {
    const std::vector<std::uint8_t> digits = digits_of(text);
    if (digits.size() < 11) return false;
    bool all_equal = true;
    for (std::uint8_t d : digits) all_equal = all_equal && d == digits[0];
    // Eleven equal digits satisfy both check digits below, so they have to be refused here.
    if (all_equal) return false;
    constexpr std::array<unsigned, 9> kFirst = {10, 9, 8, 7, 6, 5, 4, 3, 2};
    // The last step folds a result of 10 to 0: a sum of 12 gives 120 % 11 = 10 and so the digit 0.
    const unsigned first = weighted_sum(digits, kFirst) * 10 % 11 % 10;
    if (first != digits[9]) return false;
    constexpr std::array<unsigned, 9> kSecond = {11, 10, 9, 8, 7, 6, 5, 4, 3};
    // The second digit also covers the first one, with weight 2; by now that is known to equal
    // digits[9].
    const unsigned second = (weighted_sum(digits, kSecond) + 2 * first) * 10 % 11 % 10;
    return second == digits[10];
}

bool valid_ru_snils(std::string_view text) {
    const std::vector<std::uint8_t> digits = digits_of(text);
    if (digits.size() < 11) return false;
    constexpr std::array<unsigned, 9> kWeights = {9, 8, 7, 6, 5, 4, 3, 2, 1};
    const unsigned sum = weighted_sum(digits, kWeights);
    unsigned control = 0;
    // Sums of 100 and 101 keep the control number 0. Above that, 150 gives 49, and 201 leaves 100,
    // which the second modulo turns into 0.
    if (sum < 100) {
        control = sum;
    } else if (sum > 101) {
        control = sum % 101 % 100;
    }
    return control == 10u * digits[9] + digits[10];
}

bool valid_es_dni_nie(std::string_view text) {
    std::string compact;
    for (char c : text) {
        if (c != '-') compact.push_back(c);
    }
    if (compact.size() < 2) return false;
    // The check letter comes off before the replacement below, since it may itself be X, Y or Z.
    const char letter = compact.back();
    compact.pop_back();
    // The leading letter of an NIE counts as a digit, so "X1234567" is read as 01234567.
    for (char& c : compact) {
        if (c == 'X') c = '0';
        if (c == 'Y') c = '1';
        if (c == 'Z') c = '2';
    }
    const std::optional<std::uint32_t> number = read_unsigned<std::uint32_t>(compact);
    if (!number) return false;
    // The remainder picks the letter: 12345678 leaves 14, which asks for Z.
    return letter == "TRWAGMYFPDXBNJZSQVHLCKE"[*number % 23];
}

bool valid_de_id_card(std::string_view text) {
    if (text.size() < 10) return false;
    constexpr std::array<unsigned, 3> kWeights = {7, 3, 1};
    unsigned sum = 0;
    // The weights 7, 3, 1 repeat over the nine characters, so a leading C adds 12 * 7 = 84. A
    // character without a value adds nothing.
    for (std::size_t i = 0; i < 9; ++i)
        sum += alphanumeric_value(text[i]).value_or(0) * kWeights[i % 3];
    return is_digit(text[9]) && static_cast<unsigned>(text[9] - '0') == sum % 10;
}

bool valid_id_nik(std::string_view text) {
    if (text.size() < 8) return false;
    // The day of birth, increased by 40 for women.
    const std::optional<unsigned> day = read_unsigned<unsigned>(text.substr(6, 2));
    if (!day) return false;
    // Day 57 stands for the 17th; 0, 32 to 40 and anything above 71 are refused.
    return (*day >= 1 && *day <= 31) || (*day >= 41 && *day <= 71);
}

bool valid_jp_individual_number(std::string_view text) {
    const std::vector<std::uint8_t> digits = digits_of(text);
    if (digits.size() < 12) return false;
    constexpr std::array<unsigned, 11> kWeights = {6, 5, 4, 3, 2, 7, 6, 5, 4, 3, 2};
    const unsigned rest = weighted_sum(digits, kWeights) % 11;
    // Remainders 0 and 1 would give 11 and 10, which are not single digits, so both ask for 0. A
    // remainder of 4 asks for 7.
    const unsigned check = rest <= 1 ? 0 : 11 - rest;
    return check == digits[11];
}

bool valid_us_ssn(std::string_view text) {
    if (text.size() < 11) return false;
    // Numbers that are never issued: area 000, 666 or 9xx, group 00, serial 0000.
    const std::string_view area = text.substr(0, 3);
    if (area == "000" || area == "666" || area[0] == '9') return false;
    // The offsets 4 and 7 count the hyphens of the matched form, three, two and four digits.
    if (text.substr(4, 2) == "00") return false;
    return text.substr(7) != "0000";
}

bool valid_iban(std::string_view text) {
    const std::string compact = without_spaces(text);
    if (compact.size() < 15 || compact.size() > 34) return false;
    // The country code and check digits move to the end before the remainder is taken.
    const std::string rotated = compact.substr(4) + compact.substr(0, 4);
    unsigned remainder = 0;
    for (char c : rotated) {
        const std::optional<unsigned> value = alphanumeric_value(c);
        if (!value) return false;
        // A letter stands for two decimal digits, so it shifts the remainder by 100 instead of 10.
        // Reducing at every step keeps the value small whatever the length: from 5, a B (11) gives
        // 511 % 97 = 26.
        remainder = (remainder * (*value >= 10 ? 100 : 10) + *value) % 97;
    }
    return remainder == 1;
}

bool valid_card_number(std::string_view text) {
    const std::vector<std::uint8_t> digits = digits_of(text);
    if (digits.size() != 15 && digits.size() != 16) return false;
    unsigned sum = 0;
    bool doubled = false;
    // Walking from the right leaves the last digit undoubled for both 15 and 16 digits.
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        unsigned value = *it;
        if (doubled) {
            value *= 2;
            // Same as adding the two digits of the product: 7 doubles to 14 and counts as 5.
            if (value > 9) value -= 9;
        }
        sum += value;
        doubled = !doubled;
    }
    return sum % 10 == 0;
}

bool valid_phone_digits(std::string_view text) {
    const std::size_t count = digits_of(text).size();
    // Separators and the plus sign do not count. The lower limit still admits the pattern's
    // service numbers, which have four digits, a hyphen and four more.
    return count >= 8 && count <= 15;
}

bool valid_account_digits(std::string_view text) {
    const std::size_t count = digits_of(text).size();
    // The pattern alone accepts 6 to 24 digits; "12-34-56" is refused here.
    return count >= 10 && count <= 16;
}

}  // namespace mv_ocr::redact
