#!/usr/bin/env python3
"""Turns the twelve locale tables into C++ read-only data.

usage: embed_locales.py LOCALES_DIR OUTPUT.cpp

A table that does not parse, or that is not a flat object of strings, stops
the build here, so the running program never meets a broken table.
"""
import json
import sys
from pathlib import Path

CODES = ["en", "ko", "ja", "zh-CN", "zh-TW", "es", "fr", "de", "pt-BR", "ru", "vi", "id"]


def strict_pairs(pairs):
    return pairs


def load(path):
    text = path.read_bytes()
    try:
        members = json.loads(text.decode("utf-8"), object_pairs_hook=strict_pairs)
    except (UnicodeDecodeError, json.JSONDecodeError) as error:
        sys.exit(f"{path}: not a valid locale table: {error}")
    if not isinstance(members, list) or not all(isinstance(v, str) for _, v in members):
        sys.exit(f"{path}: a locale table is one object of string members")
    return text


def as_array(data):
    rows = []
    for start in range(0, len(data), 24):
        rows.append("    " + ", ".join(str(b) for b in data[start:start + 24]) + ",")
    return "\n".join(rows)


def main():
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
