#!/usr/bin/env python3
"""Turns the twelve locale tables into C++ read-only data.

usage: embed_locales.py LOCALES_DIR OUTPUT.cpp
       embed_locales.py --check TABLE.json   (exit 1 when the table is refused)

A table that does not parse, or that is not a flat object of strings, stops
the build here, so the running program never meets a broken table. The rules
are the program's own reader's: one object, string values only, no trailing
text, and text that is valid UTF-8 after escapes (no lone surrogates).
"""
import json
import sys
from pathlib import Path

CODES = ["en", "ko", "ja", "zh-CN", "zh-TW", "es", "fr", "de", "pt-BR", "ru", "vi", "id"]


class Members(list):
    """The members of one JSON object, as (key, value) pairs in order."""


def reject_constant(name):
    raise ValueError(f"{name} is not JSON")


def problem(text):
    """Why the program's reader would refuse the table, or None."""
    try:
        members = json.loads(text.decode("utf-8"), object_pairs_hook=Members,
                             parse_constant=reject_constant)
    except (UnicodeDecodeError, ValueError) as error:
        return f"not a valid locale table: {error}"
    if not isinstance(members, Members):
        return "a locale table is one object"
    for key, value in members:
        if not isinstance(value, str):
            return f"{key!r}: a locale text is a string"
        try:
            key.encode("utf-8")
            value.encode("utf-8")
        except UnicodeEncodeError:
            return f"{key!r}: a lone surrogate escape"
    return None


def load(path):
    text = path.read_bytes()
    reason = problem(text)
    if reason:
        sys.exit(f"{path}: {reason}")
    return text


def as_array(data):
    rows = []
    for start in range(0, len(data), 24):
        rows.append("    " + ", ".join(str(b) for b in data[start:start + 24]) + ",")
    return "\n".join(rows)


def main():
    if sys.argv[1] == "--check":
        reason = problem(Path(sys.argv[2]).read_bytes())
        if reason:
            print(reason)
        sys.exit(1 if reason else 0)
    locales, output = Path(sys.argv[1]), Path(sys.argv[2])
    parts = ["// Generated from ui/locales by scripts/embed_locales.py; do not edit.",
             '#include "mv-core/src/locale/tables.h"', "",
             "namespace mv_core::locale {", "", "namespace {", ""]
    for index, code in enumerate(CODES):
        data = load(locales / f"{code}.json")
        parts.append(f"// {code}.json")
        parts.append(f"constexpr unsigned char kTable{index}[] = {{\n{as_array(data)}\n}};")
        parts.append(f"constexpr std::size_t kSize{index} = {len(data)};")
        parts.append("")
    parts.append("}  // namespace")
    parts.append("")
    parts.append("const std::array<BuiltinTable, 12>& builtin_tables() {")
    parts.append("    static const std::array<BuiltinTable, 12> kTables = {{")
    for index, code in enumerate(CODES):
        parts.append(f'        {{"{code}", std::string_view(reinterpret_cast<const char*>(kTable{index}), kSize{index})}},')
    parts.append("    }};")
    parts.append("    return kTables;")
    parts.append("}")
    parts.append("")
    parts.append("}  // namespace mv_core::locale")
    output.write_text("\n".join(parts) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
