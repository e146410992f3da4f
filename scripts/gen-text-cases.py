#!/usr/bin/python3
"""Writes the generated test tables of the text rules (mv-ocr/tests/):

  pattern/differential_cases.inc  about 2,000 strings with the matches that
      Python's `regex` module finds for every pattern: the sensitive-text
      rules over the UTF-8 bytes (ASCII classes), the smart-action patterns
      over the characters (Unicode classes), offsets in bytes;
  redact/stdnum_cases.inc  numbers with good and bad check digits, judged
      by python-stdnum.

The patterns are read from the C++ sources, so the tables follow them; the
tests also compare the copy in the table with the compiled-in text.
Needs Debian's python3-regex and python3-stdnum (hence /usr/bin/python3).
Deterministic: run it again after changing a pattern and commit the result.
"""
import random
import re
import sys
from pathlib import Path

import regex
from stdnum import luhn
from stdnum.br import cpf
from stdnum.cn import ric
from stdnum.es import dni, nie
from stdnum.fr import nir
from stdnum.iso7064 import mod_97_10
from stdnum.us import ssn

ROOT = Path(__file__).resolve().parent.parent
RAW = re.compile(r'R"([A-Za-z]*)\((.*?)\)\1"', re.S)


def raw_literals(path):
    return [m.group(2) for m in RAW.finditer(path.read_text(encoding="utf-8"))]


def c_string(text):
    out = []
    for b in text.encode("utf-8"):
        ch = chr(b)
        if ch in '"\\':
            out.append("\\" + ch)
        elif ch == "?":
            out.append("\\?")  # never part of a trigraph
        elif 0x20 <= b < 0x7F:
            out.append(ch)
        else:
            out.append("\\%03o" % b)
    return '"' + "".join(out) + '"'


# ---- strings for the differential test ----------------------------------

FRAGMENTS = [
    # identity numbers, cards, accounts, phones, addresses
    "900101-1234567", "900101 - 2345678", "9001011234567", "11010519491231002X",
    "11010519491231002x", "A123456789", "B223456780", "1 85 05 78 006 084 91",
    "2 55 08 2A 123 456 55", "185057800608491", "123.456.789-09", "111.111.111-11",
    "112-233-445 95", "112-233-445-95", "12345678Z", "X-1234567-L", "Y1234567X",
    "T22000129", "L01X00T471", "3201234509870001", "3201234549870001", "001099012345",
    "1234 5678 9012", "123456789012", "123-45-6789", "000-12-3456", "666-12-3456",
    "DE89 3704 0044 0532 0130 00", "DE89370400440532013000", "GB82WEST12345698765432",
    "4111 1111 1111 1111", "4111-1111-1111-1111", "378282246310005", "5500 0000 0000 0004",
    "john.doe@example.com", "A.B+c%d@Sub-Domain.Example.CO", "a@b.c", "x@y..zz",
    "user@mail.server.org.", "+82 10-1234-5678", "+1 (555) 123-4567", "(02) 123-4567",
    "010.1234.5678", "02-123-4567", "1588-1234", "1699-12345", "031 123 4567",
    "110-123-456789", "123-456-7890123-12", "12-34-56", "192.168.0.1", "255.255.255.255",
    "256.1.1.1", "10.0.0.01", "1.2.3.4.5",
    # links, dates, amounts, codes
    "https://example.com/a(b).", "http://Example.org/path?q=1,", "HTTP://X.Y/Z!",
    "www.Test.org,", "WWW.Naver.com/검색)", "https://a.b/“quoted”", "ftp://no.link",
    "2024년 3월 1일", "2024.3.1", "2024-02-31", "2024-13-01", "1999/12/31 ", "2100-01-01",
    "12/25/2024", "25/12/2024", "1/2/1900", "２０２４-０３-０１",
    "$1,234.56", "$1234", "€2500.00", "¥ 98000", "£0.5", "₩ 12,000", "12,000원",
    "5000 KRW", "1,000,000 USD", "3,500 달러", "7원", "1,2345", "$.99",
    "Error code: E-1234", "err_500x", "오류 코드 #404", "에러-1234", "코드: AB_123-x",
    "ERROR 12", "code12345", "e-1234",
    # scripts, digits and spaces of other kinds
    "전화", "계좌번호", "주민등록번호:", "身份证", "電話", "Größe", "café", "naïve",
    "０１２３４５６７８９", "٠١٢٣٤٥٦٧٨٩", "१२३४", "ſ", "K", "Å",
]
WORDS = ["a", "Z", "x1", "_", "9", "00", "1234", "ab-cd", "A.B", "..", "@", "#", "+",
         "(", ")", "[", "]", "{", "}", "<", ">", '"', "'", ",", ";", ":", "!", "?", "/",
         "~", "-", "·", "…", "가", "漢", "é"]
