/*
 * Tests the check-digit and digit-count validators from two sides. A large table, included from
 * another file, names each validator as a string, which validators_by_name turns into a function.
 * A second, handwritten table points at the functions directly and picks the limits and special
 * cases of each scheme. All validators share one signature, text in and yes or no out, which is
 * what lets both tables drive them in a plain loop.
 */
#include "mv-ocr/src/redact/validators.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace mv_ocr::redact {
namespace {

using ValidatorFn = bool (*)(std::string_view);

// Has to be declared before the include below, whose rows are read as this type. The validator is
// a name, and it must match a key of validators_by_name.
struct StdnumCase {
    const char* validator;
    const char* text;
    bool valid;
};

#include "mv-ocr/tests/redact/stdnum_cases.inc"

// The map is built on the first call and then shared, so the returned reference stays valid. A
// validator used in the included table needs an entry here under the same spelling.
const std::map<std::string, ValidatorFn>& validators_by_name() {
    static const std::map<std::string, ValidatorFn> names = {
        {"valid_cn_resident_id", valid_cn_resident_id},
        {"valid_tw_national_id", valid_tw_national_id},
        {"valid_fr_nir", valid_fr_nir},
        {"valid_br_cpf", valid_br_cpf},
        {"valid_ru_snils", valid_ru_snils},
        {"valid_es_dni_nie", valid_es_dni_nie},
        {"valid_de_id_card", valid_de_id_card},
        {"valid_id_nik", valid_id_nik},
        {"valid_jp_individual_number", valid_jp_individual_number},
        {"valid_us_ssn", valid_us_ssn},
        {"valid_iban", valid_iban},
        {"valid_card_number", valid_card_number},
        {"valid_phone_digits", valid_phone_digits},
        {"valid_account_digits", valid_account_digits},
    };
    return names;
}

TEST(Validators, AgreeWithPythonStdnum) {
    std::map<std::string, int> counts;
    for (const StdnumCase& c : kStdnumCases) {
        SCOPED_TRACE(std::string(c.validator) + " " + c.text);
        // at() throws for an unknown name, so a misspelt row fails the test instead of being
        // skipped.
        const ValidatorFn validator = validators_by_name().at(c.validator);
        EXPECT_EQ(validator(c.text), c.valid);
        // Counts the expected outcome, not the answer given, under keys such as "valid_iban good".
        // The totals therefore describe the table itself.
        counts[std::string(c.validator) + (c.valid ? " good" : " bad")] += 1;
    }
    // Every scheme has both outcomes, so a validator that always answers the
    // same cannot pass.
    for (const char* name : {"valid_iban", "valid_card_number", "valid_br_cpf", "valid_es_dni_nie",
                             "valid_cn_resident_id", "valid_fr_nir", "valid_us_ssn"}) {
        // A key that was not counted reads as 0 through operator[], so a scheme missing from the
        // table fails too; at least six rows of each outcome are needed.
        EXPECT_GT(counts[std::string(name) + " good"], 5) << name;
        EXPECT_GT(counts[std::string(name) + " bad"], 5) << name;
    }
}

// Two sums by hand. SNILS weights its nine digits 9 down to 1: 112-233-445 gives 95, its check
// number. 144-021-235 gives 100 and 143-102-631 gives 101, both written 00; 143-688-637 gives 201,
// which leaves 100 after division by 101 and is again 00. For the German card, T counts as 29: 29
// * 7 + 2 * 3 + 2 * 1 + 1 * 7 + 2 * 3 + 9 * 1 = 233, and the last digit, 3, is the check digit.
TEST(Validators, CheckDigitsOfEachScheme) {
    // Limits are tested from both sides. In the NIK the day is digits seven and eight: 01, 41 and
    // 71 pass, 00, 32, 40 and 72 fail. SSN area 899 passes and 900 fails. The shorter Norwegian
    // IBAN has 14 characters, one below the minimum. Eight digits are enough for a phone number
    // but not for an account number, and seven or sixteen are refused as a phone number.
    const struct {
        // A function pointer rather than a name, so a wrong validator is caught when compiling.
        ValidatorFn validator;
        // Passed with its separators, since coping with spaces and hyphens is part of what the
        // validators are tested for. A NIE prefix stands for a digit: Y1234567 is read as
        // 11234567, which leaves 10 after division by 23 and so needs the letter X.
        const char* text;
        bool valid;
    } cases[] = {
        // Chinese identity number: ISO 7064 MOD 11-2, x in either case.
        {valid_cn_resident_id, "11010519491231002X", true},
        {valid_cn_resident_id, "11010519491231002x", true},
        {valid_cn_resident_id, "110105194912310021", false},
        {valid_cn_resident_id, "11010519491231002", false},
        // Taiwan: letter code and weights.
        {valid_tw_national_id, "A123456789", true},
        {valid_tw_national_id, "A123456788", false},
        {valid_tw_national_id, "a123456789", false},
        // French NIR, also with Corsica's 2A and 2B.
        {valid_fr_nir, "1 85 05 78 006 084 91", true},
        {valid_fr_nir, "185057800608491", true},
        {valid_fr_nir, "185057800608492", false},
        {valid_fr_nir, "2 55 08 2A 123 456 46", true},
        {valid_fr_nir, "2 55 08 2B 123 456 46", false},
        {valid_fr_nir, "1850578006084", false},
        // Brazilian CPF: one repeated digit is refused although it computes.
        {valid_br_cpf, "529.982.247-25", true},
        {valid_br_cpf, "529.982.247-26", false},
        {valid_br_cpf, "111.111.111-11", false},
        {valid_br_cpf, "000.000.000-00", false},
        // Russian SNILS: sums of 100 and 101, and a remainder of 100, give 00.
        {valid_ru_snils, "112-233-445 95", true},
        {valid_ru_snils, "112-233-445-95", true},
        {valid_ru_snils, "112-233-445 96", false},
        {valid_ru_snils, "144-021-235 00", true},
        {valid_ru_snils, "143-102-631 00", true},
        {valid_ru_snils, "143-688-637 00", true},
        {valid_ru_snils, "143-688-637 01", false},
        // Spanish DNI and NIE, with or without hyphens.
        {valid_es_dni_nie, "12345678Z", true},
        {valid_es_dni_nie, "12345678-Z", true},
        {valid_es_dni_nie, "12345678A", false},
        {valid_es_dni_nie, "X1234567L", true},
        {valid_es_dni_nie, "X-1234567-L", true},
        {valid_es_dni_nie, "Y1234567X", true},
        {valid_es_dni_nie, "Z1234567R", true},
        {valid_es_dni_nie, "Z1234567L", false},
        // German identity card: weights 7, 3, 1.
        {valid_de_id_card, "T220001293", true},
        {valid_de_id_card, "L01X00T471", true},
        {valid_de_id_card, "T220001294", false},
        {valid_de_id_card, "T22000129", false},
        // Indonesian NIK: day of birth 1 to 31, or 41 to 71 for women.
        {valid_id_nik, "3201230101900001", true},
        {valid_id_nik, "3201234101900001", true},
        {valid_id_nik, "3201237101900001", true},
        {valid_id_nik, "3201230001900001", false},
        {valid_id_nik, "3201233201900001", false},
        {valid_id_nik, "3201234001900001", false},
        {valid_id_nik, "3201237201900001", false},
        // Japanese Individual Number.
        {valid_jp_individual_number, "123456789018", true},
        {valid_jp_individual_number, "9876 5432 1093", true},
        {valid_jp_individual_number, "1234-5678-9012", false},
        // US Social Security number: never-issued areas, group and serial.
        {valid_us_ssn, "123-45-6789", true},
        {valid_us_ssn, "000-45-6789", false},
        {valid_us_ssn, "666-45-6789", false},
        {valid_us_ssn, "900-45-6789", false},
        {valid_us_ssn, "899-45-6789", true},
        {valid_us_ssn, "123-00-6789", false},
        {valid_us_ssn, "123-45-0000", false},
        // IBAN: MOD 97-10 without spaces, 15 to 34 characters.
        {valid_iban, "DE89 3704 0044 0532 0130 00", true},
        {valid_iban, "DE89370400440532013000", true},
        {valid_iban, "DE88370400440532013000", false},
        {valid_iban, "GB82WEST12345698765432", true},
        {valid_iban, "NO9386011117947", true},
        {valid_iban, "NO938601111794", false},
        // Luhn over 15 or 16 digits.
        {valid_card_number, "4111 1111 1111 1111", true},
        {valid_card_number, "4111-1111-1111-1112", false},
        {valid_card_number, "378282246310005", true},
        {valid_card_number, "411111111111", false},
        // Digit counts.
        {valid_phone_digits, "1588-1234", true},
        {valid_phone_digits, "+1 (555) 123-4567", true},
        {valid_phone_digits, "123-4567", false},
        {valid_phone_digits, "+82 10 1234 5678 9012", false},
        {valid_account_digits, "110-123-4567", true},
        {valid_account_digits, "12-34-5678", false},
        {valid_account_digits, "123456-123456-12345678", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.validator(c.text), c.valid);
    }
}

TEST(Validators, DigitsOfSkipsEverythingElse) {
    // The full-width 3 is several bytes in UTF-8, none of them an ASCII digit, so it is skipped.
    // The results are the values 1, 2 and 9, not character codes.
    EXPECT_EQ(digits_of("a1-2 ３x9"), (std::vector<std::uint8_t>{1, 2, 9}));
    EXPECT_TRUE(digits_of("").empty());
}

}  // namespace
}  // namespace mv_ocr::redact
