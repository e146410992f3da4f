#!/usr/bin/env python3
"""Counts the Windows test cases: "failed total" over the test binaries.

    scripts/wine-cases.py REPORT_DIR CTEST_LOG

Each Windows test binary is one ctest test; this counts the cases inside
each from its GoogleTest XML report in REPORT_DIR. A binary that failed
without a failing case in its report (a crash, a timeout, no report at all)
counts as one failed case more.
"""
import glob
import os
import re
import sys
import xml.etree.ElementTree as ET


def read_reports(directory):
    """Failed cases by binary name, and the count of cases run."""
    reports = {}
    total = 0
    for path in glob.glob(os.path.join(directory, "*.xml")):
        try:
            root = ET.parse(path).getroot()
        except ET.ParseError:
            continue
        bad = int(root.get("failures", 0)) + int(root.get("errors", 0))
        reports[os.path.basename(path)[:-4]] = bad
        total += int(root.get("tests", 0)) - int(root.get("disabled", 0))
    return reports, total


def unreported_failures(reports, log):
    """Binaries that failed with no failed case in their report (they
    crashed), and binaries that ended "passed" without writing a report
    (they stopped part-way)."""
    count = 0
    for name in re.findall(r"^\s+\d+ - (\S+) \(", log, re.M):
        if reports.get(name, 0) == 0:
            count += 1
    for name in re.findall(r"Test +#\d+: (\S+-tests) \.+ +Passed", log):
        if name not in reports:
            count += 1
    return count


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    reports, total = read_reports(sys.argv[1])
    with open(sys.argv[2], encoding="utf-8", errors="replace") as file:
        log = file.read()
    extra = unreported_failures(reports, log)
    print(sum(reports.values()) + extra, total + extra)


if __name__ == "__main__":
    main()