SEPARATORS = ["", " ", " ", " ", "  ", "\t", "\n", "\v", "\f", "\r", "\u00a0", "\u3000",
              "\u2003", "\u0085", "-", ".", ",", ":", "/", "가", "x", "0", "1"]
DIGITS = "0123456789"


def mutate(text, rng):
    chars = list(text)
    positions = [i for i, c in enumerate(chars) if c in DIGITS]
    if positions:
        i = rng.choice(positions)
        chars[i] = rng.choice(DIGITS)
    return "".join(chars)


def random_string(rng):
    parts = []
    for _ in range(rng.randint(1, 5)):
        roll = rng.random()
        if roll < 0.55:
            part = rng.choice(FRAGMENTS)
            if rng.random() < 0.3:
                part = mutate(part, rng)
        elif roll < 0.8:
            part = "".join(rng.choice(DIGITS) for _ in range(rng.randint(1, 20)))
        else:
            part = rng.choice(WORDS)
        parts.append(part)
        parts.append(rng.choice(SEPARATORS))
    return "".join(parts[:-1])


def byte_offset(text, index):
    return len(text[:index].encode("utf-8"))


def describe(text, rules, actions):
    """'index:[s,e][s,e|gs,ge|-]' per pattern with matches, ';'-separated."""
    data = text.encode("utf-8")
    out = []
    for index, compiled in enumerate(rules):
        spans = ["[%d,%d]" % m.span() for m in compiled.finditer(data)]
        if spans:
            out.append("%d:%s" % (index, "".join(spans)))
    for index, compiled in enumerate(actions, start=len(rules)):
        spans = []
        for m in compiled.finditer(text):
            parts = []
            for g in range(compiled.groups + 1):
                s, e = m.span(g)
                parts.append("-" if s < 0 else "%d,%d" % (byte_offset(text, s), byte_offset(text, e)))
            spans.append("[" + "|".join(parts) + "]")
        if spans:
            out.append("%d:%s" % (index, "".join(spans)))
    return ";".join(out)


def differential(rule_sources, action_sources, rng, count):
    rules = [regex.compile(s.encode("utf-8")) for s in rule_sources]
    actions = [regex.compile(s) for s in action_sources]
    lines = ["// Generated by scripts/gen-text-cases.py from Python's regex module; do not edit.",
             "// The pattern texts the expectations were made with:",
             "static const char* const kRuleSources[] = {"]
    lines += ["    %s," % c_string(s) for s in rule_sources]
    lines += ["};", "static const char* const kActionSources[] = {"]
    lines += ["    %s," % c_string(s) for s in action_sources]
    lines += ["};", "// Each string and the matches of every pattern over it.",
              "static const DifferentialCase kDifferentialCases[] = {"]
    seen = set()
    while len(seen) < count:
        text = random_string(rng)
        if text in seen:
            continue
        seen.add(text)
        lines.append("    {%s, %s}," % (c_string(text), c_string(describe(text, rules, actions))))
    lines.append("};")
    return "\n".join(lines) + "\n"


# ---- check-digit cases judged by python-stdnum --------------------------

def digits(rng, n):
    return "".join(rng.choice(DIGITS) for _ in range(n))


def bad(text, rng):
    """`text` with one digit or letter changed, skipping separators."""
    chars = list(text)
    positions = [i for i, c in enumerate(chars) if c.isalnum()]
    i = rng.choice(positions)
    pool = DIGITS if chars[i] in DIGITS else "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    chars[i] = rng.choice([c for c in pool if c != chars[i]])
    return "".join(chars)


def group4(text):
    return " ".join(text[i:i + 4] for i in range(0, len(text), 4))


def iban_cases(rng):
    for _ in range(25):
        country = rng.choice(["DE", "GB", "FR", "NL", "KR", "ES", "IT", "CH"])
        bban = "".join(rng.choice(DIGITS + "ABCDEFGHIJKLMNOPQRSTUVWXYZ") if rng.random() < 0.2
                       else rng.choice(DIGITS) for _ in range(rng.randint(12, 26)))
        check = 98 - int(mod_97_10.checksum(bban + country + "00"))
        good = "%s%02d%s" % (country, check, bban)
        for number in (good, bad(good, rng)):
            text = group4(number) if rng.random() < 0.5 else number
            yield "valid_iban", text, mod_97_10.is_valid(number[4:] + number[:4])


def luhn_cases(rng):
    for _ in range(25):
        body = rng.choice("3456") + digits(rng, rng.choice([13, 14]))
        good = body + luhn.calc_check_digit(body)
        for number in (good, bad(good, rng)):
            sep = rng.choice(["", " ", "-"])
            text = sep.join(number[i:i + 4] for i in range(0, len(number), 4))
            yield "valid_card_number", text, luhn.is_valid(number)


def cpf_cases(rng):
    for _ in range(20):
        body = digits(rng, 9)
        good = body + cpf._calc_check_digits(body)
        for number in (good, bad(good, rng)):
            text = "%s.%s.%s-%s" % (number[:3], number[3:6], number[6:9], number[9:])
            # A number of one repeated digit is never issued, though its
            # check digits compute: stdnum accepts it, the rule does not.
            yield "valid_br_cpf", text, cpf.is_valid(number) and len(set(number)) > 1
    for d in "0123456789":
        yield "valid_br_cpf", "%s.%s.%s-%s" % (d * 3, d * 3, d * 3, d * 2), False


def dni_nie_cases(rng):
    for _ in range(15):
        body = digits(rng, 8)
        good = body + dni.calc_check_digit(body)
        for number in (good, bad(good, rng)):
            text = number if rng.random() < 0.5 else number[:-1] + "-" + number[-1]
            yield "valid_es_dni_nie", text, dni.is_valid(number)
    for _ in range(15):
        body = rng.choice("XYZ") + digits(rng, 7)
        good = body + nie.calc_check_digit(body)
        for number in (good, bad(good, rng)):
            text = number if rng.random() < 0.5 else "%s-%s-%s" % (number[0], number[1:8], number[8])
            yield "valid_es_dni_nie", text, nie.is_valid(number)


def ric_cases(rng):
    for _ in range(20):
        body = "%d%s%d%02d%02d%02d%s" % (rng.randint(1, 9), digits(rng, 5), rng.randint(1950, 2020),
                                         rng.randint(1, 12), rng.randint(1, 28), 0, digits(rng, 1))
        body = body[:17]
        good = body + ric.calc_check_digit(body + "0")
        for number in (good, bad(good[:17], rng) + good[17]):
            text = number[:17] + (number[17].lower() if rng.random() < 0.3 else number[17])
            yield "valid_cn_resident_id", text, ric.calc_check_digit(number) == number[17]


def nir_cases(rng):
    for _ in range(20):
        dept = rng.choice(["75", "13", "2A", "2B", "69", "97"])
        body = "%d%s%02d%s%s%s" % (rng.randint(1, 2), digits(rng, 2), rng.randint(1, 12), dept,
                                    digits(rng, 3), digits(rng, 3))
        good = body + nir.calc_check_digits(body + "00")
        for number in (good, bad(good, rng)):
            parts = [number[0], number[1:3], number[3:5], number[5:7], number[7:10],
                     number[10:13], number[13:]]
            text = " ".join(parts) if rng.random() < 0.5 else number
            yield "valid_fr_nir", text, nir.is_valid(number)


def ssn_cases(rng):
    areas = ["000", "666", "900", "999", "123", "665", "667", "899", "001"]
    for _ in range(40):
        area = rng.choice(areas) if rng.random() < 0.5 else digits(rng, 3)
        group = rng.choice(["00", "01", "99"]) if rng.random() < 0.3 else digits(rng, 2)
        serial = rng.choice(["0000", "0001"]) if rng.random() < 0.3 else digits(rng, 4)
        text = "%s-%s-%s" % (area, group, serial)
        if text in ("078-05-1120", "219-09-9999"):
            continue  # stdnum also refuses two numbers once printed in adverts
        yield "valid_us_ssn", text, ssn.is_valid(text)


def stdnum_cases(rng):
    lines = ["// Generated by scripts/gen-text-cases.py with python-stdnum; do not edit.",
             "static const StdnumCase kStdnumCases[] = {"]
    for make in (iban_cases, luhn_cases, cpf_cases, dni_nie_cases, ric_cases, nir_cases,
                 ssn_cases):
        for name, text, expected in make(rng):
            lines.append("    {\"%s\", %s, %s}," % (name, c_string(text),
                                                   "true" if expected else "false"))
    lines.append("};")
    return "\n".join(lines) + "\n"


def main():
    rule_sources = raw_literals(ROOT / "mv-ocr/src/redact/rules.cpp")
    action_sources = raw_literals(ROOT / "mv-ocr/src/actions/smart_actions.cpp")
    if len(rule_sources) != 18 or len(action_sources) != 7:
        sys.exit("gen-text-cases: found %d rule and %d action patterns"
                 % (len(rule_sources), len(action_sources)))
    tests = ROOT / "mv-ocr/tests"
    (tests / "pattern/differential_cases.inc").write_text(
        differential(rule_sources, action_sources, random.Random(45), 2000), encoding="utf-8")
    (tests / "redact/stdnum_cases.inc").write_text(stdnum_cases(random.Random(7064)),
                                                   encoding="utf-8")


if __name__ == "__main__":
    main()
